#include "bot/features/ActionRecorder.h"

#include <QDateTime>

#include "bot/core/CodePage.h"
#include "bot/core/LoadedSettings.h"
#include "bot/core/ServerInfoCache.h"
#include "bot/core/StandardOutput.h"
#include "bot/rcon/MessageVariables.h"

namespace quorvane {
namespace {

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
    notifier_.SetAddress(loaded.notify_webhook_url);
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
    const std::string name = StripColourCodes(action.player.name);
    const JournalEntry entry{action.kind, action.player.slot, Utf8(name), Utf8(action.why)};
    journal_.Append(entry);
    Tell(entry);
    const std::string shown = name + " (slot " + std::to_string(action.player.slot) + ") for \"" +
                              StripColourCodes(action.word) + "\"";
    if (IsKick(action.kind)) {
        display_("Kicked " + shown);
    }
    if (IsKick(action.kind) || (action.kind == ActionKind::Warned && notifyWarnings_)) {
        Notify(std::string(ActionKindText(action.kind)) + " " + Utf8(shown) + ", " +
               Utf8(action.why));
    }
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
