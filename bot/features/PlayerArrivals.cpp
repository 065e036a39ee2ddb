#include "bot/features/PlayerArrivals.h"

#include "bot/core/LoadedSettings.h"
#include "bot/features/BadWordFilter.h"
#include "bot/rcon/ChatCommands.h"

namespace quorvane {

PlayerArrivals::PlayerArrivals(ChatCommands& chat, const LoadedSettings& loaded,
                               BadWordFilter& badWords)
    : chat_(chat), loaded_(loaded), badWords_(badWords) {}

void PlayerArrivals::OnPlayerJoin(const PlayerRef& player) {
    if (loaded_.chat_welcomeplayers) {
        chat_.TellPlayer("Welcome to the server, " + player.name, player, false);
    }
    // The name as the log wrote it, colour codes and all.
    if (badWords_.ContainsBadWord(player.name) && loaded_.chat_swearbot_kickforbadnames) {
        badWords_.WarnPlayer(player);
        if (loaded_.chat_swearbot_method == 0) {
            // Always the game's own kick, also with PunkBuster on.
            chat_.GameKick(player);
        }
    }
}

}  // namespace quorvane
