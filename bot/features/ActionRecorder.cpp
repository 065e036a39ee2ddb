/*
 * Tells each recorded action in up to three places: the journal gets every action, the status
 * display gets kicks and admin actions, and the webhook notifier gets kicks, admin actions, core
 * failures and, when the settings ask, warnings. Configure takes each start's journal switch,
 * webhook address, warnings flag and server address, and Who falls back to that address until the
 * server's name is known. Texts arrive as code-page bytes and pass through Utf8 before reaching
 * the journal or the notifier, while the status display gets them unconverted.
 */
#include "bot/features/ActionRecorder.h"

#include <QDateTime>

#include "bot/core/CodePage.h"
#include "bot/core/LoadedSettings.h"
#include "bot/core/ServerInfoCache.h"
#include "bot/rcon/MessageVariables.h"

namespace quorvane {
namespace {

bool IsKick(ActionKind kind) {
    return kind == ActionKind::Kicked || kind == ActionKind::KickedThroughPunkBuster ||
           kind == ActionKind::KickedForBadName;
}

}  // namespace

// display is copied into display_, journal_ and notifier_, so it stays intact for each of them and
// only journalPath is moved.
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
    notifier_.SetAddress(loaded.notify_webhook_url);
    notifyWarnings_ = loaded.notify_warnings;
    serverAddress_ = loaded.cod_serverip + ":" + std::to_string(loaded.cod_serverport);
}

std::string ActionRecorder::Utf8(const std::string& bytes) const {
    return codePage_.ToUtf8(bytes);
}

std::string ActionRecorder::Who() const {
    // The name is stripped before the empty check, so a host name made only of colour codes also
    // falls back to the address.
    const std::string name = StripColourCodes(serverInfo_.ServerHostName);
    return "Quorvane on " + (name.empty() ? serverAddress_ : Utf8(name));
}

void ActionRecorder::Notify(const std::string& what) {
    const QDateTime now = QDateTime::currentDateTime();
    // Setting the local time's own offset turns it into a fixed-offset time, so the ISO text
    // states the offset instead of a bare local clock time.
    notifier_.Notify(Who() + ": " + what + " at " +
                     now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate).toStdString());
}

void ActionRecorder::Record(const PlayerAction& action) {
    const std::string name = StripColourCodes(action.player.name);
    journal_.Append({action.kind, action.player.slot, Utf8(name), Utf8(action.why)});
    // shown stays in code-page bytes for the display and is converted once, inside the
    // notification.
    const std::string shown = name + " (slot " + std::to_string(action.player.slot) + ") for \"" +
                              StripColourCodes(action.word) + "\"";
    if (IsKick(action.kind)) {
        display_("Kicked " + shown);
    }
    // Other kinds, such as a dropped command, reach the journal only.
    if (IsKick(action.kind) || (action.kind == ActionKind::Warned && notifyWarnings_)) {
        Notify(std::string(ActionKindText(action.kind)) + " " + Utf8(shown) + ", " +
               Utf8(action.why));
    }
}

void ActionRecorder::RecordAdmin(const AdminAction& action) {
    const std::string admin = StripColourCodes(action.admin.name);
    // An admin the log gave no guid is shown with guid 0.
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

void ActionRecorder::RecordCore(ActionKind kind, const std::string& reason, bool notify) {
    // Slot -1 and an empty name mark an entry that concerns no player.
    journal_.Append({kind, -1, {}, Utf8(reason)});
    if (notify) {
        Notify(std::string(ActionKindText(kind)) + ": " + Utf8(reason));
    }
}

void ActionRecorder::RecordDroppedCommand(const PlayerRef& player, const std::string& command) {
    // The command goes in as the reason, with no bad word, so it is journalled but neither
    // displayed nor notified.
    Record({ActionKind::DroppedSlotChangedHands, player, {}, command});
}

}  // namespace quorvane
