#pragma once
// The command editor of the "Ingame commands" page: works on the bot's command table directly and
// writes the command file itself, without waiting for Apply.

#include <QObject>
#include <QString>
#include <functional>

#include "bot/core/StatusText.h"

namespace quorvane {

class CodePage;
class CommandsPage;
class CustomCommands;

class CommandEditor : public QObject {
    Q_OBJECT
  public:
    // display reports a command file that Save or Remove could not write or read.
    // Names and responses are shown and taken in codePage.
    CommandEditor(CommandsPage& page, CustomCommands& commands, const CodePage& codePage,
                  std::function<void(const StatusText&)> display);

    // Rebuilds the list from the table: every name that is not empty, in table order, nothing
    // selected.
    void FillCustCommandList();
    // Writes the table to the command file. Errors go to the caller.
    void SaveCustCommandList();

    // The page's buttons and list.
    void Add();
    void Save();
    void Remove();
    void ShowSelectedResponse();

  private:
    // The table position of the selected name, or -1 without a selection.
    int SelectedEntry() const;
    // A name or response with a double quote, which the command file cannot store, is refused
    // with a message box; true when it was.
    bool RefusedForDoubleQuote(const QString& text);
    // Runs a button's action; a failure of the command file is reported and ends it.
    void Reported(void (CommandEditor::*action)());

    CommandsPage& page_;
    CustomCommands& commands_;
    const CodePage& codePage_;
    std::function<void(const StatusText&)> display_;
};

}  // namespace quorvane
