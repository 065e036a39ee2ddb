/*
 * Strips only ' ' bytes from both ends; a text of spaces alone gives an empty view.
 */
#include "bot/features/PlainText.h"

namespace quorvane {

std::string_view TrimSpaces(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace quorvane
