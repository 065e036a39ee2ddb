/*
 * Answers players' chat commands from a table the admin edits. table_ holds command and response
 * pairs and always ends in an empty spare entry; compiled_ holds, at the same positions, each
 * command lowercased and as a compiled pattern for the current code page. FindCommand rebuilds
 * compiled_ whenever the code page's name changed since the last build. HandleCommand applies the
 * delay between answers and then says the expanded response to everybody.
 */
#include "bot/features/CustomCommands.h"

#include <chrono>

#include "bot/core/CodePage.h"
#include "bot/core/ListInput.h"
#include "bot/core/LoadedSettings.h"
#include "bot/core/SettingKeys.h"
#include "bot/core/TextFiles.h"
#include "bot/rcon/ChatCommands.h"
#include "bot/rcon/MessageVariables.h"

namespace quorvane {
namespace {

// "C:\bot\customcmd.txt" and "bot/customcmd.txt" both give "customcmd.txt".
std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string BuildPattern(const std::string& command) {
    if (command.starts_with("^(") || command.ends_with(")$")) {
        return command;
    }
    std::string pattern = command;
    // In this order: each step must not touch what the steps before it wrote.
    static const std::pair<const char*, const char*> kReplacements[] = {
        {"\\", "\\\\"}, {".", "\\."}, {"*", ".*"},  {"?", "."},   {"[", "\\["},
        {"]", "\\]"},   {"|", "\\|"}, {"$", "\\$"}, {"^", "\\^"},
    };
    // Backslash is replaced first so the backslashes added by later steps are not doubled. The dot
    // is replaced before * and ?, so the dots in ".*" and the dot that ? becomes stay wildcards.
    for (const auto& [what, with] : kReplacements) {
        std::string replaced;
        replaced.reserve(pattern.size());
        for (const char c : pattern) {
            if (c == what[0]) {
                replaced += with;
            } else {
                replaced += c;
            }
        }
        pattern = std::move(replaced);
    }
    // Example: "!next*" becomes "^(!next.*)$", and "!a.b" becomes "^(!a\.b)$".
    return "^(" + pattern + ")$";
}

CustomCommands::CustomCommands(ChatCommands& chat, const LoadedSettings& loaded,
                               const ServerInfoCache& serverInfo, const CodePage& codePage,
                               std::string programFolder, CommandClock now)
    : chat_(chat),
      loaded_(loaded),
      serverInfo_(serverInfo),
      codePage_(codePage),
      programFolder_(std::move(programFolder)),
      now_(std::move(now)) {
    // Builds compiled_ for the one spare entry, so compiled_ has as many entries as table_ from
    // the start, which the loop in FindCommand depends on.
    SetCommandTable({CustomCommand{}});
}

void CustomCommands::HandleCommand(const std::string& text, const PlayerRef& player) {
    if (!loaded_.chat_customcommands_enabled) {
        return;
    }
    const std::string response = FindCommand(text);
    if (response.empty()) {
        return;
    }
    const std::chrono::steady_clock::time_point now = now_();
    // Whole seconds, strictly greater: with a delay of 10, a command 10 seconds after the last
    // answer is dropped.
    if (!lastCommandTime_ ||
        std::chrono::duration_cast<std::chrono::seconds>(now - *lastCommandTime_).count() >
            loaded_.chat_command_min_delay) {
        // Only answered commands restart the delay; a dropped one does not. With a delay of 10, a
        // command 11 whole seconds after the last answer is answered.
        lastCommandTime_ = now;
        chat_.SayAll(ExpandVariables(response, player, serverInfo_));
        if (RecordAction) {
            RecordAction({ActionKind::AnsweredCommand, player, {}, text});
        }
    }
}

std::string CustomCommands::FindCommand(const std::string& text) const {
    // A const method recompiles here through the mutable members, so a code-page change takes
    // effect at the next chat line without the table being set again.
    if (compiledFor_ != codePage_.name()) {
        Compile();
    }
    const std::string lowerText = codePage_.ToLower(text);
    const std::string utf8Text = codePage_.ToUtf8(text);
    for (std::size_t i = 0; i < table_.size(); ++i) {
        // Either a case-blind exact match or the pattern decides it, and the first entry in table
        // order wins. The spare entry's response is empty, so matching it counts as no command.
        if (lowerText == compiled_[i].lowerCommand || compiled_[i].pattern.TestUtf8(utf8Text)) {
            return table_[i].response;
        }
    }
    return {};
}

std::string CustomCommands::CommandFile() const {
    return ListFileOrDefault(loaded_.chat_customcommandsfile, programFolder_,
                             key::chat_customcommandsfile);
}

void CustomCommands::LoadCustomCommands() {
    const std::string path = CommandFile();
    std::vector<CustomCommand> table;
    // Everything is read into a local table first, so an exception from reading or parsing leaves
    // table_ and compiled_ as they were.
    for (auto& [command, response] : ReadFieldPairs(ReadWholeFile(path), FileNameOf(path))) {
        table.push_back({std::move(command), std::move(response)});
    }
    // The spare empty entry is appended after the loaded commands.
    table.emplace_back();
    SetCommandTable(std::move(table));
}

void CustomCommands::SaveCustomCommands() const {
    std::string text;
    // i + 1 < size skips the spare last entry and cannot underflow on an empty table. Entries with
    // either field empty are skipped as well.
    for (std::size_t i = 0; i + 1 < table_.size(); ++i) {
        const CustomCommand& entry = table_[i];
        if (!entry.command.empty() && !entry.response.empty()) {
            text += '"' + entry.command + "\",\"" + entry.response + "\"\r\n";
        }
    }
    WriteFileAtomically(CommandFile(), text, false);
}

void CustomCommands::SetCommandTable(std::vector<CustomCommand> table) {
    table_ = std::move(table);
    Compile();
}

void CustomCommands::Compile() const {
    std::vector<Compiled> compiled;
    compiled.reserve(table_.size());
    for (const CustomCommand& entry : table_) {
        compiled.push_back({codePage_.ToLower(entry.command),
                            CompiledPattern(BuildPattern(entry.command), codePage_)});
    }
    compiled_ = std::move(compiled);
    compiledFor_ = codePage_.name();
}

}  // namespace quorvane
