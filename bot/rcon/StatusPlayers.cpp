/*
 * Reads a status reply as views into its text, copying only the fields it keeps. ReadStatusReply
 * walks the lines up to the row of dashes, taking the map and whether the heading lists a guid. It
 * then hands each non-blank later line to ReadPlayerLine. That function peels slot, score, ping
 * and guid off the front and rate, qport, address and last message off the back; what remains,
 * trimmed, is the name.
 */
#include "bot/rcon/StatusPlayers.h"

#include <algorithm>
#include <charconv>

namespace quorvane {
namespace {

std::string_view NextLine(std::string_view& text) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline is taken whole and the text is emptied. A CR from CRLF line
    // ends is cut off.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line;
}

// The next word from the front, the blanks before it skipped.
std::string_view TakeWord(std::string_view& text) {
    // Only spaces count as blanks here. The blank after the word stays in the text.
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        text = {};
        return {};
    }
    text.remove_prefix(start);
    const std::size_t end = std::min(text.find(' '), text.size());
    const std::string_view word = text.substr(0, end);
    text.remove_prefix(end);
    return word;
}

// The last word, the blanks after it and before it taken off the text.
std::string_view TakeLastWord(std::string_view& text) {
    const std::size_t last = text.find_last_not_of(' ');
    if (last == std::string_view::npos) {
        text = {};
        return {};
    }
    text = text.substr(0, last + 1);
    const std::size_t blank = text.find_last_of(' ');
    const std::size_t start = blank == std::string_view::npos ? 0 : blank + 1;
    const std::string_view word = text.substr(start);
    text = text.substr(0, start);
    return word;
}

std::optional<int> Number(std::string_view word) {
    int value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // Rejects empty text, trailing characters as in "12x", and values outside int. A leading minus
    // is accepted.
    if (word.empty() || error != std::errc() || end != word.data() + word.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<StatusPlayer> ReadPlayerLine(std::string_view line, bool hasGuid) {
    StatusPlayer player;
    const std::optional<int> slot = Number(TakeWord(line));
    const std::optional<int> score = Number(TakeWord(line));
    const std::string_view ping = TakeWord(line);
    if (!slot || !score || ping.empty()) {
        return std::nullopt;
    }
    player.slot = *slot;
    player.score = *score;
    // A ping that is no number, such as CNCT, becomes -1.
    player.ping = Number(ping).value_or(-1);
    if (hasGuid) {
        player.guid = std::string(TakeWord(line));
    }
    // One blank separates the name from the column before it.
    if (!line.empty() && line.front() == ' ') {
        line.remove_prefix(1);
    }
    TakeLastWord(line);  // rate
    TakeLastWord(line);  // qport
    player.address = std::string(TakeLastWord(line));
    // A last-message column that is no number marks the line as not a player line.
    if (!Number(TakeLastWord(line))) {  // last message
        return std::nullopt;
    }
    // If the rest is all blanks, npos + 1 wraps to 0 and the name is empty.
    line = line.substr(0, line.find_last_not_of(' ') + 1);
    if (line.size() >= 2 && line.substr(line.size() - 2) == "^7") {
        line.remove_suffix(2);
    }
    player.name = std::string(line);
    return player;
}

}  // namespace

std::optional<StatusReply> ReadStatusReply(std::string_view reply) {
    StatusReply status;
    bool hasGuid = false;
    bool headed = false;
    while (!reply.empty()) {
        const std::string_view line = NextLine(reply);
        // These are starts-with tests. Only lines before the dashes are looked at, and the loop
        // stops at the dashes.
        if (line.rfind("map: ", 0) == 0) {
            status.map = std::string(line.substr(5));
        } else if (line.rfind("num ", 0) == 0) {
            hasGuid = line.find(" guid ") != std::string_view::npos;
        } else if (line.rfind("---", 0) == 0) {
            headed = true;
            break;
        }
    }
    if (!headed) {
        return std::nullopt;
    }
    while (!reply.empty()) {
        const std::string_view line = NextLine(reply);
        if (line.find_first_not_of(' ') == std::string_view::npos) {
            continue;
        }
        if (std::optional<StatusPlayer> player = ReadPlayerLine(line, hasGuid)) {
            status.players.push_back(std::move(*player));
        }
    }
    return status;
}

}  // namespace quorvane
