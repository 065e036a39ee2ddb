/*
 * Follows slots through joins, chats, quits and kills and turns them into calls on the player
 * records. Slots remember each holder's cleaned name, guid, record key and join time, while
 * addresses keeps what the last status showed per slot. Both are checked against the cleaned name,
 * so a reused slot is not mistaken for its last holder. Start opens or closes the records and
 * forgets both maps; Stop credits the play time of every held slot before closing.
 */
#include "bot/features/PlayerTracker.h"

#include "bot/core/CodePage.h"
#include "bot/core/LoadedSettings.h"
#include "bot/core/ServerInfoCache.h"
#include "bot/features/ModerationDecision.h"
#include "bot/rcon/MessageVariables.h"

namespace quorvane {
namespace {

std::string WithoutPort(const std::string& address) {
    const std::size_t colon = address.rfind(':');
    return colon == std::string::npos ? address : address.substr(0, colon);
}

bool HasGuid(std::string_view guid) {
    return !guid.empty() && guid != "0";
}

}  // namespace

PlayerTracker::PlayerTracker(PlayerRecords& records, ServerStatus& status, const CodePage& codePage,
                             const ServerInfoCache& serverInfo)
    : records_(records), status_(status), codePage_(codePage), serverInfo_(serverInfo), clock_([] {
          return std::chrono::system_clock::now();
      }) {}

void PlayerTracker::Start(const LoadedSettings& loaded) {
    slots_.clear();
    addresses_.clear();
    if (loaded.records_enabled) {
        records_.Open(loaded.records_file, Now());
    } else {
        records_.Close();
    }
}

void PlayerTracker::Stop() {
    for (auto& [number, slot] : slots_) {
        AddPlayTime(slot);
    }
    slots_.clear();
    records_.Close();
}

std::string PlayerTracker::CleanName(const std::string& name) const {
    return codePage_.ToLower(StripColourCodes(name));
}

void PlayerTracker::TakeStatus(const std::vector<StatusPlayer>& players) {
    for (const StatusPlayer& player : players) {
        addresses_[static_cast<std::int16_t>(player.slot)] = {CleanName(player.name),
                                                              WithoutPort(player.address)};
    }
}

std::string PlayerTracker::AddressOf(const PlayerRef& player, bool ask) {
    const std::string clean = CleanName(player.name);
    const auto known = [&]() -> const Seen* {
        const auto found = addresses_.find(player.slot);
        // A stored address counts only while the slot shows the same cleaned name, so a player who
        // took over the slot is not given the last holder's address.
        return found != addresses_.end() && found->second.cleanName == clean ? &found->second
                                                                             : nullptr;
    };
    if (const Seen* seen = known()) {
        return seen->address;
    }
    if (!ask) {
        return {};
    }
    // When the status gives no answer, the lookup below simply finds nothing again.
    if (const auto players = status_.Players()) {
        TakeStatus(*players);
    }
    const Seen* seen = known();
    return seen != nullptr ? seen->address : std::string();
}

std::string PlayerTracker::GuidOf(std::int16_t slot) const {
    const auto found = slots_.find(slot);
    return found == slots_.end() ? std::string() : found->second.guid;
}

RecordKey PlayerTracker::KeyOf(const PlayerRef& player) {
    RecordKey key;
    const std::string clean = CleanName(player.name);
    if (HasGuid(player.guid)) {
        key.guid = player.guid;
        return key;
    }
    const auto found = slots_.find(player.slot);
    // A key already made for this slot is reused while the name matches, so the address is not
    // asked for again.
    if (found != slots_.end() && found->second.keyed && found->second.cleanName == clean) {
        return found->second.key;
    }
    key.name = clean;
    // Only the records need the address of a player without guid.
    key.address = AddressOf(player, records_.IsOpen());
    return key;
}

void PlayerTracker::OnJoin(const PlayerRef& player) {
    Slot& slot = slots_[player.slot];
    const std::string clean = CleanName(player.name);
    const std::string guid = HasGuid(player.guid) ? player.guid : std::string();
    // A map start writes every player's join line again: the same player, no new connection.
    const bool again = slot.keyed && slot.cleanName == clean && slot.guid == guid;
    if (!again) {
        // The slot's previous holder is credited first; AddPlayTime does nothing for a slot that
        // was never keyed.
        AddPlayTime(slot);
        slot = Slot{};
        slot.cleanName = clean;
        slot.guid = guid;
        slot.joinedAt = Now();
    }
    if (!records_.IsOpen()) {
        return;
    }
    // The key is made once per holder, at the first join seen while the records are open.
    if (!slot.keyed) {
        slot.key = KeyOf(player);
        slot.keyed = true;
    }
    records_.Seen(slot.key, player.name, AddressOf(player, false), Now(), !again);
}

void PlayerTracker::OnChat(const PlayerRef& player) {
    const auto found = slots_.find(player.slot);
    if (records_.IsOpen() && found != slots_.end() && found->second.keyed &&
        found->second.cleanName == CleanName(player.name)) {
        records_.Seen(found->second.key, player.name, {}, Now(), false);
    }
}

void PlayerTracker::AddPlayTime(Slot& slot) {
    // joinedAt is cleared afterwards, so a second call for the same stretch adds nothing.
    if (slot.keyed && slot.joinedAt) {
        records_.AddPlayTime(
            slot.key, std::chrono::duration_cast<std::chrono::seconds>(Now() - *slot.joinedAt));
        records_.Seen(slot.key, {}, {}, Now(), false);
    }
    slot.joinedAt.reset();
}

void PlayerTracker::OnQuit(std::int16_t slot) {
    const auto found = slots_.find(slot);
    if (found != slots_.end()) {
        AddPlayTime(found->second);
        slots_.erase(found);
    }
    addresses_.erase(slot);
}

RecordKey PlayerTracker::KeyInKill(std::int16_t slot, std::string_view guid) const {
    const auto found = slots_.find(slot);
    // A slot keyed at join keeps its key; otherwise the kill line's own guid is used, or else a
    // key with neither guid nor name.
    if (found != slots_.end() && found->second.keyed) {
        return found->second.key;
    }
    RecordKey key;
    if (HasGuid(guid)) {
        key.guid = guid;
    }
    return key;
}

void PlayerTracker::OnKill(const LogKill& kill) {
    if (!records_.IsOpen()) {
        return;
    }
    const RecordKey victim = KeyInKill(kill.victimSlot, kill.victimGuid);
    // A negative attacker slot, or a kill of oneself, counts as the victim's suicide, with the
    // victim in both places.
    if (kill.attackerSlot < 0 || kill.attackerSlot == kill.victimSlot) {
        records_.CountKill(victim, victim, serverInfo_.CurrentMapName, KillKind::Suicide);
        return;
    }
    // A kill is a team kill only when both teams are given and equal; an empty team never makes
    // one.
    const bool sameTeam = !kill.victimTeam.empty() && kill.victimTeam == kill.attackerTeam;
    records_.CountKill(KeyInKill(kill.attackerSlot, kill.attackerGuid), victim,
                       serverInfo_.CurrentMapName, sameTeam ? KillKind::TeamKill : KillKind::Kill);
}

void PlayerTracker::RecordDecision(const ModerationDecision& decision) {
    if (!records_.IsOpen()) {
        return;
    }
    const RecordKey key = KeyOf(decision.player);
    const RecordTime now = Now();
    using Action = ModerationDecision::Action;
    // Uses the same conditions as ActionsOf: a warning unless this was a kick at join, a kick
    // unless the player was only warned, each only when it was sent.
    if (decision.action != Action::KickedAtJoin && decision.warningSent) {
        records_.AddPenalty(key, decision.player.name, PenaltyKind::Warning, {}, decision.why, now);
    }
    if (decision.action != Action::Warned && decision.kickSent) {
        records_.AddPenalty(key, decision.player.name, PenaltyKind::Kick, {}, decision.why, now);
    }
}

void PlayerTracker::AfterTick() {
    records_.Flush();
}

}  // namespace quorvane
