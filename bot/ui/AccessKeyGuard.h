#pragma once
// Keeps Alt+letter out of the text boxes. Alt and a letter is a button's access key; when that
// button is greyed out or there is none, the key press would reach the focused text box and type
// the letter into it (an "n" after the server port while Apply is greyed during a restart). Ctrl
// with Alt (AltGr on Windows) still types, as it makes characters such as @ on many keyboards.

#include <QObject>

class QWidget;

namespace quorvane {

class AccessKeyGuard : public QObject {
    Q_OBJECT
  public:
    // Guards every single- and multi-line text box inside window, for as long as window lives.
    explicit AccessKeyGuard(QWidget* window);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace quorvane
