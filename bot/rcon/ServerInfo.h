#pragma once
// Reads the server's variables through the rcon gateway into the cache the other modules read.

#include <functional>
#include <string>

#include "bot/core/ServerInfoCache.h"

namespace quorvane {

class BotError;
class RconGateway;

// Fills the cache from the server's variables through the rcon gateway.
class ServerInfo {
  public:
    ServerInfo(ServerInfoCache& cache, RconGateway& gateway,
               std::function<void(const std::string&)> display);

    // Private slots, server name and rotation, at every core start. Errors go to the caller.
    void RefreshServerInfo(const std::string& gameType);

    // Reads the rotation again at a map start, so one lost at a map change or changed on the
    // server is current from the next map on. A query the server did not answer keeps the list as
    // it was. Reports its own errors.
    void RefreshRotation();

    // Finds the current map in the rotation, at core start and at every map start and end. Reports
    // its own errors; the index then keeps its value.
    void RefreshMapName();

  private:
    // The rotation as the server answered it: a blank one turns RotationKnown off, any other
    // turns it on and replaces the list.
    void TakeRotation(const std::string& rotation);
    // An unreadable answer turns the rotation off until it is read again; other errors change
    // nothing.
    void ReportRotationError(const BotError& error);

    ServerInfoCache& cache_;
    RconGateway& gateway_;
    std::function<void(const std::string&)> display_;
    // The game type of the last core start: the maps before the rotation's first "gametype".
    std::string gameType_;
};

}  // namespace quorvane
