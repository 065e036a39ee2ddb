/*
 * Lays out the Moderation page as one frame. The bad-word switches and number fields form a left
 * column, and the allow-file path with its allowed-words list sits on the right. Captions come
 * from the setting keys. The page connects no signals; the settings binding does the storing.
 */
#include "bot/ui/ModerationPage.h"

#include "bot/core/SettingKeys.h"
#include "bot/ui/PageLayout.h"

namespace quorvane {

ModerationPage::ModerationPage(QWidget* parent) : QWidget(parent) {
    QGroupBox* frame = AddFrame(this, "Firmer bad-word filtering", TwipsRect(0, 0, 8895, 3015));
    chkWholeWords = AddCheckBox(frame, "chkWholeWords", key::chat_swearbot_wholewords.label,
                                TwipsRect(360, 300, 3735, 255));
    chkNormalise = AddCheckBox(frame, "chkNormalise", key::chat_swearbot_normalise.label,
                               TwipsRect(360, 600, 3735, 255));
    // Each number field has its key's label and a colon on the same row. A label too wide for its
    // 3015 twips is set tighter or widened by AddLabel.
    AddKeyLabel(frame, key::chat_swearbot_kickafter, TwipsRect(360, 960, 3015, 255));
    txtKickAfter = AddTextBox(frame, "txtKickAfter", "", TwipsRect(3480, 960, 615, 285));
    AddKeyLabel(frame, key::chat_swearbot_forgetafter, TwipsRect(360, 1320, 3015, 255));
    txtForgetAfter = AddTextBox(frame, "txtForgetAfter", "", TwipsRect(3480, 1320, 615, 285));
    AddKeyLabel(frame, key::chat_swearbot_banminutes, TwipsRect(360, 1680, 3015, 255));
    txtBanMinutes = AddTextBox(frame, "txtBanMinutes", "", TwipsRect(3480, 1680, 615, 285));
    chkWelcomePlayers = AddCheckBox(frame, "chkWelcomePlayers", key::chat_welcomeplayers.label,
                                    TwipsRect(360, 2160, 3735, 255));
    AddKeyLabel(frame, key::chat_swearbot_allowfile, TwipsRect(4440, 300, 1695, 255));
    txtAllowFile = AddTextBox(frame, "txtAllowFile", "", TwipsRect(6240, 300, 2415, 285));
    AddLabel(frame, "Allowed words:", TwipsRect(4440, 660, 1695, 255));
    // A multi-line box that the settings binding reads and writes with one allowed word per line.
    txtAllowedWords = AddListBox(frame, "txtAllowedWords", TwipsRect(4440, 960, 4215, 1815));
}

}  // namespace quorvane
