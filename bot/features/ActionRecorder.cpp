#include "bot/features/ActionRecorder.h"

#include <QDateTime>

#include "bot/core/CodePage.h"
#include "bot/core/LoadedSettings.h"
#include "bot/core/ServerInfoCache.h"
#include "bot/core/WebhookPost.h"
#include "bot/features/PlayerIdentity.h"
#include "bot/core/StandardOutput.h"
#include "bot/rcon/MessageVariables.h"

namespace quorvane {
namespace {

constexpr auto kPlayerPostSpacing = std::chrono::minutes(1);
// Posts held back for a player who has been quiet this long are forgotten.
constexpr auto kPlayerPostMemory = std::chrono::hours(1);

bool IsKick(ActionKind kind) {
    return kind == ActionKind::Kicked || kind == ActionKind::KickedThroughPunkBuster ||
           kind == ActionKind::KickedForBadName;
}

}  // namespace

ActionRecorder::ActionRecorder(std::string journalPath,
                               std::function<void(const StatusText&)> display,
                               const CodePage& codePage, const ServerInfoCache& serverInfo)
    : display_(display),
      codePage_(codePage),
      serverInfo_(serverInfo),
      journal_(display),
      notifier_(display) {
    journal_.SetPath(std::move(journalPath));
}

void ActionRecorder::Configure(const LoadedSettings& loaded) {
    journal_.SetEnabled(loaded.journal_enabled);
    // An address the start refuses is never posted to, not even to tell of that failed start.
    notifier_.SetAddress(IsAcceptedWebhookAddress(loaded.notify_webhook_url)
                             ? loaded.notify_webhook_url
                             : std::string());
    notifyWarnings_ = loaded.notify_warnings;
    serverAddress_ = loaded.cod_serverip + ":" + std::to_string(loaded.cod_serverport);
}

std::string ActionRecorder::Utf8(const std::string& bytes) const {
    return codePage_.ToUtf8(bytes);
}

std::string ActionRecorder::Who() const {
    const std::string name = StripColourCodes(serverInfo_.ServerHostName);
    return "Quorvane on " + (name.empty() ? serverAddress_ : Utf8(name));
}

void ActionRecorder::Notify(const std::string& what) {
    const QDateTime now = QDateTime::currentDateTime();
    notifier_.Notify(Who() + ": " + what + " at " +
                     now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate).toStdString());
}

void ActionRecorder::Tell(const JournalEntry& entry) {
    if (OnRecorded) {
        OnRecorded(ActionOutputLine(ActionKindText(entry.kind), entry.slot, entry.name, entry.why));
    }
}

void ActionRecorder::Record(const PlayerAction& action) {
    // A name of colour codes alone is shown as it is rather than as nothing.
    const std::string cleaned = StripColourCodes(action.player.name);
    const std::string& name = cleaned.empty() ? action.player.name : cleaned;
    const JournalEntry entry{action.kind, action.player.slot, Utf8(name), Utf8(action.why)};
    journal_.Append(entry);
    Tell(entry);
    const std::string slot = name + " (slot " + std::to_string(action.player.slot) + ")";
    const std::string shown = action.bannedUntil.empty()
                                  ? slot + " for \"" + StripColourCodes(action.word) + "\""
                                  : slot + ", banned until " + action.bannedUntil;
    if (IsKick(action.kind)) {
        display_("Kicked " + shown);
    }
    if (IsKick(action.kind) || (action.kind == ActionKind::Warned && notifyWarnings_)) {
        NotifyAbout(action.player, std::string(ActionKindText(action.kind)) + " " + Utf8(shown) +
                                       ", " + Utf8(action.why));
    }
}

void ActionRecorder::RecordAdmin(const AdminAction& action) {
    const std::string admin = StripColourCodes(action.admin.name);
    const std::string guid = action.admin.guid.empty() ? "0" : action.admin.guid;
    const std::string by = admin + " (slot " + std::to_string(action.admin.slot) + ", guid " +
                           guid + ", level " + std::to_string(action.level) + ")";
    journal_.Append({action.kind, action.target.slot, Utf8(StripColourCodes(action.target.name)),
                     Utf8("by " + by + ": " + action.what)});
    const std::string told =
        (action.kind == ActionKind::Reported ? "Report by " : "Admin ") + by + ": " + action.what;
    display_(told);
    Notify(Utf8(told));
}

void ActionRecorder::NotifyAbout(const PlayerRef& player, const std::string& what) {
    const Clock::time_point now = clock_();
    std::erase_if(playerPosts_, [now](const auto& entry) {
        const PlayerPosts& posts = entry.second;
        return now - posts.last >= kPlayerPostMemory ||
               (posts.heldBack == 0 && now - posts.last >= kPlayerPostSpacing);
    });
    const PlayerIdentity identity = PlayerIdentity::Of(player, codePage_);
    const std::string key =
        identity.Unknown() ? "slot " + std::to_string(player.slot) : identity.Key();
    const auto [it, first] = playerPosts_.try_emplace(key, PlayerPosts{now, 0});
    PlayerPosts& posts = it->second;
    if (!first && now - posts.last < kPlayerPostSpacing) {
        ++posts.heldBack;
        return;
    }
    const int heldBack = posts.heldBack;
    posts = {now, 0};
    Notify(heldBack == 0 ? what
                         : what + " (and " + std::to_string(heldBack) +
                               " more about this player since the last message)");
}

void ActionRecorder::RecordCore(ActionKind kind, const std::string& reason, bool notify) {
    const JournalEntry entry{kind, -1, {}, Utf8(reason)};
    journal_.Append(entry);
    Tell(entry);
    if (notify) {
        Notify(std::string(ActionKindText(kind)) + ": " + Utf8(reason));
    }
}

void ActionRecorder::RecordDroppedCommand(const PlayerRef& player, const std::string& command) {
    Record({ActionKind::DroppedSlotChangedHands, player, {}, command});
}

}  // namespace quorvane
