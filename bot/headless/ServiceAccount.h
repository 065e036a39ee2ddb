#pragma once
// The service's side of a settings folder of the installed package: /etc/quorvane/<instance>/ is
// read by the unit quorvane@<instance> as the user quorvane-<instance>, one user per game server,
// so no instance reads another's rcon password.

#include <iosfwd>
#include <string>

namespace quorvane {

// The instance a settings folder belongs to ("myserver" for /etc/quorvane/myserver/), or empty
// for any other folder.
std::string InstanceOfFolder(const std::string& settingsFolder);

// Run as root on an instance's folder: makes the instance's user when it is missing and lets it
// read the folder and settings.txt (root's, group quorvane-<instance>, 0750 and 0640); says
// whether that user can read the log. Does nothing for other folders or users. False when a step
// failed (said on out).
bool ShareWithService(const std::string& settingsFolder, const std::string& logfile,
                      std::ostream& out);

}  // namespace quorvane
