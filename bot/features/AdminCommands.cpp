/*
 * Runs the in-game chat commands that begin with '!'. Handle finds the word in a fixed table,
 * works out the caller's level from the admin list, refuses callers below the level the settings
 * set for that command, and otherwise calls the command's method with a Call. A Call carries the
 * caller, the arguments and one cached status query, which every lookup within the same command
 * reuses. Answers go to the caller as tells through Reply and ReplyList, and each action is passed
 * to RecordAction when one is set. Load reads the admin file that all levels come from.
 */
#include "bot/features/AdminCommands.h"

#include <algorithm>

#include "bot/core/CodePage.h"
#include "bot/core/LoadedSettings.h"
#include "bot/core/ServerInfoCache.h"
#include "bot/features/BanBook.h"
#include "bot/features/BanDuration.h"
#include "bot/features/PlayerMatch.h"
#include "bot/features/PlayerTracker.h"
#include "bot/rcon/ChatCommands.h"
#include "bot/rcon/MessageVariables.h"

namespace quorvane {

// One table row: level points at the settings field holding the lowest level allowed to run the
// command, run is the method it calls, and usage is shown by !help and in the error replies.
struct AdminCommands::Command {
    const char* name;
    std::int16_t LoadedSettings::*level;
    void (AdminCommands::*run)(Call&);
    const char* usage;
};

// players caches the server status for this one command; asked records that it was queried, so a
// failed query is not repeated within the same command.
struct AdminCommands::Call {
    PlayerRef caller;
    int level = 0;
    std::string name;  // the command's word
    std::string args;
    std::optional<std::vector<StatusPlayer>> players;
    bool asked = false;
};

namespace {

// A tell line longer than this is cut by the game; longer answers take several lines.
constexpr std::size_t kLineRoom = 100;
// The most names that !find, !top and the record lookups list.
constexpr std::size_t kMostMatches = 5;

// Splits off the first space-separated word. Only spaces count as gaps, and the rest keeps its
// trailing spaces: "  Bob  camping " gives {"Bob", "camping "}, and an all-space text gives two
// empty strings.
std::pair<std::string, std::string> FirstWord(const std::string& text) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) {
        return {};
    }
    const std::size_t end = text.find(' ', start);
    if (end == std::string::npos) {
        return {text.substr(start), {}};
    }
    const std::size_t rest = text.find_first_not_of(' ', end);
    return {text.substr(start, end - start),
            rest == std::string::npos ? std::string() : text.substr(rest)};
}

// ASCII letters only; any byte outside A-Z, code-page letters included, is left as it is.
std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c | 0x20);
        }
    }
    return text;
}

std::string Shown(const std::string& name) {
    return StripColourCodes(name);
}

std::string Counted(std::int64_t count, const char* word) {
    // Example: 1 gives "1 kill", while 0 and 3 give "0 kills" and "3 kills".
    return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

// "2026-12-13 11:50 UTC"
std::string TimeText(RecordTime at) {
    return BanList::TimeText(at).substr(0, 16) + " UTC";
}

std::string CountsText(const KillCounts& counts) {
    return Counted(counts.kills, "kill") + ", " + Counted(counts.deaths, "death") + ", " +
           Counted(counts.suicides, "suicide") + ", " + Counted(counts.teamKills, "team kill");
}

}  // namespace

const std::vector<AdminCommands::Command>& AdminCommands::Table() {
    using A = AdminCommands;
    using L = LoadedSettings;
    // Built once on first use. The order here is the order !help lists the commands in, and the
    // names must be lower case because Handle compares them with the lowered word.
    static const std::vector<Command> table{
        {"help", &L::admin_level_help, &A::Help, "!help"},
        {"list", &L::admin_level_list, &A::List, "!list"},
        {"warn", &L::admin_level_warn, &A::Warn, "!warn NAME [reason]"},
        {"kick", &L::admin_level_kick, &A::Kick, "!kick NAME [reason]"},
        {"tempban", &L::admin_level_tempban, &A::TempBan, "!tempban NAME 30m|2h|7d [reason]"},
        {"ban", &L::admin_level_ban, &A::Ban, "!ban NAME [reason]"},
        {"unban", &L::admin_level_unban, &A::Unban, "!unban NAME"},
        {"find", &L::admin_level_find, &A::Find, "!find NAME"},
        {"aliases", &L::admin_level_aliases, &A::Aliases, "!aliases NAME"},
        {"seen", &L::admin_level_seen, &A::Seen, "!seen NAME"},
        {"say", &L::admin_level_say, &A::Say, "!say TEXT"},
        {"map", &L::admin_level_map, &A::Map, "!map NAME"},
        {"maprestart", &L::admin_level_maprestart, &A::MapRestart, "!maprestart"},
        {"stats", &L::admin_level_stats, &A::Stats, "!stats [NAME]"},
        {"top", &L::admin_level_top, &A::Top, "!top"},
        {"report", &L::admin_level_report, &A::Report, "!report NAME REASON"},
    };
    return table;
}

