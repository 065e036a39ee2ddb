#pragma once
// settings.txt as lines: the "key","value" pairs read by fields as always, comment lines (first
// character that is not a blank is #), blank lines and lines that cannot be pairs (key=value) kept
// where they are. Writing the text back changes only the lines of pairs whose value was set, so
// every other byte of the file, comments and line ends included, stays as it was read.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

struct SettingEntry {
    std::string key;
    std::string value;
};

// A line of the file that holds no pair the bot can read, with the reason in an admin's words.
struct SettingsFileLine {
    std::size_t line = 0;  // counted from 1, every line counted
    std::string message;
};

class SettingsFile {
  public:
    // The text of settings.txt (a UTF-8 byte-order mark at its start is kept for the writing).
    // A key=value line is not read as fields but reported in BadLines(). The other lines are read
    // by fields as the file always was (a line with a single field takes its partner from the
    // next line); a text that runs out of fields is the input-past-end error, its hint
    // "settings.txt line N" naming the line where the missing field belongs.
    static SettingsFile Parse(std::string_view text);

    // The pairs in the order of the file, then those appended.
    const std::vector<SettingEntry>& entries() const { return entries_; }
    const std::vector<SettingsFileLine>& BadLines() const { return badLines_; }
    // The line (from 1) where entry index begins; 0 for an appended one.
    std::size_t LineOf(std::size_t index) const;

    // Index of the first entry whose key matches ignoring letter case, or entries().size().
    std::size_t Find(std::string_view key) const;

    // Update-or-append: the first entry whose key matches ignoring letter case takes the value and
    // its line is written anew; without one, a key=value line naming the key is replaced by the
    // pair, and otherwise the pair goes after the last line. An empty key changes nothing.
    void Set(std::string_view key, const std::string& value);

    // The file's text: lines whose pairs were not set exactly as read, set pairs as
    // "key","value" with the line end of the line they replace, new pairs with the file's own
    // line end (CR LF for a new file). Should that text not read back (a line of several pairs
    // written anew leaves a later field without its partner), the table a pair a line instead.
    std::string Text() const;

  private:
    enum class LineKind { kBlank, kComment, kBad, kPairs };
    struct Line {
        std::string body;
        std::string end;  // "\r\n", "\n", "\r" or "" for a last line without one
        LineKind kind = LineKind::kBlank;
    };
    // The lines an entry's fields lie on; an entry set anew is written over its lines.
    struct Span {
        std::size_t first = 0;
        std::size_t last = 0;
        bool changed = false;
        bool appended = false;
    };

    std::string NewLineEnd() const;
    // The lines as read with the set pairs written anew.
    std::string LineText() const;
    void MarkChanged(std::size_t index);

    std::string byteOrderMark_;
    std::vector<Line> lines_;
    std::vector<SettingEntry> entries_;
    std::vector<Span> spans_;
    std::vector<SettingsFileLine> badLines_;
};

// True when the keys are the same, letter case ignored.
bool SettingKeysMatch(std::string_view a, std::string_view b);

}  // namespace quorvane
