#pragma once
// Is the bot reading the log the server writes? At each start the bot asks the server for its log
// variables and says, in an admin's words, when the server writes no log, writes another file than
// cod_logfile, or keeps its lines in a buffer (they then reach the bot late and in bursts). With
// game_autologsetup on, a buffering server is told to write each line at once.

#include <functional>
#include <string>

#include "bot/core/StatusText.h"

namespace quorvane {

class RconGateway;
struct LoadedSettings;

// The file name at the end of a path or address, whichever separator it uses.
std::string LogFileName(const std::string& path);

// A server that does not know the variables, or gives no value for them, is left alone.
void CheckServerLog(RconGateway& gateway, const LoadedSettings& loaded,
                    const std::function<void(const StatusText&)>& display);

}  // namespace quorvane
