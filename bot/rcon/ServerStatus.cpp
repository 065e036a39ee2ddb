/*
 * Turns a status reply into player rows and asks the server for one. ParseStatusPlayers skips
 * lines up to the row of dashes, noting on the way whether the heading has a guid column. It then
 * cuts each later line into words by position: fixed columns come from the front, lastmsg,
 * address, qport and rate from the back, and the name is everything in between, blanks included.
 * Players sends "status" with the loaded settings and parses the reply.
 */
#include "bot/rcon/ServerStatus.h"

#include <sstream>

#include "bot/core/LoadedSettings.h"
#include "bot/rcon/RconGateway.h"

namespace quorvane {
namespace {

struct Word {
    std::size_t start = 0;
    std::size_t end = 0;
};

std::vector<Word> WordsOf(const std::string& line) {
    std::vector<Word> words;
    std::size_t at = 0;
    while (true) {
        const std::size_t start = line.find_first_not_of(" \r\t", at);
        if (start == std::string::npos) {
            return words;
        }
        // find_first_of gives npos at the end of the line, and min turns that into the line's
        // length.
        const std::size_t end = std::min(line.find_first_of(" \r\t", start), line.size());
        words.push_back({start, end});
        at = end;
    }
}

bool IsNumber(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

std::string StatusPlayer::Host() const {
    return address.substr(0, address.rfind(':'));
}

std::optional<std::vector<StatusPlayer>> ParseStatusPlayers(const std::string& reply) {
    std::istringstream lines(reply);
    std::string line;
    bool table = false;
    bool hasGuid = false;
    std::vector<StatusPlayer> players;
    while (std::getline(lines, line)) {
        if (!table) {
            const std::vector<Word> words = WordsOf(line);
            // The heading may start after blanks, but the row of dashes must start the line.
            if (!words.empty() && line.compare(words[0].start, 3, "num") == 0) {
                hasGuid = line.find(" guid ") != std::string::npos;
            } else if (line.starts_with("---")) {
                table = true;
            }
            continue;
        }
        const std::vector<Word> words = WordsOf(line);
        const std::size_t lead = hasGuid ? 4 : 3;
        // Slot, score, ping (and guid), at least one word of name, then lastmsg, address, qport,
        // rate.
        if (words.size() < lead + 5) {
            continue;
        }
        const auto word = [&line](const Word& w) { return line.substr(w.start, w.end - w.start); };
        const std::string slot = word(words[0]);
        // At most four digits, so stoi cannot overflow. Other text lines inside the table fail
        // here.
        if (!IsNumber(slot) || slot.size() > 4) {
            continue;
        }
        StatusPlayer player;
        player.slot = std::stoi(slot);
        player.ping = word(words[2]);
        const std::string score = word(words[1]);
        const bool negative = score.starts_with('-');
        // The score may have one leading minus and at most six characters in all. "-" alone, or a
        // longer score, leaves it at 0.
        if (IsNumber(negative ? score.substr(1) : score) && score.size() <= 6) {
            player.score = std::stoi(score);
        }
        if (hasGuid) {
            player.guid = word(words[3]);
        }
        player.address = word(words[words.size() - 3]);
        // With 8 words and no guid, lead is 3 and words.size() - 5 is 3, so the name is the single
        // word at index 3.
        player.name =
            line.substr(words[lead].start, words[words.size() - 5].end - words[lead].start);
        if (player.name.ends_with("^7")) {
            player.name.resize(player.name.size() - 2);
        }
        players.push_back(std::move(player));
    }
    // A reply that has a table but no players gives an empty list, not nothing.
    if (!table) {
        return std::nullopt;
    }
    return players;
}

ServerStatus::ServerStatus(RconGateway& gateway, const LoadedSettings& loaded)
    : gateway_(gateway), loaded_(loaded) {}

std::optional<std::vector<StatusPlayer>> ServerStatus::Players() {
    return ParseStatusPlayers(gateway_.RconExec(loaded_.cod_rconpassword, "status",
                                                loaded_.cod_serverip, loaded_.cod_serverport));
}

}  // namespace quorvane
