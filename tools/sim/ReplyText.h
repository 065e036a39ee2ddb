#pragma once
// The texts of the server's rcon replies: a variable's value, the status table, and the cutting
// of a long reply into datagrams.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/sim/Player.h"

namespace quorvane::sim {

// Room for text in one reply datagram after its header: the engine's output buffer.
inline constexpr std::size_t kMaxReplyText = 1007;

// "\"name\" is:\"value^7\" default:\"default^7\"" and a line feed.
std::string VariableReply(const std::string& name, const std::string& value,
                          const std::string& defaultValue);

// The status table: the map, two heading lines, one line per player (slot, score, ping, name,
// last-message time, address, qport, rate; the name ends with ^7 and is followed by at least two
// spaces) and an empty line, so the text ends with two line feeds. withGuid: a guid column after
// the ping, as Call of Duty 2 shows it.
std::string StatusReply(const std::string& map, const std::vector<Player>& players,
                        std::int64_t nowMs, bool withGuid = false);

// The reply text in datagram pieces as the game's engine cuts it. The text is printed line by line
// into a buffer of `room` bytes: a line that does not fit what is left sends the buffer first (an
// empty piece, a header-only datagram, when nothing is in it yet), and a line longer than the
// buffer goes out in full pieces cut anywhere. An empty reply is one empty piece.
std::vector<std::string> CutReply(const std::string& text, std::size_t room = kMaxReplyText);

}  // namespace quorvane::sim
