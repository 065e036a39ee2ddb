#pragma once
// Reads comma-separated fields the way the settings and list files are written: a field ends at a
// comma or a line end, and a quoted field may hold commas. Reading is by fields, not by lines.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvane {

class ListInput {
  public:
    // kSkip is for the files read by fields (settings.txt, customcmd.txt): a line that is empty or
    // holds only blanks (spaces and tabs) is passed over as if it were not there, as
    // CountFilledLines leaves it out of the count.
    enum class BlankLines { kRead, kSkip };

    explicit ListInput(std::string_view text, BlankLines blankLines = BlankLines::kRead)
        : text_(text), skipBlankLines_(blankLines == BlankLines::kSkip) {}

    // The next field. Leading spaces are skipped; a field that begins with a double quote runs to
    // the next double quote and the rest up to the delimiter is dropped; any other field runs to
    // the delimiter, trailing spaces dropped. Throws the input-past-end error when no field is
    // left.
    std::string ReadField();

    // The physical line (1-based, every line counted, blank or not) on which the last field read
    // ended, or 1 before any field: where a field found missing after it belongs.
    std::size_t LineOfLastField() const;

    // Where the last field read began (its first byte, a quote included) and ended, as offsets
    // into the text.
    std::size_t LastFieldStart() const { return lastFieldStart_; }
    std::size_t LastFieldEnd() const { return lastFieldEnd_; }

  private:
    bool AtLineEnd() const;
    bool AtLineStart() const;
    void SkipBlankLines();
    void SkipDelimiter();

    std::string_view text_;
    bool skipBlankLines_;
    std::size_t pos_ = 0;
    std::size_t lastFieldStart_ = 0;
    std::size_t lastFieldEnd_ = 0;
};

// Reads a file read by fields, one pair (settings.txt: key and value; customcmd.txt: command and
// response) a line: the text's filled lines (CountFilledLines) are counted, and twice as many
// fields are read with blank lines skipped. Where a line lacks a field, the next line's first
// field fills in, as the count is of lines and the reading is by fields. A text that runs out of
// fields is the input-past-end error, with the hint "<fileName> line N" naming the line where the
// missing field belongs.
std::vector<std::pair<std::string, std::string>> ReadFieldPairs(std::string_view text,
                                                                std::string_view fileName);

}  // namespace quorvane
