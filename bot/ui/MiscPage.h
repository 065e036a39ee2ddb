#pragma once
// The "Misc settings" page: the chat prefix, private answers, the start-up message and PunkBuster
// kicks.

#include <QWidget>

class QCheckBox;
class QLineEdit;

namespace quorvane {

class MiscPage : public QWidget {
    Q_OBJECT
  public:
    explicit MiscPage(QWidget* parent);

    // The enabling rule of chkUsePBKick.
    void chkUsePBKick_Click();

    QLineEdit* txtGlobalPrefix;
    QCheckBox* chkUseTell;
    QCheckBox* chkSayWelcome;
    // Stored nowhere and read by nothing.
    QCheckBox* chkAutoLogSetup;
    QCheckBox* chkUsePBKick;
    QLineEdit* txtPBKickLength;
    QLineEdit* txtCodePage;
};

}  // namespace quorvane
