/*
 * Holds the allowed words, each in a small-letter form and in the cleaner's folded form with its
 * edge markers, and decides whether a span found as a bad word lies inside one of them. Load fills
 * a 256-entry table of word bytes from the cleaner before anything else, because Covers finds word
 * boundaries with that table.
 */
#include "bot/features/AllowedWords.h"

#include "bot/core/BotError.h"
#include "bot/core/CodePage.h"
#include "bot/core/TextFiles.h"
#include "bot/features/PlainText.h"
#include "bot/features/TextCleaner.h"

namespace quorvane {

void AllowedWords::Load(const std::string& path, const CodePage& codePage,
                        const TextCleaner& cleaner) {
    words_.clear();
    // Filled even when the path is empty or the file missing, so Covers has its word bytes after
    // any Load.
    for (int b = 0; b < 256; ++b) {
        wordByte_[static_cast<std::size_t>(b)] = cleaner.IsWordByte(static_cast<char>(b));
    }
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
        // words_ was already cleared, so the list stays empty for the caller that catches this.
        throw;
    }
    for (const std::string& line : SplitTextLines(text)) {
        const ListEntry entry = ListEntry::Parse(TrimSpaces(line));
        if (!entry.empty()) {
            words_.push_back(
                {codePage.ToLower(entry.word), cleaner.Fold(entry.word), entry.front, entry.back});
        }
    }
}

bool AllowedWords::Covers(std::string_view text, std::size_t pos, std::size_t length,
                          bool lowered) const {
    using Edge = ListEntry::Edge;
    const std::size_t end = pos + length;
    // Widens the span to the whole word around it: in "an assassin", a span on "ass" at 3 grows to
    // [3, 11).
    std::size_t wordStart = pos;
    while (wordStart > 0 && IsWordByte(text[wordStart - 1])) {
        --wordStart;
    }
    std::size_t wordEnd = end;
    while (wordEnd < text.size() && IsWordByte(text[wordEnd])) {
        ++wordEnd;
    }
    for (const Word& allowed : words_) {
        const std::string& word = lowered ? allowed.lowered : allowed.folded;
        const bool runsOn = allowed.front == Edge::RunsOn || allowed.back == Edge::RunsOn;
        // A plain word shorter than the span cannot cover it; a marked word still can, since its
        // occurrence grows to the whole word.
        if (word.size() < length && !runsOn) {
            continue;
        }
        // An occurrence that covers the span begins at most word.size() before the word it lies
        // in, and not after that word's end.
        const std::size_t from = wordStart > word.size() ? wordStart - word.size() : 0;
        for (std::size_t at = text.find(word, from); at != std::string_view::npos && at <= wordEnd;
             at = text.find(word, at + 1)) {
            std::size_t start = at;
            std::size_t stop = at + word.size();
            // A whole-word edge only matters when the word's own end is a word byte; a word that
            // starts with punctuation needs no boundary there.
            if (allowed.front == Edge::WordEdge && IsWordByte(word.front()) && start > 0 &&
                IsWordByte(text[start - 1])) {
                continue;
            }
            if (allowed.back == Edge::WordEdge && IsWordByte(word.back()) && stop < text.size() &&
                IsWordByte(text[stop])) {
                continue;
            }
            // A runs-on edge grows the occurrence over word bytes, so "команд*" found inside
            // "командир" covers all of it.
            while (allowed.front == Edge::RunsOn && start > 0 && IsWordByte(text[start - 1])) {
                --start;
            }
            while (allowed.back == Edge::RunsOn && stop < text.size() && IsWordByte(text[stop])) {
                ++stop;
            }
            // Example: "assassin" found at 3 in "an assassin" gives [3, 11), which holds the span
            // [3, 6) of "ass", so it is covered.
            if (start <= pos && stop >= end) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace quorvane
