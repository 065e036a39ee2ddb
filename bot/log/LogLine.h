#pragma once
// Reads one line of the game server's log into the event it records: what kind of line it is, the
// player it names and, for chat, the message. Pure: the same line always reads the same, so the
// parser's loop and the roster's read-ahead share it, and a table of lines can test it.

#include <cstdint>
#include <optional>
#include <string_view>

#include "bot/core/BotError.h"
#include "bot/core/PlayerRef.h"

namespace quorvane {

enum class LogEventKind { Join, Say, SayTeam, Quit, Kill, Damage, MapStart, MapChange, Other };

// Who killed whom, from a kill line's fields 1 to 7; the texts point into the line. The attacker's
// slot is -1 for the world (a fall), and the victim's own for a suicide.
struct LogKill {
    std::int16_t victimSlot = 0;
    std::int16_t attackerSlot = -1;
    std::string_view victimGuid;
    std::string_view victimTeam;
    std::string_view attackerGuid;
    std::string_view attackerTeam;
};

struct LogLineEvent {
    LogEventKind kind = LogEventKind::Other;
    // Join and quit lines: who joins or leaves. Say and sayteam lines: who speaks, the name as the
    // chat line carries it (empty for a name the game cleaned away).
    PlayerRef player;
    // Say and sayteam lines: the text, its mark byte taken off; it points into the line.
    std::string_view message;
    // Kill lines: who killed whom.
    LogKill kill;
    // Set when the line lacks what its event needs (no event word, too few fields, a slot that is
    // not a 16-bit whole number): such a line is skipped. A quit, kill or damage line of another
    // shape is no error: it changes nothing, so it reads as Other or is not looked into.
    std::optional<BotError> error;
};

// line is one line of the log without its line end.
LogLineEvent ReadLogLine(std::string_view line);

// The same into an event that is reused from line to line, so its texts keep their storage.
void ReadLogLine(std::string_view line, LogLineEvent& event);

}  // namespace quorvane
