#pragma once
// The "Setup" page: the game server's address, rcon password and log file, and the log poll
// interval.

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace quorvane {

class SetupPage : public QWidget {
    Q_OBJECT
  public:
    explicit SetupPage(QWidget* parent);

    QLineEdit* txtLogPath;
    QPushButton* cmdBrowse;
    QLineEdit* txtServerAddress;
    QLineEdit* txtServerPort;
    QLineEdit* txtServerRcon;
    QLineEdit* txtLogPollInteval;
    // One rcon exchange with what the page holds, and what it found.
    QPushButton* cmdTestConnection;
};

}  // namespace quorvane
