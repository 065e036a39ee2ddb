#pragma once
// What the bot should have sent, tick by tick, for a run far too long to keep in memory: the
// simulator keeps no history, so the model reads the log lines as the simulator writes them (its
// echo) and the requests as the simulator receives and describes them, one tick at a time, and
// forgets them after the check. The rules are those of the end-to-end tests' BotModel: a greeting
// per join, a warning and a kick per swear (the swearer, nobody else, leaves), the next map per
// !nextmap, a mapname query per map line (a rotation query before it at a map start), the
// broadcast when the tick count says so, nothing else; a private line or kick only while its slot
// still holds the player meant, as far as the log shows.

#include <cctype>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/sim/SimBot.h"
#include "tools/sim/BadWords.h"
#include "tools/sim/MapRotation.h"

namespace quorvane::bench {

// One request as the simulator's transcript printed it.
struct SoakAnswer {
    bool carriedOut = true;
    std::string described;  // what the transcript says it did, without time stamps

    // Private lines and kicks: who held the slot when the server carried it out ("" for nobody).
    std::optional<std::string> Player() const {
        for (const char* action : {"tell ", "kick ", "pb kick "}) {
            if (!described.starts_with(action)) {
                continue;
            }
            const std::size_t open = described.find(" (", std::string(action).size());
            const std::size_t close = described.find(')', open);
            if (open == std::string::npos || close == std::string::npos) {
                return std::nullopt;
            }
            const std::string player = described.substr(open + 2, close - open - 2);
            return player == "nobody" ? std::string() : player;
        }
        return std::nullopt;
    }
};

// "12:04:05.123 [  3:25] LOST query mapname = \"mp_toujane\"" and the like.
inline SoakAnswer ReadTranscriptLine(const std::string& line) {
    SoakAnswer answer;
    const std::size_t close = line.find("] ");
    std::string rest = close == std::string::npos ? line : line.substr(close + 2);
    if (rest.starts_with("LOST ")) {
        answer.carriedOut = false;
        rest.erase(0, 5);
    }
    answer.described = std::move(rest);
    return answer;
}

struct SoakCounts {
    std::int64_t lines = 0;      // every line the bot had to read
    std::int64_t chatLines = 0;  // say and sayteam, quick messages included
    std::int64_t joins = 0;
    std::int64_t swears = 0;
    std::int64_t nextMaps = 0;
    std::int64_t mapLines = 0;  // InitGame, ExitLevel, ShutdownGame
    std::int64_t mapStarts = 0;
    std::int64_t broadcasts = 0;
    std::int64_t commands = 0;            // requests the simulator received
    std::int64_t notCarriedOut = 0;       // requests lost while the server was down
    std::int64_t lostLines = 0;           // joins, swears, !nextmap and map lines not acted on
    std::int64_t lostJoins = 0;           // of which joins
    std::int64_t lostSwears = 0;          // swears
    std::int64_t lostNextMaps = 0;        // !nextmap
    std::int64_t lostBroadcasts = 0;      // broadcasts due and not sent
    std::int64_t unexpectedCommands = 0;  // sent and not called for
    std::int64_t wrongKicks = 0;          // a kick that removed someone else, or nobody
    std::int64_t dropped = 0;           // private lines and kicks not sent: the slot changed hands
    std::int64_t wrongPlayerLines = 0;  // private lines carried out to another than the one meant
    std::int64_t wrongPlayerKicks = 0;  // kicks carried out on another than the one meant
    std::int64_t mismatchedTicks = 0;
};

class SoakModel {
  public:
    SoakModel(test::BotSetup setup, std::vector<sim::RotationEntry> rotation,
              sim::BadWords badWords)
        : setup_(std::move(setup)),
          rotation_(std::move(rotation)),
          badWords_(std::move(badWords)),
          period_(
              static_cast<int>(std::ceil(setup_.broadcastSeconds * 1000.0 / setup_.logInterval)) +
              1) {}

    // The players who joined before the bot started: its kicks are checked against their names.
    void FollowJoins(const std::vector<std::string>& lines) {
        for (const std::string& text : lines) {
            const Line line = Parse(text);
            Follow(line, names_);
        }
    }

    // The map the bot found at its start: its last mapname answer, as BotModel takes it.
    void Begin(const std::vector<SoakAnswer>& startAnswers) {
        for (const SoakAnswer& answer : startAnswers) {
            if (answer.carriedOut) {
                if (const auto map = QueriedMap(answer)) {
                    botMap_ = IndexOf(*map, botMap_);
                }
            }
        }
    }

