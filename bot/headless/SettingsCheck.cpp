/*
 * Runs --check: loads the settings document and prints each load warning as a problem. It then
 * tests, in order, the log, the list files, the address, the port and one rcon round trip. Only
 * calls to the `problem` lambda count toward the exit status, so the list-file warnings are
 * printed without changing it. An address problem skips the port and rcon tests.
 */
#include "bot/headless/SettingsCheck.h"

#include <ostream>

#include "bot/core/Conversions.h"
#include "bot/core/SettingKeys.h"
#include "bot/core/SettingsDocument.h"
#include "bot/core/TextFiles.h"
#include "bot/headless/LiveTests.h"

namespace quorvane {

int RunSettingsCheck(const std::string& settingsFolder, std::ostream& out) {
    // The folder is joined directly to each warning's text below, as well as passed to LogProblem.
    const std::string folder = FixTrailingSlash(settingsFolder);
    SettingsDocument document(folder);
    document.Load();
    int problems = 0;
    const auto problem = [&](const std::string& what) {
        out << what << "\n";
        ++problems;
    };
    // A missing file is counted, but the check goes on with whatever values the document holds
    // after Load.
    if (!document.SettingsFileExists()) {
        problem(document.SettingsPath() + ": there is no settings file (53 File not found); " +
                "quorvane --setup writes one");
    }
    // Unknown keys, key=value lines, values that fail their checks, files that cannot be read.
    bool portNamed = false;
    for (const SettingsProblem& warning : document.LoadWarnings()) {
        problem(folder + warning.Text());
        // A load warning on the port is already counted, so the port and rcon tests below are
        // skipped, and std::stoi never sees that value.
        portNamed = portNamed || warning.key == &key::cod_serverport;
    }

    const std::string logfile = document.Value(key::cod_logfile);
    // An empty cod_logfile comes back as "no log file given".
    const std::string logProblem = LogProblem(logfile, folder);
    if (logProblem.empty()) {
        out << "Log: " << logfile << " can be read\n";
    } else {
        problem("Log file (cod_logfile): " + logProblem);
    }
    // Only a feature switched on and lacking its list file is mentioned, as a warning that is not
    // counted.
    const auto warnMissing = [&](const SettingKey& on, SettingsList list, const char* what) {
        if (ToSwitch(document.Value(on)) && !FileExists(document.ListPath(list))) {
            out << "Warning: " << document.ListPath(list) << " does not exist: " << what
                << " stay off\n";
        }
    };
    try {
        warnMissing(key::chat_customcommands_enabled, SettingsList::kCommands, "custom commands");
        warnMissing(key::chat_ads_enabled, SettingsList::kBroadcasts, "broadcasts");
        warnMissing(key::chat_swearbot_enabled, SettingsList::kBadWords, "the bad-word filter");
    } catch (...) {
        // A switch that does not convert is named above.
    }

    const std::string address = document.Value(key::cod_serverip);
    const std::string port = document.Value(key::cod_serverport);
    if (const std::string reason = AddressProblem(address); !reason.empty()) {
        problem("Server address (cod_serverip): " + reason);
    } else if (!portNamed) {
        if (const std::string reason = PortProblem(port); !reason.empty()) {
            problem("Server port (cod_serverport): " + reason);
        } else {
            // std::stoi is called only after PortProblem has accepted the text.
            const RconAnswer answer =
                AskServer(address, std::stoi(port), document.Value(key::cod_rconpassword));
            if (answer.answered) {
                out << "Rcon: " << address << ":" << port << " answered"
                    << (answer.hostName.empty() ? "" : " as " + answer.hostName) << "\n";
            } else {
                // The key named follows badPassword. An empty or refused password names
                // cod_rconpassword. Silence, a refused datagram, or a server with no rcon password
                // names the address and port.
                problem((answer.badPassword ? "Rcon password (cod_rconpassword): "
                                            : "Server address and port (cod_serverip, "
                                              "cod_serverport): ") +
                        answer.problem);
            }
        }
    }

    // Load warnings, the missing file and the live tests all count here; the list warnings do not.
    if (problems == 0) {
        out << "The settings in " << folder << " are usable\n";
        return 0;
    }
    out << problems << (problems == 1 ? " problem" : " problems")
        << ": the bot cannot start as it should with these settings\n";
    return 1;
}

}  // namespace quorvane
