#pragma once
// A player on the simulated server, and the two forms of a name that the game's log uses.

#include <cstdint>
#include <string>

namespace quorvane::sim {

struct Player {
    int slot = 0;
    // As the player set it: colour codes and 8-bit bytes included. Join, quit and kill lines
    // carry this form.
    std::string name;
    std::string guid;
    std::string team;  // "allies", "axis", or empty in deathmatch
    int score = 0;
    int ping = 50;
    std::string address;  // "a.b.c.d:port"
    int qport = 0;
    int rate = 25000;
    // The script leaves a player alone until then (game milliseconds): someone who has just
    // sworn waits for the admin's answer.
    std::int64_t quietUntil = 0;
};

// The name as chat lines carry it: each colour code (a caret and any character but a caret) taken
// out once, and every byte outside printable ASCII dropped. A name of 8-bit letters only becomes
// empty.
std::string ChatName(const std::string& name);

}  // namespace quorvane::sim
