#include "bot/features/OffenceCounter.h"

#include <algorithm>

namespace quorvane {

int OffenceCounter::Record(const std::string& player, Clock::time_point now,
                           std::chrono::minutes forgetAfter) {
    const Clock::time_point oldest = now - forgetAfter;
    const auto forgotten = [oldest](Clock::time_point at) { return at <= oldest; };
    // Players whose offences are all forgotten leave the table, so it does not grow for ever.
    for (auto it = offences_.begin(); it != offences_.end();) {
        std::erase_if(it->second, forgotten);
        it = it->second.empty() ? offences_.erase(it) : std::next(it);
    }
    std::vector<Clock::time_point>& times = offences_[player];
    times.push_back(now);
    return static_cast<int>(times.size());
}

}  // namespace quorvane
