#pragma once
// How long a temporary ban lasts, as an admin types it: a whole number and m (minutes), h (hours)
// or d (days): "30m", "2h", "7d".

#include <chrono>
#include <optional>
#include <string>

namespace quorvane {

// Nothing for a text of another form, a zero, or more than a year.
std::optional<std::chrono::seconds> ParseBanDuration(const std::string& text);

// "30 minutes", "2 hours", "7 days", "1 day": what the bot says back.
std::string BanDurationText(std::chrono::seconds duration);

}  // namespace quorvane