AdminCommands::AdminCommands(ChatCommands& chat, const LoadedSettings& loaded, ServerStatus& status,
                             PlayerTracker& tracker, BanBook& bans, const CodePage& codePage,
                             const ServerInfoCache& serverInfo,
                             std::function<void(const StatusText&)> display)
    : chat_(chat),
      loaded_(loaded),
      status_(status),
      tracker_(tracker),
      bans_(bans),
      codePage_(codePage),
      serverInfo_(serverInfo),
      display_(std::move(display)) {}

void AdminCommands::Load() {
    admins_.Load(loaded_.admin_file, display_);
}

// Returns false when admin commands are off, the line does not start with '!' (leading spaces
// allowed) or the word is not a command. Once the word is known it returns true, even if the
// caller is refused.
bool AdminCommands::Handle(const PlayerRef& caller, const std::string& text) {
    if (!loaded_.admin_enabled) {
        return false;
    }
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos || text[start] != '!') {
        return false;
    }
    auto [word, args] = FirstWord(text.substr(start + 1));
    const std::string name = Lower(word);
    const auto& table = Table();
    const auto command = std::find_if(table.begin(), table.end(),
                                      [&name](const Command& c) { return name == c.name; });
    if (command == table.end()) {
        return false;
    }
    Call call;
    call.caller = caller;
    call.name = name;
    call.args = std::move(args);
    // An address entry counts only as the status shows the caller's slot at this moment.
    std::string address;
    // The status is queried only when the admin list has address entries. The caller's slot must
    // also show the same name, ignoring case and colour codes, so a slot that changed hands since
    // the chat line does not lend its host. If the query fails, the caller is told and the level
    // rests on the guid alone.
    if (admins_.HasAddressEntries()) {
        if (const auto* players = Players(call)) {
            const std::string clean = codePage_.ToLower(StripColourCodes(caller.name));
            for (const StatusPlayer& player : *players) {
                if (player.slot == caller.slot &&
                    codePage_.ToLower(StripColourCodes(player.name)) == clean) {
                    address = player.Host();
                }
            }
        }
    }
    call.level = admins_.LevelOf(caller.guid, address);
    // The required level is read from the current settings on every call, so a change to the
    // settings applies at once.
    if (call.level < loaded_.*(command->level)) {
        Reply(call, "You may not use !" + name + ".");
        return true;
    }
    (this->*(command->run))(call);
    return true;
}

void AdminCommands::Reply(const Call& call, const std::string& text) {
    chat_.TellPlayer(text, call.caller, true);
}

// Packs items greedily behind head, joined by ", ". When the next item would push the line past
// kLineRoom, the line is sent ending in a comma and the item starts the next line. Example: a
// 95-character line takes ", Bob" (exactly 100) but not ", Bobby". The first item always joins
// head, an over-long item is sent whole on its own line, and an empty list sends head alone.
void AdminCommands::ReplyList(const Call& call, const std::string& head,
                              const std::vector<std::string>& items) {
    std::string line = head;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string item = (i == 0 ? "" : ", ") + items[i];
        if (line.size() + item.size() > kLineRoom && line != head) {
            Reply(call, line + (i < items.size() ? "," : ""));
            line = items[i];
        } else {
            line += item;
        }
    }
    Reply(call, line);
}

void AdminCommands::ReplyMatches(const Call& call, const std::string& name,
                                 const std::vector<StatusPlayer>& matches) {
    std::vector<std::string> items;
    for (const StatusPlayer& player : matches) {
        items.push_back(std::to_string(player.slot) + " " + Shown(player.name));
    }
    ReplyList(call, name + " matches " + std::to_string(matches.size()) + " players: ", items);
}

