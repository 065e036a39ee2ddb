/*
 * Keeps player history, penalties, bans and kill counts in an SQLite file, gathering writes in
 * memory. Seen, AddPlayTime, CountKill, AddPenalty, AddBan and Unban only add to the pending
 * players, penalties and ban changes. Flush writes all of these in one transaction and clears them
 * only after the commit. Reads go through Look, which writes the pending data inside a
 * transaction, queries, then rolls back, so answers include data not yet flushed. Running bans
 * stay in memory from Open on. A failure other than a busy or locked database drops the file
 * through Fail; record calls then do nothing and lookups answer empty until Open succeeds.
 */
#include "bot/records/PlayerRecords.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>

#include "bot/records/SqliteDatabase.h"

namespace quorvane {
namespace {

// Runs on every Open, and IF NOT EXISTS keeps an existing file's data. A NULL until means no end.
// In bans, a NULL ended means the ban was neither lifted nor replaced.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS players(
  key TEXT PRIMARY KEY, guid TEXT NOT NULL, name TEXT NOT NULL, address TEXT NOT NULL,
  first_seen INTEGER NOT NULL, last_seen INTEGER NOT NULL, seconds_played INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS players_last_seen ON players(last_seen);
CREATE TABLE IF NOT EXISTS names(
  player TEXT NOT NULL, name TEXT NOT NULL, clean TEXT NOT NULL, uses INTEGER NOT NULL,
  last_used INTEGER NOT NULL, PRIMARY KEY(player, name));
CREATE INDEX IF NOT EXISTS names_clean ON names(clean);
CREATE TABLE IF NOT EXISTS addresses(
  player TEXT NOT NULL, address TEXT NOT NULL, uses INTEGER NOT NULL, last_used INTEGER NOT NULL,
  PRIMARY KEY(player, address));
CREATE TABLE IF NOT EXISTS penalties(
  id INTEGER PRIMARY KEY, player TEXT NOT NULL, player_name TEXT NOT NULL, kind TEXT NOT NULL,
  by_name TEXT NOT NULL, by_guid TEXT NOT NULL, reason TEXT NOT NULL, at INTEGER NOT NULL,
  until INTEGER);
CREATE INDEX IF NOT EXISTS penalties_player ON penalties(player);
CREATE TABLE IF NOT EXISTS bans(
  id INTEGER PRIMARY KEY, player TEXT NOT NULL, guid TEXT NOT NULL, address TEXT NOT NULL,
  name TEXT NOT NULL, shown_name TEXT NOT NULL, reason TEXT NOT NULL, by_name TEXT NOT NULL,
  by_guid TEXT NOT NULL, at INTEGER NOT NULL, until INTEGER, ended INTEGER);
CREATE TABLE IF NOT EXISTS stats(
  player TEXT NOT NULL, map TEXT NOT NULL, kills INTEGER NOT NULL, deaths INTEGER NOT NULL,
  suicides INTEGER NOT NULL, team_kills INTEGER NOT NULL, PRIMARY KEY(player, map));
CREATE INDEX IF NOT EXISTS stats_kills ON stats(map, kills);
)";

std::int64_t Seconds(RecordTime time) {
    // Whole seconds since the clock's epoch; duration_cast drops any fraction.
    return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

RecordTime TimeOf(std::int64_t seconds) {
    return RecordTime(std::chrono::seconds(seconds));
}

std::optional<std::int64_t> Seconds(const std::optional<RecordTime>& time) {
    if (!time) {
        return std::nullopt;
    }
    return Seconds(*time);
}

std::optional<RecordTime> TimeOf(const std::optional<std::int64_t>& seconds) {
    if (!seconds) {
        return std::nullopt;
    }
    return TimeOf(*seconds);
}

// A name without colour codes (a caret and the character after it) and double quotes, in small
// ASCII letters: what a search for part of a name compares against.
std::string CleanName(const std::string& name) {
    std::string clean;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // A caret with a character after it drops both, while a caret at the very end is kept. For
        // example, "^1Bo^7B" gives "bob".
        if (name[i] == '^' && i + 1 < name.size()) {
            ++i;
        } else if (name[i] != '"') {
            const char c = name[i];
            // Only ASCII A to Z are lowered: setting bit 0x20 turns 'B' into 'b'.
            clean += (c >= 'A' && c <= 'Z') ? static_cast<char>(c | 0x20) : c;
        }
    }
    return clean;
}

// "%" and "_" of a search stand for themselves.
std::string LikePattern(const std::string& part) {
    std::string pattern = "%";
    for (const char c : part) {
        // Backslash is the ESCAPE character of the FindPlayers query, so it is escaped too. "a_b"
        // becomes "%a\_b%".
        if (c == '%' || c == '_' || c == '\\') {
            pattern += '\\';
        }
        pattern += c;
    }
    return pattern + "%";
}

bool Runs(const BanRecord& ban, RecordTime now) {
    // A ban whose until equals now counts as over.
    return !ban.until || *ban.until > now;
}

PlayerRecord ReadPlayer(const SqliteStatement& row) {
    PlayerRecord player;
    player.key = row.Text(0);
    player.guid = row.Text(1);
    player.name = row.Text(2);
    player.address = row.Text(3);
    player.firstSeen = TimeOf(row.Int(4));
    player.lastSeen = TimeOf(row.Int(5));
    player.secondsPlayed = row.Int(6);
    return player;
}

// The columns are qualified with the table name because Top joins stats. ReadPlayer reads them as
// columns 0 to 6 in this order.
constexpr const char* kPlayerColumns =
    "players.key, players.guid, players.name, players.address, players.first_seen, "
    "players.last_seen, players.seconds_played";

}  // namespace

