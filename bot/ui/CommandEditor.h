#pragma once
// The command editor of the "Ingame commands" page: works on the commands of the settings
// document (customcmd.txt as it is on disk) and writes that file itself, without waiting for
// Apply; the running bot's command table follows every change at once.

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

#include "bot/core/StatusText.h"
#include "bot/features/CustomCommands.h"

namespace quorvane {

class CodePage;
class CommandsPage;
class SettingsDocument;

class CommandEditor : public QObject {
    Q_OBJECT
  public:
    // display reports a command file that Save or Remove could not write. Names and responses
    // are shown and taken in codePage.
    CommandEditor(CommandsPage& page, SettingsDocument& document, CustomCommands& commands,
                  const CodePage& codePage, std::function<void(const StatusText&)> display);

    // The commands of the document, listed, nothing selected.
    void FillFromDocument();
    // Rebuilds the list from the editor's table: every name that is not empty, in table order,
    // nothing selected.
    void FillCustCommandList();
    // Writes the table to the command file through the document; false when it could not (the
    // status log says why).
    bool SaveCustCommandList();

    // The page's buttons and list.
    void Add();
    void Save();
    void Remove();
    void ShowSelectedResponse();

    // The response box holds a text that is not the shown command's response.
    bool ResponseEdited() const;
    // Before something that would drop an edited response: asks whether to save it. False when
    // the admin cancels; true when it was saved, dropped, or there was none.
    bool ResolveEditedResponse();

  private:
    // The table position of the selected name, or -1 without a selection.
    int SelectedEntry() const;
    // A name or response the command file cannot store (a double quote, a character the server's
    // code page lacks) is refused with a message box; true when it was.
    bool Refused(const QString& text, const QString& what);
    // The selection moved: an edited response of the command shown before is saved or dropped
    // as the admin says, or the selection goes back.
    void SelectionChanged();
    // The table to the bot and the file.
    bool Commit();

    CommandsPage& page_;
    SettingsDocument& document_;
    CustomCommands& commands_;
    const CodePage& codePage_;
    std::function<void(const StatusText&)> display_;
    // The commands with one empty spare entry at the end, as the bot's table keeps them.
    std::vector<CustomCommand> table_{CustomCommand{}};
    // The entry whose response the box shows, or -1.
    int shownEntry_ = -1;
};

}  // namespace quorvane
