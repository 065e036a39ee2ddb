#include "bot/features/BadWordFilter.h"

#include "bot/core/BotError.h"
#include "bot/core/CodePage.h"
#include "bot/core/LoadedSettings.h"
#include "bot/core/TextFiles.h"
#include "bot/features/PlainText.h"
#include "bot/rcon/ChatCommands.h"
#include "bot/rcon/MessageVariables.h"

namespace quorvane {

BadWordFilter::BadWordFilter(ChatCommands& chat, LoadedSettings& loaded,
                             const ServerInfoCache& serverInfo, const CodePage& codePage,
                             std::function<void(const StatusText&)> display,
                             CommandHandler handleCommand, PrivateSlotTest isPrivateSlot)
    : chat_(chat),
      loaded_(loaded),
      serverInfo_(serverInfo),
      codePage_(codePage),
      display_(std::move(display)),
      handleCommand_(std::move(handleCommand)),
      isPrivateSlot_(std::move(isPrivateSlot)) {}

void BadWordFilter::OnChat(const PlayerRef& player, const std::string& text) {
    if (loaded_.chat_swearbot_enabled &&
        !(loaded_.chat_swearbot_dontkickprivslots && isPrivateSlot_(player))) {
        const std::string cleanText = StripColourCodes(text);
        const std::string cleanName = StripColourCodes(player.name);
        std::optional<std::string> word = FindBadWord(cleanText);
        const bool inName = !word && loaded_.chat_swearbot_kickforbadnames &&
                            (word = FindBadWord(cleanName)).has_value();
        if (word) {
            const std::string why = inName ? BadWordReason(*word, "name", cleanName)
                                           : BadWordReason(*word, "chat", cleanText);
            if (WarnPlayer(player)) {
                Record({ActionKind::Warned, player, *word, why});
            }
            if (loaded_.chat_swearbot_method == 0) {
                if (chat_.KickPlayer(player, "Kicked by Quorvane")) {
                    Record({inName            ? ActionKind::KickedForBadName
                            : loaded_.game_pb ? ActionKind::KickedThroughPunkBuster
                                              : ActionKind::Kicked,
                            player, *word, why});
                }
                return;
            }
        }
    }
    handleCommand_(text, player);
}

void BadWordFilter::Record(const PlayerAction& action) const {
    if (RecordAction) {
        RecordAction(action);
    }
}

bool BadWordFilter::WarnPlayer(const PlayerRef& player) {
    return chat_.TellPlayer(ExpandVariables(loaded_.chat_swearbot_message, player, serverInfo_),
                            player, true);
}

std::optional<std::string> BadWordFilter::FindBadWord(const std::string& text) const {
    if (searchEntries_.empty()) {
        return std::nullopt;
    }
    const std::string lowerText = codePage_.ToLower(text);
    for (const SearchEntry& search : searchEntries_) {
        if (lowerText.find(search.lower) != std::string::npos) {
            return search.entry;
        }
    }
    return std::nullopt;
}

void BadWordFilter::LoadBadWords() {
    try {
        // Read whole, so the file is closed again whatever happens.
        const std::string text = ReadWholeFile(loaded_.chat_swearbot_badwordfile);
        if (CountTextLines(text) == 0) {
            throw BotError::OutOfRange();
        }
        list_ = SplitTextLines(text);
        searchEntries_.clear();
        for (const std::string& entry : *list_) {
            if (!TrimSpaces(entry).empty()) {
                searchEntries_.push_back({codePage_.ToLower(entry), entry});
            }
        }
    } catch (...) {
        const BotError error = CurrentError();
        loaded_.chat_swearbot_enabled = false;
        display_("-> Error while loading bad words (" + std::to_string(error.number()) +
                 "): " + error.description());
        display_("Bad words have been disabled");
    }
}

}  // namespace quorvane
