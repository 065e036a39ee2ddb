#include "bot/core/ListInput.h"

#include "bot/core/BotError.h"
#include "bot/core/TextFiles.h"

namespace quorvane {

bool ListInput::AtLineEnd() const {
    return text_[pos_] == '\r' || text_[pos_] == '\n';
}

bool ListInput::AtLineStart() const {
    return pos_ == 0 || text_[pos_ - 1] == '\r' || text_[pos_ - 1] == '\n';
}

// At the start of a line, steps over the lines that are empty or hold only spaces and tabs, up to
// the next line with a field or the end of the text.
void ListInput::SkipBlankLines() {
    if (!AtLineStart()) {
        return;
    }
    while (pos_ < text_.size()) {
        std::size_t end = pos_;
        while (end < text_.size() && (text_[end] == ' ' || text_[end] == '\t')) {
            ++end;
        }
        if (end < text_.size() && text_[end] != '\r' && text_[end] != '\n') {
            return;
        }
        pos_ = end;
        SkipDelimiter();
    }
}

// Steps over the comma or the line end (CR LF, LF or CR) that closes a field.
void ListInput::SkipDelimiter() {
    if (pos_ >= text_.size()) {
        return;
    }
    if (text_[pos_] == ',') {
        ++pos_;
    } else if (text_[pos_] == '\r') {
        ++pos_;
        if (pos_ < text_.size() && text_[pos_] == '\n') {
            ++pos_;
        }
    } else if (text_[pos_] == '\n') {
        ++pos_;
    }
}

std::string ListInput::ReadField() {
    if (skipBlankLines_) {
        SkipBlankLines();
    }
    while (pos_ < text_.size() && text_[pos_] == ' ') {
        ++pos_;
    }
    if (pos_ >= text_.size()) {
        throw BotError::InputPastEnd();
    }
    std::string field;
    lastFieldStart_ = pos_;
    if (text_[pos_] == '"') {
        const std::size_t start = pos_ + 1;
        const std::size_t close = text_.find('"', start);
        const std::size_t end = close == std::string_view::npos ? text_.size() : close;
        field.assign(text_.substr(start, end - start));
        pos_ = close == std::string_view::npos ? text_.size() : close + 1;
        while (pos_ < text_.size() && text_[pos_] != ',' && !AtLineEnd()) {
            ++pos_;
        }
    } else {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] != ',' && !AtLineEnd()) {
            ++pos_;
        }
        std::size_t end = pos_;
        while (end > start && text_[end - 1] == ' ') {
            --end;
        }
        field.assign(text_.substr(start, end - start));
    }
    lastFieldEnd_ = pos_;
    SkipDelimiter();
    return field;
}

std::size_t ListInput::LineOfLastField() const {
    // The line ends before the field's end, a quoted field's own included; CR LF is one.
    std::size_t line = 1;
    for (std::size_t i = 0; i < lastFieldEnd_; ++i) {
        if (text_[i] == '\n' ||
            (text_[i] == '\r' && (i + 1 >= text_.size() || text_[i + 1] != '\n'))) {
            ++line;
        }
    }
    return line;
}

std::vector<std::pair<std::string, std::string>> ReadFieldPairs(std::string_view text,
                                                                std::string_view fileName) {
    std::vector<std::pair<std::string, std::string>> pairs(CountFilledLines(text));
    ListInput input(text, ListInput::BlankLines::kSkip);
    try {
        for (auto& [first, second] : pairs) {
            first = input.ReadField();
            second = input.ReadField();
        }
    } catch (const BotError& error) {
        throw error.WithHint(std::string(fileName) + " line " +
                             std::to_string(input.LineOfLastField()));
    }
    return pairs;
}

}  // namespace quorvane
