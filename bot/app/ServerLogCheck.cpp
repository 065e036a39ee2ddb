/*
 * Asks the game server over RCON for g_log and g_logsync and tells the admin, through display,
 * when the log setup keeps the bot from seeing the game. Ask turns an out-of-range BotError into
 * "no value", and every other error reaches CheckServerLog's caller. The server's log path is
 * compared with cod_logfile by file name only, with ASCII letters lowered, so a different folder
 * or letter case alone raises no warning. When g_logsync is "0", RconExec sends the fix only if
 * game_autologsetup is on; otherwise the admin is told how to set it.
 */
#include "bot/app/ServerLogCheck.h"

#include <algorithm>
#include <optional>

#include "bot/core/BotError.h"
#include "bot/core/LoadedSettings.h"
#include "bot/rcon/RconGateway.h"

namespace quorvane {
namespace {

// The value, or nothing when the server does not know the variable or its reply holds no value.
std::optional<std::string> Ask(RconGateway& gateway, const char* variable) {
    try {
        return gateway.QueryVariable(variable);
    } catch (const BotError& error) {
        // Only kErrOutOfRange means the variable is unknown or has no value; any other failure is
        // rethrown to CheckServerLog's caller.
        if (error.number() != kErrOutOfRange) {
            throw;
        }
        return std::nullopt;
    }
}

std::string Lower(std::string text) {
    // Only bytes below 0x80 go through tolower, and higher bytes are kept as they are, so
    // non-ASCII names are compared byte for byte.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(c < 0x80 ? std::tolower(c) : c);
    });
    return text;
}

}  // namespace

std::string LogFileName(const std::string& path) {
    // Either separator counts: "C:\game\main\games_mp.log" and "main/games_mp.log" both give
    // "games_mp.log". A path with neither is returned whole, and a path ending in a separator
    // gives an empty name.
    const std::size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

void CheckServerLog(RconGateway& gateway, const LoadedSettings& loaded,
                    const std::function<void(const StatusText&)>& display) {
    const std::optional<std::string> log = Ask(gateway, "g_log");
    // An empty g_log means the server writes no log. A missing value (nullopt) skips both log
    // checks.
    if (log && log->empty()) {
        display(
            "> The game server writes no log (g_log is empty), so the bot sees nothing of the "
            "game: "
            "set g_log on the server to the file that cod_logfile names");
    } else if (log && Lower(LogFileName(*log)) != Lower(LogFileName(loaded.cod_logfile))) {
        display("> The game server writes its log to \"" + *log + "\" (g_log), but cod_logfile " +
                "names \"" + StatusText::FromSystem(LogFileName(loaded.cod_logfile)) +
                "\": the bot may be reading a log the server does not write");
    }
    // The buffering check runs whatever the log checks found.
    const std::optional<std::string> sync = Ask(gateway, "g_logsync");
    if (sync && *sync == "0") {
        // With game_autologsetup on, the bot sends "set g_logsync 1" itself and reports the change
        // without the "> " mark that the warnings carry.
        if (loaded.game_autologsetup) {
            gateway.RconExec(loaded.cod_rconpassword, "set g_logsync 1", loaded.cod_serverip,
                             loaded.cod_serverport);
            display(
                "The game server kept its log lines in a buffer (g_logsync 0): set g_logsync to 1, "
                "so each line reaches the bot at once");
        } else {
            display(
                "> The game server keeps its log lines in a buffer (g_logsync 0), so they reach "
                "the bot late and in bursts: set g_logsync 1 on the server, or tick \"Allow "
                "Quorvane to automatically set log file cvars\" on the Misc page");
        }
    }
}

}  // namespace quorvane
