#pragma once
// What the bad-word filter decided about a player and why, for the admin's record of the bot's
// actions: the entry that matched, the text as searched and as cleaned, the offences counted, the
// ban, and the same in one readable sentence.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "bot/core/PlayerRef.h"
#include "bot/features/ActionRecorder.h"

namespace quorvane {

struct ModerationDecision {
    enum class Action {
        Warned,        // warned only: method 1, or fewer offences than chat_swearbot_kickafter
        Kicked,        // warned and kicked (and banned when banUntil is set)
        KickedAtJoin,  // a banned player joined and was kicked again
    };
    // Where the player offended: the chat text, the speaker's name, the name at join; or a join of
    // a banned player.
    enum class Source { Chat, NameInChat, NameAtJoin, BanAtJoin };

    Action action = Action::Warned;
    Source source = Source::Chat;
    PlayerRef player;
    std::string entry;         // the entry of the list that matched
    std::string originalText;  // the chat text or name that was searched, as the log gave it
    std::string cleanedText;   // the text as cleaned, when the cleaned look found the entry
    // The reading of the text that found it beyond the text as typed and the plain cleaned text,
    // with the word as read: "as typed on the Russian layout: бля"; else empty.
    std::string reading;
    int offences = 0;          // offences of the player within chat_swearbot_forgetafter, this one
    int kickAfter = 1;         // the offence that kicks
    std::optional<std::chrono::sys_seconds> banUntil;
    // A ban was due, but the player has neither a guid nor a name to be known by at join.
    bool unbannable = false;
    // False where the warning or kick was not sent: its slot changed hands meanwhile.
    bool warningSent = true;
    bool kickSent = true;
    // For a kick at join: why the player was banned, as recorded with the ban.
    std::string banReason;
    // All of the above in a sentence: matched "fuck" in the cleaned text "fuck you" of
    // "f.u.c.k you"; offence 1 of 3: warned
    std::string why;
};

// Where the entry was found, the first part of why: matched "abc" in "xabcx", or in the cleaned
// text ... of ..., and "name" for "text" where a name was searched; the reading that found it in
// parentheses after it.
std::string MatchText(const ModerationDecision& decision);

// The full sentence for decision.why.
std::string WhyText(const ModerationDecision& decision);

// What the decision did, as the action journal records it: the warning and the kick that were sent,
// each with the entry and the sentence of why. punkBuster: kicks in chat went through PunkBuster.
std::vector<PlayerAction> ActionsOf(const ModerationDecision& decision, bool punkBuster);

}  // namespace quorvane