const char* PenaltyKindText(PenaltyKind kind) {
    switch (kind) {
        case PenaltyKind::Warning:
            return "warning";
        case PenaltyKind::Kick:
            return "kick";
        case PenaltyKind::TempBan:
            return "tempban";
        case PenaltyKind::Ban:
            return "ban";
        case PenaltyKind::Unban:
            return "unban";
    }
    // Reached only for a value outside the enumerators.
    return "warning";
}

namespace {

PenaltyKind PenaltyKindOf(const std::string& text) {
    for (const PenaltyKind kind : {PenaltyKind::Warning, PenaltyKind::Kick, PenaltyKind::TempBan,
                                   PenaltyKind::Ban, PenaltyKind::Unban}) {
        if (text == PenaltyKindText(kind)) {
            return kind;
        }
    }
    // Text that matches no known kind reads as a warning.
    return PenaltyKind::Warning;
}

}  // namespace

KillCounts& KillCounts::operator+=(const KillCounts& more) {
    kills += more.kills;
    deaths += more.deaths;
    suicides += more.suicides;
    teamKills += more.teamKills;
    return *this;
}

PlayerRecords::PlayerRecords(std::function<void(const StatusText&)> display)
    : display_(std::move(display)) {}

PlayerRecords::~PlayerRecords() {
    Close();
}

void PlayerRecords::Fail(const std::string& what, const std::string& reason) {
    // Dropping the database makes every later record call return early until Open succeeds.
    // Pending data and bans are dropped along with it.
    db_.reset();
    ClearPending();
    bans_.clear();
    const std::string report = what + ": " + reason;
    // The same failure repeated on every flush is shown only once. A successful Open clears
    // reported_, so the same text can be shown again after that.
    if (report != reported_) {
        reported_ = report;
        if (display_) {
            display_("> Player records " + StatusText::FromSystem(path_) + " " + what + ": " +
                     reason + "; the bot goes on without them");
        }
    }
}

bool PlayerRecords::Open(const std::string& path, RecordTime now) {
    // Flushes and closes any file opened before.
    Close();
    path_ = path;
    try {
        db_ = std::make_unique<SqliteDatabase>(path);
        // Player addresses are nobody else's business.
        std::error_code ignored;
        std::filesystem::permissions(
            path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
            ignored);
        db_->Execute("PRAGMA journal_mode=WAL");
        db_->Execute("PRAGMA synchronous=NORMAL");
        SqliteStatement check(*db_, "PRAGMA quick_check");
        // quick_check returns the single row "ok" when it finds nothing wrong; any other first row
        // is reported as damage.
        if (check.Step() && check.Text(0) != "ok") {
            throw SqliteError(SQLITE_CORRUPT, "the database is damaged (" + check.Text(0) + ")");
        }
        check.Reset();
        db_->Execute(kSchema);
        // The schema is created first because LoadBans reads the bans table.
        LoadBans(now);
    } catch (const SqliteError& error) {
        Fail("cannot be used", error.what());
        return false;
    }
    reported_.clear();
    return true;
}

