#pragma once
// The "Ingame commands" page: the command editor (names in a list, the response of the selected
// one in a box) and the minimum time between two answers.

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace quorvane {

class CommandsPage : public QWidget {
    Q_OBJECT
  public:
    explicit CommandsPage(QWidget* parent);

    // The enabling rule of chkCommands.
    void chkCommands_Click();

    QCheckBox* chkCommands;
    QLineEdit* txtCommandDelay;
    QListWidget* lstCommands;
    QPushButton* cmdCommandAdd;
    QPushButton* cmdCommandRemove;
    QLineEdit* txtResponse;
    QPushButton* cmdCommandHelp;
    QPushButton* cmdCommandUpdate;
};

}  // namespace quorvane
