/*
 * Builds the text of rcon replies: a variable's value line, the status table with fixed-width
 * columns, and the split of a long reply into datagram-sized pieces following the engine's
 * line-by-line buffering. Players are read only, and no state is kept between calls.
 */
#include "tools/sim/ReplyText.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace quorvane::sim {

std::string VariableReply(const std::string& name, const std::string& value,
                          const std::string& defaultValue) {
    // "^7" closes the value and the default so a colour set inside them does not run on.
    return "\"" + name + "\" is:\"" + value + "^7\" default:\"" + defaultValue + "^7\"\n";
}

std::string StatusReply(const std::string& map, const std::vector<Player>& players,
                        std::int64_t nowMs, bool withGuid) {
    std::string text = "map: " + map + "\n";
    text += withGuid
                ? "num score ping guid   name            lastmsg address               qport rate\n"
                : "num score ping name            lastmsg address               qport rate\n";
    text +=
        withGuid
            ? "--- ----- ---- ------ --------------- ------- --------------------- ----- -----\n"
            : "--- ----- ---- --------------- ------- --------------------- ----- -----\n";
    for (const Player& player : players) {
        char columns[128];
        std::snprintf(columns, sizeof columns, "%3d %5d %4d ", player.slot, player.score,
                      player.ping);
        text += columns;
        if (withGuid) {
            std::snprintf(columns, sizeof columns, "%6s ", player.guid.c_str());
            text += columns;
        }
        const std::string name = player.name + "^7";
        text += name;
        // Pads the name, "^7" included, to 16 characters, with at least two spaces. "Ann^7" (5)
        // gets 11 spaces, and a 15-character name gets 2.
        text.append(std::max<std::size_t>(2, name.size() < 16 ? 16 - name.size() : 0), ' ');
        // A made-up value from 0 to 99 that changes with the clock and differs between slots.
        const int lastMessage = static_cast<int>((nowMs / 50 + player.slot * 7) % 100);
        std::snprintf(columns, sizeof columns, "%7d %-21s %5d %5d\n", lastMessage,
                      player.address.c_str(), player.qport, player.rate);
        text += columns;
    }
    return text + "\n";
}

std::vector<std::string> CutReply(const std::string& text, std::size_t room) {
    std::vector<std::string> pieces;
    std::string buffer;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t feed = text.find('\n', start);
        const std::size_t end = feed == std::string::npos ? text.size() : feed + 1;
        const std::string_view line(text.data() + start, end - start);
        start = end;
        // A line that does not fit flushes the buffer first, even when it is empty, which yields
        // an empty piece.
        if (buffer.size() + line.size() > room) {
            pieces.push_back(std::move(buffer));
            buffer.clear();
        }
        buffer.append(line);
        // A line longer than room leaves only full pieces, and its remainder stays for the next
        // line.
        while (buffer.size() > room) {
            pieces.push_back(buffer.substr(0, room));
            buffer.erase(0, room);
        }
    }
    // An empty text still gives one empty piece.
    if (!buffer.empty() || pieces.empty()) {
        pieces.push_back(std::move(buffer));
    }
    return pieces;
}

}  // namespace quorvane::sim