void PlayerRecords::Close() {
    // Whatever Flush cannot write, for example while the database is busy, is dropped by the
    // ClearPending below.
    if (db_) {
        Flush();
    }
    db_.reset();
    ClearPending();
    bans_.clear();
}

void PlayerRecords::LoadBans(RecordTime now) {
    bans_.clear();
    // Loads only bans that are neither ended nor past their until at now. They are ordered by id,
    // so FindBan meets the oldest first.
    SqliteStatement select(*db_,
                           "SELECT id, player, guid, address, name, shown_name, reason, by_name, "
                           "by_guid, at, until FROM bans WHERE ended IS NULL "
                           "AND (until IS NULL OR until > ?) ORDER BY id");
    select.Bind(1, Seconds(now));
    while (select.Step()) {
        BanRecord ban;
        ban.id = select.Int(0);
        ban.playerKey = select.Text(1);
        ban.guid = select.Text(2);
        ban.address = select.Text(3);
        ban.name = select.Text(4);
        ban.shownName = select.Text(5);
        ban.reason = select.Text(6);
        ban.by = {select.Text(7), select.Text(8)};
        ban.at = TimeOf(select.Int(9));
        ban.until = TimeOf(select.OptionalInt(10));
        bans_.push_back(std::move(ban));
    }
    SqliteStatement last(*db_, "SELECT coalesce(max(id), 0) FROM bans");
    // Starts after the highest id of any ban, ended ones included, so ids are not reused. An empty
    // table gives 1.
    nextBanId_ = last.Step() ? last.Int(0) + 1 : 1;
}

PlayerRecords::PendingPlayer& PlayerRecords::PendingFor(const RecordKey& key) {
    // operator[] creates the entry on the first call for a key. The key is set every time because
    // a new entry starts without it.
    PendingPlayer& pending = pendingPlayers_[key.Text()];
    pending.key = key;
    return pending;
}

void PlayerRecords::Seen(const RecordKey& key, const std::string& shownName,
                         const std::string& address, RecordTime now, bool join) {
    // Players with an unknown key are not recorded.
    if (!db_ || key.Unknown()) {
        return;
    }
    PendingPlayer& pending = PendingFor(key);
    if (!shownName.empty()) {
        pending.shownName = shownName;
    }
    if (!address.empty()) {
        pending.address = address;
    }
    // Several sightings before a flush keep the earliest first time and the latest last time.
    if (!pending.firstSeen || now < *pending.firstSeen) {
        pending.firstSeen = now;
    }
    if (!pending.lastSeen || now > *pending.lastSeen) {
        pending.lastSeen = now;
    }
    if (!shownName.empty()) {
        // A sighting that is not a join adds 0 uses but still creates the entry, so the name's
        // last_used moves forward at the next write.
        pending.nameUses[shownName] += join ? 1 : 0;
    }
    if (!address.empty()) {
        pending.addressUses[address] += join ? 1 : 0;
    }
}

void PlayerRecords::AddPlayTime(const RecordKey& key, std::chrono::seconds played) {
    // Zero or negative play time is ignored.
    if (!db_ || key.Unknown() || played.count() <= 0) {
        return;
    }
    PendingFor(key).secondsPlayed += played.count();
}

void PlayerRecords::AddPenalty(const RecordKey& key, const std::string& shownName, PenaltyKind kind,
                               const PenaltyGiver& by, const std::string& reason, RecordTime at,
                               std::optional<RecordTime> until) {
    if (!db_) {
        return;
    }
    Penalty penalty;
    penalty.playerKey = key.Text();
    penalty.playerName = shownName;
    penalty.kind = kind;
    penalty.by = by;
    penalty.reason = reason;
    penalty.at = at;
    penalty.until = until;
    pendingPenalties_.push_back(std::move(penalty));
}

