#include "bot/features/ModerationDecision.h"

#include "bot/features/BanList.h"

namespace quorvane {

std::string MatchText(const ModerationDecision& decision) {
    const char* what = decision.source == ModerationDecision::Source::Chat ? "text" : "name";
    std::string text = "matched \"" + decision.entry + "\" in ";
    if (decision.cleanedText.empty()) {
        return text + "the " + what + " \"" + decision.originalText + "\"";
    }
    return text + "the cleaned " + what + " \"" + decision.cleanedText + "\" of \"" +
           decision.originalText + "\"";
}

std::string WhyText(const ModerationDecision& decision) {
    const std::string until =
        decision.banUntil ? " until " + BanList::TimeText(*decision.banUntil) : std::string();
    switch (decision.action) {
        case ModerationDecision::Action::KickedAtJoin:
            return "banned" + until + " (" + decision.banReason + "): kicked at join";
        case ModerationDecision::Action::Kicked:
        case ModerationDecision::Action::Warned:
            break;
    }
    std::string why = MatchText(decision) + "; offence " + std::to_string(decision.offences) +
                      " of " + std::to_string(decision.kickAfter);
    if (decision.action == ModerationDecision::Action::Warned) {
        return why + ": warned";
    }
    return why + (decision.banUntil ? ": kicked and banned" + until : ": kicked");
}

}  // namespace quorvane
