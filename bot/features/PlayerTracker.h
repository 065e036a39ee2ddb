#pragma once
// Keeps the player records up to date from the log: who holds which slot and by what key the
// records know them, names and addresses used, time on the server, and kills, deaths, suicides and
// team kills per map, counted in memory and written once per tick. A player without a guid is known
// by name and the address the server's status shows, so such a join asks the status once (one
// answer serves every slot it shows).

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bot/core/PlayerRef.h"
#include "bot/core/StatusText.h"
#include "bot/log/LogLine.h"
#include "bot/rcon/ServerStatus.h"
#include "bot/records/PlayerRecords.h"

namespace quorvane {

class CodePage;
struct ModerationDecision;
struct LoadedSettings;
struct ServerInfoCache;

class PlayerTracker {
  public:
    using Clock = std::function<RecordTime()>;

    PlayerTracker(PlayerRecords& records, ServerStatus& status, const CodePage& codePage,
                  const ServerInfoCache& serverInfo);

    // At every core start: opens the records when records_enabled is on (closes them otherwise)
    // and forgets who held which slot, since reading starts at a new place in the log.
    void Start(const LoadedSettings& loaded);
    // At every stop: writes what is gathered and closes the records.
    void Stop();

    void OnJoin(const PlayerRef& player);
    void OnChat(const PlayerRef& player);
    void OnQuit(std::int16_t slot);
    void OnKill(const LogKill& kill);
    // The warnings and kicks of the bad-word filter, as penalties the bot gave (its bans are
    // recorded where they are kept).
    void RecordDecision(const ModerationDecision& decision);

    // After each tick: what the tick gathered goes to the database in one transaction.
    void AfterTick();

    // The key the records know this player by: the guid, else the cleaned name and the address
    // the status shows for the slot (asked when not known for this name yet).
    RecordKey KeyOf(const PlayerRef& player);
    // The address (IP without port) the server showed for the player's slot under this name;
    // empty when unknown. Asks the status when ask is set and it is not known.
    std::string AddressOf(const PlayerRef& player, bool ask);
    // Takes in what a status showed: the address of every slot.
    void TakeStatus(const std::vector<StatusPlayer>& players);
    // The guid the log gave the player in this slot at join ("" when none or "0").
    std::string GuidOf(std::int16_t slot) const;

    PlayerRecords& records() { return records_; }
    void SetClock(Clock clock) { clock_ = std::move(clock); }
    RecordTime Now() const { return clock_(); }

  private:
    struct Slot {
        std::string cleanName;
        std::string guid;
        RecordKey key;
        bool keyed = false;
        std::optional<RecordTime> joinedAt;
    };
    struct Seen {
        std::string cleanName;
        std::string address;  // without port
    };

    std::string CleanName(const std::string& name) const;
    // The key of the player in a kill line's slot, or an unknown key.
    RecordKey KeyInKill(std::int16_t slot, std::string_view guid) const;
    void AddPlayTime(Slot& slot);

    PlayerRecords& records_;
    ServerStatus& status_;
    const CodePage& codePage_;
    const ServerInfoCache& serverInfo_;
    Clock clock_;
    std::map<std::int16_t, Slot> slots_;
    std::map<std::int16_t, Seen> addresses_;
};

}  // namespace quorvane
