#pragma once
// The three games the simulator plays, and what differs between them: the game's name in the log,
// its default map rotation, and the wording of the rcon refusals.

#include <optional>
#include <string>
#include <string_view>

namespace quorvane::sim {

enum class Game { Cod1, UnitedOffensive, Cod2 };

// "cod1", "uo" or "cod2".
std::optional<Game> GameFromName(std::string_view name);
std::string_view ShortName(Game game);

// The gamename key of InitGame lines.
std::string_view Title(Game game);

// A rotation of the game's own maps, two game types.
std::string_view DefaultRotation(Game game);

// Quick messages (chat lines that start with byte 0x14) are Call of Duty 2's.
bool HasQuickMessages(Game game);

// The reply to a request with the wrong password, ending in its line feed.
std::string_view BadPasswordReply(Game game);
// The reply to every request while the server has no rcon password, ending in its line feed.
std::string_view NoPasswordReply(Game game);
// The reply to a command the server does not know; the same in all three games, ended by CR LF.
std::string UnknownCommandReply(std::string_view command);

}  // namespace quorvane::sim
