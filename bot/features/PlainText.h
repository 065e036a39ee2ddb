#pragma once
// Byte-wise text helpers of the moderation and chat features: letter case and the spaces around a
// text, as the bad-word list, the command table and the broadcasts compare and post texts.

#include <string>
#include <string_view>

namespace quorvane {

// The text with each capital letter A to Z as its small letter; every other byte unchanged.
std::string ToLowerCase(std::string_view text);

// The text without spaces at either end; tabs and other blanks stay.
std::string_view TrimSpaces(std::string_view text);

}  // namespace quorvane
