#pragma once
// --setup: asks an admin at a terminal for what the bot needs to start (the log, the server's
// address and port, the rcon password), tests each against the real log and server as it is
// given, as the window's Setup page would, and saves them through the settings document:
// settings.txt private to its owner, its other lines and comments kept.

#include <iosfwd>
#include <string>

namespace quorvane {

// Returns the exit status: 0 once settings.txt is written, 1 when input ended first or the file
// could not be written.
int RunSetupWizard(const std::string& settingsFolder, std::istream& in, std::ostream& out);

}  // namespace quorvane