// A successful status is also handed to the tracker, so its view of the slots stays current. A
// failed one yields nullptr, and the caller is told on every call.
const std::vector<StatusPlayer>* AdminCommands::Players(Call& call) {
    if (!call.asked) {
        call.asked = true;
        call.players = status_.Players();
        if (call.players) {
            tracker_.TakeStatus(*call.players);
        }
    }
    if (!call.players) {
        Reply(call, "The server did not say who is on it; try again.");
        return nullptr;
    }
    return &*call.players;
}

// Succeeds only on exactly one match. An empty name replies with the usage of the running command;
// the lookup by call.name always finds it because Handle already did. Zero matches or several are
// answered here, and nullopt is returned.
std::optional<StatusPlayer> AdminCommands::OnePlayer(Call& call, const std::string& name) {
    if (name.empty()) {
        const auto& table = Table();
        const auto command = std::find_if(
            table.begin(), table.end(), [&call](const Command& c) { return call.name == c.name; });
        Reply(call, std::string("Use ") + command->usage);
        return std::nullopt;
    }
    const auto* players = Players(call);
    if (players == nullptr) {
        return std::nullopt;
    }
    const std::vector<StatusPlayer> matches = MatchPlayers(*players, name, codePage_);
    if (matches.empty()) {
        Reply(call, "No player matches " + name + ".");
        return std::nullopt;
    }
    if (matches.size() > 1) {
        ReplyMatches(call, name, matches);
        return std::nullopt;
    }
    return matches.front();
}

// Takes the guid from the status, or the tracker's guid for the slot when the status gave none.
PlayerRef AdminCommands::RefOf(const StatusPlayer& player) const {
    PlayerRef ref(static_cast<std::int16_t>(player.slot), player.name,
                  player.guid.empty() ? tracker_.GuidOf(static_cast<std::int16_t>(player.slot))
                                      : player.guid);
    // Addressed by the name the slot joined with, so the slot checks know the player.
    if (JoinNameOf) {
        // The joined name replaces the status name only when the two are equal ignoring case and
        // colour codes, so the ref carries the exact bytes the slot joined with.
        const std::string* joined = JoinNameOf(ref.slot);
        if (joined != nullptr && codePage_.ToLower(StripColourCodes(*joined)) ==
                                     codePage_.ToLower(StripColourCodes(player.name))) {
            ref.name = *joined;
        }
    }
    return ref;
}

int AdminCommands::LevelOf(const StatusPlayer& player) const {
    // Unlike the caller's level in Handle, this always uses the target's host, whether or not the
    // admin list has address entries.
    return admins_.LevelOf(RefOf(player).guid, player.Host());
}

std::optional<StatusPlayer> AdminCommands::Target(Call& call, const std::string& name) {
    std::optional<StatusPlayer> target = OnePlayer(call, name);
    // An equal level is refused too, so admins cannot act on their peers.
    if (target && LevelOf(*target) >= call.level) {
        Reply(call,
              "You cannot act on " + Shown(target->name) + ": an admin of your level or higher.");
        return std::nullopt;
    }
    return target;
}

void AdminCommands::Record(const Call& call, const PlayerRef& target, const std::string& what,
                           ActionKind kind) {
    // Without a RecordAction the command still runs but leaves no record.
    if (RecordAction) {
        RecordAction({kind, call.caller, call.level, target, what});
    }
}

void AdminCommands::Help(Call& call) {
    std::vector<std::string> usable;
    for (const Command& command : Table()) {
        // Lists only the commands the caller's level allows, in table order.
        if (call.level >= loaded_.*(command.level)) {
            usable.push_back(command.usage);
        }
    }
    ReplyList(call, "You may use: ", usable);
}

void AdminCommands::List(Call& call) {
    const auto* players = Players(call);
    if (players == nullptr) {
        return;
    }
    std::vector<std::string> items;
    for (const StatusPlayer& player : *players) {
        std::string item = std::to_string(player.slot) + " " + Shown(player.name);
        // The guid (0 when unknown) and the host are shown only to callers at kAdmin or above.
        if (call.level >= kAdmin) {
            const std::string guid = RefOf(player).guid;
            item += " (" + (guid.empty() ? "0" : guid) + " " + player.Host() + ")";
        }
        items.push_back(item);
    }
    ReplyList(call, Counted(static_cast<std::int64_t>(items.size()), "player") + ": ", items);
}

