/*
 * Formats and collects the transcript of the bot's rcon requests. Each entry is turned into one
 * line: local time of day, level time, "LOST" for requests lost to a fault, a per-action
 * description, and a late-answer note. Transcript.Add passes that line to an optional printer,
 * filtered to actions unless questions are wanted. It then keeps the entry when keeping is on.
 */
#include "tools/sim/Transcript.h"

#include <cstdio>
#include <ctime>

namespace quorvane::sim {

std::string TimeOfDay(std::chrono::system_clock::time_point when) {
    // to_time_t keeps whole seconds only, so the milliseconds come separately from the epoch count
    // modulo 1000.
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
#ifdef _WIN32
    // The platform's reentrant form of localtime, which fills the caller's struct.
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() %
        1000;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min,
                  local.tm_sec, static_cast<int>(millis));
    return text;
}

namespace {

// "3 (Ann)", or "3 (nobody)" when the slot was empty.
std::string Who(const TranscriptEntry& entry) {
    return std::to_string(entry.slot) + " (" + (entry.player.empty() ? "nobody" : entry.player) +
           ")";
}

std::string Describe(const TranscriptEntry& entry) {
    switch (entry.action) {
        case Action::Say:
            return "say: " + entry.text;
        case Action::Tell:
            return "tell " + Who(entry) + ": " + entry.text;
        case Action::Kick:
            return "kick " + Who(entry);
        case Action::PbKick:
            return "pb kick " + Who(entry) + " for " + entry.value + " min: " + entry.text;
        case Action::Map:
            return "map " + entry.text;
        case Action::MapRotate:
            return "map_rotate to " + entry.text;
        case Action::MapRestart:
            return "map_restart of " + entry.text;
        case Action::Query:
            return "query " + entry.text + " = \"" + entry.value + "\"";
        case Action::Set:
            return "set " + entry.text + " \"" + entry.value + "\"";
        case Action::Status:
            return "status";
        case Action::Unknown:
            return "unknown command: " + entry.command;
        case Action::Refused: {
            std::string reason = entry.text;
            // Trailing CR and LF are stripped from the reply so the printed entry stays on one
            // line.
            while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) {
                reason.pop_back();
            }
            return "refused (" + reason + "): " + entry.command;
        }
    }
    // Reached only for a value outside the listed actions; the raw command is shown then.
    return entry.command;
}

}  // namespace

bool IsAction(Action action) {
    // Only variable reads and status count as questions; every other action, Unknown and Refused
    // included, is printed by default.
    return action != Action::Query && action != Action::Status;
}

std::string FormatEntry(const TranscriptEntry& entry) {
    std::string line = TimeOfDay(entry.wallTime) + " [" + entry.levelTime + "] ";
    if (!entry.carriedOut) {
        line += "LOST ";
    }
    line += Describe(entry);
    // Zero or less means the answer was on time and adds nothing.
    if (entry.replyDelay.count() > 0) {
        line += " (answered " + std::to_string(entry.replyDelay.count()) + " ms late)";
    }
    return line;
}

void Transcript::SetPrinter(std::function<void(const std::string&)> printer, bool questions) {
    printer_ = std::move(printer);
    questions_ = questions;
}

void Transcript::Add(TranscriptEntry entry) {
    // Printing and keeping are independent. The line is formatted before the entry is moved into
    // the list.
    if (printer_ && (questions_ || IsAction(entry.action))) {
        printer_(FormatEntry(entry));
    }
    if (keep_) {
        entries_.push_back(std::move(entry));
    }
}

}  // namespace quorvane::sim
