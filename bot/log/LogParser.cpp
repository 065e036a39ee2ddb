#include "bot/log/LogParser.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <utility>

#include "bot/core/BotError.h"
#include "bot/core/Conversions.h"

namespace quorvane {
namespace {

// The byte with which the game marks typed chat; quick messages (0x14) and console text lack it.
constexpr char kTypedChatMark = '\x15';

// A kill or damage line has 13 fields; no other event reads further than that.
constexpr std::size_t kMaxFields = 13;

using Fields = std::array<std::string_view, kMaxFields>;

enum class EventKind { Join, Say, SayTeam, Quit, KillOrDamage, MapStart, MapChange, Other };

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

char ToLowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c | 0x20) : c;
}

// text, turned into lower case, equals lower (which is already lower case).
bool EqualsLower(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (ToLowerAscii(text[i]) != lower[i]) {
            return false;
        }
    }
    return true;
}

EventKind KindOf(std::string_view word) {
    switch (word.size()) {
        case 1:
            switch (ToLowerAscii(word[0])) {
                case 'j':
                    return EventKind::Join;
                case 'q':
                    return EventKind::Quit;
                case 'k':
                case 'd':
                    return EventKind::KillOrDamage;
                default:
                    return EventKind::Other;
            }
        case 3:
            return EqualsLower(word, "say") ? EventKind::Say : EventKind::Other;
        case 7:
            return EqualsLower(word, "sayteam") ? EventKind::SayTeam : EventKind::Other;
        case 9:
            return EqualsLower(word, "initgame:") ? EventKind::MapStart : EventKind::Other;
        case 10:
            return EqualsLower(word, "exitlevel:") ? EventKind::MapChange : EventKind::Other;
        case 13:
            return EqualsLower(word, "shutdowngame:") ? EventKind::MapChange : EventKind::Other;
        default:
            return EventKind::Other;
    }
}

std::string_view TrimSpaces(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

bool IsLetter(char c) {
    return ToLowerAscii(c) >= 'a' && ToLowerAscii(c) <= 'z';
}

// Servers write the event at a fixed column, so from 1000 minutes on the space after the time
// stamp is overwritten ("1000:48J;..."). Gives where the event kind starts inside such a word, or
// 0 when the word is not a time stamp with a letter glued to it: a time stamp with seconds
// ("1:23:45") is a word of its own, followed by the event kind as word 1.
std::size_t GluedKindStart(std::string_view word) {
    std::size_t i = 0;
    while (i < word.size() && IsDigit(word[i])) {
        ++i;
    }
    if (i == 0 || i + 3 >= word.size() || word[i] != ':' || !IsDigit(word[i + 1]) ||
        !IsDigit(word[i + 2]) || !IsLetter(word[i + 3])) {
        return 0;
    }
    return i + 3;
}

// The event kind of field 0: word 1, or what follows a glued time stamp in word 0.
std::string_view EventWord(std::string_view field0, const char*& stage) {
    stage = "1-1";
    field0 = TrimSpaces(field0);
    if (field0.empty()) {
        throw BotError::OutOfRange();  // no word 0: the line holds only spaces
    }
    const std::size_t space = field0.find(' ');
    const std::string_view word0 = field0.substr(0, space);

    stage = "1-2";
    if (const std::size_t glued = GluedKindStart(word0); glued != 0) {
        return word0.substr(glued);
    }
    if (space == std::string_view::npos) {
        throw BotError::OutOfRange();  // no word 1
    }
    const std::string_view rest = field0.substr(space + 1);
    return rest.substr(0, rest.find(' '));
}

// Cuts line at every ";" into fields[0..wanted), wanted <= kMaxFields. Returns how many fields
// the line has, counted up to wanted; fields past those are not looked at.
std::size_t CutFields(std::string_view line, Fields& fields, std::size_t wanted) {
    std::size_t count = 0;
    std::size_t start = 0;
    while (count < wanted) {
        const std::size_t semicolon = line.find(';', start);
        if (semicolon == std::string_view::npos) {
            fields[count++] = line.substr(start);
            break;
        }
        fields[count++] = line.substr(start, semicolon - start);
        start = semicolon + 1;
    }
    return count;
}

// Quit, kill and damage lines change nothing; mods and old game versions write them with other
// field counts or other contents, so a slot that is not a number only makes the line skipped.
bool IsSlot(std::string_view field) {
    try {
        static_cast<void>(ToWholeNumber16(field));
        return true;
    } catch (const BotError&) {
        return false;
    }
}

// The slot and name fields of a join or quit line: "J;guid;3;Bob", or, as the oldest game version
// writes them, without the guid: "J;3;Bob". Nothing when the line has fewer fields.
struct SlotFields {
    std::string_view guid;  // empty where the line has none
    std::string_view slot;
    std::string_view name;
};

std::optional<SlotFields> SlotAndName(std::string_view line, Fields& fields) {
    const std::size_t count = CutFields(line, fields, 4);
    if (count < 3) {
        return std::nullopt;
    }
    if (count == 3) {
        return SlotFields{{}, fields[1], fields[2]};
    }
    return SlotFields{fields[1], fields[2], fields[3]};
}

// The next line of chunk from start on, without its line end; moves start past it.
std::string_view TakeLine(std::string_view chunk, std::size_t& start) {
    const std::size_t end = std::min(chunk.find('\n', start), chunk.size());
    std::string_view line = chunk.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line;
}

// A failure of a feature called for a line, as opposed to a line that cannot be read.
struct HandlerFailure {
    BotError error;
};

template <typename Call>
void CallHandler(const Call& call) {
    try {
        call();
    } catch (...) {
        throw HandlerFailure{CurrentError()};
    }
}

// The first bytes of a line for the status log: letter controls as ^A to ^Z, other control bytes
// as \xNN, so garbage cannot break the status log's lines.
std::string Shown(std::string_view line) {
    constexpr std::size_t kShownBytes = 80;
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string shown;
    for (const char c : line.substr(0, kShownBytes)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 1 && byte <= 26) {
            shown += '^';
            shown += static_cast<char>('A' + byte - 1);
        } else if (byte < 0x20 || byte == 0x7F) {
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 0xF];
        } else {
            shown += c;
        }
    }
    return shown;
}

}  // namespace

