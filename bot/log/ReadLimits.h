#pragma once
// How much of a log one poll takes, local or remote, and the longest line kept. A log that grew by
// more is read on at the next polls, so neither a big growth nor a host that sends without end can
// fill the memory; a game server writes no line anywhere near the longest.

#include <cstdint>

namespace quorvane {

inline constexpr std::int64_t kLogReadStep = 4 * 1024 * 1024;
inline constexpr std::int64_t kLongestLogLine = 1024 * 1024;

}  // namespace quorvane
