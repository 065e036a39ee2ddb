#pragma once
// The restart that Apply runs once the pages are written: the core stops, settings.txt is written,
// a second passes with the window's events running, and the core starts again.

#include <functional>

#include "bot/core/StatusText.h"

namespace quorvane {

class Bot;

// Every step runs even when an earlier one failed; a step that could not read or write a file is
// reported through report, any other failure of a step has been reported by the step itself.
void RestartWithNewSettings(Bot& bot, const std::function<void(const StatusText&)>& report);

}  // namespace quorvane