LogParser::LogParser(std::function<void(const std::string&)> display, bool& fatalError,
                     const std::int16_t& privateSlots, ReportClock now)
    : display_(std::move(display)),
      fatalError_(fatalError),
      privateSlots_(privateSlots),
      now_(std::move(now)) {}

bool LogParser::IsPrivateSlot(const PlayerRef& player) const {
    return player.slot < privateSlots_;
}

void LogParser::FollowAhead(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::string_view line = TakeLine(text, start);
        try {
            Fields fields;
            CutFields(line, fields, 1);
            const char* stage = "";
            const EventKind kind = KindOf(EventWord(fields[0], stage));
            if (kind != EventKind::Join && kind != EventKind::Quit) {
                continue;
            }
            if (const auto read = SlotAndName(line, fields)) {
                const std::int16_t slot = ToWholeNumber16(read->slot);
                if (kind == EventKind::Join) {
                    roster_.Joined(SlotRoster::View::AtHead, slot, read->name);
                } else {
                    roster_.Quit(SlotRoster::View::AtHead, slot);
                }
            }
        } catch (const BotError&) {
            // Not a line this looks at; ParseLine judges it in its turn.
        }
    }
}

void LogParser::ParseLine(std::string_view chunk) {
    std::size_t start = 0;
    while (start < chunk.size()) {
        std::size_t end = chunk.find('\n', start);
        if (end == std::string_view::npos) {
            end = chunk.size();
        }
        std::string_view line = chunk.substr(start, end - start);
        start = end + 1;
        ++lineNumber_;
        // Servers on Windows end their lines with CR LF; the CR belongs to the line end.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty()) {
            continue;
        }
        const char* stage = "1";
        try {
            HandleLine(line, stage);
        } catch (const HandlerFailure& failure) {
            fatalError_ = true;
            if (display_) {
                display_("> ParseLine caught an error: " + NumberAndDescription(failure.error) +
                         " (" + stage + ")");
            }
            return;
        } catch (...) {
            ReportUnreadable(line);
        }
    }
}

void LogParser::ReportUnreadable(std::string_view line) {
    constexpr auto kReportSpacing = std::chrono::minutes(1);
    const auto now = now_();
    if (lastUnreadableReport_ && now - *lastUnreadableReport_ < kReportSpacing) {
        return;
    }
    lastUnreadableReport_ = now;
    if (display_) {
        display_("> Unreadable log line " + std::to_string(lineNumber_) +
                 " skipped: " + Shown(line));
    }
}

void LogParser::HandleLine(std::string_view line, const char*& stage) {
    Fields fields;
    CutFields(line, fields, 1);
    const EventKind kind = KindOf(EventWord(fields[0], stage));

    switch (kind) {
        case EventKind::Join: {
            const auto read = SlotAndName(line, fields);
            if (!read) {
                throw BotError::OutOfRange();
            }
            PlayerRef player;
            player.slot = ToWholeNumber16(read->slot);
            player.name = read->name;
            roster_.Joined(SlotRoster::View::AtLine, player.slot, player.name);
            if (handlers_.OnPlayerJoin) {
                player.guid = read->guid;
                CallHandler([&] { handlers_.OnPlayerJoin(player); });
            }
            return;
        }
        case EventKind::Say:
        case EventKind::SayTeam: {
            if (CutFields(line, fields, 5) < 5) {
                throw BotError::OutOfRange();
            }
            PlayerRef player;
            player.slot = ToWholeNumber16(fields[2]);
            if (handlers_.OnChat) {
                std::string_view message = fields[4];
                // Team chat always carries one leading mark byte; public chat only when typed.
                if (!message.empty() &&
                    (kind == EventKind::SayTeam || message.front() == kTypedChatMark)) {
                    message.remove_prefix(1);
                }
                player.name = fields[3];
                if (const std::string* joined = roster_.JoinName(player.slot);
                    player.name.empty() && joined != nullptr) {
                    player.name = *joined;
                }
                player.guid = fields[1];
                CallHandler([&] { handlers_.OnChat(player, std::string(message)); });
            }
            return;
        }
        case EventKind::Quit:
            // The slot is free; a quit line the bot cannot read is skipped.
            if (const auto read = SlotAndName(line, fields); read && IsSlot(read->slot)) {
                roster_.Quit(SlotRoster::View::AtLine, ToWholeNumber16(read->slot));
            }
            return;
        case EventKind::KillOrDamage:
            // Victim slot in field 2, attacker slot in field 6 (-1 for the world).
            if (CutFields(line, fields, kMaxFields) == kMaxFields && IsSlot(fields[2])) {
                static_cast<void>(IsSlot(fields[6]));
            }
            return;
        case EventKind::MapStart:
            // A new map may follow another rotation: read it before the map is looked up in it.
            if (handlers_.RefreshRotation) {
                CallHandler(handlers_.RefreshRotation);
            }
            [[fallthrough]];
        case EventKind::MapChange:
            if (handlers_.RefreshMapName) {
                CallHandler(handlers_.RefreshMapName);
            }
            return;
        case EventKind::Other:
            return;
    }
}

}  // namespace quorvane
