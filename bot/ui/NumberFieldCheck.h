#pragma once
// The check of a number field of the pages: when the keyboard focus leaves it, its text must be one
// to three digits (or match the field's own pattern); otherwise the operator is told so and the
// field gets back the text it held when the focus came to it.

#include <QObject>
#include <QString>
#include <string>

class QLineEdit;

namespace quorvane {

class NumberFieldCheck : public QObject {
    Q_OBJECT
  public:
    // Watches field for as long as it lives.
    NumberFieldCheck(QLineEdit* field, QString message,
                     QString pattern = QStringLiteral("^([0-9]?[0-9]?[0-9])$"));

    // The check itself: true when the text passes; a failure is shown and the field gets its
    // previous text back.
    bool Check();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLineEdit* field_;
    QString message_;
    std::string pattern_;
    // What the field held when the focus came to it, or when the pages were last filled.
    QString previous_;
};

}  // namespace quorvane
