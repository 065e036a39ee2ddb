#pragma once
// Chat lines and kicks as game-server console commands: every chat line begins with the global
// chat prefix; texts go out unchanged and the server's reply is dropped. A private line or a kick
// goes out only while the player's slot still holds that player; otherwise it is dropped, and the
// status log says so.

#include <functional>
#include <string>

#include "bot/core/PlayerRef.h"
#include "bot/core/StatusText.h"

namespace quorvane {

class RconGateway;
struct LoadedSettings;

class ChatCommands {
  public:
    ChatCommands(RconGateway& gateway, const LoadedSettings& loaded,
                 std::function<void(const StatusText&)> display = {});

    // Asked the moment before a command addressed to a slot goes out: whether the slot still
    // holds the player. Without one, every such command goes out.
    void SetSlotCheck(std::function<bool(const PlayerRef&)> stillHolds) {
        stillHolds_ = std::move(stillHolds);
    }

    // "say " + prefix + message, seen by everybody.
    void SayAll(const std::string& message);

    // "say " + message, without the prefix: broadcasts while their prefix is switched off.
    void SayWithoutPrefix(const std::string& message);

    // A line meant for one player: private ("tell " + slot) when forceTell or chat_usetell is on,
    // public otherwise; a player without a name is always addressed publicly.
    // False when a private line was dropped because the slot changed hands.
    bool TellPlayer(const std::string& message, const PlayerRef& player, bool forceTell);

    // Through PunkBuster (slot + 1, kick length, reason) with game_pb on, else the game's own
    // clientkick with the slot.
    // False when the kick was dropped because the slot changed hands.
    bool KickPlayer(const PlayerRef& player, const std::string& reason);

    // The game's own kick ("clientkick " + slot), without a reason, whatever game_pb says.
    bool GameKick(const PlayerRef& player);

    // "map " + name: the server loads that map now.
    void ChangeMap(const std::string& map);
    // "map_restart": the current map starts again.
    void RestartMap();

    // Told of every command dropped because its slot changed hands (the action journal).
    std::function<void(const PlayerRef&, const std::string& command)> OnDropped;

  private:
    void Send(const std::string& command);
    // Sends a command addressed to the player's slot while the slot still holds the player;
    // what names the command in the status log when it is dropped.
    bool SendToSlot(const std::string& command, const PlayerRef& player, const std::string& what);

    RconGateway& gateway_;
    const LoadedSettings& loaded_;
    std::function<void(const StatusText&)> display_;
    std::function<bool(const PlayerRef&)> stillHolds_;
};

}  // namespace quorvane
