#pragma once
// Finds the entries of the bad-word list in a text. The first look is a search of the text in small
// letters; with the cleaned look on, a text in which it finds nothing is read again in other ways,
// each searched in turn until one finds an entry: as TextCleaner cleans it (where a letter repeated
// to stretch a word, "fuuuck", does not hide it), and on a code page that holds Cyrillic with Latin
// look-alikes read as Cyrillic, then with its words of Latin letters read as typed on the Russian
// and on the Ukrainian keyboard layout.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bot/features/ListEntry.h"
#include "bot/features/MistypedLayout.h"
#include "bot/features/TextCleaner.h"

namespace quorvane {

class AllowedWords;
class CodePage;

struct MatchOptions {
    // An entry without markers counts only where it does not touch a letter or digit on a side
    // where it ends in one, so "ass" is not found in "class".
    bool wholeWords = false;
    // The other readings of a text in which the first look finds nothing.
    bool cleanedLook = false;
};

struct WordMatch {
    std::string entry;        // as the list holds it
    std::string cleanedText;  // the text as cleaned, when a cleaned reading found it; else empty
    bool inCleanedText = false;
    // The reading that found it, where it was neither the text as typed nor the plain cleaned
    // text, with the word as read: "Latin look-alikes: сука", "as typed on the Russian layout:
    // бля". Else empty.
    std::string reading;
};

class WordMatcher {
  public:
    // Lines of spaces or markers only take no part; the others count as ListEntry reads them.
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
        ListEntry::Edge front;
        ListEntry::Edge back;
        std::vector<Run> foldedRuns;
    };
    // An entry found in a reading, at [start, end) of it.
    struct Found {
        std::uint32_t index;
        std::size_t start;
        std::size_t end;
    };

    std::optional<WordMatch> FindAsWritten(const std::string& lowered, const std::string& folded,
                                           const MatchOptions& options,
                                           const AllowedWords& allowed) const;
    // The Latin text a Cyrillic reading was read from, byte for byte in its places, where allowed
    // words are looked for too: in small letters (lowered) or cleaned.
    struct Latin {
        std::string_view text;
        bool lowered = false;
    };
    // Searches a folded reading.
    std::optional<Found> FindInReading(std::string_view reading, const Latin& latin,
                                       const MatchOptions& options,
                                       const AllowedWords& allowed) const;
    // Whether the bytes around [start, end) of the text let the entry count there.
    bool EdgesHold(std::string_view text, std::size_t start, std::size_t end, char first, char last,
                   const Entry& entry, bool wholeWords) const;
    // The word of the text that [start, end) lies in, for the record.
    std::string WordAround(std::string_view text, std::size_t start, std::size_t end) const;

    static std::vector<Run> RunsOf(std::string_view text);

    TextCleaner cleaner_;
    MistypedLayout layout_;
    std::array<char, 256> lower_{};
    std::vector<Entry> entries_;
    // The entries by the byte their folded form begins with, so a reading is tried at each place
    // only with the entries that can begin there.
    std::array<std::vector<std::uint32_t>, 256> byFirstByte_;
};

}  // namespace quorvane
