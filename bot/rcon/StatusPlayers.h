#pragma once
// The players of the server's status reply: slot, score, ping, name, the guid where the game lists
// one (Call of Duty 2), and the address.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

struct StatusPlayer {
    int slot = 0;
    int score = 0;
    // -1 while the player connects (the server writes CNCT or ZMBI there).
    int ping = -1;
    // As the server lists it, colour codes included, without the ^7 the server adds.
    std::string name;
    std::string guid;
    std::string address;
};

struct StatusReply {
    std::string map;
    std::vector<StatusPlayer> players;
};

// Nothing when the text is no status reply (no heading and row of dashes). A player line whose
// columns cannot be read is left out. The name is taken between the columns before it and the
// four after it (last message, address, qport, rate), so blanks inside a name stay.
std::optional<StatusReply> ReadStatusReply(std::string_view reply);

}  // namespace quorvane
