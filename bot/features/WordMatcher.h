#pragma once
// Finds the entries of the bad-word list in a text. The first look is a search of the text in small
// letters; with the cleaned look on, a text in which it finds nothing is searched once more as
// TextCleaner cleans it, where a letter repeated to stretch a word ("fuuuck") does not hide it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bot/features/TextCleaner.h"

namespace quorvane {

class AllowedWords;
class CodePage;

struct MatchOptions {
    // An entry counts only where it does not touch a letter or digit on a side where it ends in
    // one, so "ass" is not found in "class".
    bool wholeWords = false;
    // The second look at the cleaned text.
    bool cleanedLook = false;
};

struct WordMatch {
    std::string entry;        // as the list holds it
    std::string cleanedText;  // the text as cleaned, when the cleaned look found it; else empty
    bool inCleanedText = false;
};

class WordMatcher {
  public:
    // Entries of spaces only take no part; the others count with their spaces.
    void SetEntries(const std::vector<std::string>& entries, const CodePage& codePage);

    // The first entry found, or nothing. A match that lies inside an allowed word is none.
    std::optional<WordMatch> Find(std::string_view text, const MatchOptions& options,
                                  const AllowedWords& allowed) const;

    bool empty() const { return entries_.empty(); }

    // The cleaner of the code page of the last SetEntries.
    const TextCleaner& cleaner() const { return cleaner_; }

  private:
    // A row of one repeated byte.
    struct Run {
        char byte;
        std::uint32_t start;
        std::uint32_t count;
    };
    struct Entry {
        std::string asRead;
        std::string lowered;
        std::vector<Run> foldedRuns;
    };

    std::optional<WordMatch> FindAsWritten(std::string_view text, const MatchOptions& options,
                                           const AllowedWords& allowed) const;
    std::optional<WordMatch> FindCleaned(std::string_view text, const MatchOptions& options,
                                         const AllowedWords& allowed) const;
    // Whether the bytes around [start, end) of the text let an entry that begins with first and
    // ends with last count as a whole word.
    bool StandsAlone(std::string_view text, std::size_t start, std::size_t end, char first,
                     char last) const;

    static std::vector<Run> RunsOf(std::string_view text);

    TextCleaner cleaner_;
    std::array<char, 256> lower_{};
    std::vector<Entry> entries_;
    // The entries by the byte their folded form begins with, so the cleaned look tries at each
    // place of the text only the entries that can begin there.
    std::array<std::vector<std::uint32_t>, 256> byFirstByte_;
};

}  // namespace quorvane
