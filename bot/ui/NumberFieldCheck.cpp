#include "bot/ui/NumberFieldCheck.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QMessageBox>

#include "bot/features/RegexTest.h"
#include "bot/ui/PageLayout.h"

namespace quorvane {

NumberFieldCheck::NumberFieldCheck(QLineEdit* field, QString message, QString resetText)
    : QObject(field),
      field_(field),
      message_(std::move(message)),
      resetText_(std::move(resetText)) {
    field_->installEventFilter(this);
}

bool NumberFieldCheck::Check() {
    if (RegexTest(ToBytes(field_->text(), CodePage::Default()), "^([0-9]?[0-9]?[0-9])$")) {
        return true;
    }
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Input error"), message_, QMessageBox::Ok,
                    field_->window());
    box.exec();
    field_->setText(resetText_);
    return false;
}

bool NumberFieldCheck::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::FocusOut) {
        // Focus that goes to another program or to a menu comes back to the field: it has not
        // been left.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            Check();
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace quorvane
