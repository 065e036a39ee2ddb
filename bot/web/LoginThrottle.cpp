/*
 * Keeps, per address, the times of its recent wrong passwords. WaitFor first prunes every
 * address's times older than kWindow, then refuses the address once kWrongPerMinute remain. Right
 * erases the address outright.
 */
#include "bot/web/LoginThrottle.h"

namespace quorvane {

std::chrono::seconds LoginThrottle::WaitFor(const std::string& address) {
    Forget();
    const auto found = wrong_.find(address);
    if (found == wrong_.end() || found->second.size() < static_cast<std::size_t>(kWrongPerMinute)) {
        return std::chrono::seconds(0);
    }
    const Clock::duration left = found->second.front() + kWindow - now_();
    // Example: oldest wrong at 10 s, now 30 s gives 10 + 60 - 30 = 40 s left. Rounding up, with a
    // one-second floor, keeps a fractional remainder from returning zero, which would mean
    // allowed.
    return std::max(std::chrono::seconds(1), std::chrono::ceil<std::chrono::seconds>(left));
}

void LoginThrottle::Wrong(const std::string& address) {
    wrong_[address].push_back(now_());
}

void LoginThrottle::Right(const std::string& address) {
    wrong_.erase(address);
}

void LoginThrottle::Forget() {
    const Clock::time_point now = now_();
    for (auto entry = wrong_.begin(); entry != wrong_.end();) {
        auto& times = entry->second;
        while (!times.empty() && times.front() + kWindow <= now) {
            times.pop_front();
        }
        entry = times.empty() ? wrong_.erase(entry) : std::next(entry);
    }
}

}  // namespace quorvane
