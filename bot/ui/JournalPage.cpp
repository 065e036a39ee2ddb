/*
 * Lays out the Journal page in two frames, placing each control in twips: the journal and
 * notification switches with the webhook address, then the three list-file paths. The only
 * behaviour the page adds itself is the switch that shows or hides the address.
 */
#include "bot/ui/JournalPage.h"

#include "bot/core/SettingKeys.h"
#include "bot/ui/PageLayout.h"

namespace quorvane {

JournalPage::JournalPage(QWidget* parent) : QWidget(parent) {
    QGroupBox* frame = AddFrame(this, "Journal and notifications", TwipsRect(0, 0, 8895, 1695));
    chkJournal = AddCheckBox(frame, "chkJournal", key::journal_enabled.label,
                             TwipsRect(360, 300, 4335, 255));
    AddKeyLabel(frame, key::notify_webhook_url, TwipsRect(360, 660, 1575, 255));
    txtWebhookUrl = AddTextBox(frame, "txtWebhookUrl", "", TwipsRect(2040, 660, 5535, 285));
    // The address starts masked, and chkShowWebhookUrl starts unticked, so the two agree until the
    // admin ticks the box.
    txtWebhookUrl->setEchoMode(QLineEdit::Password);
    chkShowWebhookUrl =
        AddCheckBox(frame, "chkShowWebhookUrl", "Show", TwipsRect(7680, 660, 975, 255));
    chkNotifyWarnings = AddCheckBox(frame, "chkNotifyWarnings", key::notify_warnings.label,
                                    TwipsRect(360, 1080, 4335, 255));

    QGroupBox* files = AddFrame(this, "List files", TwipsRect(0, 1800, 8895, 1335));
    AddKeyLabel(files, key::chat_ads_adsfile, TwipsRect(360, 300, 1935, 255));
    txtAdsFile = AddTextBox(files, "txtAdsFile", "", TwipsRect(2400, 300, 6255, 285));
    AddKeyLabel(files, key::chat_swearbot_badwordfile, TwipsRect(360, 630, 1935, 255));
    txtBadwordFile = AddTextBox(files, "txtBadwordFile", "", TwipsRect(2400, 630, 6255, 285));
    AddKeyLabel(files, key::chat_customcommandsfile, TwipsRect(360, 960, 1935, 255));
    txtCommandsFile = AddTextBox(files, "txtCommandsFile", "", TwipsRect(2400, 960, 6255, 285));

    // The token is shown only while the admin asks for it.
    connect(chkShowWebhookUrl, &QCheckBox::toggled, this, [this](bool shown) {
        // Only the echo mode changes; the text itself, and so the stored value, stays as it is.
        txtWebhookUrl->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    });
}

}  // namespace quorvane
