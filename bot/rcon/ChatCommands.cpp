/*
 * Builds console command strings for chat, kicks and map changes and hands them to RconGateway
 * with the password, address and port from the loaded settings. Broadcasts and map commands go
 * through Send, whose reply is ignored. Commands addressed to one slot go through SendToSlot: the
 * gateway asks the slot check just before sending, and a refusal becomes a status line and an
 * OnDropped call.
 */
#include "bot/rcon/ChatCommands.h"

#include "bot/core/LoadedSettings.h"
#include "bot/rcon/RconGateway.h"

namespace quorvane {

ChatCommands::ChatCommands(RconGateway& gateway, const LoadedSettings& loaded,
                           std::function<void(const StatusText&)> display)
    : gateway_(gateway), loaded_(loaded), display_(std::move(display)) {}

void ChatCommands::Send(const std::string& command) {
    gateway_.RconExec(loaded_.cod_rconpassword, command, loaded_.cod_serverip,
                      loaded_.cod_serverport);
}

bool ChatCommands::SendToSlot(const std::string& command, const PlayerRef& player,
                              const std::string& what) {
    // RconExecIf returns no value only when the check it was given says no, so an empty result
    // means the slot changed hands. Without stillHolds_ the lambda always allows. It holds player
    // by reference, which is fine because the gateway calls it before returning.
    const bool sent =
        gateway_
            .RconExecIf(loaded_.cod_rconpassword, command, loaded_.cod_serverip,
                        loaded_.cod_serverport,
                        [this, &player] { return !stillHolds_ || stillHolds_(player); })
            .has_value();
    if (!sent) {
        if (display_) {
            display_("> Dropped " + what + " " + player.name + " (slot " +
                     std::to_string(player.slot) + "): the slot changed hands");
        }
        if (OnDropped) {
            OnDropped(player, command);
        }
    }
    return sent;
}

void ChatCommands::SayAll(const std::string& message) {
    Send("say " + loaded_.chat_global_prefix + message);
}

void ChatCommands::SayWithoutPrefix(const std::string& message) {
    Send("say " + message);
}

bool ChatCommands::TellPlayer(const std::string& message, const PlayerRef& player, bool forceTell) {
    // A nameless player gets the public line and true, since no tell was attempted.
    if (player.name.empty() || (!forceTell && !loaded_.chat_usetell)) {
        SayAll(message);
        return true;
    }
    return SendToSlot(
        "tell " + std::to_string(player.slot) + " " + loaded_.chat_global_prefix + message, player,
        "private line to");
}

bool ChatCommands::KickPlayer(const PlayerRef& player, const std::string& reason) {
    if (loaded_.game_pb) {
        // PunkBuster counts slots from 1, so slot 3 becomes "pb_sv_kick 4 ...".
        return SendToSlot("pb_sv_kick " + std::to_string(player.slot + 1) + " " +
                              std::to_string(loaded_.game_pb_kicklength) + " " + reason,
                          player, "kick of");
    }
    return GameKick(player);
}

void ChatCommands::ChangeMap(const std::string& map) {
    Send("map " + map);
}

void ChatCommands::RestartMap() {
    Send("map_restart");
}

bool ChatCommands::GameKick(const PlayerRef& player) {
    return SendToSlot("clientkick " + std::to_string(player.slot), player, "kick of");
}

}  // namespace quorvane
