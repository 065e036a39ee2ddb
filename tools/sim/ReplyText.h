#pragma once
// The texts of the server's rcon replies: a variable's value, the status table, and the cutting
// of a long reply into datagrams.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/sim/Player.h"

namespace quorvane::sim {

// A datagram's text after its header is at most this long.
inline constexpr std::size_t kMaxReplyText = 1000;

// "\"name\" is:\"value^7\" default:\"default^7\"" and a line feed.
std::string VariableReply(const std::string& name, const std::string& value,
                          const std::string& defaultValue);

// The status table: the map, two heading lines, one line per player (slot, score, ping, name,
// last-message time, address, qport, rate; the name ends with ^7 and is followed by at least two
// spaces) and an empty line, so the text ends with two line feeds.
std::string StatusReply(const std::string& map, const std::vector<Player>& players,
                        std::int64_t nowMs);

// The reply text in pieces of at most `max` bytes, cut after a line feed where one lies in reach;
// an empty reply is one empty piece.
std::vector<std::string> CutReply(const std::string& text, std::size_t max = kMaxReplyText);

}  // namespace quorvane::sim
