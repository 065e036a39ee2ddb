/*
 * Edits custom commands through a table of byte-string command/response pairs that ends in one
 * empty spare entry. The list shows only the named entries, and a list row maps back to a table
 * index by counting those names. shownEntry_ records which response the box holds.
 * ResolveEditedResponse guards every step that would replace that text. Commit sends the table to
 * the bot's CustomCommands and to the document, then writes the commands file and reports each
 * problem through display_.
 */
#include "bot/ui/CommandEditor.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>

#include "bot/core/SettingCheck.h"
#include "bot/core/SettingsDocument.h"
#include "bot/ui/CommandsPage.h"
#include "bot/ui/PageLayout.h"

namespace quorvane {

// The page is the QObject parent, so the editor is deleted with the page.
CommandEditor::CommandEditor(CommandsPage& page, SettingsDocument& document,
                             CustomCommands& commands, const CodePage& codePage,
                             std::function<void(const StatusText&)> display)
    : QObject(&page),
      page_(page),
      document_(document),
      commands_(commands),
      codePage_(codePage),
      display_(std::move(display)) {
    connect(page_.cmdCommandAdd, &QPushButton::clicked, this, [this] { Add(); });
    connect(page_.cmdCommandUpdate, &QPushButton::clicked, this, [this] { Save(); });
    connect(page_.cmdCommandRemove, &QPushButton::clicked, this, [this] { Remove(); });
    // A click, the arrows, Home, End and a typed letter all move the selection.
    connect(page_.lstCommands, &QListWidget::itemSelectionChanged, this,
            [this] { SelectionChanged(); });
}

// The double-quote test runs before the code-page test, so text failing both gets only the quote
// message. The code-page label is built as what plus the quoted text. For example, "The command
// name" and !map give: The command name "!map".
bool CommandEditor::Refused(const QString& text, const QString& what) {
    QString reason;
    if (text.contains(QLatin1Char('"'))) {
        reason = QStringLiteral(
            "A command or response cannot hold a double quote (\"): the custom "
            "commands file has no way to store one. Nothing was changed.");
    } else if (const auto problem =
                   CheckCodePageText(what.toStdString() + " \"" + text.toStdString() + '"',
                                     text.toStdString(), codePage_)) {
        reason = QString::fromStdString(*problem) + QStringLiteral(". Nothing was changed.");
    } else {
        return false;
    }
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Input error"), reason, QMessageBox::Ok,
                    page_.window());
    box.exec();
    return true;
}

// The shown entry is cleared, so an earlier edit in the response box no longer counts as edited.
// The bot's table is not touched here.
void CommandEditor::FillFromDocument() {
    table_.clear();
    for (auto& [command, response] : document_.Commands()) {
        table_.push_back({command, response});
    }
    table_.emplace_back();
    shownEntry_ = -1;
    FillCustCommandList();
}

void CommandEditor::FillCustCommandList() {
    // Clearing would emit itemSelectionChanged and run SelectionChanged, with its save prompt, in
    // the middle of a rebuild.
    const QSignalBlocker rebuilding(page_.lstCommands);
    page_.lstCommands->clear();
    for (const CustomCommand& entry : table_) {
        if (!entry.command.empty()) {
            page_.lstCommands->addItem(FromBytes(entry.command, codePage_));
        }
    }
}

// The bot gets the spare and any unanswered names too. The result is only the file write's.
bool CommandEditor::Commit() {
    commands_.SetCommandTable(table_);
    std::vector<CommandPair> pairs;
    for (const CustomCommand& entry : table_) {
        pairs.emplace_back(entry.command, entry.response);
    }
    document_.SetCommands(pairs);
    return SaveCustCommandList();
}

bool CommandEditor::SaveCustCommandList() {
    const SettingsDocument::SaveResult saved = document_.SaveList(SettingsList::kCommands);
    for (const SettingsProblem& problem : saved.problems) {
        display_("> " + StatusText::FromSystem(problem.Text()));
    }
    return saved.ok();
}

