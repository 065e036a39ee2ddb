/*
 * Builds a player's identity from a log reference: a guid of "0" is dropped, and the name loses
 * its colour codes and is lowered through the code page.
 */
#include "bot/features/PlayerIdentity.h"

#include "bot/core/CodePage.h"
#include "bot/rcon/MessageVariables.h"

namespace quorvane {

PlayerIdentity PlayerIdentity::Of(const PlayerRef& player, const CodePage& codePage) {
    PlayerIdentity identity;
    if (player.guid != "0") {
        identity.guid = player.guid;
    }
    identity.name = CleanName(player.name, codePage);
    return identity;
}

std::string PlayerIdentity::CleanName(const std::string& name, const CodePage& codePage) {
    return codePage.ToLower(StripColourCodes(name));
}

}  // namespace quorvane
