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
    // A player whose ban runs is neither greeted nor checked: only kicked again.
    if (badWords_.KickIfBanned(player)) {
        return;
    }
    if (loaded_.chat_welcomeplayers) {
        if (chat_.TellPlayer("Welcome to the server, " + player.name, player, false)) {
            Record({ActionKind::Greeted, player, {}, {}});
        }
    }
    if (!loaded_.chat_swearbot_kickforbadnames) {
        return;
    }
    // The name as the log wrote it, colour codes and all.
    if (const auto match = badWords_.FindBadWord(player.name)) {
        // Always the game's own kick, also with PunkBuster on.
        badWords_.Punish(player, *match, player.name, ModerationDecision::Source::NameAtJoin,
                         [this, &player] { return chat_.GameKick(player); });
    }
}

void PlayerArrivals::Record(const PlayerAction& action) const {
    if (RecordAction) {
        RecordAction(action);
    }
}

}  // namespace quorvane
