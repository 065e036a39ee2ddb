#pragma once
// The spaces around a text, as the bad-word list and the broadcasts see them.

#include <string_view>

namespace quorvane {

// The text without spaces at either end; tabs and other blanks stay.
std::string_view TrimSpaces(std::string_view text);

}  // namespace quorvane
