#include "bot/ui/CommandEditor.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>

#include "bot/core/BotError.h"
#include "bot/features/CustomCommands.h"
#include "bot/ui/CommandsPage.h"
#include "bot/ui/PageLayout.h"

namespace quorvane {

CommandEditor::CommandEditor(CommandsPage& page, CustomCommands& commands, const CodePage& codePage,
                             std::function<void(const StatusText&)> display)
    : QObject(&page),
      page_(page),
      commands_(commands),
      codePage_(codePage),
      display_(std::move(display)) {
    connect(page_.cmdCommandAdd, &QPushButton::clicked, this, [this] { Add(); });
    connect(page_.cmdCommandUpdate, &QPushButton::clicked, this,
            [this] { Reported(&CommandEditor::Save); });
    connect(page_.cmdCommandRemove, &QPushButton::clicked, this,
            [this] { Reported(&CommandEditor::Remove); });
    connect(page_.lstCommands, &QListWidget::itemClicked, this, [this] { ShowSelectedResponse(); });
    // The keyboard selects too: arrows, Home, End and a typed letter.
    connect(page_.lstCommands, &QListWidget::itemSelectionChanged, this,
            [this] { ShowSelectedResponse(); });
}

bool CommandEditor::RefusedForDoubleQuote(const QString& text) {
    if (!text.contains(QLatin1Char('"'))) {
        return false;
    }
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Input error"),
                    QStringLiteral("A command or response cannot hold a double quote (\"): the "
                                   "custom commands file has no way to store one. Nothing was "
                                   "changed."),
                    QMessageBox::Ok, page_.window());
    box.exec();
    return true;
}

void CommandEditor::Reported(void (CommandEditor::*action)()) {
    // The table keeps the change; the next Save, Remove or Apply writes the file again.
    try {
        (this->*action)();
    } catch (...) {
        const BotError error = CurrentError();
        if (error.number() == kErrDeviceIO) {
            display_("> " + StatusText::FromSystem(error.description()));
            return;
        }
        display_("> Error with the custom commands file " +
                 StatusText::FromSystem(commands_.CommandFile()) + ": " +
                 NumberAndDescription(error));
    }
}

void CommandEditor::FillCustCommandList() {
    const QSignalBlocker rebuilding(page_.lstCommands);
    page_.lstCommands->clear();
    for (const CustomCommand& entry : commands_.CommandTable()) {
        if (!entry.command.empty()) {
            page_.lstCommands->addItem(FromBytes(entry.command, codePage_));
        }
    }
}

void CommandEditor::SaveCustCommandList() {
    commands_.SaveCustomCommands();
}

int CommandEditor::SelectedEntry() const {
    const QList<QListWidgetItem*> selected = page_.lstCommands->selectedItems();
    if (selected.isEmpty()) {
        return -1;
    }
    // The n-th listed name is the n-th entry with a name.
    int listed = page_.lstCommands->row(selected.front());
    const auto& table = commands_.CommandTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (!table[i].command.empty() && listed-- == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void CommandEditor::ShowSelectedResponse() {
    const int entry = SelectedEntry();
    if (entry >= 0) {
        page_.txtResponse->setText(FromBytes(
            commands_.CommandTable()[static_cast<std::size_t>(entry)].response, codePage_));
    }
}

void CommandEditor::Add() {
    bool ok = false;
    const QString answer = QInputDialog::getText(
        page_.window(), QStringLiteral("Add command"),
        QStringLiteral("Enter command name (this will be the text that players have to write, "
                       "e.g. !nextmap)"),
        QLineEdit::Normal, QString(), &ok);
    if (!ok || answer.isEmpty() || RefusedForDoubleQuote(answer)) {
        return;
    }
    // The spare becomes the new command, and a new spare follows it.
    std::vector<CustomCommand> table = commands_.CommandTable();
    table.back() = CustomCommand{ToBytes(answer, codePage_), {}};
    table.emplace_back();
    commands_.SetCommandTable(std::move(table));
    FillCustCommandList();
    QListWidgetItem* added = page_.lstCommands->item(page_.lstCommands->count() - 1);
    page_.lstCommands->setCurrentItem(added);
    ShowSelectedResponse();
    page_.txtResponse->setFocus();
}

void CommandEditor::Save() {
    const int entry = SelectedEntry();
    if (entry < 0 || RefusedForDoubleQuote(page_.txtResponse->text())) {
        return;
    }
    std::vector<CustomCommand> table = commands_.CommandTable();
    table[static_cast<std::size_t>(entry)].response = ToBytes(page_.txtResponse->text(), codePage_);
    commands_.SetCommandTable(std::move(table));
    SaveCustCommandList();
}

void CommandEditor::Remove() {
    const int entry = SelectedEntry();
    if (entry < 0) {
        return;
    }
    std::vector<CustomCommand> table = commands_.CommandTable();
    table[static_cast<std::size_t>(entry)] = CustomCommand{};
    commands_.SetCommandTable(std::move(table));
    {
        // The list loses the name; the response box keeps what it shows.
        const QSignalBlocker rebuilding(page_.lstCommands);
        delete page_.lstCommands->takeItem(page_.lstCommands->currentRow());
    }
    SaveCustCommandList();
    commands_.LoadCustomCommands();
    FillCustCommandList();
}

}  // namespace quorvane
