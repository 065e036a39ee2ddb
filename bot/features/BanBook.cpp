/*
 * Keeps bans in one of two places: the player records once UseRecords has given a store, else the
 * bans file. Each method checks InRecords and takes one path, translating between the file's Ban,
 * which has a time for every ban, and the records' BanRecord, which has no end for a ban for good,
 * and gives callers a RunningBan either way. With records, Load imports a leftover bans file and
 * renames it, so a later start finds no file at that path.
 */
#include "bot/features/BanBook.h"

#include <filesystem>

namespace quorvane {
namespace {

using std::chrono::sys_seconds;

// bans.txt holds a time for every ban; a ban for good is written as the last day there is.
constexpr sys_seconds kForGood{std::chrono::sys_days(std::chrono::year(9999) / 12 / 31)};
// From here on a time of bans.txt is a ban for good: the records' times end before 2262.
constexpr sys_seconds kLatestTime{std::chrono::sys_days(std::chrono::year(2200) / 1 / 1)};

// Cut to whole seconds; a ban for good (none) stays none.
std::optional<sys_seconds> Seconds(const std::optional<RecordTime>& until) {
    if (!until) {
        return std::nullopt;
    }
    return std::chrono::floor<std::chrono::seconds>(*until);
}

std::optional<RecordTime> UntilOf(sys_seconds until) {
    // Example: a file ban written as 9999-12-31 lies past kLatestTime and becomes a ban for good
    // in the records.
    if (until >= kLatestTime) {
        return std::nullopt;
    }
    return RecordTime(until);
}

}  // namespace

BanBook::BanBook(std::string bansFile, std::function<void(const StatusText&)> display,
                 const CodePage& codePage)
    : file_(std::move(bansFile), display, codePage), display_(std::move(display)) {}

void BanBook::UseRecords(PlayerRecords* records, KeyOf keyOf) {
    records_ = records;
    keyOf_ = std::move(keyOf);
}

void BanBook::Load(RecordTime now) {
    if (InRecords()) {
        Import(now);
        return;
    }
    file_.Load(now);
}

void BanBook::Import(RecordTime now) {
    const std::string& path = file_.path();
    std::error_code error;
    // The error_code form makes a failing existence check count as no file instead of throwing.
    if (path.empty() || !std::filesystem::exists(path, error)) {
        return;
    }
    file_.Load(now);
    const std::vector<Ban> bans = file_.bans();
    for (const Ban& ban : bans) {
        BanRecord record;
        RecordKey key;
        key.guid = ban.player.guid;
        key.name = ban.player.name;
        record.playerKey = key.Text();
        record.guid = ban.player.guid;
        record.name = ban.player.name;
        record.shownName = ban.player.name;
        record.reason = ban.reason;
        // Imported bans start at the import time, since the file keeps no start.
        record.at = now;
        record.until = UntilOf(ban.until);
        records_->AddBan(std::move(record));
    }
    if (!records_->Flush()) {
        return;  // reported by the records; bans.txt stays for the next start
    }
    const std::string imported = path + ".imported";
    // The rename comes only after a successful flush; a failure is shown instead of thrown.
    std::filesystem::rename(path, imported, error);
    if (error) {
        display_("> The bans of " + StatusText::FromSystem(path) +
                 " are in the player records now, but the file could not be renamed: " +
                 error.message());
        return;
    }
    display_("Bans of " + StatusText::FromSystem(path) + " moved into the player records (" +
             std::to_string(bans.size()) + "); the file is kept as " +
             StatusText::FromSystem(imported));
}

std::optional<RunningBan> BanBook::Find(const PlayerRef& player, const std::string& cleanName,
                                        RecordTime now) {
    if (InRecords()) {
        const RecordKey key = keyOf_(player);
        const auto ban = records_->FindBan(key.guid, key.address, cleanName, now);
        if (!ban) {
            return std::nullopt;
        }
        return RunningBan{ban->id,     ban->playerKey,      ban->shownName,
                          ban->reason, Seconds(ban->until), ban->by};
    }
    // A guid of "0" counts as none, so the file matches such a player by name alone.
    const PlayerIdentity identity{player.guid == "0" ? std::string() : player.guid, cleanName};
    const auto ban = file_.Find(identity, now);
    if (!ban) {
        return std::nullopt;
    }
    return RunningBan{0, identity.Key(), ban->player.name, ban->reason, ban->until, {}};
}

void BanBook::Add(const PlayerRef& player, const std::string& cleanName,
                  std::optional<RecordTime> until, const std::string& reason,
                  const PenaltyGiver& by, RecordTime now) {
    if (InRecords()) {
        const RecordKey key = keyOf_(player);
        BanRecord ban;
        ban.playerKey = key.Text();
        ban.guid = key.guid;
        // The address is stored only when there is no guid, so a guid ban does not also bind an
        // address.
        ban.address = key.guid.empty() ? key.address : std::string();
        ban.name = cleanName;
        ban.shownName = player.name;
        ban.reason = reason;
        ban.by = by;
        ban.at = now;
        ban.until = until;
        records_->AddBan(std::move(ban));
        return;
    }
    const PlayerIdentity identity{player.guid == "0" ? std::string() : player.guid, cleanName};
    file_.Add(
        {until ? std::chrono::floor<std::chrono::seconds>(*until) : kForGood, identity, reason},
        now);
}

std::vector<RunningBan> BanBook::Running(RecordTime now) {
    std::vector<RunningBan> running;
    if (InRecords()) {
        for (const BanRecord& ban : records_->Bans(now)) {
            running.push_back(
                {ban.id, ban.playerKey, ban.shownName, ban.reason, Seconds(ban.until), ban.by});
        }
        return running;
    }
    for (const Ban& ban : file_.bans()) {
        // Only file bans still running at now, cut to whole seconds, are listed.
        if (ban.until > std::chrono::floor<std::chrono::seconds>(now)) {
            running.push_back({0, ban.player.Key(), ban.player.name, ban.reason, ban.until, {}});
        }
    }
    return running;
}

bool BanBook::Lift(const RunningBan& ban, const PenaltyGiver& by, RecordTime now) {
    if (InRecords()) {
        // Records lift by id; file bans carry id 0 and are removed by their key instead.
        return records_->Unban(ban.id, by, now);
    }
    return file_.Remove(ban.key);
}

}  // namespace quorvane
