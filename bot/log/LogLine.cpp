#include "bot/log/LogLine.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "bot/core/Conversions.h"

namespace quorvane {
namespace {

// The byte with which the game marks typed chat; quick messages (0x14) and console text lack it.
constexpr char kTypedChatMark = '\x15';

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

char ToLowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c | 0x20) : c;
}

bool IsLetter(char c) {
    return ToLowerAscii(c) >= 'a' && ToLowerAscii(c) <= 'z';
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

// Where the first a or b lies in text from `from` on; text.size() when neither does. Words are
// short, so a plain loop beats a library search here.
std::size_t FindEither(std::string_view text, std::size_t from, char a, char b) {
    while (from < text.size() && text[from] != a && text[from] != b) {
        ++from;
    }
    return from;
}

// Where the first c lies in text from `from` on; text.size() when there is none. memchr, whose
// branches do not depend on where the byte lies: a byte loop mispredicts at every field's end.
std::size_t FindByte(std::string_view text, std::size_t from, char c) {
    if (from >= text.size()) {
        return text.size();
    }
    const void* found = std::memchr(text.data() + from, c, text.size() - from);
    return found != nullptr
               ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data())
               : text.size();
}

std::size_t SkipSpaces(std::string_view text, std::size_t from) {
    while (from < text.size() && text[from] == ' ') {
        ++from;
    }
    return from;
}

// Where the event word of field 0 (the text before the first ";") starts: word 1, or what follows
// a glued time stamp in word 0. Words are cut at single spaces, so two spaces in a row make an
// empty word. Nothing when field 0 holds no word at all, or only one.
std::optional<std::size_t> EventWordStart(std::string_view line) {
    const std::size_t word0Start = SkipSpaces(line, 0);
    if (word0Start == line.size() || line[word0Start] == ';') {
        return std::nullopt;  // no word 0: field 0 holds only spaces
    }
    // Servers write the event at a fixed column, so from 1000 minutes on the space after the time
    // stamp is overwritten ("1000:48J;..."): a letter right after minutes, colon and two digits
    // starts the event word. A time stamp with seconds ("1:23:45") is a word of its own.
    std::size_t at = word0Start;
    while (at < line.size() && IsDigit(line[at])) {
        ++at;
    }
    if (at > word0Start && at + 3 < line.size() && line[at] == ':' && IsDigit(line[at + 1]) &&
        IsDigit(line[at + 2])) {
        if (IsLetter(line[at + 3])) {
            return at + 3;
        }
        at += 3;  // past the seconds, where word 0 mostly ends
    }
    const std::size_t word0End = FindEither(line, at, ' ', ';');
    // Word 1 starts right after the space that ends word 0; spaces up to the field's end are
    // no word.
    const std::size_t afterSpaces = SkipSpaces(line, word0End);
    if (afterSpaces == line.size() || line[afterSpaces] == ';') {
        return std::nullopt;
    }
    return word0End + 1;
}

// The event kind of the word that starts at `start` and ends at a space, a ";" or the line's end,
// in any letter case. Only the kinds there are are compared, so a word of another kind is not
// read to its end. wordEnd: where a word of a known kind ends.
LogEventKind KindAt(std::string_view line, std::size_t start, std::size_t& wordEnd) {
    const auto is = [&](std::string_view lower) {
        const std::size_t end = start + lower.size();
        if (end > line.size() || !EqualsLower(line.substr(start, lower.size()), lower) ||
            (end < line.size() && line[end] != ' ' && line[end] != ';')) {
            return false;
        }
        wordEnd = end;
        return true;
    };
    if (start >= line.size()) {
        return LogEventKind::Other;
    }
    switch (ToLowerAscii(line[start])) {
        case 'j':
            return is("j") ? LogEventKind::Join : LogEventKind::Other;
        case 'q':
            return is("q") ? LogEventKind::Quit : LogEventKind::Other;
        case 'k':
            return is("k") ? LogEventKind::Kill : LogEventKind::Other;
        case 'd':
            return is("d") ? LogEventKind::Damage : LogEventKind::Other;
        case 's':
            if (is("say")) {
                return LogEventKind::Say;
            }
            if (is("sayteam")) {
                return LogEventKind::SayTeam;
            }
            return is("shutdowngame:") ? LogEventKind::MapChange : LogEventKind::Other;
        case 'i':
            return is("initgame:") ? LogEventKind::MapStart : LogEventKind::Other;
        case 'e':
            return is("exitlevel:") ? LogEventKind::MapChange : LogEventKind::Other;
        default:
            return LogEventKind::Other;
    }
}

// Hands out a line's ";"-separated fields after field 0 one after the other, each found once.
class FieldCutter {
  public:
    // from: where field 1 starts, or npos when the line has field 0 only.
    FieldCutter(std::string_view line, std::size_t from) : line_(line), at_(from) {}

    // Up to count next fields into fields; how many there were.
    template <std::size_t N>
    std::size_t Next(std::string_view (&fields)[N], std::size_t count) {
        std::size_t taken = 0;
        while (taken < count && taken < N && at_ != std::string_view::npos) {
            const std::size_t end = FindByte(line_, at_, ';');
            fields[taken++] = line_.substr(at_, end - at_);
            at_ = end < line_.size() ? end + 1 : std::string_view::npos;
        }
        return taken;
    }

  private:
    std::string_view line_;
    std::size_t at_;
};

