#pragma once
// Where bans are kept: in the player records while they are open, otherwise in bans.txt as
// before. The first start with records reads bans.txt into them once and renames it to
// bans.txt.imported, so the bans it held go on and nothing is read twice. A ban knows a player
// again by guid; on a server whose players have no guid, by the address its status shows.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bot/core/PlayerRef.h"
#include "bot/core/StatusText.h"
#include "bot/features/BanList.h"
#include "bot/records/PlayerRecords.h"

namespace quorvane {

struct RunningBan {
    std::int64_t id = 0;  // the records' number; in bans.txt its place in the list
    std::string name;     // as the log wrote it where known, else cleaned
    std::string reason;
    std::optional<RecordTime> until;  // none: for good
    PenaltyGiver by;
};

class BanBook {
  public:
    using KeyOf = std::function<RecordKey(const PlayerRef&)>;

    // bansFile: bans.txt beside settings.txt (empty: bans are kept for this run only while the
    // records are off).
    BanBook(std::string bansFile, std::function<void(const StatusText&)> display);

    // records: where bans go while open (none: bans.txt only); keyOf tells how the records know
    // a player (guid, or cleaned name and address).
    void UseRecords(PlayerRecords* records, KeyOf keyOf);

    // At every load of the bad words: bans.txt into the records the first time they are open,
    // otherwise the file read as before.
    void Load(RecordTime now);

    std::optional<RunningBan> Find(const PlayerRef& player, const std::string& cleanName,
                                   RecordTime now);
    // Bans the player until then (none: for good), replacing a ban the player had.
    void Add(const PlayerRef& player, const std::string& cleanName, std::optional<RecordTime> until,
             const std::string& reason, const PenaltyGiver& by, RecordTime now);
    std::vector<RunningBan> Running(RecordTime now);
    // Lifts a running ban; false when it runs no longer.
    bool Lift(const RunningBan& ban, const PenaltyGiver& by, RecordTime now);

    bool InRecords() const { return records_ != nullptr && records_->IsOpen(); }
    BanList& File() { return file_; }
    const BanList& File() const { return file_; }

  private:
    void Import(RecordTime now);

    BanList file_;
    std::function<void(const StatusText&)> display_;
    PlayerRecords* records_ = nullptr;
    KeyOf keyOf_;
};

}  // namespace quorvane