void AdminCommands::Warn(Call& call) {
    const auto [name, reason] = FirstWord(call.args);
    const auto target = Target(call, name);
    if (!target) {
        return;
    }
    const PlayerRef ref = RefOf(*target);
    const std::string why = reason.empty() ? "behave" : reason;
    chat_.TellPlayer("^1Warning from an admin: ^7" + why, ref, true);
    const RecordTime now = tracker_.Now();
    // The penalty is keyed by the tracker's key for the player and names the admin by chat name
    // and guid.
    tracker_.records().AddPenalty(tracker_.KeyOf(ref), ref.name, PenaltyKind::Warning,
                                  {call.caller.name, call.caller.guid}, why, now);
    Record(call, ref,
           "warned " + Shown(ref.name) + " (slot " + std::to_string(ref.slot) + "): " + why);
    Reply(call, "Warned " + Shown(ref.name) + ".");
}

void AdminCommands::Kick(Call& call) {
    const auto [name, reason] = FirstWord(call.args);
    const auto target = Target(call, name);
    if (!target) {
        return;
    }
    const PlayerRef ref = RefOf(*target);
    const std::string why = reason.empty() ? "Kicked by an admin" : reason;
    // When the kick fails, the player is taken to have left: nothing is recorded and no penalty is
    // added.
    if (!chat_.KickPlayer(ref, why)) {
        Reply(call, Shown(ref.name) + " left before the kick.");
        return;
    }
    tracker_.records().AddPenalty(tracker_.KeyOf(ref), ref.name, PenaltyKind::Kick,
                                  {call.caller.name, call.caller.guid}, why, tracker_.Now());
    Record(call, ref,
           "kicked " + Shown(ref.name) + " (slot " + std::to_string(ref.slot) + "): " + why);
    Reply(call, "Kicked " + Shown(ref.name) + ".");
}

void AdminCommands::BanAndKick(Call& call, const StatusPlayer& target,
                               std::optional<std::chrono::seconds> length,
                               const std::string& reason) {
    const PlayerRef ref = RefOf(target);
    const std::string why = reason.empty() ? "Banned by an admin" : reason;
    const RecordTime now = tracker_.Now();
    std::optional<RecordTime> until;
    if (length) {
        until = now + *length;
    }
    // The ban is stored under the lower-cased name without colour codes, before the kick. The
    // kick's result is ignored, so the ban stands even if the player has already left. A missing
    // length means no end time, which is the ban for good.
    bans_.Add(ref, codePage_.ToLower(StripColourCodes(ref.name)), until, why,
              {call.caller.name, call.caller.guid}, now);
    chat_.KickPlayer(ref, why);
    const std::string what =
        (length ? "banned for " + BanDurationText(*length) : std::string("banned for good"));
    Record(call, ref,
           what + " " + Shown(ref.name) + " (slot " + std::to_string(ref.slot) + "): " + why);
    Reply(call, "Banned " + Shown(ref.name) +
                    (length ? " for " + BanDurationText(*length) : std::string(" for good")) + ".");
}

void AdminCommands::TempBan(Call& call) {
    const auto [name, rest] = FirstWord(call.args);
    const auto [duration, reason] = FirstWord(rest);
    const auto length = ParseBanDuration(duration);
    // With no name, the usage comes from OnePlayer instead, whatever the duration.
    if (!name.empty() && !length) {
        Reply(call, "Use !tempban NAME 30m|2h|7d [reason]");
        return;
    }
    if (const auto target = Target(call, name)) {
        BanAndKick(call, *target, length, reason);
    }
}

void AdminCommands::Ban(Call& call) {
    const auto [name, reason] = FirstWord(call.args);
    if (const auto target = Target(call, name)) {
        BanAndKick(call, *target, std::nullopt, reason);
    }
}

