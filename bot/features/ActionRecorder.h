#pragma once
// Where every action of the bot is told: the action journal, the status log for kicks, and the
// chat channel's webhook for kicks, failed starts, stops by an error and (when asked) warnings.
// Texts come in the server's code page and leave in UTF-8.

#include <functional>
#include <string>

#include "bot/core/ActionJournal.h"
#include "bot/core/PlayerRef.h"
#include "bot/core/StatusText.h"
#include "bot/core/WebhookNotifier.h"

namespace quorvane {

class CodePage;
struct LoadedSettings;
struct ServerInfoCache;

// One action on a player. Texts are bytes in the server's code page.
struct PlayerAction {
    ActionKind kind = ActionKind::Warned;
    // As the log gave it, colour codes included.
    PlayerRef player;
    // The bad-word entry that matched; empty when no word is involved.
    std::string word;
    // Why, in whatever words the caller chose: the match and where it was found, the command.
    std::string why;
};

// What an admin did from the game (or a player reported), told with the admin's name.
struct AdminAction {
    ActionKind kind = ActionKind::AdminCommand;
    // Who gave the command, as the chat line named them, with the guid the log gave.
    PlayerRef admin;
    int level = 0;
    // The player acted on; slot -1 when the command acted on nobody (say, map).
    PlayerRef target{-1, {}};
    // What was done, in words: "kicked Bob (slot 3): camping".
    std::string what;
};

// How much of a chat line or name a journal line keeps.
inline constexpr std::size_t kMatchedTextLimit = 200;

class ActionRecorder {
  public:
    // journalPath: actions.log beside settings.txt.
    ActionRecorder(std::string journalPath, std::function<void(const StatusText&)> display,
                   const CodePage& codePage, const ServerInfoCache& serverInfo);

    // Takes this start's settings: the journal's switch, the webhook and whether warnings go
    // there too. Kept until the next start, so a stop is still told.
    void Configure(const LoadedSettings& loaded);

    void Record(const PlayerAction& action);

    // An admin's action: the journal, the status log (so standard output) and the chat channel,
    // each naming the admin.
    void RecordAdmin(const AdminAction& action);

    // A start, failed start or stop of the core; notified when notify is set (a failure).
    void RecordCore(ActionKind kind, const std::string& reason, bool notify);

    // A command meant for a player whose slot another player took meanwhile.
    void RecordDroppedCommand(const PlayerRef& player, const std::string& command);

    ActionJournal& journal() { return journal_; }
    WebhookNotifier& notifier() { return notifier_; }

  private:
    std::string Utf8(const std::string& bytes) const;
    // "Quorvane on SERVER", the server as its name or, before the first start, its address.
    std::string Who() const;
    void Notify(const std::string& what);

    std::function<void(const StatusText&)> display_;
    const CodePage& codePage_;
    const ServerInfoCache& serverInfo_;
    ActionJournal journal_;
    WebhookNotifier notifier_;
    bool notifyWarnings_ = false;
    std::string serverAddress_;
};

}  // namespace quorvane
