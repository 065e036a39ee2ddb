/*
 * Creates the page controls. Each is built on its parent, given its object name when one is
 * passed, and placed at a rectangle already turned from twips into pixels. Labels and check boxes
 * then have their captions fitted to that width. The file also holds the master check box rule and
 * the conversions between code-page bytes and shown text.
 */
#include "bot/ui/PageLayout.h"

#include <QScrollBar>

#include "bot/core/SettingKeys.h"

#include "platform/Twips.h"

namespace quorvane {
namespace {

template <typename Control>
Control* Placed(Control* control, const char* name, QRect twips) {
    // Frames and labels pass no name and keep an empty object name.
    if (name != nullptr) {
        control->setObjectName(QString::fromLatin1(name));
    }
    control->setGeometry(twips);
    return control;
}

// A caption a little wider than its control (the substitute fonts are not exactly as wide as the
// originals) is set a touch tighter; one that still does not fit gets the width it needs.
void FitCaption(QWidget* control, const QString& caption, int extra) {
    // extra is the width the control needs beside its caption: zero for a label, the indicator and
    // gap for a check box.
    const int room = control->width() - extra;
    if (QFontMetrics(control->font()).horizontalAdvance(caption) <= room) {
        return;
    }
    QFont tighter = control->font();
    // First try: the same font at 98% letter spacing, kept only if the caption then fits.
    tighter.setLetterSpacing(QFont::PercentageSpacing, 98);
    if (QFontMetrics(tighter).horizontalAdvance(caption) <= room) {
        control->setFont(tighter);
        return;
    }
    // Last resort: the control grows to the caption's width in its own font, not the tighter one.
    // Its height and position stay.
    control->resize(QFontMetrics(control->font()).horizontalAdvance(caption) + extra,
                    control->height());
}

}  // namespace

QRect TwipsRect(int x, int y, int width, int height) {
    using platform::TwipsToPixels;
    // Each of the four numbers is converted on its own, so the width is not derived from the
    // converted edges.
    return {TwipsToPixels(x), TwipsToPixels(y), TwipsToPixels(width), TwipsToPixels(height)};
}

QGroupBox* AddFrame(QWidget* parent, const char* title, QRect twips) {
    return Placed(new QGroupBox(QString::fromLatin1(title), parent), nullptr, twips);
}

QLabel* AddLabel(QWidget* parent, const char* caption, QRect twips) {
    auto* label = Placed(new QLabel(QString::fromLatin1(caption), parent), nullptr, twips);
    FitCaption(label, label->text(), 0);
    return label;
}

QLabel* AddKeyLabel(QWidget* parent, const SettingKey& key, QRect twips) {
    // The temporary string lives until AddLabel returns, and by then the label has copied the
    // caption.
    return AddLabel(parent, (std::string(key.label) + ":").c_str(), twips);
}

QLineEdit* AddTextBox(QWidget* parent, const char* name, const char* text, QRect twips) {
    return Placed(new QLineEdit(QString::fromLatin1(text), parent), name, twips);
}

QPlainTextEdit* AddListBox(QWidget* parent, const char* name, QRect twips) {
    auto* box = Placed(new QPlainTextEdit(parent), name, twips);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setTabChangesFocus(true);
    return box;
}

QPushButton* AddButton(QWidget* parent, const char* name, const char* caption, QRect twips) {
    return Placed(new QPushButton(QString::fromLatin1(caption), parent), name, twips);
}

QCheckBox* AddCheckBox(QWidget* parent, const char* name, const char* caption, QRect twips) {
    auto* box = Placed(new QCheckBox(QString::fromLatin1(caption), parent), name, twips);
    // A box tall enough for two lines shows a long caption on two, as a check box cannot wrap
    // by itself.
    const QFontMetrics metrics = box->fontMetrics();
    // What the box needs beside its caption: the indicator and the gap after it.
    const int extra = box->sizeHint().width() - metrics.horizontalAdvance(box->text());
    const int room = twips.width() - extra;
    // Only a box at least two text lines high is split. A one-line box, or a caption that already
    // fits, goes to FitCaption instead.
    if (twips.height() >= 2 * metrics.height() && metrics.horizontalAdvance(box->text()) > room) {
        QString text = box->text();
        qsizetype space = text.lastIndexOf(QLatin1Char(' '));
        // Walks back from the last space until the text before it fits. If no space qualifies, or
        // the only one is at position 0, the caption is left whole.
        while (space > 0 && metrics.horizontalAdvance(text.left(space)) > room) {
            space = text.lastIndexOf(QLatin1Char(' '), space - 1);
        }
        if (space > 0) {
            // One break is placed, so the caption shows on two lines.
            text[space] = QLatin1Char('\n');
            box->setText(text);
        }
    } else {
        FitCaption(box, box->text(), extra);
    }
    return box;
}

QRadioButton* AddOptionButton(QWidget* parent, const char* name, const char* caption, QRect twips) {
    return Placed(new QRadioButton(QString::fromLatin1(caption), parent), name, twips);
}

void ApplyEnablingRule(const QCheckBox& master, std::initializer_list<QWidget*> group) {
    // A partly ticked box counts as unticked.
    const bool ticked = master.checkState() == Qt::Checked;
    for (QWidget* control : group) {
        control->setEnabled(ticked);
    }
}

QString FromBytes(const std::string& bytes, const CodePage& codePage) {
    return QString::fromStdString(codePage.ToUtf8(bytes));
}

std::string ToBytes(const QString& text, const CodePage& codePage) {
    return codePage.FromUtf8(text.toStdString());
}

}  // namespace quorvane
