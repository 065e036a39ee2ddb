#pragma once
// What the bot knows of the game server from its variables: private slots, name, map rotation and
// the place of the current map in it. Kept for the whole run of the program, across core restarts;
// ServerInfo (bot/rcon) fills it.

#include <cstdint>
#include <string>
#include <vector>

namespace quorvane {

struct ServerInfoCache {
    std::int16_t PrivateSlots = 0;
    std::string ServerHostName;
    // Entries "game type" + " " + "map name", positions counted from 0.
    std::vector<std::string> RotationList;
    // Off while the server has no usable rotation: a blank one, or an unreadable answer at a map
    // change. Each core start and each map start read the rotation again and may turn it on.
    bool RotationKnown = true;
    std::int16_t CurrentMapIndex = 0;
    // The map the server runs, in small letters, as its mapname said at the last map start or
    // end; empty before the first answer.
    std::string CurrentMapName;
};

}  // namespace quorvane
