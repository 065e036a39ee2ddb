#pragma once
// One line the simulator wrote to games_mp.log, with what it means, so that a test can tell what
// the bot should have done about it.

#include <cstdint>
#include <string>

namespace quorvane::sim {

enum class LineKind {
    Join,
    Quit,
    Say,
    SayTeam,
    Damage,
    Kill,
    InitGame,
    ExitLevel,
    ShutdownGame,
    Separator,  // the row of dashes
};

struct LogEvent {
    std::int64_t gameMs = 0;  // the simulator's clock when the line was written
    std::string line;         // as written: time stamp, event, line feed
    LineKind kind = LineKind::Separator;
    int slot = -1;  // the player's slot (the victim's for damage and kills)
    // The name as the line carries it: the chat form for chat lines, the full name otherwise.
    std::string name;
    std::string text;               // chat lines: the message without its leading mark
    bool typed = false;             // chat typed by the player (0x15), not a quick message
    bool holdsBadWord = false;      // chat whose text holds a word of the bad-word list
    bool asksNextMap = false;       // chat that is !nextmap in any letter case
    std::size_t rotationIndex = 0;  // the place of the current map in the rotation
    int logGeneration = 0;  // counts truncations, rotations and restarts of the log before it
};

}  // namespace quorvane::sim
