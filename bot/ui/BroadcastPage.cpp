/*
 * Builds the broadcast page's controls in one untitled frame, each placed by a twips rectangle and
 * named for its setting. It then attaches a number check to the delay field and ties the enable
 * box to its rule.
 */
#include "bot/ui/BroadcastPage.h"

#include "bot/ui/NumberFieldCheck.h"
#include "bot/ui/PageLayout.h"

namespace quorvane {

BroadcastPage::BroadcastPage(QWidget* parent) : QWidget(parent) {
    QGroupBox* frame = AddFrame(this, "", TwipsRect(0, 0, 8895, 2895));
    chkBroadcasts =
        AddCheckBox(frame, "chkBroadcasts", "Enable broadcasts", TwipsRect(240, 0, 1695, 255));
    chkUseRandomOrder = AddCheckBox(frame, "chkUseRandomOrder", "Send broadcasts in a random order",
                                    TwipsRect(600, 360, 3015, 255));
    AddLabel(frame, "Seconds between broadcasts:", TwipsRect(4680, 480, 2175, 255));
    txtBroadcastDelay =
        AddTextBox(frame, "txtBroadcastDelay", "120", TwipsRect(6960, 480, 615, 285));
    chkUseGlobalPrefix =
        AddCheckBox(frame, "chkUseGlobalPrefix", "Use global chat prefix for broadcasts",
                    TwipsRect(600, 720, 3015, 255));
    AddLabel(frame, "Broadcasts:", TwipsRect(600, 1080, 1095, 255));
    cmdBcastHelp = AddButton(frame, "cmdBcastHelp", "&?", TwipsRect(1920, 1080, 255, 255));
    txtBroadcasts = AddListBox(frame, "txtBroadcasts", TwipsRect(600, 1440, 8175, 1335));

    // No field keeps this check: the window's Apply path finds it as a child of the delay field
    // and runs it only when the admin typed there.
    new NumberFieldCheck(
        txtBroadcastDelay,
        QStringLiteral(
            "The broadcast delay you entered is invalid. Digits only (3 digit maximum)."));
    // clicked comes only from the admin, not from setChecked, so code that fills the box must call
    // chkBroadcasts_Click itself.
    connect(chkBroadcasts, &QCheckBox::clicked, this, [this] { chkBroadcasts_Click(); });
}

void BroadcastPage::chkBroadcasts_Click() {
    ApplyEnablingRule(*chkBroadcasts, {txtBroadcastDelay, txtBroadcasts, chkUseRandomOrder,
                                       chkUseGlobalPrefix, cmdBcastHelp});
}

}  // namespace quorvane