// A slot field as a 16-bit whole number. Servers write plain digits, read here as they stand;
// any other form ("2.5", " 3", "+3") takes the general reading, which rounds halves to even.
std::optional<BotError> ReadSlot(std::string_view field, std::int16_t& slot) {
    const bool negative = !field.empty() && field.front() == '-';
    const std::string_view digits = field.substr(negative ? 1 : 0);
    // Four digits always fit in 16 bits; longer numbers take the general reading's range check.
    if (!digits.empty() && digits.size() <= 4) {
        int value = 0;
        bool plain = true;
        for (const char c : digits) {
            plain = plain && IsDigit(c);
            value = value * 10 + (c - '0');
        }
        if (plain) {
            slot = static_cast<std::int16_t>(negative ? -value : value);
            return std::nullopt;
        }
    }
    try {
        slot = ToWholeNumber16(field);
        return std::nullopt;
    } catch (const BotError& error) {
        return error;
    }
}

// Join and quit lines: "J;guid;3;Bob", or, as the oldest game version writes them, without the
// guid: "J;3;Bob". Fields after the name are not looked at.
void ReadJoinOrQuit(FieldCutter& fields, LogLineEvent& event) {
    // The slot is free either way: a quit line the bot cannot read changes nothing.
    const auto unreadable = [&event](BotError error) {
        if (event.kind == LogEventKind::Quit) {
            event.kind = LogEventKind::Other;
        } else {
            event.error = std::move(error);
        }
    };
    std::string_view read[3];
    const std::size_t count = fields.Next(read, 3);
    if (count < 2) {
        unreadable(BotError::OutOfRange());
        return;
    }
    const bool hasGuid = count == 3;
    if (std::optional<BotError> error = ReadSlot(read[hasGuid ? 1 : 0], event.player.slot)) {
        unreadable(std::move(*error));
        return;
    }
    // Whoever left, the slot is free: a quit line's name and guid are not used.
    if (event.kind == LogEventKind::Join) {
        event.player.name.assign(read[hasGuid ? 2 : 1]);
        if (hasGuid) {
            event.player.guid.assign(read[0]);
        }
    }
}

// Say and sayteam lines: guid, slot, name and message in fields 1 to 4. A message holding a ";"
// is cut at it.
void ReadChat(FieldCutter& fields, LogLineEvent& event) {
    std::string_view read[4];
    if (fields.Next(read, 4) < 4) {
        event.error = BotError::OutOfRange();
        return;
    }
    if (std::optional<BotError> error = ReadSlot(read[1], event.player.slot)) {
        event.error = std::move(error);
        return;
    }
    event.player.guid = read[0];
    event.player.name = read[2];
    std::string_view message = read[3];
    // Team chat always carries one leading mark byte; public chat only when typed.
    if (!message.empty() &&
        (event.kind == LogEventKind::SayTeam || message.front() == kTypedChatMark)) {
        message.remove_prefix(1);
    }
    event.message = message;
}

// Kill lines: "K;victim guid;victim slot;victim team;victim name;attacker guid;attacker slot;
// attacker team;attacker name;weapon;damage;means;hit location". Only the fields up to the
// attacker's team are cut, each found once; a kill line of another shape counts no kill.
void ReadKill(FieldCutter& fields, LogLineEvent& event) {
    std::string_view read[7];
    if (fields.Next(read, 7) < 7 || ReadSlot(read[1], event.kill.victimSlot) ||
        ReadSlot(read[5], event.kill.attackerSlot)) {
        event.kind = LogEventKind::Other;
        return;
    }
    event.kill.victimGuid = read[0];
    event.kill.victimTeam = read[2];
    event.kill.attackerGuid = read[4];
    event.kill.attackerTeam = read[6];
}

}  // namespace

void ReadLogLine(std::string_view line, LogLineEvent& event) {
    event.kind = LogEventKind::Other;
    event.player.slot = 0;
    event.player.name.clear();
    event.player.guid.clear();
    event.message = {};
    event.error.reset();
    const std::optional<std::size_t> wordStart = EventWordStart(line);
    if (!wordStart) {
        event.error = BotError::OutOfRange();
        return;
    }
    std::size_t wordEnd = *wordStart;
    event.kind = KindAt(line, *wordStart, wordEnd);
    const auto fieldsAfterField0 = [&] {
        const std::size_t field0End = line.find(';', wordEnd);
        return FieldCutter(line, field0End == std::string_view::npos ? field0End : field0End + 1);
    };
    switch (event.kind) {
        case LogEventKind::Join:
        case LogEventKind::Quit: {
            FieldCutter fields = fieldsAfterField0();
            ReadJoinOrQuit(fields, event);
            break;
        }
        case LogEventKind::Say:
        case LogEventKind::SayTeam: {
            FieldCutter fields = fieldsAfterField0();
            ReadChat(fields, event);
            break;
        }
        case LogEventKind::Kill: {
            FieldCutter fields = fieldsAfterField0();
            ReadKill(fields, event);
            break;
        }
        case LogEventKind::Damage:
            // Damage changes nothing the bot keeps: its fields are not read.
        case LogEventKind::MapStart:
        case LogEventKind::MapChange:
        case LogEventKind::Other:
            break;
    }
}

LogLineEvent ReadLogLine(std::string_view line) {
    LogLineEvent event;
    ReadLogLine(line, event);
    return event;
}

}  // namespace quorvane
