/*
 * Reads settings.txt into lines that keep their own line ends, and sorts each line into blank,
 * comment, key=value or pair lines. All pair lines are then read together as one text of fields,
 * and each entry remembers the span of lines its key and value lie on. Set changes an entry, turns
 * a matching key=value line into a pair, or appends a new pair. LineText rewrites only the groups
 * of touching spans that hold a changed entry. Text checks that this output parses back; if it
 * does not, it falls back to the table written one pair per line.
 */
#include "bot/core/SettingsFile.h"

#include <algorithm>
#include <cctype>

#include "bot/core/BotError.h"
#include "bot/core/ListInput.h"
#include "bot/core/TextFiles.h"

namespace quorvane {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Only spaces and tabs are stripped; line ends were already split off into Line::end.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// A line an editor of ini files would write: key=value, with no quote and no comma, which the
// field reading would take as one field and pair with the next line's.
bool IsKeyEqualsValue(std::string_view body) {
    return body.find('=') != std::string_view::npos &&
           body.find_first_of("\",") == std::string_view::npos;
}

std::string Quoted(const SettingEntry& entry) {
    return '"' + entry.key + "\",\"" + entry.value + '"';
}

}  // namespace

bool SettingKeysMatch(std::string_view a, std::string_view b) {
    // toupper works on each byte cast to unsigned char, which keeps negative char values out of
    // the call; the sizes must match before any byte is compared.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

SettingsFile SettingsFile::Parse(std::string_view text) {
    SettingsFile file;
    const std::string_view body = WithoutByteOrderMark(text);
    // The prefix that WithoutByteOrderMark removed is kept byte for byte, so that Text can write
    // it back first.
    file.byteOrderMark_.assign(text.substr(0, text.size() - body.size()));

    // The lines with their own line ends.
    for (std::size_t pos = 0; pos < body.size();) {
        std::size_t end = body.find_first_of("\r\n", pos);
        Line line;
        if (end == std::string_view::npos) {
            line.body.assign(body.substr(pos));
            pos = body.size();
        } else {
            line.body.assign(body.substr(pos, end - pos));
            // CR LF counts as one two-byte end, and a lone CR or LF also ends a line. For example,
            // "a\r\n\nb" gives "a" with "\r\n", "" with "\n", and "b" with "". A text that ends in
            // a line end adds no empty last line.
            const std::size_t endLength =
                body[end] == '\r' && end + 1 < body.size() && body[end + 1] == '\n' ? 2 : 1;
            line.end.assign(body.substr(end, endLength));
            pos = end + endLength;
        }
        const std::string_view content = Trimmed(line.body);
        if (content.empty()) {
            line.kind = LineKind::kBlank;
        } else if (content.front() == '#') {
            line.kind = LineKind::kComment;
        } else if (IsKeyEqualsValue(content)) {
            line.kind = LineKind::kBad;
            const std::size_t equals = content.find('=');
            file.badLines_.push_back(
                {file.lines_.size() + 1,
                 '"' + std::string(content) + "\" is not a \"key\",\"value\" pair; write it as \"" +
                     std::string(Trimmed(content.substr(0, equals))) + "\",\"" +
                     std::string(Trimmed(content.substr(equals + 1))) + '"'});
        } else {
            line.kind = LineKind::kPairs;
        }
        file.lines_.push_back(std::move(line));
    }

    // The lines of pairs, read by fields as one text; each line's start there and its index.
    std::string pairsText;
    std::vector<std::size_t> starts;
    std::vector<std::size_t> lineIndex;
    for (std::size_t i = 0; i < file.lines_.size(); ++i) {
        if (file.lines_[i].kind == LineKind::kPairs) {
            starts.push_back(pairsText.size());
            lineIndex.push_back(i);
            // Only pair lines go into this text, each with its own end. A field can therefore
            // continue onto the next pair line across comments or bad lines, and starts grows in
            // ascending order.
            pairsText += file.lines_[i].body + file.lines_[i].end;
        }
    }
    const auto lineAt = [&](std::size_t offset) {
        if (starts.empty()) {
            return std::size_t{0};
        }
        // upper_bound finds the first start past the offset, and one step back gives the pair line
        // holding it. For example, with starts {0,12}, offset 15 gives index 1, which is then
        // mapped through lineIndex to the index in lines_.
        const auto it = std::upper_bound(starts.begin(), starts.end(), offset);
        return lineIndex[static_cast<std::size_t>(it - starts.begin()) -
                         (it == starts.begin() ? 0 : 1)];
    };
    ListInput input(pairsText, ListInput::BlankLines::kSkip);
    // One entry of two fields is read per filled line. When a line holds a single field, it takes
    // the next line's first field as its partner, so the fields can run out before count pairs are
    // read; the BotError from that is caught below.
    const std::size_t count = CountFilledLines(pairsText);
    file.entries_.reserve(count);
    file.spans_.reserve(count);
    try {
        for (std::size_t i = 0; i < count; ++i) {
            SettingEntry entry;
            entry.key = input.ReadField();
            const std::size_t first = lineAt(input.LastFieldStart());
            entry.value = input.ReadField();
            const std::size_t last = lineAt(input.LastFieldEnd());
            file.entries_.push_back(std::move(entry));
            // Taking the max keeps last from ever being below first; entries read from the file
            // start unchanged and not appended.
            file.spans_.push_back({first, std::max(first, last), false, false});
        }
    } catch (const BotError& error) {
        // If nothing was read before the failure, the first pair line is named; otherwise the line
        // where the last field ended is named. One is added so the count starts from 1.
        const std::size_t line = input.LastFieldEnd() == 0 && file.entries_.empty()
                                     ? lineAt(0)
                                     : lineAt(input.LastFieldEnd());
        throw error.WithHint("settings.txt line " + std::to_string(line + 1));
    }
    return file;
}

std::size_t SettingsFile::LineOf(std::size_t index) const {
    return spans_[index].appended ? 0 : spans_[index].first + 1;
}

std::size_t SettingsFile::Find(std::string_view key) const {
    const auto it = std::find_if(entries_.begin(), entries_.end(), [key](const SettingEntry& e) {
        return SettingKeysMatch(e.key, key);
    });
    // When no key matches, this is entries_.size(), which callers compare against the size.
    return static_cast<std::size_t>(it - entries_.begin());
}

void SettingsFile::MarkChanged(std::size_t index) {
    spans_[index].changed = true;
}

void SettingsFile::Set(std::string_view key, const std::string& value) {
    if (key.empty()) {
        return;
    }
    const std::size_t index = Find(key);
    // An existing entry takes the new value, and its span is marked so that LineText writes the
    // pair over its lines.
    if (index < entries_.size()) {
        entries_[index].value = value;
        MarkChanged(index);
        return;
    }
    // A key=value line that names the key becomes the pair, where the admin wrote it.
    for (auto bad = badLines_.begin(); bad != badLines_.end(); ++bad) {
        const std::size_t line = bad->line - 1;
        const std::string_view content = Trimmed(lines_[line].body);
        if (!SettingKeysMatch(Trimmed(content.substr(0, content.find('='))), key)) {
            continue;
        }
        lines_[line].kind = LineKind::kPairs;
        std::size_t at = 0;
        // The new entry is inserted after every read span that starts earlier. This keeps the read
        // spans in line order ahead of the appended ones, which LineText relies on when it walks
        // lines and spans together.
        while (at < spans_.size() && !spans_[at].appended && spans_[at].first < line) {
            ++at;
        }
        entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at),
                        SettingEntry{std::string(key), value});
        // The span is marked changed, so the pair is written over the former key=value line.
        // Removing the bad line keeps it from being matched or reported again.
        spans_.insert(spans_.begin() + static_cast<std::ptrdiff_t>(at),
                      Span{line, line, true, false});
        badLines_.erase(bad);
        return;
    }
    entries_.push_back({std::string(key), value});
    // Appended spans carry no lines; LineText writes them after the last line.
    spans_.push_back({0, 0, true, true});
}