    // One tick: the lines the bot had to read, the commands the server received during it and
    // the transcript's account of them, and the lines written during it (the quit lines of
    // kicks). The empty text when the tick matched; else what differed.
    std::string Check(int number, const std::vector<std::string>& linesRead,
                      const std::vector<std::string>& commands,
                      const std::vector<SoakAnswer>& answers,
                      const std::vector<std::string>& writtenDuring) {
        struct Expected {
            std::string command;
            std::size_t line;  // index into linesRead, or npos for a broadcast
        };
        constexpr std::size_t kBroadcast = std::string::npos;
        std::vector<Expected> expected;
        std::vector<std::string> kicked;                 // who each kick must remove
        std::vector<int> lineKind(linesRead.size(), 0);  // 1 join, 2 swear, 3 !nextmap, 4 map
        counts_.lines += static_cast<std::int64_t>(linesRead.size());
        counts_.commands += static_cast<std::int64_t>(commands.size());
        // The log as far as the bot has read it when it sends: this tick's lines, and the quit
        // lines of the kicks carried out before.
        Holders head = names_;
        for (const std::string& text : linesRead) {
            Follow(Parse(text), head);
        }
        std::map<std::size_t, std::string> meant;  // request -> the player a command is for
        const auto toSlot = [&](int slot, const std::string& command, std::size_t line) {
            if (head[slot] != names_[slot]) {
                ++counts_.dropped;
                return false;
            }
            meant[expected.size()] = names_[slot].value_or("");
            expected.push_back({command, line});
            return true;
        };
        for (std::size_t i = 0; i < linesRead.size(); ++i) {
            const Line line = Parse(linesRead[i]);
            Follow(line, names_);
            Follow(line, read_);
            switch (line.kind) {
                case Kind::Join: {
                    ++counts_.joins;
                    lineKind[i] = 1;
                    const std::string greeting =
                        setup_.prefix + "Welcome to the server, " + line.name;
                    if (setup_.useTell) {
                        toSlot(line.slot, "tell " + std::to_string(line.slot) + " " + greeting, i);
                    } else {
                        expected.push_back({"say " + greeting, i});
                    }
                    break;
                }
                case Kind::Chat:
                    ++counts_.chatLines;
                    if (badWords_.FoundIn(line.text)) {
                        ++counts_.swears;
                        lineKind[i] = 2;
                        // A name the game left out of the chat line is the slot's join name.
                        const std::string name =
                            line.name.empty() ? read_[line.slot].value_or("") : line.name;
                        const std::string warning = Replace(setup_.warning, "%n", name);
                        if (name.empty()) {
                            expected.push_back({"say " + setup_.prefix + warning, i});
                        } else {
                            toSlot(
                                line.slot,
                                "tell " + std::to_string(line.slot) + " " + setup_.prefix + warning,
                                i);
                        }
                        const std::size_t request = expected.size();
                        if (toSlot(line.slot,
                                   setup_.punkBusterKicks
                                       ? "pb_sv_kick " + std::to_string(line.slot + 1) +
                                             " 2 Kicked by Quorvane"
                                       : "clientkick " + std::to_string(line.slot),
                                   i)) {
                            kicked.push_back(names_[line.slot].value_or(""));
                            if (request < answers.size() && answers[request].carriedOut &&
                                !answers[request].Player().value_or("").empty()) {
                                head[line.slot] = std::nullopt;
                            }
                        }
                    } else if (Lower(line.text) == "!nextmap") {
                        ++counts_.nextMaps;
                        lineKind[i] = 3;
                        const sim::RotationEntry& next =
                            rotation_[(botMap_ + 1) % rotation_.size()];
                        expected.push_back(
                            {"say " + setup_.prefix +
                                 Replace(Replace(setup_.nextMapAnswer, "%m", next.map), "%g",
                                         next.gameType),
                             i});
                    }
                    break;
                case Kind::MapLine: {
                    ++counts_.mapLines;
                    counts_.mapStarts += line.mapStart ? 1 : 0;
                    lineKind[i] = 4;
                    // A map start reads the rotation again before the map name.
                    if (line.mapStart) {
                        expected.push_back({"sv_maprotation", i});
                    }
                    expected.push_back({"mapname", i});
                    // The bot takes the map from the answer, when one came.
                    const std::size_t request = expected.size() - 1;
                    if (request < answers.size() && answers[request].carriedOut) {
                        if (const auto map = QueriedMap(answers[request])) {
                            botMap_ = IndexOf(*map, botMap_);
                        }
                    }
                    break;
                }
                default:
                    break;
            }
        }
        if (setup_.broadcastsOn && number % period_ == 0) {
            ++counts_.broadcasts;
            lastBroadcast_ = (lastBroadcast_ + 1) % setup_.broadcasts.size();
            expected.push_back(
                {"say " + setup_.prefix + setup_.broadcasts[lastBroadcast_], kBroadcast});
        }
        for (const auto& [r, player] : meant) {
            if (r < answers.size() && answers[r].carriedOut && answers[r].Player() &&
                *answers[r].Player() != player) {
                const bool kick = !answers[r].described.starts_with("tell ");
                ++(kick ? counts_.wrongPlayerKicks : counts_.wrongPlayerLines);
            }
        }
        for (std::size_t r = 0; r < answers.size(); ++r) {
            if (!answers[r].carriedOut) {
                ++counts_.notCarriedOut;
                if (notCarriedOut_.size() < 10) {
                    notCarriedOut_.push_back("tick " + std::to_string(number) + ": " +
                                             (r < commands.size() ? commands[r] : "?"));
                }
            }
        }

        std::string problem;
        if (answers.size() != commands.size()) {
            problem += "  the transcript has " + std::to_string(answers.size()) + " entries for " +
                       std::to_string(commands.size()) + " requests\n";
        }
        // What was called for and not sent, and what was sent and not called for.
        std::map<std::string, int> sent;
        for (const std::string& command : commands) {
            ++sent[command];
        }
        std::vector<bool> lineLost(linesRead.size(), false);
        bool inOrder = expected.size() == commands.size();
        for (std::size_t i = 0; i < expected.size(); ++i) {
            inOrder = inOrder && commands[i] == expected[i].command;
            auto found = sent.find(expected[i].command);
            if (found != sent.end() && found->second > 0) {
                --found->second;
                continue;
            }
            problem += "  not sent: " + expected[i].command + "\n";
            if (expected[i].line == kBroadcast) {
                ++counts_.lostBroadcasts;
            } else {
                lineLost[expected[i].line] = true;
            }
        }
        for (const auto& [command, left] : sent) {
            counts_.unexpectedCommands += left;
            for (int i = 0; i < left; ++i) {
                problem += "  not called for: " + command + "\n";
            }
        }
        if (!inOrder && problem.empty()) {
            problem += "  the commands came in another order\n";
        }
        for (std::size_t i = 0; i < linesRead.size(); ++i) {
            if (!lineLost[i]) {
                continue;
            }
            ++counts_.lostLines;
            counts_.lostJoins += lineKind[i] == 1 ? 1 : 0;
            counts_.lostSwears += lineKind[i] == 2 ? 1 : 0;
            counts_.lostNextMaps += lineKind[i] == 3 ? 1 : 0;
            problem += "  line not acted on: " + Shown(linesRead[i]) + "\n";
        }

        // Each kick that was carried out removed the swearer: the game wrote their quit line.
        std::vector<std::string> removed;
        for (const std::string& text : writtenDuring) {
            const Line line = Parse(text);
            if (line.kind == Kind::Quit) {
                removed.push_back(line.name);
            }
        }
        std::vector<std::string> shouldLeave;
        std::size_t kick = 0;
        for (std::size_t r = 0; r < commands.size(); ++r) {
            if (!commands[r].starts_with("clientkick ") &&
                !commands[r].starts_with("pb_sv_kick ")) {
                continue;
            }
            if (kick < kicked.size() && r < answers.size() && answers[r].carriedOut) {
                shouldLeave.push_back(kicked[kick]);
            }
            ++kick;
        }
        if (removed != shouldLeave) {
            ++counts_.wrongKicks;
            ++counts_.wrongPlayerKicks;
            problem +=
                "  kicks removed " + Listed(removed) + " instead of " + Listed(shouldLeave) + "\n";
        }

        if (problem.empty()) {
            return {};
        }
        ++counts_.mismatchedTicks;
        std::string lines;
        for (const std::string& line : linesRead) {
            lines += "    " + Shown(line) + "\n";
        }
        std::string sentList;
        for (const std::string& command : commands) {
            sentList += "    " + command + "\n";
        }
        return "tick " + std::to_string(number) + ":\n" + problem + "  lines read:\n" + lines +
               "  commands sent:\n" + sentList;
    }

