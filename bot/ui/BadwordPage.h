#pragma once
// The "Badword settings" page: the bad-word list, the reaction to an offender, and the warning.

#include <QWidget>
#include <array>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace quorvane {

class BadwordPage : public QWidget {
    Q_OBJECT
  public:
    explicit BadwordPage(QWidget* parent);

    // The enabling rule of chkBadwordDetect.
    void chkBadwordDetect_Click();

    QCheckBox* chkBadwordDetect;
    // 0 "Kick the player", 1 "Warn the player"; a click sets the reaction at once.
    std::array<QRadioButton*, 2> optBadwordMethod{};
    QPlainTextEdit* txtBadwords;
    QCheckBox* chkPriv;
    QCheckBox* chkBadNameKick;
    QLineEdit* txtBadwordMsg;
    // Shown while the list is empty: fills it with the lists that ship with the program.
    QPushButton* cmdShippedLists;

  Q_SIGNALS:
    // The operator clicked option button number method.
    void optBadwordMethodClicked(int method);
};

}  // namespace quorvane
