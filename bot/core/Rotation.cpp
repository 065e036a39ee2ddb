#include "bot/core/Rotation.h"

namespace quorvane {

std::string TextBefore(const std::string& text, char c) {
    return text.substr(0, text.find(c));
}

std::vector<std::string> ParseRotation(const std::string& rotation, const std::string& gameType) {
    enum class Expect { Nothing, GameType, Map };
    std::vector<std::string> entries{""};
    bool first = true;
    std::string currentGameType = gameType;
    Expect state = Expect::Nothing;

    const std::string text = TextBefore(rotation, '^');
    // Hand-written configs often hold a trailing blank or two blanks in a row: a run of blanks
    // separates words as one, and blanks at either end separate nothing.
    constexpr const char* kBlanks = " \t";
    for (std::size_t start = text.find_first_not_of(kBlanks); start != std::string::npos;) {
        const std::size_t end = text.find_first_of(kBlanks, start);
        const std::string token = text.substr(start, end == std::string::npos ? end : end - start);
        start = text.find_first_not_of(kBlanks, end == std::string::npos ? text.size() : end);
        if (token == "gametype") {
            state = Expect::GameType;
        } else if (token == "map") {
            state = Expect::Map;
        } else if (state == Expect::GameType) {
            currentGameType = token;
            state = Expect::Nothing;
        } else if (state == Expect::Map) {
            // The state stays: every further plain token is another map.
            const std::string entry = currentGameType + " " + token;
            if (first) {
                entries[0] = entry;
                first = false;
            } else {
                entries.push_back(entry);
            }
        }
    }
    return entries;
}

}  // namespace quorvane
