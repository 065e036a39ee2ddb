/*
 * Checks a line edit's text when the focus leaves it. The event filter notes the text on focus-in,
 * and on a real focus-out it runs Check. Check tests the text against the pattern and, on failure,
 * shows a warning and puts the noted text back.
 */
#include "bot/ui/NumberFieldCheck.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QMessageBox>

#include "bot/features/RegexTest.h"
#include "bot/ui/PageLayout.h"

namespace quorvane {

// The field is the check's parent, so the check is deleted with the field.
NumberFieldCheck::NumberFieldCheck(QLineEdit* field, QString message, QString pattern)
    : QObject(field),
      field_(field),
      message_(std::move(message)),
      pattern_(pattern.toStdString()),
      previous_(field->text()) {
    field_->installEventFilter(this);
}

bool NumberFieldCheck::Check() {
    // Before the pattern test, the text is turned into bytes of the default code page, not the
    // server's.
    if (RegexTest(ToBytes(field_->text(), CodePage::Default()), pattern_)) {
        return true;
    }
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Input error"), message_, QMessageBox::Ok,
                    field_->window());
    box.exec();
    field_->setText(previous_);
    return false;
}

bool NumberFieldCheck::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::FocusIn) {
        previous_ = field_->text();
    }
    if (watched == field_ && event->type() == QEvent::FocusOut) {
        // Focus that goes to another program or to a menu comes back to the field: it has not
        // been left.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            Check();
        }
    }
    // The event is passed on, not swallowed, so the field still gets its focus change.
    return QObject::eventFilter(watched, event);
}

}  // namespace quorvane
