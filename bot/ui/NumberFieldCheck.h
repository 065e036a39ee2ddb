#pragma once
// The check of a number field of the pages: when the keyboard focus leaves it, its text must be one
// to three digits; otherwise the operator is told so and the field gets its reset value.

#include <QObject>
#include <QString>

class QLineEdit;

namespace quorvane {

class NumberFieldCheck : public QObject {
    Q_OBJECT
  public:
    // Watches field for as long as it lives.
    NumberFieldCheck(QLineEdit* field, QString message, QString resetText);

    // The check itself: true when the text passes; a failure is shown and the field reset.
    bool Check();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLineEdit* field_;
    QString message_;
    QString resetText_;
};

}  // namespace quorvane