void PlayerRecords::CountKill(const RecordKey& killer, const RecordKey& victim,
                              const std::string& map, KillKind kind) {
    if (!db_) {
        return;
    }
    // A suicide gives the victim a death and a suicide and gives the killer nothing. A team kill
    // gives the victim a death and the killer a team kill, not a kill.
    if (!victim.Unknown()) {
        KillCounts& counts = PendingFor(victim).stats[map];
        ++counts.deaths;
        if (kind == KillKind::Suicide) {
            ++counts.suicides;
        }
    }
    if (kind != KillKind::Suicide && !killer.Unknown()) {
        KillCounts& counts = PendingFor(killer).stats[map];
        ++(kind == KillKind::TeamKill ? counts.teamKills : counts.kills);
    }
}

void PlayerRecords::AddBan(BanRecord ban) {
    if (!db_) {
        return;
    }
    // Ids come from the counter that LoadBans set, so a ban has its id before it is written.
    ban.id = nextBanId_++;
    // A new ban of the same player takes the old one's place.
    for (BanRecord& old : bans_) {
        if (old.playerKey == ban.playerKey) {
            // The changes run in order, so the old ban is ended in the file before the new one is
            // inserted.
            pendingBans_.push_back({std::nullopt, old.id});
        }
    }
    std::erase_if(bans_, [&ban](const BanRecord& old) { return old.playerKey == ban.playerKey; });
    Penalty penalty;
    penalty.playerKey = ban.playerKey;
    penalty.playerName = ban.shownName;
    // A ban with an end is recorded as a tempban, and one without an end as a ban.
    penalty.kind = ban.until ? PenaltyKind::TempBan : PenaltyKind::Ban;
    penalty.by = ban.by;
    penalty.reason = ban.reason;
    penalty.at = ban.at;
    penalty.until = ban.until;
    pendingPenalties_.push_back(std::move(penalty));
    bans_.push_back(ban);
    // WritePending does not read endedId for an added ban.
    pendingBans_.push_back({std::move(ban), 0});
}

bool PlayerRecords::Unban(std::int64_t banId, const PenaltyGiver& by, RecordTime at) {
    const auto found = std::find_if(bans_.begin(), bans_.end(),
                                    [banId](const BanRecord& ban) { return ban.id == banId; });
    // bans_ keeps bans that expired after Open, so those can still be lifted here.
    if (!db_ || found == bans_.end()) {
        return false;
    }
    Penalty penalty;
    penalty.playerKey = found->playerKey;
    penalty.playerName = found->shownName;
    penalty.kind = PenaltyKind::Unban;
    penalty.by = by;
    penalty.reason = found->reason;
    // The unban record keeps the ban's reason and has no until.
    penalty.at = at;
    pendingPenalties_.push_back(std::move(penalty));
    pendingBans_.push_back({std::nullopt, banId});
    bans_.erase(found);
    return true;
}

std::optional<BanRecord> PlayerRecords::FindBan(const std::string& guid, const std::string& address,
                                                const std::string& cleanName,
                                                RecordTime now) const {
    // An empty guid or "0" never matches by guid.
    const bool hasGuid = !guid.empty() && guid != "0";
    for (const BanRecord& ban : bans_) {
        if (!Runs(ban, now)) {
            continue;
        }
        const bool byGuid = hasGuid && ban.guid == guid;
        const bool byAddress = !ban.address.empty() && ban.address == address;
        // A name matches only a ban that has neither a guid nor an address, and cleanName is
        // compared exactly as given.
        const bool byName =
            ban.guid.empty() && ban.address.empty() && !ban.name.empty() && ban.name == cleanName;
        if (byGuid || byAddress || byName) {
            // Returns the first running ban in bans_ order: the loaded ones by id, then those
            // added since.
            return ban;
        }
    }
    return std::nullopt;
}

std::vector<BanRecord> PlayerRecords::Bans(RecordTime now) const {
    std::vector<BanRecord> running;
    for (const BanRecord& ban : bans_) {
        if (Runs(ban, now)) {
            running.push_back(ban);
        }
    }
    return running;
}

bool PlayerRecords::HasPending() const {
    return !pendingPlayers_.empty() || !pendingPenalties_.empty() || !pendingBans_.empty();
}

void PlayerRecords::ClearPending() {
    pendingPlayers_.clear();
    pendingPenalties_.clear();
    pendingBans_.clear();
}

