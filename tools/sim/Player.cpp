/*
 * Strips colour codes and non-printable bytes from a name in one left-to-right pass.
 */
#include "tools/sim/Player.h"

namespace quorvane::sim {

std::string ChatName(const std::string& name) {
    std::string clean;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        // A caret before another caret, or at the very end, stays.
        if (c == '^' && i + 1 < name.size() && name[i + 1] != '^') {
            ++i;
            continue;
        }
        if (c >= 0x20 && c < 0x7F) {
            clean += c;
        }
    }
    return clean;
}

}  // namespace quorvane::sim
