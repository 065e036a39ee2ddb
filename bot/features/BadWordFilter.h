#pragma once
// The bad-word filter: the admin's list from badwords.txt, searched for in chat lines and player
// names. An offender is warned privately and, with the kick reaction, kicked; every line it lets
// through goes on to the custom commands.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bot/core/ActionRecorder.h"
#include "bot/core/StatusText.h"
#include "bot/log/PlayerRef.h"

namespace quorvane {

class ChatCommands;
class CodePage;
struct LoadedSettings;
struct ServerInfoCache;

class BadWordFilter {
  public:
    using CommandHandler = std::function<void(const std::string& text, const PlayerRef& player)>;
    using PrivateSlotTest = std::function<bool(const PlayerRef& player)>;

    // handleCommand receives every line the filter lets through; isPrivateSlot tells the players
    // the filter leaves alone when chat_swearbot_dontkickprivslots is on.
    // Letter case is that of codePage as it stands at each load.
    BadWordFilter(ChatCommands& chat, LoadedSettings& loaded, const ServerInfoCache& serverInfo,
                  const CodePage& codePage, std::function<void(const StatusText&)> display,
                  CommandHandler handleCommand, PrivateSlotTest isPrivateSlot);

    // One say or sayteam line of the log.
    void OnChat(const PlayerRef& player, const std::string& text);

    // True when an entry of the list occurs in the text, letter case ignored. Entries of spaces
    // only are skipped; the others count with their spaces. Without a list (no load has
    // succeeded yet) nothing is a bad word.
    bool ContainsBadWord(const std::string& text) const { return FindBadWord(text).has_value(); }

    // The first entry, as the list holds it, that occurs in the text; as ContainsBadWord.
    std::optional<std::string> FindBadWord(const std::string& text) const;

    // Replaces the list from the bad-word file. A file that is missing, empty or unreadable is
    // reported and switches the filter off for this run; the list then stays as it was.
    void LoadBadWords();

    // The entries as read, or nothing before the first successful load.
    const std::optional<std::vector<std::string>>& BadWordList() const { return list_; }

    // Warns the player with the configured message, privately even when chat_usetell is off.
    bool WarnPlayer(const PlayerRef& player);

    // Told of every warning and kick; the bot plugs its action recorder in here.
    std::function<void(const PlayerAction& action)> RecordAction;

  private:
    ChatCommands& chat_;
    LoadedSettings& loaded_;
    const ServerInfoCache& serverInfo_;
    const CodePage& codePage_;
    std::function<void(const StatusText&)> display_;
    CommandHandler handleCommand_;
    PrivateSlotTest isPrivateSlot_;
    std::optional<std::vector<std::string>> list_;
    // The entries that take part in the search, lower-cased once at load, each with the entry
    // as written.
    struct SearchEntry {
        std::string lower;
        std::string entry;
    };
    std::vector<SearchEntry> searchEntries_;
    void Record(const PlayerAction& action) const;
};

}  // namespace quorvane
