/*
 * Keeps the web page's player list: it notes each join line by slot and, when polled, asks the
 * server's status through the gateway, filling missing guids from those joins.
 */
#include "bot/web/WebPlayers.h"

#include "bot/app/Bot.h"

namespace quorvane {

WebPlayers::WebPlayers(Bot& bot) : bot_(bot) {
    auto& onJoin = bot_.parser.Handlers().OnPlayerJoin;
    // Wraps the handler already installed: the previous one is captured by value and still runs
    // after the join is noted.
    onJoin = [this, next = onJoin](const PlayerRef& player) {
        joins_[player.slot] = {player.name, player.guid};
        if (next) {
            next(player);
        }
    };
}

void WebPlayers::AfterPoll() {
    const Clock::time_point now = Clock::now();
    // watchedAt_ starts at the clock's epoch, so nothing is asked until a page calls Watched.
    if (now - watchedAt_ > kWatchedFor || (refreshed_ && now - refreshedAt_ < kRefreshEvery)) {
        return;
    }
    Refresh();
}

void WebPlayers::Refresh() {
    // Marked before asking, so a failed ask also waits kRefreshEvery before the next one.
    refreshed_ = true;
    refreshedAt_ = Clock::now();
    const LoadedSettings& loaded = bot_.loaded;
    const std::string reply = bot_.gateway.RconExec(loaded.cod_rconpassword, "status",
                                                    loaded.cod_serverip, loaded.cod_serverport);
    std::optional<std::vector<StatusPlayer>> players = ParseStatusPlayers(reply);
    if (!players) {
        return;  // no answer, or not a status: the last list stands
    }
    for (StatusPlayer& player : *players) {
        if (player.guid.empty()) {
            const auto join = joins_.find(player.slot);
            if (join != joins_.end() && join->second.first == player.name) {
                player.guid = join->second.second;
            }
        }
        player.name = bot_.codePage.ToUtf8(player.name);
        player.guid = bot_.codePage.ToUtf8(player.guid);
    }
    players_ = std::move(*players);
    // The table's first line names the map: "map: mp_toujane".
    if (reply.starts_with("map: ")) {
        // Takes the text after "map: " up to the first line end; with no line end, npos - 5 is a
        // huge length and substr takes the rest.
        map_ = bot_.codePage.ToUtf8(reply.substr(5, reply.find_first_of("\r\n") - 5));
    }
}

}  // namespace quorvane
