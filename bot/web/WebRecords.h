#pragma once
// The web page's players and bans: the player records searched by name (names, addresses and
// penalties of each), the bans that run, a ban lifted or added. Every change is journalled as
// "web" by the caller's journal and written to the records at once.

#include <functional>
#include <string>

#include "bot/web/WebServer.h"

namespace quorvane {

class Bot;

// GET /api/records?q=PART: the players who used a name holding PART (all, the last seen first,
// without one), at most 50.
WebResponse RecordsJson(Bot& bot, const WebRequest& request);
// GET /api/bans.
WebResponse BansJson(Bot& bot);
// POST /api/bans/lift: field "id".
WebResponse LiftBan(Bot& bot, const WebRequest& request,
                    const std::function<void(const std::string&)>& journal);
// POST /api/bans/add: fields "name", "guid" (may be empty), "duration" (30m, 2h, 7d; empty: for
// good) and "reason".
WebResponse AddBan(Bot& bot, const WebRequest& request,
                   const std::function<void(const std::string&)>& journal);

}  // namespace quorvane
