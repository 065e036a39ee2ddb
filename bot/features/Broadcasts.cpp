/*
 * Posts the admin's broadcasts one at a time. LoadBroadcasts fills list_ from the broadcast file.
 * Each PostNextBroadcast picks a position, either the one after lastIndex_ or a random one,
 * expands the message variables, and sends it. Any exception while posting is reported with the
 * stage it reached and switches broadcasts off in the loaded settings, which LoadBroadcasts also
 * does for a file that is too short or unreadable.
 */
#include "bot/features/Broadcasts.h"

#include <chrono>
#include <random>

#include "bot/core/BotError.h"
#include "bot/core/LoadedSettings.h"
#include "bot/core/TextFiles.h"
#include "bot/features/PlainText.h"
#include "bot/rcon/ChatCommands.h"
#include "bot/rcon/MessageVariables.h"

namespace quorvane {

Broadcasts::Broadcasts(ChatCommands& chat, LoadedSettings& loaded,
                       const ServerInfoCache& serverInfo,
                       std::function<void(const StatusText&)> display)
    : chat_(chat), loaded_(loaded), serverInfo_(serverInfo), display_(std::move(display)) {}

std::int32_t Broadcasts::PickRandom(const char*& stage) const {
    // Seeded from the clock at every call, so the generator carries no state from one pick to the
    // next.
    std::mt19937 generator(
        static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    stage = "1-1";
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    const auto last = static_cast<std::int32_t>(list_.size()) - 1;
    std::int32_t p = 0;
    do {
        // Never the last position: the pick multiplies by it, not by the count.
        p = static_cast<std::int32_t>(uniform(generator) * last);
        stage = "1-2";
        // With one position to pick from (two entries) a repeat cannot be avoided.
    } while (p == lastIndex_ && last > 1);
    return p;
}

void Broadcasts::PostNextBroadcast() {
    const char* stage = "1";
    try {
        if (!loaded_.chat_ads_enabled) {
            return;
        }
        // With three entries, last is 2: after position 2 the sequence wraps to 0. An empty list
        // gives last = -1 and p = 0, which the range check below turns into an error.
        const auto last = static_cast<std::int32_t>(list_.size()) - 1;
        std::int32_t p = 0;
        if (loaded_.chat_ads_randomorder) {
            p = PickRandom(stage);
        } else {
            stage = "2-1";
            p = lastIndex_ < last ? lastIndex_ + 1 : 0;
        }
        stage = "3";
        // This check is what turns an empty list into the reported error that switches broadcasts
        // off.
        if (p < 0 || p > last) {
            throw BotError::OutOfRange();
        }
        const std::string expanded =
            ExpandVariables(list_[static_cast<std::size_t>(p)], PlayerRef{}, serverInfo_);
        const std::string message(TrimSpaces(expanded));
        if (!message.empty()) {
            if (loaded_.chat_ads_useprefix) {
                chat_.SayAll(message);
            } else {
                chat_.SayWithoutPrefix(message);
            }
        }
        // Set even when the entry was blank and nothing was said, so a blank line still takes its
        // turn.
        lastIndex_ = p;
    } catch (...) {
        display_("> Error while posting broadcast: " + NumberAndDescription(CurrentError()) + " (" +
                 stage + ")");
        display_("> Broadcasting has been automatically disabled");
        loaded_.chat_ads_enabled = false;
    }
}

void Broadcasts::LoadBroadcasts() {
    try {
        const std::string text = ReadWholeFile(loaded_.chat_ads_adsfile);
        // Too few lines switches broadcasts off without a report and leaves list_ as it was. A
        // read error also leaves list_ unchanged.
        if (CountTextLines(text) < 2) {
            loaded_.chat_ads_enabled = false;
            return;
        }
        list_ = SplitTextLines(text);
    } catch (...) {
        const BotError error = CurrentError();
        loaded_.chat_ads_enabled = false;
        display_("> Error while loading adverts (" + std::to_string(error.number()) +
                 "): " + error.description());
        display_("Adverts have been disabled");
    }
}

}  // namespace quorvane
