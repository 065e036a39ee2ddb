#include "bot/headless/SettingsCheck.h"

#include <algorithm>
#include <ostream>
#include <vector>

#include "bot/core/BotError.h"
#include "bot/core/Conversions.h"
#include "bot/core/LoadedSettings.h"
#include "bot/core/SettingKeys.h"
#include "bot/core/SettingsStore.h"
#include "bot/core/TextFiles.h"
#include "bot/headless/LiveTests.h"

namespace quorvane {
namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

const SettingKey* FindKey(const std::string& name) {
    const std::string lower = Lower(name);
    for (const SettingKey* key : kSettingKeys) {
        if (lower == key->name) {
            return key;
        }
    }
    return nullptr;
}

// The reason a value does not suit its key, empty when it does.
std::string ValueProblem(const SettingKey& key, const std::string& value) {
    try {
        switch (key.kind) {
            case SettingKind::Number:
                ToWholeNumber16(value);
                return {};
            case SettingKind::Port:
                return PortProblem(value);
            case SettingKind::Switch:
                ToSwitch(value);
                return {};
            default:
                return {};
        }
    } catch (const BotError& error) {
        const std::string what = key.kind == SettingKind::Switch
                                     ? "is not 1 (on) or 0 (off)"
                                     : "is not a whole number from -32768 to 32767";
        return "\"" + value + "\" " + what + " (" + NumberAndDescription(error) + ")";
    }
}

// One "key","value" line: the key and value without their quotes, or false for another shape.
bool SplitPair(const std::string& line, std::string& key, std::string& value) {
    if (line.empty() || line[0] != '"') {
        return false;
    }
    const std::size_t keyEnd = line.find('"', 1);
    if (keyEnd == std::string::npos) {
        return false;
    }
    key = line.substr(1, keyEnd - 1);
    std::size_t at = line.find_first_not_of(" \t", keyEnd + 1);
    if (at == std::string::npos || line[at] != ',') {
        return false;
    }
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos) {
        return false;
    }
    if (line[at] == '"') {
        const std::size_t valueEnd = line.find('"', at + 1);
        value = line.substr(at + 1,
                            valueEnd == std::string::npos ? std::string::npos : valueEnd - at - 1);
    } else {
        value = line.substr(at);
    }
    return true;
}

}  // namespace

std::string ClosestKnownKey(const std::string& key) {
    const std::string lower = Lower(key);
    const SettingKey* best = nullptr;
    std::size_t bestDistance = 4;
    for (const SettingKey* known : kSettingKeys) {
        const std::size_t distance = EditDistance(lower, known->name);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = known;
        }
    }
    return best != nullptr ? best->name : std::string();
}

int RunSettingsCheck(const std::string& settingsFolder, std::ostream& out) {
    const std::string folder = FixTrailingSlash(settingsFolder);
    const std::string path = folder + "settings.txt";
    int problems = 0;
    const auto problem = [&](const std::string& where, const std::string& what) {
        out << where << ": " << what << "\n";
        ++problems;
    };

    std::string bytes;
    try {
        bytes = ReadWholeFile(path);
    } catch (...) {
        const BotError error = CurrentError();
        problem(path, "cannot read the settings (" + NumberAndDescription(error) + ")");
        out << "1 problem: the bot cannot start with these settings\n";
        return 1;
    }

    // Line by line first, so that every problem names its line.
    const std::vector<std::string> lines = SplitTextLines(WithoutByteOrderMark(bytes));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const std::string where = path + ":" + std::to_string(i + 1);
        if (line.find_first_not_of(" \t") == std::string::npos) {
            continue;
        }
        std::string key;
        std::string value;
        if (!SplitPair(line, key, value)) {
            const std::size_t equals = line.find('=');
            if (equals != std::string::npos && line[0] != '#') {
                problem(where, line.substr(0, equals) +
                                   "=...: settings.txt takes \"key\",\"value\" lines, not "
                                   "key=value");
            } else {
                problem(where, "not a \"key\",\"value\" line: " + line.substr(0, 80));
            }
            continue;
        }
        const SettingKey* known = FindKey(key);
        if (known == nullptr) {
            const std::string closest = ClosestKnownKey(key);
            problem(where, key + ": unknown key" +
                               (closest.empty() ? std::string(", ignored by the bot")
                                                : ", did you mean " + closest + "?"));
            continue;
        }
        const std::string reason = ValueProblem(*known, value);
        if (!reason.empty()) {
            problem(where, key + ": " + reason);
        }
    }

    // Then as the bot's start reads and converts it.
    SettingsStore store;
    store.SetPath(path);
    LoadedSettings loaded;
    bool loadedWell = false;
    try {
        store.ReadSettingsText(bytes);
        // A value named above is taken as its default, so the checks below still run.
        LoadSettings(
            store, folder, [](int) {}, loaded, /*badValueGivesDefault=*/problems > 0);
        loadedWell = true;
    } catch (...) {
        const BotError error = CurrentError();
        problem(error.hint().empty() ? path : error.hint(),
                "the bot cannot read the settings (" + NumberAndDescription(error) + ")");
    }
    if (!loadedWell) {
        out << problems << (problems == 1 ? " problem" : " problems")
            << ": the bot cannot start with these settings\n";
        return 1;
    }

    const std::string logProblem = LogProblem(loaded.cod_logfile, folder);
    if (logProblem.empty()) {
        out << "Log: " << loaded.cod_logfile << " can be read\n";
    } else {
        problem("cod_logfile", logProblem);
    }
    const auto warnMissing = [&out](bool used, const std::string& file, const char* what) {
        if (used && !FileExists(file)) {
            out << "Warning: " << file << " does not exist: " << what << " stay off\n";
        }
    };
    warnMissing(loaded.chat_customcommands_enabled, loaded.chat_customcommandsfile,
                "custom commands");
    warnMissing(loaded.chat_ads_enabled, loaded.chat_ads_adsfile, "broadcasts");
    warnMissing(loaded.chat_swearbot_enabled, loaded.chat_swearbot_badwordfile,
                "the bad-word filter");

    const std::string addressProblem = AddressProblem(loaded.cod_serverip);
    if (!addressProblem.empty()) {
        problem("cod_serverip", addressProblem);
    } else if (loaded.cod_serverport < 1) {
        problem("cod_serverport", "no server port given");
    } else {
        const RconAnswer answer =
            AskServer(loaded.cod_serverip, loaded.cod_serverport, loaded.cod_rconpassword);
        if (answer.answered) {
            out << "Rcon: " << loaded.cod_serverip << ":" << loaded.cod_serverport << " answered"
                << (answer.hostName.empty() ? "" : " as " + answer.hostName) << "\n";
        } else {
            problem(answer.badPassword ? "cod_rconpassword" : "cod_serverip, cod_serverport",
                    answer.problem);
        }
    }

    if (problems == 0) {
        out << "The settings in " << folder << " are usable\n";
        return 0;
    }
    out << problems << (problems == 1 ? " problem" : " problems")
        << ": the bot cannot start as it should with these settings\n";
    return 1;
}

}  // namespace quorvane
