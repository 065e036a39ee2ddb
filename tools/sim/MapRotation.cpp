/*
 * Reads sv_maprotation word by word into ordered entries, carrying the last named game type into
 * each following map.
 */
#include "tools/sim/MapRotation.h"

#include <sstream>

namespace quorvane::sim {

std::vector<RotationEntry> ParseMapRotation(const std::string& rotation,
                                            const std::string& gameType) {
    std::vector<RotationEntry> entries;
    std::istringstream words(rotation);
    std::string current = gameType;
    std::string word;
    while (words >> word) {
        if (word == "gametype") {
            // The next word becomes the type whatever it is, so "gametype map mp_x" makes "map"
            // the type and skips mp_x.
            if (words >> word) {
                current = word;
            }
        } else if (word == "map") {
            if (words >> word) {
                entries.push_back({current, word});
            }
        }
    }
    return entries;
}

}  // namespace quorvane::sim
