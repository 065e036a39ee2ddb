/*
 * Turns an admin's typed ban length, such as "2h", into seconds, and turns seconds back into the
 * words the bot replies with.
 */
#include "bot/features/BanDuration.h"

namespace quorvane {

std::optional<std::chrono::seconds> ParseBanDuration(const std::string& text) {
    // Two to six characters: at least one digit before the unit letter, and at most five digits.
    if (text.size() < 2 || text.size() > 6) {
        return std::nullopt;
    }
    long long count = 0;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return std::nullopt;
        }
        count = count * 10 + (text[i] - '0');
    }
    long long unit = 0;
    switch (text.back()) {
        case 'm':
        case 'M':
            unit = 60;
            break;
        case 'h':
        case 'H':
            unit = 3600;
            break;
        case 'd':
        case 'D':
            unit = 86400;
            break;
        default:
            return std::nullopt;
    }
    // Five digits of days (99999 × 86400) fit easily in long long. "30m" gives 30 × 60 = 1800
    // seconds; "367d" is refused below, while "366d" passes.
    const std::chrono::seconds duration(count * unit);
    if (count == 0 || duration > std::chrono::days(366)) {
        return std::nullopt;
    }
    return duration;
}

std::string BanDurationText(std::chrono::seconds duration) {
    const long long seconds = duration.count();
    const auto counted = [](long long count, const char* unit) {
        return std::to_string(count) + " " + unit + (count == 1 ? "" : "s");
    };
    if (seconds % 86400 == 0) {
        return counted(seconds / 86400, "day");
    }
    if (seconds % 3600 == 0) {
        return counted(seconds / 3600, "hour");
    }
    // Rounds up to whole minutes: 5400 seconds gives "90 minutes" and 90 seconds gives "2
    // minutes". Zero falls into the day case above as "0 days".
    return counted((seconds + 59) / 60, "minute");
}

}  // namespace quorvane
