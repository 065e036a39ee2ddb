#pragma once
// The bad-word filter: the admin's list from badwords.txt, searched for in chat lines and player
// names. An offender is warned privately and, with the kick reaction, kicked; every line it lets
// through goes on to the custom commands. Switches the admin may add: whole words only, a second
// look at the text cleaned of disguises, allowed words, warnings that add up to a kick, and a ban
// for a while after a kick.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bot/core/PlayerRef.h"
#include "bot/core/StatusText.h"
#include "bot/features/ActionRecorder.h"
#include "bot/features/AllowedWords.h"
#include "bot/features/BanBook.h"
#include "bot/features/ModerationDecision.h"
#include "bot/features/OffenceCounter.h"
#include "bot/features/WordMatcher.h"

namespace quorvane {

class ChatCommands;
class CodePage;
struct LoadedSettings;
struct ServerInfoCache;

class BadWordFilter {
  public:
    using CommandHandler = std::function<void(const std::string& text, const PlayerRef& player)>;
    using PrivateSlotTest = std::function<bool(const PlayerRef& player)>;
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // handleCommand receives every line the filter lets through; isPrivateSlot tells the players
    // the filter leaves alone when chat_swearbot_dontkickprivslots is on. Letter case is that of
    // codePage as it stands at each load. bansFile is where bans are kept (none: for this run
    // only).
    BadWordFilter(ChatCommands& chat, LoadedSettings& loaded, const ServerInfoCache& serverInfo,
                  const CodePage& codePage, std::function<void(const StatusText&)> display,
                  CommandHandler handleCommand, PrivateSlotTest isPrivateSlot,
                  std::string bansFile = {});

    // One say or sayteam line of the log.
    void OnChat(const PlayerRef& player, const std::string& text);

    // True when an entry of the list occurs in the text, letter case ignored (FindBadWord).
    bool ContainsBadWord(const std::string& text) const { return FindBadWord(text).has_value(); }

    // The entry found in the text, or nothing. Entries of spaces only are skipped; the others
    // count with their spaces. Without a list (no load has succeeded yet) nothing is a bad word.
    // chat_swearbot_wholewords and chat_swearbot_normalise decide how it searches; a match inside
    // an allowed word is none.
    std::optional<WordMatch> FindBadWord(const std::string& text) const;

    // Replaces the list from the bad-word file. A file that is missing, empty or unreadable is
    // reported and switches the filter off for this run; the list then stays as it was. The
    // allowed words and the bans are read again too, whatever becomes of the list.
    void LoadBadWords();

    // The entries as read, or nothing before the first successful load.
    const std::optional<std::vector<std::string>>& BadWordList() const { return list_; }

    // An offence of the player: counted, warned with the configured message (%w the offences so
    // far, %k the offence that kicks), and under method 0 at the offence that kicks, kicked with
    // kick (false when it was not sent) and banned for chat_swearbot_banminutes. True when the
    // player was kicked.
    bool Punish(const PlayerRef& player, const WordMatch& match, const std::string& searched,
                ModerationDecision::Source source, const std::function<bool()>& kick);

    // At join: a player whose ban still runs is kicked again (KickPlayer). True when kicked.
    bool KickIfBanned(const PlayerRef& player);

    const BanList& Bans() const { return bans_.File(); }
    // Where bans are kept: the player records while they are open, else bans.txt.
    BanBook& Book() { return bans_; }

    // Where the time comes from, for offences and bans; the system clock unless a test sets it.
    void SetClock(Clock clock) { clock_ = std::move(clock); }

    // Receives every decision of the filter (warning, kick, kick of a banned player at join) with
    // its reasons; empty: nobody listens.
    std::function<void(const ModerationDecision&)> OnDecision;

  private:
    void Decide(ModerationDecision decision);
    // The warning text for the player, with %w and %k filled in.
    std::string Warning(const PlayerRef& player, int offences, int kickAfter) const;

    ChatCommands& chat_;
    LoadedSettings& loaded_;
    const ServerInfoCache& serverInfo_;
    const CodePage& codePage_;
    std::function<void(const StatusText&)> display_;
    CommandHandler handleCommand_;
    PrivateSlotTest isPrivateSlot_;
    Clock clock_;
    std::optional<std::vector<std::string>> list_;
    WordMatcher matcher_;
    AllowedWords allowed_;
    OffenceCounter offences_;
    BanBook bans_;
};

}  // namespace quorvane
