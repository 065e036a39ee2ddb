/*
 * Supplies the window font and the status-log font, both at 8.25 pt. The window font first tries
 * to register Wine's Tahoma files when Tahoma is missing. The log font falls back to the system
 * fixed font when the match is proportional.
 */
#include "bot/ui/WindowFonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace quorvane {
namespace {

constexpr double kPointSize = 8.25;

void RegisterTahomaSubstitute() {
    if (QFontDatabase::hasFamily(QStringLiteral("Tahoma"))) {
        return;
    }
    for (const char* file :
         {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"}) {
        QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    }
}

}  // namespace

QFont WindowFont() {
    // A function-local static runs the registration once, on the first call.
    static const bool registered = (RegisterTahomaSubstitute(), true);
    (void)registered;
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(kPointSize);
    return font;
}

QFont StatusLogFont() {
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(kPointSize);
    // QFontInfo reports the face Qt actually matched, so this tests the substitute rather than the
    // request.
    if (!QFontInfo(font).fixedPitch()) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSizeF(kPointSize);
    }
    return font;
}

}  // namespace quorvane