    const SoakCounts& counts() const { return counts_; }
    // The first requests the server did not carry out (it was down), with their tick.
    const std::vector<std::string>& notCarriedOut() const { return notCarriedOut_; }

  private:
    enum class Kind { Other, Join, Quit, Chat, MapLine };
    // Slot -> the name it joined with; an empty optional for a slot left by a quit line.
    using Holders = std::map<int, std::optional<std::string>>;
    struct Line {
        Kind kind = Kind::Other;
        int slot = -1;
        std::string name;  // joins and quits: the full name; chat: the chat name
        std::string text;  // chat: the message without its mark
        bool mapStart = false;
    };

    // A log line as the simulator writes it: the time stamp, a space, the event.
    static Line Parse(const std::string& raw) {
        Line line;
        const std::size_t start = raw.find_first_not_of(' ');
        const std::size_t space = raw.find(' ', start == std::string::npos ? 0 : start);
        if (space == std::string::npos) {
            return line;
        }
        const std::string event = raw.substr(space + 1);
        if (event.starts_with("InitGame:")) {
            line.kind = Kind::MapLine;
            line.mapStart = true;
            return line;
        }
        if (event.starts_with("ExitLevel:") || event.starts_with("ShutdownGame:")) {
            line.kind = Kind::MapLine;
            return line;
        }
        // J;guid;slot;name  Q;guid;slot;name  say;guid;slot;name;<mark>text  sayteam;...
        std::vector<std::string> fields;
        std::size_t from = 0;
        const bool chat = event.starts_with("say;") || event.starts_with("sayteam;");
        const std::size_t wanted = chat ? 5 : 4;
        while (fields.size() + 1 < wanted) {
            const std::size_t semicolon = event.find(';', from);
            if (semicolon == std::string::npos) {
                return line;
            }
            fields.push_back(event.substr(from, semicolon - from));
            from = semicolon + 1;
        }
        fields.push_back(event.substr(from));
        if (fields[0] != "J" && fields[0] != "Q" && !chat) {
            return line;
        }
        line.slot = std::stoi(fields[2]);
        line.name = fields[3];
        if (chat) {
            line.kind = Kind::Chat;
            line.text = fields[4].empty() ? std::string() : fields[4].substr(1);
        } else {
            line.kind = fields[0] == "J" ? Kind::Join : Kind::Quit;
        }
        return line;
    }

