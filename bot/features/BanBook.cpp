#include "bot/features/BanBook.h"

#include <filesystem>

namespace quorvane {
namespace {

// bans.txt holds a time for every ban; a ban for good is written as one far ahead.
RecordTime ForGood() {
    return RecordTime(std::chrono::sys_days(std::chrono::year(2200) / 1 / 1));
}

}  // namespace

BanBook::BanBook(std::string bansFile, std::function<void(const StatusText&)> display)
    : file_(std::move(bansFile), display), display_(std::move(display)) {}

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
    if (path.empty() || !std::filesystem::exists(path, error)) {
        return;
    }
    file_.Load(now);
    for (const Ban& ban : file_.bans()) {
        BanRecord record;
        RecordKey key;
        key.guid = ban.player.guid;
        key.name = ban.player.name;
        record.playerKey = key.Text();
        record.guid = ban.player.guid;
        record.name = ban.player.name;
        record.shownName = ban.player.name;
        record.reason = ban.reason;
        record.at = now;
        if (ban.until < ForGood()) {
            record.until = ban.until;
        }
        records_->AddBan(std::move(record));
    }
    if (!records_->Flush()) {
        return;  // reported by the records; bans.txt stays for the next start
    }
    const std::string imported = path + ".imported";
    std::filesystem::rename(path, imported, error);
    if (error) {
        display_("> The bans of " + StatusText::FromSystem(path) +
                 " are in the player records now, but the file could not be renamed: " +
                 error.message());
        return;
    }
    display_("Bans of " + StatusText::FromSystem(path) + " moved into the player records (" +
             std::to_string(file_.bans().size()) + "); the file is kept as " +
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
        return RunningBan{ban->id, ban->shownName, ban->reason, ban->until, ban->by};
    }
    const PlayerIdentity identity{player.guid == "0" ? std::string() : player.guid, cleanName};
    const auto ban = file_.Find(identity, now);
    if (!ban) {
        return std::nullopt;
    }
    return RunningBan{0,
                      ban->player.name,
                      ban->reason,
                      ban->until < ForGood() ? std::optional<RecordTime>(ban->until) : std::nullopt,
                      {}};
}

void BanBook::Add(const PlayerRef& player, const std::string& cleanName,
                  std::optional<RecordTime> until, const std::string& reason,
                  const PenaltyGiver& by, RecordTime now) {
    if (InRecords()) {
        const RecordKey key = keyOf_(player);
        BanRecord ban;
        ban.playerKey = key.Text();
        ban.guid = key.guid;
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
    file_.Add({until.value_or(ForGood()), identity, reason});
}

std::vector<RunningBan> BanBook::Running(RecordTime now) {
    std::vector<RunningBan> running;
    if (InRecords()) {
        for (const BanRecord& ban : records_->Bans(now)) {
            running.push_back({ban.id, ban.shownName, ban.reason, ban.until, ban.by});
        }
        return running;
    }
    std::int64_t place = 0;
    for (const Ban& ban : file_.bans()) {
        ++place;
        if (ban.until > now) {
            running.push_back(
                {place,
                 ban.player.name,
                 ban.reason,
                 ban.until < ForGood() ? std::optional<RecordTime>(ban.until) : std::nullopt,
                 {}});
        }
    }
    return running;
}

bool BanBook::Lift(const RunningBan& ban, const PenaltyGiver& by, RecordTime now) {
    if (InRecords()) {
        return records_->Unban(ban.id, by, now);
    }
    return file_.Remove(static_cast<std::size_t>(ban.id - 1));
}

}  // namespace quorvane
