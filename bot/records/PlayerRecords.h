#pragma once
// What the bot remembers of players, in an SQLite database (players.db beside settings.txt): every
// player seen, the names and addresses each used, first and last seen and time on the server,
// every penalty and who gave it, the bans, and kills, deaths, suicides and team kills per map.
//
// Writes are gathered in memory and written by Flush in one transaction (the bot flushes once per
// tick); the database runs in write-ahead-log mode, so a process killed at any moment leaves it
// whole. A look-up sees what is gathered too: it writes it inside a transaction that it rolls
// back. The bans that still run are also kept in memory, so the check at every join reads no
// disk. A database that cannot be opened or turns out damaged is reported once; the records are
// then off (IsOpen false) and every call does nothing, so the bot goes on without them.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bot/core/StatusText.h"

namespace quorvane {

class SqliteDatabase;

using RecordTime = std::chrono::system_clock::time_point;

// Who a player is to the records: the guid where the game gives one (not "0"), otherwise the name
// without colour codes in small letters together with the address (IP without port) that the
// server's status shows.
struct RecordKey {
    std::string guid;
    std::string name;
    std::string address;

    // "guid 123456" or "name bob@203.0.113.5"; the database's key.
    std::string Text() const {
        return guid.empty() ? "name " + name + "@" + address : "guid " + guid;
    }
    bool Unknown() const { return guid.empty() && name.empty() && address.empty(); }
};

struct PlayerRecord {
    std::string key;      // RecordKey::Text
    std::string guid;     // empty for a player known by name and address
    std::string name;     // the last name used, as the log wrote it
    std::string address;  // the last address seen
    RecordTime firstSeen;
    RecordTime lastSeen;
    std::int64_t secondsPlayed = 0;
};

struct NameUse {
    std::string name;  // as the log wrote it, colour codes included
    std::int64_t uses = 0;
    RecordTime lastUsed;
};

struct AddressUse {
    std::string address;
    std::int64_t uses = 0;
    RecordTime lastUsed;
};

enum class PenaltyKind { Warning, Kick, TempBan, Ban, Unban };
// "warning", "kick", "tempban", "ban", "unban": the database's words.
const char* PenaltyKindText(PenaltyKind kind);

// Who acted: the bot's filter (empty name and guid), or an admin.
struct PenaltyGiver {
    std::string name;
    std::string guid;
    bool IsBot() const { return name.empty() && guid.empty(); }
};

struct Penalty {
    std::int64_t id = 0;
    std::string playerKey;
    std::string playerName;
    PenaltyKind kind = PenaltyKind::Warning;
    PenaltyGiver by;
    std::string reason;
    RecordTime at;
    std::optional<RecordTime> until;  // temporary bans
};

struct BanRecord {
    std::int64_t id = 0;  // 0 until written
    std::string playerKey;
    // What a joining player is known again by: the guid, else the address; a ban with neither
    // (one imported from an old bans.txt kept by name) goes by the cleaned name.
    std::string guid;
    std::string address;
    std::string name;       // cleaned, small letters
    std::string shownName;  // as the log wrote it
    std::string reason;
    PenaltyGiver by;
    RecordTime at;
    std::optional<RecordTime> until;  // none: for good
};

struct KillCounts {
    std::int64_t kills = 0;
    std::int64_t deaths = 0;
    std::int64_t suicides = 0;
    std::int64_t teamKills = 0;
    KillCounts& operator+=(const KillCounts& more);
};

struct PlayerStats {
    PlayerRecord player;
    KillCounts counts;
};

enum class KillKind { Kill, TeamKill, Suicide };

class PlayerRecords {
  public:
    explicit PlayerRecords(std::function<void(const StatusText&)> display);
    ~PlayerRecords();
    PlayerRecords(const PlayerRecords&) = delete;
    PlayerRecords& operator=(const PlayerRecords&) = delete;

    // Opens (creating) the database, owner-only, in write-ahead-log mode, checks it and loads the
    // bans that still run at now. A database that cannot be used is reported once (the same
    // path and reason are not reported again at the next start) and leaves the records off.
    bool Open(const std::string& path, RecordTime now);
    // Writes what is gathered and closes.
    void Close();
    bool IsOpen() const { return db_ != nullptr; }
    const std::string& path() const { return path_; }

