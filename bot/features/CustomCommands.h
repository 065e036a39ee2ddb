#pragma once
// Chat commands that players type, such as !nextmap, and the answers the admin wrote for them: the
// command table from customcmd.txt, the matching of a chat line against it, and the answer to
// everybody, at most once per configured delay.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bot/core/PlayerRef.h"
#include "bot/features/ActionRecorder.h"
#include "bot/features/RegexTest.h"

namespace quorvane {

class ChatCommands;
class CodePage;
struct LoadedSettings;
struct ServerInfoCache;

struct CustomCommand {
    std::string command;
    std::string response;
};

// The clock of the command delay. Monotonic: a system clock set back or forward (a time-server
// correction, an admin's fix) neither silences the commands nor lets them through early.
using CommandClock = std::function<std::chrono::steady_clock::time_point()>;

// A regular expression for a command name: names that begin with "^(" or end with ")$" are taken
// as written; any other name has \ . * ? [ ] | $ ^ escaped or turned into wildcards (* any run,
// ? any one character) and must match the whole text.
std::string BuildPattern(const std::string& command);

class CustomCommands {
  public:
    // programFolder (ending in a separator) holds the command file while no path is loaded.
    // Letter case is that of codePage; the patterns follow it when it changes.
    CustomCommands(ChatCommands& chat, const LoadedSettings& loaded,
                   const ServerInfoCache& serverInfo, const CodePage& codePage,
                   std::string programFolder, CommandClock now = std::chrono::steady_clock::now);

    // Answers the text with the response of its command, expanded for the player, when the
    // command delay has passed since the last answer. Answers nothing while commands are off.
    void HandleCommand(const std::string& text, const PlayerRef& player);

    // The response of the first command that matches the text, or the empty text.
    std::string FindCommand(const std::string& text) const;

    // The loaded chat_customcommandsfile, or customcmd.txt in the program's folder while none is
    // loaded, so the editor never writes to an empty path.
    std::string CommandFile() const;

    // Replaces the table from the command file; a spare entry follows the loaded commands. Errors
    // (missing file, a file that ends inside a pair) go to the caller; the table then stays as it
    // was.
    void LoadCustomCommands();

    // Writes every entry but the last one whose command and response are both filled. Errors go
    // to the caller.
    void SaveCustomCommands() const;

    const std::vector<CustomCommand>& CommandTable() const { return table_; }
    // Replaces the whole table; the editor's changes come this way, so each pattern is compiled
    // once here and not at every chat line.
    void SetCommandTable(std::vector<CustomCommand> table);

    // When the last command was answered; nothing before the first answer after a start.
    std::optional<std::chrono::steady_clock::time_point> LastCommandTime() const {
        return lastCommandTime_;
    }
    // A core start: the first command after it is due at once.
    void ResetCommandDelay() { lastCommandTime_.reset(); }

    // Told of every answer; the bot plugs its action recorder in here.
    std::function<void(const PlayerAction& action)> RecordAction;

  private:
    ChatCommands& chat_;
    const LoadedSettings& loaded_;
    const ServerInfoCache& serverInfo_;
    const CodePage& codePage_;
    std::string programFolder_;
    CommandClock now_;

    struct Compiled {
        std::string lowerCommand;
        CompiledPattern pattern;
    };

    // Compiles every entry for the code page as it stands now.
    void Compile() const;

    std::vector<CustomCommand> table_{CustomCommand{}};
    // Made again when the code page changed since (a core start with another cod_codepage).
    mutable std::vector<Compiled> compiled_;
    mutable std::string compiledFor_;
    std::optional<std::chrono::steady_clock::time_point> lastCommandTime_;
};

}  // namespace quorvane