void PlayerRecords::WritePending() {
    SqliteStatement upsertPlayer(
        *db_,
        "INSERT INTO players(key, guid, name, address, first_seen, last_seen, seconds_played) "
        "VALUES(?1, ?2, ?3, ?4, ?7, ?5, ?6) ON CONFLICT(key) DO UPDATE SET "
        "name = CASE WHEN ?3 = '' THEN name ELSE ?3 END, "
        "address = CASE WHEN ?4 = '' THEN address ELSE ?4 END, "
        "last_seen = max(last_seen, ?5), seconds_played = seconds_played + ?6");
    SqliteStatement upsertName(
        *db_,
        "INSERT INTO names(player, name, clean, uses, last_used) VALUES(?1, ?2, ?3, ?4, ?5) "
        "ON CONFLICT(player, name) DO UPDATE SET uses = uses + ?4, "
        "last_used = max(last_used, ?5)");
    SqliteStatement upsertAddress(
        *db_,
        "INSERT INTO addresses(player, address, uses, last_used) VALUES(?1, ?2, ?3, ?4) "
        "ON CONFLICT(player, address) DO UPDATE SET uses = uses + ?3, "
        "last_used = max(last_used, ?4)");
    SqliteStatement upsertStats(
        *db_,
        "INSERT INTO stats(player, map, kills, deaths, suicides, team_kills) "
        "VALUES(?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT(player, map) DO UPDATE SET "
        "kills = kills + ?3, deaths = deaths + ?4, suicides = suicides + ?5, "
        "team_kills = team_kills + ?6");
    for (const auto& [key, pending] : pendingPlayers_) {
        // A player with only play time or kills has no sighting. Last seen is then the current
        // wall-clock time, and first seen equals it.
        const std::int64_t seen = pending.lastSeen ? Seconds(*pending.lastSeen)
                                                   : Seconds(std::chrono::system_clock::now());
        const std::int64_t first = pending.firstSeen ? Seconds(*pending.firstSeen) : seen;
        upsertPlayer.Bind(1, key)
            .Bind(2, pending.key.guid)
            .Bind(3, pending.shownName)
            .Bind(4, pending.address)
            .Bind(5, seen)
            .Bind(6, pending.secondsPlayed)
            .Bind(7, first)
            .Run();
        for (const auto& [name, uses] : pending.nameUses) {
            // CleanName fills the clean column that FindPlayers searches.
            upsertName.Bind(1, key).Bind(2, name).Bind(3, CleanName(name)).Bind(4, uses);
            upsertName.Bind(5, seen).Run();
        }
        for (const auto& [address, uses] : pending.addressUses) {
            upsertAddress.Bind(1, key).Bind(2, address).Bind(3, uses).Bind(4, seen).Run();
        }
        for (const auto& [map, counts] : pending.stats) {
            upsertStats.Bind(1, key).Bind(2, map).Bind(3, counts.kills).Bind(4, counts.deaths);
            upsertStats.Bind(5, counts.suicides).Bind(6, counts.teamKills).Run();
        }
    }
    SqliteStatement insertPenalty(
        *db_,
        "INSERT INTO penalties(player, player_name, kind, by_name, by_guid, reason, at, until) "
        "VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
    for (const Penalty& penalty : pendingPenalties_) {
        insertPenalty.Bind(1, penalty.playerKey)
            .Bind(2, penalty.playerName)
            .Bind(3, std::string(PenaltyKindText(penalty.kind)))
            .Bind(4, penalty.by.name)
            .Bind(5, penalty.by.guid)
            .Bind(6, penalty.reason)
            .Bind(7, Seconds(penalty.at))
            .Bind(8, Seconds(penalty.until))
            .Run();
    }
    SqliteStatement insertBan(*db_,
                              "INSERT INTO bans(id, player, guid, address, name, shown_name, "
                              "reason, by_name, by_guid, at, until) "
                              "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    SqliteStatement endBan(*db_, "UPDATE bans SET ended = ? WHERE id = ?");
    // Ended bans are stamped with the time of this write, not with the time passed to Unban or
    // AddBan.
    const std::int64_t now = Seconds(std::chrono::system_clock::now());
    for (const PendingBanChange& change : pendingBans_) {
        if (change.added) {
            const BanRecord& ban = *change.added;
            insertBan.Bind(1, ban.id)
                .Bind(2, ban.playerKey)
                .Bind(3, ban.guid)
                .Bind(4, ban.address)
                .Bind(5, ban.name)
                .Bind(6, ban.shownName)
                .Bind(7, ban.reason)
                .Bind(8, ban.by.name)
                .Bind(9, ban.by.guid)
                .Bind(10, Seconds(ban.at))
                .Bind(11, Seconds(ban.until))
                .Run();
        } else {
            endBan.Bind(1, now).Bind(2, change.endedId).Run();
        }
    }
}

bool PlayerRecords::Flush() {
    if (!db_) {
        return false;
    }
    if (!HasPending()) {
        return true;
    }
    try {
        // IMMEDIATE takes the write lock at BEGIN, so a busy database fails before anything is
        // written.
        db_->Execute("BEGIN IMMEDIATE");
        try {
            WritePending();
            db_->Execute("COMMIT");
        } catch (...) {
            // The rollback uses the raw call and ignores its result, so the first error is the one
            // rethrown.
            sqlite3_exec(db_->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    } catch (const SqliteError& error) {
        // A busy database (a backup holding it) keeps what is gathered for the next tick.
        if (error.code() == SQLITE_BUSY || error.code() == SQLITE_LOCKED) {
            return false;
        }
        Fail("could not be written", error.what());
        return false;
    }
    // Pending data is cleared only after COMMIT. On any failure above, it either stays for the
    // next tick or Fail has already dropped it.
    ClearPending();
    return true;
}

template <typename Result, typename LookUp>
Result PlayerRecords::Look(Result none, const LookUp& lookUp) {
    if (!db_) {
        return none;
    }
    // Pending data is written inside a plain transaction that is rolled back after the query. The
    // query sees that data, nothing is committed, and the pending data stays for Flush. For
    // example, a player seen this tick shows in FindPlayers before the flush.
    const bool pending = HasPending();
    try {
        if (pending) {
            db_->Execute("BEGIN");
            WritePending();
        }
        Result result = lookUp(*db_);
        if (pending) {
            db_->Execute("ROLLBACK");
        }
        return result;
    } catch (const SqliteError& error) {
        if (pending) {
            sqlite3_exec(db_->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        }
        // Busy or locked gives the empty answer and keeps the database open.
        if (error.code() == SQLITE_BUSY || error.code() == SQLITE_LOCKED) {
            return none;
        }
        Fail("could not be read", error.what());
        return none;
    }
}

std::optional<PlayerRecord> PlayerRecords::Player(const std::string& key) {
    return Look(std::optional<PlayerRecord>{}, [&key](SqliteDatabase& db) {
        SqliteStatement select(
            db, (std::string("SELECT ") + kPlayerColumns + " FROM players WHERE key = ?").c_str());
        select.Bind(1, key);
        std::optional<PlayerRecord> player;
        // No row gives nothing.
        if (select.Step()) {
            player = ReadPlayer(select);
        }
        select.Reset();
        return player;
    });
}

std::vector<PlayerRecord> PlayerRecords::FindPlayers(const std::string& part, std::size_t limit) {
    return Look(std::vector<PlayerRecord>{}, [&](SqliteDatabase& db) {
        // A player matches when any name they ever used contains part. Results are ordered most
        // recently seen first.
        SqliteStatement select(
            db, (std::string("SELECT ") + kPlayerColumns +
                 " FROM players WHERE key IN (SELECT player FROM names WHERE clean LIKE ? "
                 "ESCAPE '\\') ORDER BY last_seen DESC LIMIT ?")
                    .c_str());
        // part is not cleaned here, but SQLite's LIKE ignores ASCII case by default.
        select.Bind(1, LikePattern(part)).Bind(2, static_cast<std::int64_t>(limit));
        std::vector<PlayerRecord> players;
        while (select.Step()) {
            players.push_back(ReadPlayer(select));
        }
        return players;
    });
}

std::vector<PlayerRecord> PlayerRecords::Players(std::size_t offset, std::size_t limit) {
    return Look(std::vector<PlayerRecord>{}, [&](SqliteDatabase& db) {
        SqliteStatement select(db, (std::string("SELECT ") + kPlayerColumns +
                                    " FROM players ORDER BY last_seen DESC LIMIT ? OFFSET ?")
                                       .c_str());
        // Skips offset rows in last-seen order, newest first, for paging.
        select.Bind(1, static_cast<std::int64_t>(limit)).Bind(2, static_cast<std::int64_t>(offset));
        std::vector<PlayerRecord> players;
        while (select.Step()) {
            players.push_back(ReadPlayer(select));
        }
        return players;
    });
}

std::vector<NameUse> PlayerRecords::Names(const std::string& key) {
    return Look(std::vector<NameUse>{}, [&key](SqliteDatabase& db) {
        // Latest used first, with more uses breaking ties.
        SqliteStatement select(db,
                               "SELECT name, uses, last_used FROM names WHERE player = ? "
                               "ORDER BY last_used DESC, uses DESC");
        select.Bind(1, key);
        std::vector<NameUse> names;
        while (select.Step()) {
            names.push_back({select.Text(0), select.Int(1), TimeOf(select.Int(2))});
        }
        return names;
    });
}

std::vector<AddressUse> PlayerRecords::Addresses(const std::string& key) {
    return Look(std::vector<AddressUse>{}, [&key](SqliteDatabase& db) {
        SqliteStatement select(db,
                               "SELECT address, uses, last_used FROM addresses WHERE player = ? "
                               "ORDER BY last_used DESC");
        select.Bind(1, key);
        std::vector<AddressUse> addresses;
        while (select.Step()) {
            addresses.push_back({select.Text(0), select.Int(1), TimeOf(select.Int(2))});
        }
        return addresses;
    });
}

std::vector<Penalty> PlayerRecords::Penalties(const std::string& key, std::size_t limit) {
    return Look(std::vector<Penalty>{}, [&](SqliteDatabase& db) {
        SqliteStatement select(db,
                               "SELECT id, player, player_name, kind, by_name, by_guid, reason, "
                               "at, until FROM penalties WHERE ?1 = '' OR player = ?1 "
                               "ORDER BY id DESC LIMIT ?2");
        select.Bind(1, key).Bind(2, static_cast<std::int64_t>(limit));
        std::vector<Penalty> penalties;
        while (select.Step()) {
            Penalty penalty;
            penalty.id = select.Int(0);
            penalty.playerKey = select.Text(1);
            penalty.playerName = select.Text(2);
            penalty.kind = PenaltyKindOf(select.Text(3));
            penalty.by = {select.Text(4), select.Text(5)};
            penalty.reason = select.Text(6);
            penalty.at = TimeOf(select.Int(7));
            penalty.until = TimeOf(select.OptionalInt(8));
            penalties.push_back(std::move(penalty));
        }
        return penalties;
    });
}

KillCounts PlayerRecords::Stats(const std::string& key, const std::string& map) {
    return Look(KillCounts{}, [&](SqliteDatabase& db) {
        // An empty map sums over all maps. coalesce gives zeros when the player has no rows, where
        // sum alone would give NULL.
        SqliteStatement select(db,
                               "SELECT coalesce(sum(kills), 0), coalesce(sum(deaths), 0), "
                               "coalesce(sum(suicides), 0), coalesce(sum(team_kills), 0) "
                               "FROM stats WHERE player = ?1 AND (?2 = '' OR map = ?2)");
        select.Bind(1, key).Bind(2, map);
        KillCounts counts;
        if (select.Step()) {
            counts = {select.Int(0), select.Int(1), select.Int(2), select.Int(3)};
        }
        select.Reset();
        return counts;
    });
}

std::vector<PlayerStats> PlayerRecords::Top(const std::string& map, std::size_t limit) {
    return Look(std::vector<PlayerStats>{}, [&](SqliteDatabase& db) {
        // The seven player columns come first, so the sums are columns 7 to 10. Through the JOIN,
        // only stats rows that have a players row count. Results put most kills first, with fewer
        // deaths breaking ties.
        SqliteStatement select(
            db, (std::string("SELECT ") + kPlayerColumns +
                 ", sum(kills) AS k, sum(deaths), sum(suicides), sum(team_kills) FROM stats "
                 "JOIN players ON players.key = stats.player WHERE ?1 = '' OR map = ?1 "
                 "GROUP BY stats.player ORDER BY k DESC, sum(deaths) ASC LIMIT ?2")
                    .c_str());
        select.Bind(1, map).Bind(2, static_cast<std::int64_t>(limit));
        std::vector<PlayerStats> top;
        while (select.Step()) {
            top.push_back({ReadPlayer(select),
                           {select.Int(7), select.Int(8), select.Int(9), select.Int(10)}});
        }
        return top;
    });
}

}  // namespace quorvane
