/*
 * Screens each chat line for a bad word before passing it to the command handler. OnChat searches
 * the line and, when the setting asks, the speaker's name; Punish counts the offence, warns, and
 * under method 0 kicks and bans. Offence counts, bans and allowed words persist across calls.
 * Every outcome becomes a ModerationDecision handed to OnDecision through Decide, which adds its
 * reason text. KickIfBanned is the join-time side, kicking players whose ban still runs.
 */
#include "bot/features/BadWordFilter.h"

#include <algorithm>

#include "bot/core/BotError.h"
#include "bot/core/CodePage.h"
#include "bot/core/LoadedSettings.h"
#include "bot/core/TextFiles.h"
#include "bot/features/PlayerIdentity.h"
#include "bot/rcon/ChatCommands.h"
#include "bot/rcon/MessageVariables.h"

namespace quorvane {

BadWordFilter::BadWordFilter(ChatCommands& chat, LoadedSettings& loaded,
                             const ServerInfoCache& serverInfo, const CodePage& codePage,
                             std::function<void(const StatusText&)> display,
                             CommandHandler handleCommand, PrivateSlotTest isPrivateSlot,
                             std::string bansFile)
    : chat_(chat),
      loaded_(loaded),
      serverInfo_(serverInfo),
      codePage_(codePage),
      display_(std::move(display)),
      handleCommand_(std::move(handleCommand)),
      isPrivateSlot_(std::move(isPrivateSlot)),
      clock_([] { return std::chrono::system_clock::now(); }),
      bans_(std::move(bansFile), display_) {}

void BadWordFilter::OnChat(const PlayerRef& player, const std::string& text) {
    // With dontkickprivslots on, a private slot skips the search and its line goes straight on to
    // the commands.
    if (loaded_.chat_swearbot_enabled &&
        !(loaded_.chat_swearbot_dontkickprivslots && isPrivateSlot_(player))) {
        using Source = ModerationDecision::Source;
        Source source = Source::Chat;
        const std::string* searched = &text;
        // Colour codes are stripped so a code between letters cannot hide a word; the decision
        // still records the unstripped text through searched.
        std::optional<WordMatch> match = FindBadWord(StripColourCodes(text));
        // The name is searched only when the line is clean, so one line counts as at most one
        // offence, and source says which of the two was found.
        if (!match && loaded_.chat_swearbot_kickforbadnames) {
            match = FindBadWord(StripColourCodes(player.name));
            source = Source::NameInChat;
            searched = &player.name;
        }
        // Only a kick stops the line; a line that merely earned a warning still reaches the
        // command handler.
        if (match && Punish(player, *match, *searched, source, [this, &player] {
                return chat_.KickPlayer(player, "Kicked by Quorvane");
            })) {
            return;
        }
    }
    handleCommand_(text, player);
}

std::optional<WordMatch> BadWordFilter::FindBadWord(const std::string& text) const {
    return matcher_.Find(text, {loaded_.chat_swearbot_wholewords, loaded_.chat_swearbot_normalise},
                         allowed_);
}

bool BadWordFilter::Punish(const PlayerRef& player, const WordMatch& match,
                           const std::string& searched, ModerationDecision::Source source,
                           const std::function<bool()>& kick) {
    const auto now = clock_();
    const PlayerIdentity identity = PlayerIdentity::Of(player, codePage_);
    // A player with neither guid nor name is told from others by the slot alone.
    const std::string key =
        identity.Unknown() ? "slot " + std::to_string(player.slot) : identity.Key();
    ModerationDecision decision;
    decision.source = source;
    decision.player = player;
    decision.entry = match.entry;
    decision.originalText = searched;
    decision.cleanedText = match.cleanedText;
    // At least 1, so a kickafter of 0 or less kicks at the first offence.
    decision.kickAfter = std::max<int>(1, loaded_.chat_swearbot_kickafter);
    // A negative forgetafter counts as 0 minutes.
    decision.offences = offences_.Record(
        key, now, std::chrono::minutes(std::max<int>(0, loaded_.chat_swearbot_forgetafter)));

    decision.warningSent =
        chat_.TellPlayer(Warning(player, decision.offences, decision.kickAfter), player, true);
    // Example: with kickafter 3, offences 1 and 2 only warn and the third kicks; any method other
    // than 0 only ever warns.
    const bool kicked =
        loaded_.chat_swearbot_method == 0 && decision.offences >= decision.kickAfter;
    if (kicked) {
        decision.kickSent = kick();
        // Forgotten at the kick, so a player who comes back starts again at offence 1.
        offences_.Forget(key);
        decision.action = ModerationDecision::Action::Kicked;
        // A ban needs a player to know again at join.
        if (loaded_.chat_swearbot_banminutes > 0 && !identity.Unknown()) {
            decision.banUntil = now + std::chrono::minutes(loaded_.chat_swearbot_banminutes);
            bans_.Add({*decision.banUntil, identity, MatchText(decision)}, now);
        }
    }
    Decide(std::move(decision));
    return kicked;
}

bool BadWordFilter::KickIfBanned(const PlayerRef& player) {
    const PlayerIdentity identity = PlayerIdentity::Of(player, codePage_);
    // A player with neither guid nor name cannot be matched to a ban and is never kicked here.
    if (identity.Unknown()) {
        return false;
    }
    const std::optional<Ban> ban = bans_.Find(identity, clock_());
    if (!ban) {
        return false;
    }
    ModerationDecision decision;
    decision.kickSent = chat_.KickPlayer(player, "Banned by Quorvane");
    decision.action = ModerationDecision::Action::KickedAtJoin;
    decision.source = ModerationDecision::Source::BanAtJoin;
    decision.player = player;
    decision.originalText = player.name;
    decision.banUntil = ban->until;
    decision.banReason = ban->reason;
    Decide(std::move(decision));
    return true;
}

void BadWordFilter::Decide(ModerationDecision decision) {
    // Filled in here, so every decision that reaches OnDecision carries its reason.
    decision.why = WhyText(decision);
    if (OnDecision) {
        OnDecision(decision);
    }
}

std::string BadWordFilter::Warning(const PlayerRef& player, int offences, int kickAfter) const {
    // Filled in before the other variables, so a name holding %w stays as it is.
    std::string message = ReplaceAll(loaded_.chat_swearbot_message, "%w", std::to_string(offences));
    message = ReplaceAll(std::move(message), "%k", std::to_string(kickAfter));
    // The remaining variables are expanded after %w and %k are already in place.
    return ExpandVariables(message, player, serverInfo_);
}

void BadWordFilter::LoadBadWords() {
    try {
        // A failure here is only reported; the filter stays on without allowed words.
        allowed_.Load(loaded_.chat_swearbot_allowfile, codePage_, TextCleaner(codePage_));
    } catch (...) {
        const BotError error = CurrentError();
        display_("-> Error while loading allowed words (" + std::to_string(error.number()) +
                 "): " + error.description());
    }
    // Bans are read before the bad words, so they are refreshed even when the bad-word file fails.
    bans_.Load(clock_());
    try {
        // Read whole, so the file is closed again whatever happens.
        const std::string text = ReadWholeFile(loaded_.chat_swearbot_badwordfile);
        // A file with no lines goes to the same catch as a read error through OutOfRange.
        if (CountTextLines(text) == 0) {
            throw BotError::OutOfRange();
        }
        // list_ and the matcher change only on success; on failure the previous list stays while
        // the filter is off.
        list_ = SplitTextLines(text);
        matcher_.SetEntries(*list_, codePage_);
    } catch (...) {
        const BotError error = CurrentError();
        // Only the loaded settings change, so the filter is off for this run and the settings file
        // is left alone.
        loaded_.chat_swearbot_enabled = false;
        display_("-> Error while loading bad words (" + std::to_string(error.number()) +
                 "): " + error.description());
        display_("Bad words have been disabled");
    }
}

}  // namespace quorvane