    // ---- Gathered until the next Flush ----
    // The player is on the server under this name (as the log wrote it) at this address (empty:
    // unknown); a join counts one use of the name and the address.
    void Seen(const RecordKey& key, const std::string& shownName, const std::string& address,
              RecordTime now, bool join);
    void AddPlayTime(const RecordKey& key, std::chrono::seconds played);
    void AddPenalty(const RecordKey& key, const std::string& shownName, PenaltyKind kind,
                    const PenaltyGiver& by, const std::string& reason, RecordTime at,
                    std::optional<RecordTime> until = std::nullopt);
    // A kill on the map: the killer's kill or team kill and the victim's death, or a suicide.
    void CountKill(const RecordKey& killer, const RecordKey& victim, const std::string& map,
                   KillKind kind);
    // Adds a ban (replacing a running one of the same player) and its penalty.
    void AddBan(BanRecord ban);
    // Ends the running ban; its penalty names who lifted it. False when it does not run.
    bool Unban(std::int64_t banId, const PenaltyGiver& by, RecordTime at);

    // Writes everything gathered in one transaction. A failure is reported and turns the
    // records off. False when nothing could be written.
    bool Flush();
    bool HasPending() const;

    // ---- Look-ups ----
    // The ban that runs at now for a player with this guid (not "0"), address and cleaned name.
    std::optional<BanRecord> FindBan(const std::string& guid, const std::string& address,
                                     const std::string& cleanName, RecordTime now) const;
    // The bans that run at now, oldest first.
    std::vector<BanRecord> Bans(RecordTime now) const;

    std::optional<PlayerRecord> Player(const std::string& key);
    // Players who used a name holding part (already without colour codes, small letters), the
    // last seen first.
    std::vector<PlayerRecord> FindPlayers(const std::string& part, std::size_t limit);
    // All players, the last seen first, `limit` from `offset`.
    std::vector<PlayerRecord> Players(std::size_t offset, std::size_t limit);
    std::vector<NameUse> Names(const std::string& key);
    std::vector<AddressUse> Addresses(const std::string& key);
    // A player's penalties, the latest first; an empty key: everybody's.
    std::vector<Penalty> Penalties(const std::string& key, std::size_t limit);
    // A player's counts on one map, or on every map with an empty map.
    KillCounts Stats(const std::string& key, const std::string& map);
    // The players with the most kills, on one map or (empty) on all.
    std::vector<PlayerStats> Top(const std::string& map, std::size_t limit);

    // Turns the records off after a failure, reported as what happened with the reason.
    void Fail(const std::string& what, const std::string& reason);

  private:
    struct PendingPlayer {
        RecordKey key;
        std::string shownName;
        std::string address;
        std::optional<RecordTime> firstSeen;
        std::optional<RecordTime> lastSeen;
        std::map<std::string, std::int64_t> nameUses;
        std::map<std::string, std::int64_t> addressUses;
        std::int64_t secondsPlayed = 0;
        std::map<std::string, KillCounts> stats;  // by map
    };
    struct PendingBanChange {
        std::optional<BanRecord> added;
        std::int64_t endedId = 0;  // a ban ended by an unban
    };

    PendingPlayer& PendingFor(const RecordKey& key);
    // Writes what is gathered; the caller holds the transaction.
    void WritePending();
    void ClearPending();
    // Runs look-up with what is gathered written in a transaction that is rolled back.
    template <typename Result, typename LookUp>
    Result Look(Result none, const LookUp& lookUp);
    void LoadBans(RecordTime now);

    std::function<void(const StatusText&)> display_;
    std::string path_;
    std::unique_ptr<SqliteDatabase> db_;
    // The last failure reported, so a start after it does not report it again.
    std::string reported_;
    std::map<std::string, PendingPlayer> pendingPlayers_;
    std::vector<Penalty> pendingPenalties_;
    std::vector<PendingBanChange> pendingBans_;
    std::vector<BanRecord> bans_;
    // Bans get their number when added, so one not yet written can be lifted.
    std::int64_t nextBanId_ = 1;
};

}  // namespace quorvane
