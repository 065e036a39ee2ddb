/*
 * Turns the bot's log messages and state into the systemd status line. OnMessage keeps the latest
 * problem and retry notice from status lines and then publishes. A 30-second timer publishes too,
 * because the player count changes without messages. Publish sends nothing before Ready and
 * nothing when the text is unchanged, comparing against lastSent_. Ready, Reloading and Stopping
 * send their notices directly.
 */
#include "bot/headless/ServiceStatus.h"

#include "bot/app/Bot.h"
#include "bot/rcon/MessageVariables.h"

namespace quorvane {
namespace {

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// The map the rotation puts the server on, or empty when the rotation is not known.
std::string CurrentMap(const ServerInfoCache& cache) {
    // The index is checked against the list's range before use. The map is the last
    // space-separated word of the entry, so "a b mp_x" gives "mp_x", and an entry without spaces
    // is returned whole.
    if (!cache.RotationKnown || cache.CurrentMapIndex < 0 ||
        static_cast<std::size_t>(cache.CurrentMapIndex) >= cache.RotationList.size()) {
        return {};
    }
    const std::string& entry = cache.RotationList[static_cast<std::size_t>(cache.CurrentMapIndex)];
    const std::size_t blank = entry.rfind(' ');
    return blank == std::string::npos ? entry : entry.substr(blank + 1);
}

}  // namespace

ServiceStatus::ServiceStatus(const Bot& bot, const SystemdNotify& notify)
    : bot_(bot), notify_(notify) {
    // Players come and go between messages: the count is sent again every half minute when it
    // changed.
    refresh_.setInterval(30000);
    // The timer is started only when notify is active. Its Publish calls do nothing until Ready
    // has been called.
    QObject::connect(&refresh_, &QTimer::timeout, [this] { Publish(); });
    if (notify_.Active()) {
        refresh_.start();
    }
}

void ServiceStatus::OnMessage(const std::string& message) {
    // A "Quorvane core v" line clears both the problem and the retry notice. "Starting Quorvane
    // core" below clears only the problem.
    if (StartsWith(message, "Quorvane core v")) {
        problem_.clear();
        retry_.clear();
    } else if (StartsWith(message, "> Starting again in ")) {
        // "> Starting again in 30 s" becomes "retrying in 30 s".
        retry_ = "retrying in " + message.substr(std::string("> Starting again in ").size());
    } else if (StartsWith(message, "> ") && !StartsWith(message, "> Quorvane cannot continue") &&
               !StartsWith(message, "> Warning")) {
        // The first problem of a failed start says most; later lines of it add little.
        if (problem_.empty() || bot_.switches.CoreActive) {
            // While the core runs, each new "> " line replaces the problem. Otherwise only the
            // first one is kept. substr(2) drops the leading "> ".
            problem_ = message.substr(2);
        }
    } else if (StartsWith(message, "Starting Quorvane core")) {
        problem_.clear();
    }
    // Called for every message, recognised or not; Publish's comparison keeps repeats off the
    // socket.
    Publish();
}

std::string ServiceStatus::Text() const {
    // Example: "watching mp_x on Host, 1 player". The host is stripped of colour codes, and "the
    // log" stands in when the rotation gives no map.
    if (bot_.switches.CoreActive && !bot_.switches.FatalError) {
        std::string text = "watching ";
        const std::string map = CurrentMap(bot_.serverInfoCache);
        text += map.empty() ? "the log" : map;
        const std::string host = StripColourCodes(bot_.serverInfoCache.ServerHostName);
        if (!host.empty()) {
            text += " on " + host;
        }
        const int players = bot_.parser.Roster().PlayersAtHead();
        text += ", " + std::to_string(players) + (players == 1 ? " player" : " players");
        return text;
    }
    std::string text = problem_.empty() ? "the core does not run" : problem_;
    // The retry notice is added only while a restart is pending, so a stale one disappears without
    // a new message.
    if (!retry_.empty() && bot_.restarts.Pending()) {
        text += ", " + retry_;
    }
    return text;
}

void ServiceStatus::Publish() {
    if (!notify_.Active() || !ready_) {
        return;
    }
    const std::string status = "STATUS=" + Text();
    if (status != lastSent_) {
        lastSent_ = status;
        notify_.Send(status);
    }
}

void ServiceStatus::Ready() {
    ready_ = true;
    // lastSent_ is set here so the first timer or message Publish does not resend the same text.
    // READY and STATUS go in one datagram, separated by a newline.
    lastSent_ = "STATUS=" + Text();
    notify_.Send("READY=1\n" + lastSent_);
}

void ServiceStatus::Reloading() {
    // Sent directly, without the ready_ check, and lastSent_ is left as it was.
    notify_.Send("RELOADING=1\nSTATUS=reading the settings again");
}

void ServiceStatus::Stopping() {
    notify_.Send("STOPPING=1\nSTATUS=stopping");
}

}  // namespace quorvane
