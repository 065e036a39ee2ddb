/*
 * Turns a filter decision into the sentence kept in why and into journal entries for what was
 * actually sent. MatchText gives the first half of the sentence, and WhyText extends it with the
 * offence count and the outcome. ActionsOf copies the stored why into each entry it makes.
 */
#include "bot/features/ModerationDecision.h"

#include "bot/features/BanList.h"

namespace quorvane {

std::string MatchText(const ModerationDecision& decision) {
    const std::string what = decision.source == ModerationDecision::Source::Chat ? "text" : "name";
    // The journal keeps at most the first 200 bytes of a chat line or name.
    const std::string original = decision.originalText.substr(0, kMatchedTextLimit);
    std::string text = "matched \"" + decision.entry + "\" in ";
    if (decision.cleanedText.empty()) {
        text += "the " + what + " \"" + original + "\"";
    } else {
        text += "the cleaned " + what + " \"" + decision.cleanedText.substr(0, kMatchedTextLimit) +
                "\" of \"" + original + "\"";
    }
    return decision.reading.empty() ? text : text + " (" + decision.reading + ")";
}

std::string WhyText(const ModerationDecision& decision) {
    const std::string until =
        decision.banUntil ? " until " + BanList::TimeText(*decision.banUntil) : std::string();
    // A kick at join carries no match, only the ban's reason; the other actions go on to the
    // matched text.
    switch (decision.action) {
        case ModerationDecision::Action::KickedAtJoin:
            return "banned" + until + " (" + decision.banReason + "): kicked at join";
        case ModerationDecision::Action::Kicked:
        case ModerationDecision::Action::Warned:
            break;
    }
    // With offences 2 and kickAfter 3 this gives "...; offence 2 of 3", followed by ": warned" or
    // one of the kick endings.
    std::string why = MatchText(decision) + "; offence " + std::to_string(decision.offences) +
                      " of " + std::to_string(decision.kickAfter);
    if (decision.action == ModerationDecision::Action::Warned) {
        return why + ": warned";
    }
    if (decision.unbannable) {
        return why + ": kicked, not banned: the player has neither a guid nor a name";
    }
    return why + (decision.banUntil ? ": kicked and banned" + until : ": kicked");
}

std::vector<PlayerAction> ActionsOf(const ModerationDecision& decision, bool punkBuster) {
    using Action = ModerationDecision::Action;
    using Source = ModerationDecision::Source;
    std::vector<PlayerAction> actions;
    // A kick at join had no warning before it, so only chat and name offences record one, and only
    // when it went out.
    if (decision.action != Action::KickedAtJoin && decision.warningSent) {
        actions.push_back({ActionKind::Warned, decision.player, decision.entry, decision.why});
    }
    if (decision.action != Action::Warned && decision.kickSent) {
        // A bad name at join always goes out as the game's own kick.
        const ActionKind kind =
            decision.source == Source::NameInChat || decision.source == Source::NameAtJoin
                ? ActionKind::KickedForBadName
            : punkBuster ? ActionKind::KickedThroughPunkBuster
                         : ActionKind::Kicked;
        // The ban's end goes into the entry only for a kick at join.
        actions.push_back({kind, decision.player, decision.entry, decision.why,
                           decision.action == Action::KickedAtJoin && decision.banUntil
                               ? BanList::TimeText(*decision.banUntil)
                               : std::string()});
    }
    return actions;
}

}  // namespace quorvane