    static void Follow(const Line& line, Holders& holders) {
        if (line.kind == Kind::Join) {
            holders[line.slot] = line.name;
        } else if (line.kind == Kind::Quit) {
            holders[line.slot] = std::nullopt;
        }
    }

    static std::optional<std::string> QueriedMap(const SoakAnswer& answer) {
        const std::string prefix = "query mapname = \"";
        if (!answer.described.starts_with(prefix) || answer.described.back() != '"') {
            return std::nullopt;
        }
        return answer.described.substr(prefix.size(), answer.described.size() - prefix.size() - 1);
    }

    // Like the bot: the last entry of the rotation with that map; an unknown map keeps the place.
    std::size_t IndexOf(const std::string& map, std::size_t current) const {
        for (std::size_t i = 0; i < rotation_.size(); ++i) {
            if (rotation_[i].map == map) {
                current = i;
            }
        }
        return current;
    }

    static std::string Lower(std::string text) {
        for (char& c : text) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        return text;
    }

    static std::string Replace(std::string text, const std::string& what, const std::string& with) {
        for (std::size_t at = text.find(what); at != std::string::npos;
             at = text.find(what, at + with.size())) {
            text.replace(at, what.size(), with);
        }
        return text;
    }

    // Control bytes (the chat marks) shown as ^U and ^T.
    static std::string Shown(const std::string& line) {
        std::string shown;
        for (const char c : line) {
            if (static_cast<unsigned char>(c) < 0x20) {
                shown += '^';
                shown += static_cast<char>(c + '@');
            } else {
                shown += c;
            }
        }
        return shown;
    }

    static std::string Listed(const std::vector<std::string>& names) {
        std::string text = "[";
        for (const std::string& name : names) {
            text += (text.size() > 1 ? ", \"" : "\"") + Shown(name) + "\"";
        }
        return text + "]";
    }

    test::BotSetup setup_;
    std::vector<sim::RotationEntry> rotation_;
    sim::BadWords badWords_;
    int period_;
    std::size_t botMap_ = 0;
    std::size_t lastBroadcast_ = 0;  // the bot's first broadcast is the list's second line
    Holders names_;                  // slot -> name as the join line gave it
    Holders read_;                   // the same, by the lines the bot read since its start
    SoakCounts counts_;
    std::vector<std::string> notCarriedOut_;
};

}  // namespace quorvane::bench
