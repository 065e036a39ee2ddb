#pragma once
// The players on the server as the web page shows them: the server's status, asked through the
// bot's gateway at a tick of the master timer (never from inside a request), at most every ten
// seconds and only while a page has looked at them within the last minute, so an unwatched bot
// sends nothing more. The guid comes from the status where the game lists it, else from the
// player's join line.

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "bot/rcon/ServerStatus.h"

namespace quorvane {

class Bot;

class WebPlayers {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kRefreshEvery{10};
    static constexpr std::chrono::seconds kWatchedFor{60};

    // Follows the bot's join lines from now on.
    explicit WebPlayers(Bot& bot);

    // A page asked for the players.
    void Watched() { watchedAt_ = Clock::now(); }
    // At a tick: asks the server when the list is due and somebody watches.
    void AfterPoll();
    // Asks the server now. The caller makes sure no other command is under way.
    void Refresh();

    // Names and guids in UTF-8.
    const std::vector<StatusPlayer>& players() const { return players_; }
    // The map the last status named; empty before the first.
    const std::string& map() const { return map_; }

  private:
    Bot& bot_;
    std::vector<StatusPlayer> players_;
    std::string map_;
    // Slot -> the name and guid of its last join line, bytes as in the log.
    std::map<int, std::pair<std::string, std::string>> joins_;
    Clock::time_point watchedAt_{};
    Clock::time_point refreshedAt_{};
    bool refreshed_ = false;
};

}  // namespace quorvane