std::string SettingsFile::NewLineEnd() const {
    for (const Line& line : lines_) {
        if (!line.end.empty()) {
            return line.end;
        }
    }
    // A file with no line end at all, whether new or a single unterminated line, gets CR LF.
    return "\r\n";
}

std::string SettingsFile::Text() const {
    std::string text = LineText();
    // Lines of several pairs written anew as a pair a line change the count of lines the reading
    // goes by; where that leaves a field without its partner, the table is written as it is, a
    // pair a line, as the file always was.
    try {
        (void)Parse(text);
        return text;
    } catch (const BotError&) {
        // The fallback keeps the byte-order mark but drops every comment, blank line and key=value
        // line.
        std::string table = byteOrderMark_;
        for (const SettingEntry& entry : entries_) {
            if (!entry.key.empty()) {
                table += Quoted(entry) + "\r\n";
            }
        }
        return table;
    }
}

std::string SettingsFile::LineText() const {
    std::string text = byteOrderMark_;
    const std::string newLineEnd = NewLineEnd();
    std::size_t entry = 0;
    for (std::size_t i = 0; i < lines_.size();) {
        // Entries whose lines touch make one group: a line may hold the end of one pair and the
        // start of the next.
        if (entry < spans_.size() && !spans_[entry].appended && spans_[entry].first == i) {
            std::size_t groupEnd = entry;
            std::size_t last = spans_[entry].last;
            bool changed = false;
            while (groupEnd < spans_.size() && !spans_[groupEnd].appended &&
                   spans_[groupEnd].first <= last) {
                last = std::max(last, spans_[groupEnd].last);
                changed = changed || spans_[groupEnd].changed;
                ++groupEnd;
            }
            if (changed) {
                std::vector<std::string> pieces;
                for (std::size_t e = entry; e < groupEnd; ++e) {
                    pieces.push_back(Quoted(entries_[e]));
                }
                // Comments and blank lines between the group's fields stay, after its pairs.
                for (std::size_t l = i; l <= last; ++l) {
                    if (lines_[l].kind != LineKind::kPairs) {
                        pieces.push_back(lines_[l].body);
                    }
                }
                for (std::size_t p = 0; p < pieces.size(); ++p) {
                    text += pieces[p] + (p + 1 < pieces.size() ? newLineEnd : lines_[last].end);
                }
            } else {
                // An unchanged group is copied byte for byte, its line ends included.
                for (std::size_t l = i; l <= last; ++l) {
                    text += lines_[l].body + lines_[l].end;
                }
            }
            entry = groupEnd;
            i = last + 1;
            continue;
        }
        text += lines_[i].body + lines_[i].end;
        ++i;
    }
    // When the last line had no end, an appended pair would otherwise join it, so a line end is
    // added first. The byte-order mark alone does not count as an open line.
    bool lineOpen =
        text.size() > byteOrderMark_.size() && text.back() != '\n' && text.back() != '\r';
    for (; entry < spans_.size(); ++entry) {
        // Appended entries with an empty key are never written.
        if (spans_[entry].appended && !entries_[entry].key.empty()) {
            if (lineOpen) {
                text += newLineEnd;
            }
            text += Quoted(entries_[entry]) + newLineEnd;
            lineOpen = false;
        }
    }
    return text;
}

}  // namespace quorvane
