#pragma once
// Lines for standard output, which a service's journal keeps: written whole and flushed at once.
// A reader that has gone away (a closed pipe or terminal, a restarted journal) makes the write
// fail; that is ignored and the bot goes on.

#include <string>

namespace quorvane {

// Writes `line` (bytes in the system's encoding) and a line feed.
void WriteStandardOutputLine(const std::string& line);

// "[time of day] what slot name: why" for one action the journal records, texts in UTF-8; slot
// -1 (the core's own events) is left out, and so is an empty name or reason.
std::string ActionOutputLine(const std::string& what, int slot, const std::string& name,
                             const std::string& why);

}  // namespace quorvane
