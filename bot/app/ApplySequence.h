#pragma once
// The restart that Apply runs once the settings are saved: the core stops, a second passes with
// the window's events running, and the core starts again with the files as saved.

#include <functional>

#include "bot/core/StatusText.h"

namespace quorvane {

class Bot;

// Every step runs even when an earlier one failed; a step that could not read or write a file is
// reported through report, any other failure of a step has been reported by the step itself.
// The settings document has written the files: the core's table is not written again, since it
// holds what the core read at its last start, not what was saved.
void RestartWithNewSettings(Bot& bot, const std::function<void(const StatusText&)>& report);

}  // namespace quorvane
