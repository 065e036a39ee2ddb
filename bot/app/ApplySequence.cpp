/*
 * Runs the three restart steps through one wrapper that catches everything, so a failing stop or
 * wait never keeps the start from running.
 */
#include "bot/app/ApplySequence.h"

#include "bot/app/Bot.h"
#include "bot/core/BotError.h"
#include "bot/rcon/WaitSeconds.h"

namespace quorvane {

void RestartWithNewSettings(Bot& bot, const std::function<void(const StatusText&)>& report) {
    const auto step = [&report](const auto& action) {
        try {
            action();
        } catch (...) {
            const BotError error = CurrentError();
            // Only a device I/O error is passed to report; any other error is dropped here.
            if (error.number() == kErrDeviceIO) {
                report("> " + StatusText::FromSystem(error.description()));
            }
        }
    };
    step([&bot] { bot.core.StopCore(); });
    step([] { WaitSeconds(1, true); });
    step([&bot] { bot.core.StartCore(); });
}

}  // namespace quorvane
