#pragma once
// The player named by one log line: the server's client slot, the name exactly as the log
// writes it (colour codes included) and the guid field as written ("0" or empty where the game
// gives none). Built fresh for every line.

#include <cstdint>
#include <string>
#include <utility>

namespace quorvane {

struct PlayerRef {
    PlayerRef() = default;
    PlayerRef(std::int16_t slotNumber, std::string playerName, std::string playerGuid = {})
        : slot(slotNumber), name(std::move(playerName)), guid(std::move(playerGuid)) {}

    std::int16_t slot = 0;
    std::string name;
    std::string guid;
};

}  // namespace quorvane
