#pragma once
// The "Moderation" page: the firmer bad-word filtering (whole words, the cleaned look, allowed
// words, offences before a kick, bans) and the greeting of joining players.

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

namespace quorvane {

class ModerationPage : public QWidget {
    Q_OBJECT
  public:
    explicit ModerationPage(QWidget* parent);

    QCheckBox* chkWholeWords;
    QCheckBox* chkNormalise;
    QLineEdit* txtKickAfter;
    QLineEdit* txtForgetAfter;
    QLineEdit* txtBanMinutes;
    QCheckBox* chkWelcomePlayers;
    QLineEdit* txtAllowFile;
    QPlainTextEdit* txtAllowedWords;
};

}  // namespace quorvane
