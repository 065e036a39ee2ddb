#pragma once
// Who is on the server at this moment, from the reply to the console's "status": slot, name,
// address and, where the game lists it (Call of Duty 2), the guid. The admin commands find their
// players here, and a player known by address is known by the address shown here.

#include <optional>
#include <string>
#include <vector>

namespace quorvane {

class RconGateway;
struct LoadedSettings;

struct StatusPlayer {
    int slot = 0;
    std::string name;     // as the server shows it, colour codes included, the closing ^7 off
    std::string guid;     // empty where the game lists none
    std::string address;  // "a.b.c.d:port", "loopback" or "bot"
    std::string ping;     // "CNCT" while connecting
    int score = 0;

    // The address without its port: what stays the same from one connection to the next.
    std::string Host() const;
};

// The player lines of a status reply; nothing when the reply has no player table (a time-out, a
// refusal). Lines that do not have the columns are skipped.
std::optional<std::vector<StatusPlayer>> ParseStatusPlayers(const std::string& reply);

class ServerStatus {
  public:
    ServerStatus(RconGateway& gateway, const LoadedSettings& loaded);

    // Asks the server now; nothing when it did not answer with a player table.
    std::optional<std::vector<StatusPlayer>> Players();

  private:
    RconGateway& gateway_;
    const LoadedSettings& loaded_;
};

}  // namespace quorvane
