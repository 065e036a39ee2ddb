/*
 * Builds the Setup page's controls inside one framed group: a label and a text box for each server
 * setting, a browse button beside the log path, a connection-test button, and a number check on
 * the poll interval. Each box starts out holding the text passed to AddTextBox.
 */
#include "bot/ui/SetupPage.h"

#include "bot/ui/NumberFieldCheck.h"
#include "bot/ui/PageLayout.h"

namespace quorvane {

SetupPage::SetupPage(QWidget* parent) : QWidget(parent) {
    QGroupBox* frame = AddFrame(this, "Server settings", TwipsRect(0, 0, 8895, 2895));
    // Rows sit 360 apart (360, 720, 1080, 1440, 1800), with labels at 360 across and boxes at
    // 3840, in the same units as the frame's rectangle.
    AddLabel(frame, "Location of game logfile:", TwipsRect(360, 360, 1935, 255));
    txtLogPath = AddTextBox(frame, "txtLogPath", "C:\\Cod\\uo\\games_mp.log",
                            TwipsRect(3840, 360, 4575, 285));
    cmdBrowse = AddButton(frame, "cmdBrowse", "..", TwipsRect(8520, 360, 255, 255));
    AddLabel(frame, "Server address:", TwipsRect(360, 720, 1935, 255));
    txtServerAddress =
        AddTextBox(frame, "txtServerAddress", "127.0.0.1", TwipsRect(3840, 720, 2655, 285));
    AddLabel(frame, "Server port:", TwipsRect(360, 1080, 1935, 255));
    txtServerPort = AddTextBox(frame, "txtServerPort", "28960", TwipsRect(3840, 1080, 855, 285));
    AddLabel(frame, "Rcon password:", TwipsRect(360, 1440, 1935, 255));
    txtServerRcon =
        AddTextBox(frame, "txtServerRcon", "hexafern", TwipsRect(3840, 1440, 2655, 285));
    AddLabel(frame, "Log poll interval (seconds):", TwipsRect(360, 1800, 1935, 255));
    // The check below accepts one to three digits with an optional one- to three-digit fraction:
    // 5, 2.5 and 999.125 pass, while 1000, .5 and an empty box do not.
    txtLogPollInteval =
        AddTextBox(frame, "txtLogPollInteval", "5", TwipsRect(3840, 1800, 615, 285));
    cmdTestConnection =
        AddButton(frame, "cmdTestConnection", "&Test connection", TwipsRect(3840, 2280, 1695, 375));
    // Seconds with a fraction, as the page shows milliseconds: 2500 ms is 2.5.
    new NumberFieldCheck(
        txtLogPollInteval,
        QStringLiteral(
            "The log poll interval you entered is invalid. Digits only (3 digit maximum)."),
        QStringLiteral("^([0-9]?[0-9]?[0-9])([.][0-9]{1,3})?$"));
}

}  // namespace quorvane