void AdminCommands::Unban(Call& call) {
    const std::string name = FirstWord(call.args).first;
    if (name.empty()) {
        Reply(call, "Use !unban NAME");
        return;
    }
    const RecordTime now = tracker_.Now();
    const std::string wanted = codePage_.ToLower(StripColourCodes(name));
    std::vector<RunningBan> matches;
    // A case- and colour-blind exact match wins and ends the search, even over partial matches
    // found before it. Example: asking for "bob" with running bans "Bobby" then "bob" gives just
    // "bob". Otherwise every ban whose name contains the text is collected.
    for (const RunningBan& ban : bans_.Running(now)) {
        const std::string clean = codePage_.ToLower(StripColourCodes(ban.name));
        if (clean == wanted) {
            matches = {ban};
            break;
        }
        if (clean.find(wanted) != std::string::npos) {
            matches.push_back(ban);
        }
    }
    if (matches.empty()) {
        Reply(call, "No ban matches " + name + ".");
        return;
    }
    if (matches.size() > 1) {
        std::vector<std::string> items;
        for (const RunningBan& ban : matches) {
            items.push_back(Shown(ban.name));
        }
        ReplyList(call, name + " matches " + std::to_string(matches.size()) + " bans: ", items);
        return;
    }
    // Recorded with slot -1, because a banned player is not on the server.
    bans_.Lift(matches.front(), {call.caller.name, call.caller.guid}, now);
    Record(call, PlayerRef(-1, matches.front().name),
           "lifted the ban of " + Shown(matches.front().name));
    Reply(call, "Lifted the ban of " + Shown(matches.front().name) + ".");
}

// Returns the player's record key as text together with a name to show. An empty name means the
// caller themself, and a single online match is preferred. Several online matches, or a failed
// status, end the lookup, since the caller has already been told.
std::optional<std::pair<std::string, std::string>> AdminCommands::RecordOf(
    Call& call, const std::string& name) {
    PlayerRecords& records = tracker_.records();
    if (!records.IsOpen()) {
        Reply(call, "The player records are off.");
        return std::nullopt;
    }
    if (name.empty()) {
        return std::pair{tracker_.KeyOf(call.caller).Text(), call.caller.name};
    }
    if (const auto* players = Players(call)) {
        const auto online = MatchPlayers(*players, name, codePage_);
        if (online.size() == 1) {
            const PlayerRef ref = RefOf(online.front());
            return std::pair{tracker_.KeyOf(ref).Text(), ref.name};
        }
        if (online.size() > 1) {
            ReplyMatches(call, name, online);
            return std::nullopt;
        }
    } else {
        return std::nullopt;
    }
    // Asks for one more than kMostMatches so the reply can say "more than": six found gives
    // "matches more than 5 players" and lists the first five.
    const auto found =
        records.FindPlayers(codePage_.ToLower(StripColourCodes(name)), kMostMatches + 1);
    if (found.empty()) {
        Reply(call, "Nobody called " + name + " in the records.");
        return std::nullopt;
    }
    if (found.size() > 1) {
        std::vector<std::string> items;
        for (std::size_t i = 0; i < found.size() && i < kMostMatches; ++i) {
            items.push_back(Shown(found[i].name));
        }
        ReplyList(call,
                  name + " matches " + (found.size() > kMostMatches ? "more than " : "") +
                      std::to_string(std::min(found.size(), kMostMatches)) + " players: ",
                  items);
        return std::nullopt;
    }
    return std::pair{found.front().key, found.front().name};
}

void AdminCommands::Find(Call& call) {
    const std::string name = FirstWord(call.args).first;
    if (name.empty()) {
        Reply(call, "Use !find NAME");
        return;
    }
    PlayerRecords& records = tracker_.records();
    if (!records.IsOpen()) {
        Reply(call, "The player records are off.");
        return;
    }
    // Searches the records only, without the status, and lists up to kMostMatches players with
    // their last-seen times.
    const auto found = records.FindPlayers(codePage_.ToLower(StripColourCodes(name)), kMostMatches);
    if (found.empty()) {
        Reply(call, "Nobody called " + name + " in the records.");
        return;
    }
    std::vector<std::string> items;
    for (const PlayerRecord& player : found) {
        items.push_back(Shown(player.name) + " (seen " + TimeText(player.lastSeen) + ")");
    }
    ReplyList(call, "Found: ", items);
}

void AdminCommands::Aliases(Call& call) {
    const std::string name = FirstWord(call.args).first;
    if (name.empty()) {
        Reply(call, "Use !aliases NAME");
        return;
    }
    const auto player = RecordOf(call, name);
    if (!player) {
        return;
    }
    std::vector<std::string> names;
    for (const NameUse& use : tracker_.records().Names(player->first)) {
        names.push_back(Shown(use.name));
    }
    // A player with no recorded names still gets the name the lookup returned.
    if (names.empty()) {
        names.push_back(Shown(player->second));
    }
    ReplyList(call, "Names of " + Shown(player->second) + ": ", names);
}

