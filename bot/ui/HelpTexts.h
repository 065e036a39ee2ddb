#pragma once
// The texts behind the "?" buttons of the command page and the broadcast page: how to use them
// and the message variables, lines joined by CR LF.

#include <string>

namespace quorvane {

// The title both help boxes share.
inline constexpr const char* kHelpTitle = "Quorvane command response help";

std::string CommandHelpText();
std::string BroadcastHelpText();

}  // namespace quorvane
