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

// A reply as the print calls the engine makes for it; each call is put into the output buffer
// whole (see CutPrints).
using Prints = std::vector<std::string>;

// One call per line: the text cut after every line feed.
Prints PrintLines(const std::string& text);
// The calls joined: the reply's text.
std::string Joined(const Prints& calls);

// "\"name\" is:\"value^7\" default:\"default^7\"" and a line feed.
std::string VariableReply(const std::string& name, const std::string& value,
                          const std::string& defaultValue);
// The same in the engine's two calls: the value, then the default with the line feed.
Prints VariablePrints(const std::string& name, const std::string& value,
                      const std::string& defaultValue);

// One variable of the variable list: its flag columns, each a call of its own ("R" for a
// read-only one, a space otherwise), then " name \"value\"" and a line feed.
Prints VariableListEntry(const std::string& name, const std::string& value, bool readOnly);
// The calls that close the list: a line feed and the count, then the count of indexes.
Prints VariableListEnd(std::size_t count);

// The status table: the map, two heading lines, one line per player (slot, score, ping, name,
// last-message time, address, qport, rate; the name ends with ^7 and is followed by at least two
// spaces) and an empty line, so the text ends with two line feeds. withGuid: a guid column after
// the ping, as Call of Duty 2 shows it.
std::string StatusReply(const std::string& map, const std::vector<Player>& players,
                        std::int64_t nowMs, bool withGuid = false);

// The reply in datagram pieces as the game's engine cuts it. Each print call goes into a buffer of
// `room` bytes: a call that does not fit what is left sends the buffer first (an empty piece, a
// header-only datagram, when nothing is in it yet), so a piece may end anywhere, not only at a
// line end; a call longer than the buffer goes out in full pieces cut anywhere. An empty reply is
// one empty piece.
std::vector<std::string> CutPrints(const Prints& calls, std::size_t room = kMaxReplyText);
// CutPrints of the text printed line by line.
std::vector<std::string> CutReply(const std::string& text, std::size_t room = kMaxReplyText);

}  // namespace quorvane::sim
