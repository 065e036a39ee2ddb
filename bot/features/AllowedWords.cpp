#include "bot/features/AllowedWords.h"

#include "bot/core/BotError.h"
#include "bot/core/CodePage.h"
#include "bot/core/TextFiles.h"
#include "bot/features/PlainText.h"
#include "bot/features/TextCleaner.h"

namespace quorvane {

void AllowedWords::Load(const std::string& path, const CodePage& codePage,
                        const TextCleaner& cleaner) {
    lowered_.clear();
    folded_.clear();
    if (path.empty()) {
        return;
    }
    std::string text;
    try {
        text = ReadWholeFile(path);
    } catch (const BotError& error) {
        if (error.number() == kErrFileNotFound) {
            return;
        }
        throw;
    }
    for (const std::string& line : SplitTextLines(text)) {
        const std::string_view word = TrimSpaces(line);
        if (!word.empty()) {
            lowered_.push_back(codePage.ToLower(word));
            folded_.push_back(cleaner.Fold(word));
        }
    }
}

bool AllowedWords::Covers(std::string_view text, std::size_t pos, std::size_t length,
                          bool lowered) const {
    const std::size_t end = pos + length;
    for (const std::string& word : lowered ? lowered_ : folded_) {
        if (word.size() < length) {
            continue;
        }
        // Only an occurrence that starts at most word.size() - length before pos can cover it.
        std::size_t at = text.find(word, end > word.size() ? end - word.size() : 0);
        while (at != std::string_view::npos && at <= pos) {
            if (at + word.size() >= end) {
                return true;
            }
            at = text.find(word, at + 1);
        }
    }
    return false;
}

}  // namespace quorvane
