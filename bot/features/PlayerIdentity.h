#pragma once
// Who a player is across joins, names and restarts, for warnings that add up and for bans: the
// log's guid when the game gives one (not "0"), otherwise the name without colour codes, in small
// letters of the code page.

#include <string>

#include "bot/core/PlayerRef.h"

namespace quorvane {

class CodePage;

struct PlayerIdentity {
    std::string guid;  // empty when the log gave none or "0"
    std::string name;  // without colour codes, in small letters

    // The key the player is known by: "guid ..." or "name ...".
    std::string Key() const { return guid.empty() ? "name " + name : "guid " + guid; }
    // Neither a guid nor a name: nothing tells this player from another.
    bool Unknown() const { return guid.empty() && name.empty(); }

    static PlayerIdentity Of(const PlayerRef& player, const CodePage& codePage);
    // A name as players are known by: without colour codes, in small letters of the code page.
    static std::string CleanName(const std::string& name, const CodePage& codePage);
};

}  // namespace quorvane
