/*
 * Watches for a log that has stopped growing and reports it once. Each poll's result comes in
 * through AfterPoll, and any growth resets the watch. Once the log has been quiet for the whole
 * quiet period, the server's status is asked at most once per pause, and the message appears only
 * when players are listed.
 */
#include "bot/app/QuietLogWatch.h"

#include <algorithm>

#include "bot/core/LoadedSettings.h"
#include "bot/rcon/RconGateway.h"

namespace quorvane {
namespace {

// An empty server keeps its log quiet too; it is asked again this often, not at every poll.
constexpr std::chrono::minutes kLongestAskPause{1};

}  // namespace

// Example: a reply "…\n--- ---\n 0 a\n 1 b\n" finds the dash row, skips to the end of that row,
// and counts the two non-blank lines, so it returns 2; a reply with no dash row returns -1.
int CountStatusPlayers(const std::string& reply) {
    std::size_t start = reply.find("\n---");
    if (start == std::string::npos) {
        return -1;
    }
    start = reply.find('\n', start + 1);
    int players = 0;
    while (start != std::string::npos && start + 1 < reply.size()) {
        const std::size_t end = reply.find('\n', start + 1);
        const std::string line = reply.substr(start + 1, end - start - 1);
        if (line.find_first_not_of(" \r") != std::string::npos) {
            ++players;
        }
        start = end;
    }
    return players;
}

QuietLogWatch::QuietLogWatch(RconGateway& gateway, const LoadedSettings& loaded,
                             std::function<void(const StatusText&)> display)
    : gateway_(gateway), loaded_(loaded), display_(std::move(display)) {}

void QuietLogWatch::Start() {
    lastGrowth_ = Clock::now();
    asked_ = false;
    reported_ = false;
}

int QuietLogWatch::CountPlayers() {
    return CountStatusPlayers(gateway_.RconExec(loaded_.cod_rconpassword, "status",
                                                loaded_.cod_serverip, loaded_.cod_serverport));
}

void QuietLogWatch::AfterPoll(bool grew) {
    const Clock::time_point now = Clock::now();
    if (grew) {
        lastGrowth_ = now;
        asked_ = false;
        reported_ = false;
        return;
    }
    if (reported_ || now - lastGrowth_ < quietPeriod_) {
        return;
    }
    // With the ten-minute period the pause is one minute; a shorter test period is also used as
    // the pause.
    const auto askPause = std::min<std::chrono::milliseconds>(kLongestAskPause, quietPeriod_);
    if (asked_ && now - lastAsked_ < askPause) {
        return;
    }
    asked_ = true;
    lastAsked_ = now;
    const int players = CountPlayers();
    // A count of 0 or -1 leaves reported_ false, so the status is asked again after the next
    // pause.
    if (players > 0) {
        reported_ = true;
        display_("> The log has not grown for 10 minutes while " + std::to_string(players) +
                 " players are on the server: check that the game server writes cod_logfile "
                 "(g_log, g_logsync)");
    }
}

}  // namespace quorvane
