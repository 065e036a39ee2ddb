#pragma once
// The server's map rotation, sv_maprotation: "gametype tdm map mp_toujane map mp_burgundy gametype
// ctf map mp_carentan". Each "map" takes the game type named last before it.

#include <string>
#include <vector>

namespace quorvane::sim {

struct RotationEntry {
    std::string gameType;
    std::string map;

    friend bool operator==(const RotationEntry&, const RotationEntry&) = default;
};

// Words are separated by runs of spaces. A "map" without a name after it, and words that follow no
// keyword, are skipped. Maps before the first "gametype" take `gameType`.
std::vector<RotationEntry> ParseMapRotation(const std::string& rotation,
                                            const std::string& gameType);

}  // namespace quorvane::sim
