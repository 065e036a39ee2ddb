#pragma once
// --check: the settings folder as the bot's start would find it, without starting. Every problem
// the settings document finds is printed on a line of its own, naming the file, the line and the
// key, with the reason; the log is opened as this user would, and the server is asked once
// through rcon.

#include <iosfwd>
#include <string>

namespace quorvane {

// Prints to `out`; returns the exit status: 0 when the bot can start with these settings, 1 when
// something stops it.
int RunSettingsCheck(const std::string& settingsFolder, std::ostream& out);

}  // namespace quorvane