void AdminCommands::Seen(Call& call) {
    const std::string name = FirstWord(call.args).first;
    if (name.empty()) {
        Reply(call, "Use !seen NAME");
        return;
    }
    if (const auto* players = Players(call)) {
        const auto online = MatchPlayers(*players, name, codePage_);
        // A single online match is answered from the status alone. No match or several fall
        // through to RecordOf, which lists several.
        if (online.size() == 1) {
            Reply(call, Shown(online.front().name) + " is on the server now.");
            return;
        }
    }
    const auto player = RecordOf(call, name);
    if (!player) {
        return;
    }
    const auto record = tracker_.records().Player(player->first);
    if (!record) {
        Reply(call, "Nothing recorded of " + Shown(player->second) + " yet.");
        return;
    }
    Reply(call, Shown(record->name) + " was last seen " + TimeText(record->lastSeen) + ".");
}

void AdminCommands::Say(Call& call) {
    if (call.args.empty()) {
        Reply(call, "Use !say TEXT");
        return;
    }
    chat_.SayAll(call.args);
    Record(call, PlayerRef(-1, {}), "said: " + call.args);
}

void AdminCommands::Map(Call& call) {
    const std::string map = FirstWord(call.args).first;
    if (map.empty() || map.find_first_of(";\"\\") != std::string::npos) {
        Reply(call, "Use !map NAME");
        return;
    }
    // Recorded before the change is made, as !maprestart is.
    Record(call, PlayerRef(-1, {}), "changed the map to " + map);
    chat_.ChangeMap(map);
}

void AdminCommands::MapRestart(Call& call) {
    Record(call, PlayerRef(-1, {}), "restarted the map");
    chat_.RestartMap();
}

void AdminCommands::Stats(Call& call) {
    const std::string name = FirstWord(call.args).first;
    const auto player = RecordOf(call, name);
    if (!player) {
        return;
    }
    PlayerRecords& records = tracker_.records();
    // An empty map key asks for counts over all maps; the current map's kills and deaths are added
    // when the server info knows the map.
    const KillCounts all = records.Stats(player->first, {});
    std::string text = Shown(player->second) + ": " + CountsText(all);
    if (!serverInfo_.CurrentMapName.empty()) {
        const KillCounts here = records.Stats(player->first, serverInfo_.CurrentMapName);
        text += "; on " + serverInfo_.CurrentMapName + " " + Counted(here.kills, "kill") + ", " +
                Counted(here.deaths, "death");
    }
    Reply(call, text + ".");
}

void AdminCommands::Top(Call& call) {
    PlayerRecords& records = tracker_.records();
    if (!records.IsOpen()) {
        Reply(call, "The player records are off.");
        return;
    }
    std::vector<std::string> items;
    int place = 0;
    // The top kill counts over all maps, numbered from 1.
    for (const PlayerStats& stats : records.Top({}, kMostMatches)) {
        items.push_back(std::to_string(++place) + ". " + Shown(stats.player.name) + " " +
                        std::to_string(stats.counts.kills));
    }
    if (items.empty()) {
        Reply(call, "No kills recorded yet.");
        return;
    }
    ReplyList(call, "Most kills: ", items);
}

void AdminCommands::Report(Call& call) {
    const auto [name, reason] = FirstWord(call.args);
    // The reason is required, so "!report Bob" with nothing after the name gets the usage.
    if (reason.empty()) {
        Reply(call, "Use !report NAME REASON");
        return;
    }
    // OnePlayer, not Target, so a player of any level, admins included, can be reported.
    const auto target = OnePlayer(call, name);
    if (!target) {
        return;
    }
    const PlayerRef ref = RefOf(*target);
    const std::string what =
        "reported " + Shown(ref.name) + " (slot " + std::to_string(ref.slot) + "): " + reason;
    // call.players is filled here, because OnePlayer returns a player only after the status query
    // succeeded. Each online moderator or higher, except the caller, is told.
    for (const StatusPlayer& player : *call.players) {
        if (player.slot != call.caller.slot && LevelOf(player) >= kModerator) {
            chat_.TellPlayer("Report from " + Shown(call.caller.name) + " on " + Shown(ref.name) +
                                 " (slot " + std::to_string(ref.slot) + "): " + reason,
                             RefOf(player), true);
        }
    }
    // Recorded with kind Reported, unlike the other commands.
    Record(call, ref, what, ActionKind::Reported);
    Reply(call, "Thank you, the admins have been told.");
}

}  // namespace quorvane
