/*
 * Lays out the in-game commands page: the enable box, the delay field, the command list with its
 * Add, Remove and Save buttons, the response box and a help button. The buttons, list and response
 * box stay passive until a CommandEditor connects to them. The enable box runs a rule over all of
 * these plus the delay field.
 */
#include "bot/ui/CommandsPage.h"

#include <QListWidget>

#include "bot/ui/NumberFieldCheck.h"
#include "bot/ui/PageLayout.h"

namespace quorvane {

CommandsPage::CommandsPage(QWidget* parent) : QWidget(parent) {
    QGroupBox* frame = AddFrame(this, "", TwipsRect(0, 0, 8895, 2655));
    chkCommands = AddCheckBox(frame, "chkCommands", "Allow players to use ingame commands",
                              TwipsRect(120, 0, 3135, 255));
    AddLabel(frame, "Minimum time (in seconds) that must pass between each command:",
             TwipsRect(600, 360, 4935, 255));
    txtCommandDelay = AddTextBox(frame, "txtCommandDelay", "10", TwipsRect(5520, 360, 615, 285));
    AddLabel(frame, "Command list:", TwipsRect(240, 720, 2055, 255));
    // The list is built directly rather than through a helper. Single selection guarantees that
    // SelectedEntry reads exactly one item.
    lstCommands = new QListWidget(frame);
    lstCommands->setObjectName(QStringLiteral("lstCommands"));
    lstCommands->setSelectionMode(QAbstractItemView::SingleSelection);
    lstCommands->setGeometry(TwipsRect(240, 960, 2655, 1425));
    cmdCommandAdd = AddButton(frame, "cmdCommandAdd", "&Add", TwipsRect(3000, 1080, 975, 375));
    AddLabel(frame, "Response:", TwipsRect(4200, 1320, 975, 255));
    cmdCommandRemove =
        AddButton(frame, "cmdCommandRemove", "&Remove", TwipsRect(3000, 1560, 975, 375));
    txtResponse = AddTextBox(frame, "txtResponse", "", TwipsRect(4200, 1560, 4455, 285));
    cmdCommandHelp = AddButton(frame, "cmdCommandHelp", "&?", TwipsRect(7440, 1920, 375, 375));
    cmdCommandUpdate =
        AddButton(frame, "cmdCommandUpdate", "&Save", TwipsRect(7920, 1920, 735, 375));

    // The window's Apply path looks this check up as a child of the field, and runs it only when
    // the admin edited the field.
    new NumberFieldCheck(
        txtCommandDelay,
        QStringLiteral("The command delay you entered is invalid. Digits only (3 digit maximum)."));
    // Only the admin's clicks reach the rule; code that sets the box must call chkCommands_Click.
    connect(chkCommands, &QCheckBox::clicked, this, [this] { chkCommands_Click(); });
}

void CommandsPage::chkCommands_Click() {
    ApplyEnablingRule(*chkCommands, {lstCommands, cmdCommandAdd, cmdCommandRemove, cmdCommandUpdate,
                                     cmdCommandHelp, txtResponse, txtCommandDelay});
}

}  // namespace quorvane
