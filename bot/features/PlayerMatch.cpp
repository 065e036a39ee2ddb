/*
 * Resolves an admin's NAME argument against the status list, first as a slot number and then as
 * part of a cleaned name.
 */
#include "bot/features/PlayerMatch.h"

#include "bot/core/CodePage.h"
#include "bot/rcon/MessageVariables.h"

namespace quorvane {

std::vector<StatusPlayer> MatchPlayers(const std::vector<StatusPlayer>& players,
                                       const std::string& name, const CodePage& codePage) {
    std::vector<StatusPlayer> matches;
    // Up to three digits are tried as a slot; if no player holds that slot, the same text is still
    // searched as a name, so "12" can match names that hold 12.
    if (!name.empty() && name.size() <= 3 &&
        name.find_first_not_of("0123456789") == std::string::npos) {
        const int slot = std::stoi(name);
        for (const StatusPlayer& player : players) {
            if (player.slot == slot) {
                return {player};
            }
        }
    }
    const std::string wanted = codePage.ToLower(StripColourCodes(name));
    if (wanted.empty()) {
        return matches;
    }
    for (const StatusPlayer& player : players) {
        const std::string clean = codePage.ToLower(StripColourCodes(player.name));
        if (clean == wanted) {
            return {player};
        }
        if (clean.find(wanted) != std::string::npos) {
            matches.push_back(player);
        }
    }
    return matches;
}

}  // namespace quorvane
