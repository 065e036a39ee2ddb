#pragma once
// The "Broadcast settings" page: the broadcasts, their order, interval and prefix.

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quorvane {

class BroadcastPage : public QWidget {
    Q_OBJECT
  public:
    explicit BroadcastPage(QWidget* parent);

    // The enabling rule of chkBroadcasts.
    void chkBroadcasts_Click();

    QCheckBox* chkBroadcasts;
    QCheckBox* chkUseRandomOrder;
    QLineEdit* txtBroadcastDelay;
    QCheckBox* chkUseGlobalPrefix;
    QPushButton* cmdBcastHelp;
    QPlainTextEdit* txtBroadcasts;
};

}  // namespace quorvane
