#include "bot/features/PlayerArrivals.h"

#include "bot/core/LoadedSettings.h"
#include "bot/features/BadWordFilter.h"
#include "bot/rcon/ChatCommands.h"
#include "bot/rcon/MessageVariables.h"

namespace quorvane {

PlayerArrivals::PlayerArrivals(ChatCommands& chat, const LoadedSettings& loaded,
                               BadWordFilter& badWords)
    : chat_(chat), loaded_(loaded), badWords_(badWords) {}

void PlayerArrivals::OnPlayerJoin(const PlayerRef& player) {
    if (loaded_.chat_welcomeplayers) {
        if (chat_.TellPlayer("Welcome to the server, " + player.name, player, false)) {
            Record({ActionKind::Greeted, player, {}, {}});
        }
    }
    if (!loaded_.chat_swearbot_kickforbadnames) {
        return;
    }
    // The name as the log wrote it, colour codes and all.
    if (const std::optional<std::string> word = badWords_.FindBadWord(player.name)) {
        const std::string why = BadWordReason(*word, "name", StripColourCodes(player.name));
        if (badWords_.WarnPlayer(player)) {
            Record({ActionKind::Warned, player, *word, why});
        }
        // Always the game's own kick, also with PunkBuster on.
        if (loaded_.chat_swearbot_method == 0 && chat_.GameKick(player)) {
            Record({ActionKind::KickedForBadName, player, *word, why});
        }
    }
}

void PlayerArrivals::Record(const PlayerAction& action) const {
    if (RecordAction) {
        RecordAction(action);
    }
}

}  // namespace quorvane
