#pragma once
// "Test connection": one rcon exchange with an address, port and password that are not applied
// yet, told in one sentence an admin can act on.

#include <string>

namespace quorvane {

class RconGateway;

// Asks the server for sv_hostname and says what came back: its name, a refused password, no
// rcon password on the server, or no answer at all. A control that cannot be created is a
// BotError for the caller.
std::string TestConnection(RconGateway& gateway, const std::string& host, int port,
                           const std::string& password);

}  // namespace quorvane