int CommandEditor::SelectedEntry() const {
    const QList<QListWidgetItem*> selected = page_.lstCommands->selectedItems();
    if (selected.isEmpty()) {
        return -1;
    }
    // The n-th listed name is the n-th entry with a name.
    int listed = page_.lstCommands->row(selected.front());
    // The test runs before listed is decremented. Take the table [a, "", b, spare] with row 1: a
    // takes listed from 1 to 0, the empty entry is skipped, and b matches at 0, so the result is
    // 2.
    for (std::size_t i = 0; i < table_.size(); ++i) {
        if (!table_[i].command.empty() && listed-- == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool CommandEditor::ResponseEdited() const {
    // The size bound guards the table index. Text is compared after decoding, so only a visible
    // difference counts.
    return shownEntry_ >= 0 && static_cast<std::size_t>(shownEntry_) < table_.size() &&
           page_.txtResponse->text() !=
               FromBytes(table_[static_cast<std::size_t>(shownEntry_)].response, codePage_);
}

bool CommandEditor::ResolveEditedResponse() {
    if (!ResponseEdited()) {
        return true;
    }
    const QString name =
        FromBytes(table_[static_cast<std::size_t>(shownEntry_)].command, codePage_);
    const auto answer = QMessageBox::question(
        page_.window(), QStringLiteral("Changed response"),
        QStringLiteral("The response of %1 was changed and not saved. Save it?").arg(name),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Cancel) {
        return false;
    }
    // If Refused fails on Yes, the edit stays and the caller's action is dropped. Commit's result
    // is ignored because its problems are already in the log.
    if (answer == QMessageBox::Yes) {
        const QString response = page_.txtResponse->text();
        if (Refused(response, QStringLiteral("The response of ") + name)) {
            return false;
        }
        table_[static_cast<std::size_t>(shownEntry_)].response = ToBytes(response, codePage_);
        Commit();
    }
    // Dropped or saved, the box now shows the command's response as it is.
    page_.txtResponse->setText(
        FromBytes(table_[static_cast<std::size_t>(shownEntry_)].response, codePage_));
    return true;
}

void CommandEditor::SelectionChanged() {
    // By the time this runs, the list has already moved its selection, so it must be set back by
    // hand.
    const int previous = shownEntry_;
    if (!ResolveEditedResponse()) {
        // The selection goes back to the command whose response is being edited.
        int row = 0;
        // This is the inverse of SelectedEntry: it counts the named entries before previous.
        // previous is never -1 here, because with nothing shown, ResolveEditedResponse returns
        // true.
        for (int i = 0; i < previous; ++i) {
            row += table_[static_cast<std::size_t>(i)].command.empty() ? 0 : 1;
        }
        // The blocker keeps the move back from re-entering SelectionChanged.
        const QSignalBlocker back(page_.lstCommands);
        page_.lstCommands->setCurrentRow(row);
        return;
    }
    ShowSelectedResponse();
}

void CommandEditor::ShowSelectedResponse() {
    const int entry = SelectedEntry();
    // With no selection, the box and shownEntry_ keep their previous state.
    if (entry >= 0) {
        shownEntry_ = entry;
        page_.txtResponse->setText(
            FromBytes(table_[static_cast<std::size_t>(entry)].response, codePage_));
    }
}

void CommandEditor::Add() {
    if (!ResolveEditedResponse()) {
        return;
    }
    bool ok = false;
    const QString answer = QInputDialog::getText(
        page_.window(), QStringLiteral("Add command"),
        QStringLiteral("Enter command name (this will be the text that players have to write, "
                       "e.g. !nextmap)"),
        QLineEdit::Normal, QString(), &ok);
    // A duplicate name is not refused; it becomes a second entry.
    if (!ok || answer.isEmpty() || Refused(answer, QStringLiteral("The command name"))) {
        return;
    }
    // The spare becomes the new command, and a new spare follows it. Nothing is written: a
    // command without a response is not kept in the file.
    table_.back() = CustomCommand{ToBytes(answer, codePage_), {}};
    table_.emplace_back();
    // The bot knows the new name at once, but the file learns of it only after Save gives it a
    // response.
    commands_.SetCommandTable(table_);
    FillCustCommandList();
    // The new name is the last named entry, so it is the last row. Selecting it emits
    // itemSelectionChanged, and since nothing is edited by then, the box shows its empty response.
    page_.lstCommands->setCurrentRow(page_.lstCommands->count() - 1);
    page_.txtResponse->setFocus();
}

void CommandEditor::Save() {
    const int entry = SelectedEntry();
    if (entry < 0) {
        return;
    }
    const CustomCommand& command = table_[static_cast<std::size_t>(entry)];
    const QString response = page_.txtResponse->text();
    if (Refused(response,
                QStringLiteral("The response of ") + FromBytes(command.command, codePage_))) {
        return;
    }
    table_[static_cast<std::size_t>(entry)].response = ToBytes(response, codePage_);
    // Setting shownEntry_ makes the box match the entry, so a later move does not ask again.
    shownEntry_ = entry;
    Commit();
}

void CommandEditor::Remove() {
    const int entry = SelectedEntry();
    if (entry < 0) {
        return;
    }
    const QString name = FromBytes(table_[static_cast<std::size_t>(entry)].command, codePage_);
    const auto answer = QMessageBox::question(
        page_.window(), QStringLiteral("Remove command"),
        QStringLiteral("Remove the command %1? It is deleted from the custom commands file at "
                       "once.")
            .arg(name),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // The default button is No, so Enter keeps the command.
    if (answer != QMessageBox::Yes) {
        return;
    }
    table_[static_cast<std::size_t>(entry)] = CustomCommand{};
    // This drops the shown entry, so text left in the box is never offered for saving.
    shownEntry_ = -1;
    {
        // The list loses the name; the response box keeps what it shows.
        const QSignalBlocker rebuilding(page_.lstCommands);
        delete page_.lstCommands->takeItem(page_.lstCommands->currentRow());
    }
    // As the file holds them: commands without a response are gone too.
    std::vector<CustomCommand> kept;
    for (const CustomCommand& command : table_) {
        if (!command.command.empty() && !command.response.empty()) {
            kept.push_back(command);
        }
    }
    kept.emplace_back();
    table_ = std::move(kept);
    Commit();
    // The list is rebuilt from the compacted table, with no selection.
    FillCustCommandList();
}

}  // namespace quorvane
