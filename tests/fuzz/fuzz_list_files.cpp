// Feeds arbitrary bytes to the three list-file loaders, as a hand-edited badwords.txt, adverts.txt
// or customcmd.txt could hold them. The loaders read files only, so the bytes go to one file in a
// temporary folder made once per process (in memory where the system allows). Each loader may only
// fill its list as the file's lines or pairs say, or fail the way it is meant to; a command table
// that loaded is written back and reads again to the same commands.

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "bot/core/BotError.h"
#include "bot/core/CoreSwitches.h"
#include "bot/core/LoadedSettings.h"
#include "bot/core/ServerInfoCache.h"
#include "bot/core/TextFiles.h"
#include "bot/features/BadWordFilter.h"
#include "bot/features/Broadcasts.h"
#include "bot/features/CustomCommands.h"
#include "bot/features/ListEntry.h"
#include "bot/rcon/ChatCommands.h"
#include "bot/rcon/RconGateway.h"
#include "tests/support/WindowlessFrontend.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Loading sends nothing to the game server; a command would be a fault of the loaders.
using NoWindow = quorvane::test::WindowlessFrontend;

// In memory where the system offers a memory file system, so the disk does not set the pace.
QString FolderTemplate() {
    const QString memory = QStringLiteral("/dev/shm");
    const QString base = QFileInfo(memory).isWritable() ? memory : QDir::tempPath();
    return base + QStringLiteral("/quorvane-fuzz-list-files-XXXXXX");
}

struct Folder {
    QTemporaryDir dir{FolderTemplate()};
    std::string file = dir.filePath(QStringLiteral("list.txt")).toStdString();
    std::string programFolder = quorvane::FixTrailingSlash(dir.path().toStdString());
};

const Folder& TheFolder() {
    static const Folder folder;
    return folder;
}

void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    Require(static_cast<bool>(out.flush()));
}

struct Parts {
    NoWindow window;
    quorvane::CoreSwitches switches;
    quorvane::LoadedSettings loaded;
    quorvane::ServerInfoCache serverInfo;
    quorvane::RconGateway gateway{window, switches, loaded};
    quorvane::ChatCommands chat{gateway, loaded};
};

// cleanedLook: the other readings too (on windows-1251 the Cyrillic ones), which only add matches.
void BadWords(const std::string& path, const std::vector<std::string>& lines,
              const quorvane::CodePage& codePage, bool cleanedLook) {
    Parts p;
    p.loaded.chat_swearbot_enabled = true;
    p.loaded.chat_swearbot_badwordfile = path;
    p.loaded.chat_swearbot_normalise = cleanedLook;
    quorvane::BadWordFilter filter(
        p.chat, p.loaded, p.serverInfo, codePage,
        [&p](const quorvane::StatusText& msg) { p.window.display(msg); },
        [](const std::string&, const quorvane::PlayerRef&) { std::abort(); },
        [](const quorvane::PlayerRef&) { return false; });
    filter.LoadBadWords();
    if (lines.empty()) {
        // An empty file: out of range, reported, the filter off and no list.
        Require(!p.loaded.chat_swearbot_enabled && p.window.messages.size() == 2 &&
                p.window.messages[0].starts_with("-> Error while loading bad words (9): "));
        Require(!filter.BadWordList().has_value());
        return;
    }
    Require(p.loaded.chat_swearbot_enabled && p.window.messages.empty());
    Require(filter.BadWordList() == lines);
    for (const std::string& line : lines) {
        // Every entry that is not blank is found in its own text: one without markers anywhere,
        // one with markers where blanks stand beside it.
        const quorvane::ListEntry entry = quorvane::ListEntry::Parse(line);
        if (entry.empty()) {
            continue;
        }
        if (entry.front == quorvane::ListEntry::Edge::AsSwitchSays) {
            Require(filter.ContainsBadWord(line) && filter.ContainsBadWord("x" + line + "x"));
        } else {
            Require(filter.ContainsBadWord(entry.word) &&
                    filter.ContainsBadWord(" " + entry.word + " "));
        }
        // Each line read every way, for what it may hold besides its own entry.
        (void)filter.ContainsBadWord(",kz " + line + " cyka");
    }
}

void Broadcasts(const std::string& path, const std::vector<std::string>& lines) {
    Parts p;
    p.loaded.chat_ads_enabled = true;
    p.loaded.chat_ads_adsfile = path;
    quorvane::Broadcasts broadcasts(
        p.chat, p.loaded, p.serverInfo,
        [&p](const quorvane::StatusText& msg) { p.window.display(msg); });
    broadcasts.LoadBroadcasts();
    Require(p.window.messages.empty());
    if (lines.size() < 2) {
        // Fewer than two lines switch broadcasts off without a message.
        Require(!p.loaded.chat_ads_enabled && broadcasts.BroadcastList().empty());
        return;
    }
    Require(p.loaded.chat_ads_enabled && broadcasts.BroadcastList() == lines);
}

// Fields the file format can hold: no double quote, no line end.
bool Writable(const std::string& field) {
    return field.find_first_of("\"\r\n") == std::string::npos;
}

void CommandTable(const std::string& path, std::string_view text) {
    Parts p;
    p.loaded.chat_customcommandsfile = path;
    quorvane::CustomCommands commands(p.chat, p.loaded, p.serverInfo, quorvane::CodePage::Default(),
                                      TheFolder().programFolder);
    try {
        commands.LoadCustomCommands();
    } catch (const quorvane::BotError& e) {
        // A file that runs out of fields, naming the line; the table stays the spare entry.
        Require(e.number() == quorvane::kErrInputPastEnd && !e.hint().empty());
        Require(commands.CommandTable().size() == 1);
        return;
    }
    const auto& table = commands.CommandTable();
    Require(table.size() == quorvane::CountFilledLines(text) + 1);
    Require(table.back().command.empty() && table.back().response.empty());

    std::vector<quorvane::CustomCommand> kept;
    bool allWritable = true;
    for (std::size_t i = 0; i + 1 < table.size(); ++i) {
        (void)commands.FindCommand(table[i].command);
        allWritable = allWritable && Writable(table[i].command) && Writable(table[i].response);
        if (!table[i].command.empty() && !table[i].response.empty()) {
            kept.push_back(table[i]);
        }
    }
    if (!allWritable) {
        return;
    }
    commands.SaveCustomCommands();
    commands.LoadCustomCommands();
    const auto& again = commands.CommandTable();
    Require(again.size() == kept.size() + 1);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        Require(again[i].command == kept[i].command && again[i].response == kept[i].response);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string& path = TheFolder().file;
    // What the loaders see: the file without a byte-order mark.
    const std::string_view text = quorvane::WithoutByteOrderMark(bytes);
    const std::vector<std::string> lines = quorvane::SplitTextLines(text);

    WriteFile(path, bytes);
    BadWords(path, lines, quorvane::CodePage::Default(), false);
    static const quorvane::CodePage cyrillic = quorvane::CodePage::Named("windows-1251");
    BadWords(path, lines, cyrillic, true);
    Broadcasts(path, lines);
    CommandTable(path, text);
    return 0;
}
