/*
 * Keeps bans.txt and an in-memory copy of it in step. Load splits the file into lines_, each
 * either a parsed ban or a raw line the bot could not read. Find, Add and Remove change lines_ and
 * then call Save, which rewrites the whole file from lines_ in order. Raw lines are written back
 * unchanged, so they keep their place. After a failed read, fileReadable_ stops every Save, so the
 * file on disk is left alone for the rest of the run.
 */
#include "bot/features/BanList.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "bot/core/BotError.h"
#include "bot/core/EscapedText.h"
#include "bot/core/TextFiles.h"

namespace quorvane {
namespace {

// How much of an unreadable line its report shows.
constexpr std::size_t kShownLine = 200;

// The file format has no escape for a double quote.
std::string WithoutQuotes(std::string text) {
    std::replace(text.begin(), text.end(), '"', '\'');
    return text;
}

// The quoted fields of a line, or nothing when it is not a row of quoted fields.
std::optional<std::vector<std::string>> QuotedFields(const std::string& line) {
    // Example: "a","b" yields {a, b}. An empty line, a trailing comma, text outside the quotes, or
    // a missing closing quote all yield nothing.
    std::vector<std::string> fields;
    std::size_t pos = 0;
    while (true) {
        if (pos >= line.size() || line[pos] != '"') {
            return std::nullopt;
        }
        const std::size_t close = line.find('"', pos + 1);
        if (close == std::string::npos) {
            return std::nullopt;
        }
        fields.push_back(line.substr(pos + 1, close - pos - 1));
        pos = close + 1;
        if (pos == line.size()) {
            return fields;
        }
        if (line[pos] != ',') {
            return std::nullopt;
        }
        ++pos;
    }
}

// The number written with count digits at pos, or -1 when any of them is no digit.
int Digits(std::string_view text, std::size_t pos, std::size_t count) {
    // Does no bounds check; the caller must ensure pos + count is within text, which ParseTime
    // does by checking the length of 23 first.
    int value = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return -1;
        }
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// "2025-06-01 14:05:00 UTC" exactly, as TimeText writes it.
std::optional<std::chrono::sys_seconds> ParseTime(std::string_view text) {
    // The length and separators are checked before any digit is read, so every Digits call below
    // reads only within the 23 characters.
    if (text.size() != 23 || text[4] != '-' || text[7] != '-' || text[10] != ' ' ||
        text[13] != ':' || text[16] != ':' || text.substr(19) != " UTC") {
        return std::nullopt;
    }
    const int year = Digits(text, 0, 4);
    const int month = Digits(text, 5, 2);
    const int day = Digits(text, 8, 2);
    const int hour = Digits(text, 11, 2);
    const int minute = Digits(text, 14, 2);
    const int second = Digits(text, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59) {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{std::chrono::year{year},
                                           std::chrono::month{static_cast<unsigned>(month)},
                                           std::chrono::day{static_cast<unsigned>(day)}};
    // The hour, minute and second ranges are checked by hand. The day depends on the month and
    // year, so year_month_day::ok decides it: "2025-02-30" is refused.
    if (!date.ok()) {
        return std::nullopt;
    }
    return std::chrono::sys_days{date} + std::chrono::hours{hour} + std::chrono::minutes{minute} +
           std::chrono::seconds{second};
}

}  // namespace

BanList::BanList(std::string path, std::function<void(const StatusText&)> display,
                 const CodePage& codePage)
    : path_(std::move(path)), display_(std::move(display)), codePage_(codePage) {}

std::string BanList::TimeText(std::chrono::sys_seconds seconds) {
    // floor rather than a cast, so a time before 1970 still falls on its own day and the remaining
    // time of day stays between 0 and 24 hours.
    const auto days = std::chrono::floor<std::chrono::days>(seconds);
    const std::chrono::year_month_day date{days};
    const std::chrono::hh_mm_ss time{seconds - days};
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d UTC",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

void BanList::Load(Clock::time_point now) {
    lines_.clear();
    fileReadable_ = true;
    // With no path there is nothing to read. The list stays empty and the file is treated as
    // readable.
    if (path_.empty()) {
        return;
    }
    std::string text;
    try {
        text = ReadWholeFile(path_);
    } catch (...) {
        const BotError error = CurrentError();
        // A missing file means no bans and is not reported; fileReadable_ stays true, so the next
        // Save creates the file. Any other read error blocks saving for the run.
        if (error.number() != kErrFileNotFound) {
            fileReadable_ = false;
            display_("-> Error while loading bans (" + std::to_string(error.number()) +
                     "): " + error.description());
        }
        return;
    }
    const auto second = std::chrono::floor<std::chrono::seconds>(now);
    bool ended = false;
    std::size_t lineNumber = 0;
    // Reported once, however many there are: a file of thousands would flood the status log.
    std::size_t unreadable = 0;
    std::size_t firstUnreadable = 0;
    std::string firstUnreadableText;
    for (std::string& line : SplitTextLines(text)) {
        ++lineNumber;
        // Blank lines are dropped, not kept, so they are gone after the next Save.
        if (line.find_first_not_of(" \t") == std::string::npos) {
            continue;
        }
        const auto fields = QuotedFields(line);
        // A row is a ban only if it has exactly four quoted fields and the first is a valid time.
        // Anything else, including four fields with a bad date, is kept as a raw line.
        const auto until = fields && fields->size() == 4 ? ParseTime((*fields)[0]) : std::nullopt;
        if (!until) {
            if (unreadable++ == 0) {
                firstUnreadable = lineNumber;
                firstUnreadableText = line.substr(0, kShownLine);
            }
            lines_.push_back({std::nullopt, std::move(line)});
        } else if (*until <= second) {
            ended = true;
        } else {
            // Guid "0" is the game's word for none; names are compared as the filter cleans them.
            const std::string guid = UnescapeField((*fields)[1]);
            const PlayerIdentity player{
                guid == "0" ? std::string() : guid,
                PlayerIdentity::CleanName(UnescapeField((*fields)[2]), codePage_)};
            lines_.push_back({Ban{*until, player, UnescapeField((*fields)[3])}, {}});
        }
    }
    if (unreadable == 1) {
        display_("-> bans.txt line " + std::to_string(firstUnreadable) +
                 " is no ban and is kept as it is: " + firstUnreadableText);
    } else if (unreadable > 1) {
        display_("-> bans.txt holds " + std::to_string(unreadable) +
                 " lines that are no ban, kept as they are; the first is line " +
                 std::to_string(firstUnreadable) + ": " + firstUnreadableText);
    }
    // Rewrites the file only when bans were dropped, so loading an unchanged file does not write
    // to it.
    if (ended) {
        Save();
    }
}

std::vector<BanList::Line>::iterator BanList::FindLine(const std::string& key) {
    return std::find_if(lines_.begin(), lines_.end(), [&key](const Line& line) {
        return line.ban && line.ban->player.Key() == key;
    });
}

std::optional<Ban> BanList::Find(const PlayerIdentity& player, Clock::time_point now) {
    const auto it = FindLine(player.Key());
    if (it == lines_.end()) {
        return std::nullopt;
    }
    // An ended ban is erased and saved here, so a returning player's old line goes at that
    // player's first join after it ends.
    if (it->ban->until <= std::chrono::floor<std::chrono::seconds>(now)) {
        lines_.erase(it);
        Save();
        return std::nullopt;
    }
    return it->ban;
}

void BanList::Add(Ban ban, Clock::time_point now) {
    // The quotes are replaced before the key is taken, so the key compares equal to that of the
    // same ban after it is written and read back.
    ban.player.guid = WithoutQuotes(std::move(ban.player.guid));
    ban.player.name = WithoutQuotes(std::move(ban.player.name));
    ban.reason = WithoutQuotes(std::move(ban.reason));
    const std::string key = ban.player.Key();
    // Ended bans go with the next ban, so players banned once who never come back do not stay in
    // the list; lines the bot cannot read stay where they are.
    std::erase_if(lines_, [&key, now](const Line& line) {
        // Lines that are not bans match neither case, so they are never erased here.
        return line.ban && (line.ban->player.Key() == key || line.ban->until <= now);
    });
    lines_.push_back({std::move(ban), {}});
    Save();
}

bool BanList::Remove(const std::string& key) {
    const auto it = FindLine(key);
    if (it == lines_.end()) {
        return false;
    }
    lines_.erase(it);
    Save();
    return true;
}

std::vector<Ban> BanList::bans() const {
    std::vector<Ban> bans;
    for (const Line& line : lines_) {
        if (line.ban) {
            bans.push_back(*line.ban);
        }
    }
    return bans;
}

void BanList::Save() {
    if (path_.empty()) {
        return;
    }
    if (!fileReadable_) {
        display_(
            "-> bans.txt could not be read at the start, so the bans are kept for this run only");
        return;
    }
    std::string text;
    for (const Line& line : lines_) {
        // A raw line gets back only the CRLF line end that SplitTextLines removed.
        if (!line.ban) {
            text += line.text + "\r\n";
            continue;
        }
        const Ban& ban = *line.ban;
        text += '"' + TimeText(ban.until) + "\",\"" + EscapeField(ban.player.guid) + "\",\"" +
                EscapeField(ban.player.name) + "\",\"" + EscapeField(ban.reason) + "\"\r\n";
    }
    try {
        // A write error is reported and not thrown. lines_ still holds the change, so it lasts for
        // this run.
        WriteFileAtomically(path_, text, true);
    } catch (...) {
        const BotError error = CurrentError();
        display_("-> Error while saving bans (" + std::to_string(error.number()) +
                 "): " + error.description());
    }
}

}  // namespace quorvane
