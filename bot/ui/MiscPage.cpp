/*
 * Lays out the Misc settings page as one frame plus a code-page field below it. It ties the
 * PunkBuster kick switch to its length field through the shared enabling rule.
 */
#include "bot/ui/MiscPage.h"

#include "bot/core/SettingKeys.h"
#include "bot/ui/PageLayout.h"

namespace quorvane {

MiscPage::MiscPage(QWidget* parent) : QWidget(parent) {
    QGroupBox* frame = AddFrame(this, "Misc. settings", TwipsRect(0, 0, 6855, 2655));
    AddLabel(frame, "Global chat prefix:", TwipsRect(720, 360, 1455, 255));
    // The prefix and the kick length start with these texts, which show until the settings fill
    // the fields.
    txtGlobalPrefix =
        AddTextBox(frame, "txtGlobalPrefix", "|Quorvane| - ", TwipsRect(2400, 360, 2775, 285));
    chkUseTell =
        AddCheckBox(frame, "chkUseTell",
                    "Post player-specific messages to the player only, not to the whole server",
                    TwipsRect(360, 840, 6135, 255));
    chkSayWelcome =
        AddCheckBox(frame, "chkSayWelcome",
                    "Display \"Quorvane loaded\" message on server when loading Quorvane",
                    TwipsRect(360, 1200, 5535, 255));
    chkAutoLogSetup = AddCheckBox(frame, "chkAutoLogSetup",
                                  "Allow Quorvane to automatically set log file cvars (testing)",
                                  TwipsRect(360, 1560, 5895, 255));
    chkUsePBKick = AddCheckBox(frame, "chkUsePBKick", "Use PB to kick players",
                               TwipsRect(360, 1920, 2055, 255));
    AddLabel(frame, "PB kick length (in minutes):", TwipsRect(3000, 1920, 1935, 255));
    txtPBKickLength = AddTextBox(frame, "txtPBKickLength", "2", TwipsRect(5040, 1920, 495, 285));

    // Below the frame, in the page's free space.
    AddKeyLabel(this, key::cod_codepage, TwipsRect(120, 2760, 1695, 255));
    // This field's parent is the page itself, not the frame, so its twips count from the page's
    // corner.
    txtCodePage = AddTextBox(this, "txtCodePage", "", TwipsRect(1920, 2760, 1815, 285));

    // clicked fires on the admin's clicks but not on setChecked. After the settings set the box,
    // the rule must be run again by hand, as SetFeatureSwitches does.
    connect(chkUsePBKick, &QCheckBox::clicked, this, [this] { chkUsePBKick_Click(); });
}

void MiscPage::chkUsePBKick_Click() {
    // The length field is usable only while the box is fully ticked.
    ApplyEnablingRule(*chkUsePBKick, {txtPBKickLength});
}

}  // namespace quorvane
