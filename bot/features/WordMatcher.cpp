/*
 * Builds the search tables for one code page in SetEntries, which must run before Find finds
 * anything. Each entry is kept in small letters for the first look, and also as runs of its folded
 * bytes, indexed by the first byte. Find tries the readings in a fixed order and returns at the
 * first hit: the text in small letters (FindAsWritten), the cleaned text, the look-alike reading,
 * then the Russian and Ukrainian layout readings (each through FindInReading). Every candidate
 * must pass EdgesHold, and is dropped where an allowed word covers the same bytes.
 */
#include "bot/features/WordMatcher.h"

#include "bot/core/CodePage.h"
#include "bot/features/AllowedWords.h"

namespace quorvane {

// Every table is rebuilt and every bucket emptied, so a second call fully replaces the entries and
// code page of the first.
void WordMatcher::SetEntries(const std::vector<std::string>& entries, const CodePage& codePage) {
    cleaner_ = TextCleaner(codePage);
    layout_ = MistypedLayout(codePage);
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        lower_[static_cast<std::size_t>(b)] = codePage.ToLower(std::string_view(&byte, 1)).front();
    }
    entries_.clear();
    for (auto& bucket : byFirstByte_) {
        bucket.clear();
    }
    for (const std::string& line : entries) {
        const ListEntry entry = ListEntry::Parse(line);
        // Skipped lines get no index, so entries_ stays dense and the indexes stored in
        // byFirstByte_ stay valid.
        if (entry.empty()) {
            continue;
        }
        const auto index = static_cast<std::uint32_t>(entries_.size());
        entries_.push_back({line, codePage.ToLower(entry.word), entry.front, entry.back,
                            RunsOf(cleaner_.Fold(entry.word))});
        // Fold keeps the length, so a word that passed the empty check has at least one run for
        // front().
        byFirstByte_[static_cast<unsigned char>(entries_.back().foldedRuns.front().byte)].push_back(
            index);
    }
}

std::optional<WordMatch> WordMatcher::Find(std::string_view text, const MatchOptions& options,
                                           const AllowedWords& allowed) const {
    if (entries_.empty()) {
        return std::nullopt;
    }
    std::string lowered(text);
    for (char& byte : lowered) {
        byte = lower_[static_cast<unsigned char>(byte)];
    }
    // Folding keeps every byte in its place, so an allowed word in disguise ("Scunth0rpe") is
    // recognised where the bad word was found.
    const std::string folded =
        options.cleanedLook && !allowed.empty() ? cleaner_.Fold(text) : std::string();
    if (auto match = FindAsWritten(lowered, folded, options, allowed)) {
        return match;
    }
    if (!options.cleanedLook) {
        return std::nullopt;
    }

    std::string lookAlikes;
    std::string cleaned = cleaner_.Clean(text, &lookAlikes);
    // The cleaned text has dropped colour codes and gaps, so its places no longer line up with
    // text; no Latin text is given, and only the reading itself is checked for allowed words.
    if (const auto found = FindInReading(cleaned, {}, options, allowed)) {
        return WordMatch{entries_[found->index].asRead, std::move(cleaned), true, {}};
    }
    if (!lookAlikes.empty()) {
        // The look-alike reading has the length of cleaned and changes bytes only in place, so
        // cleaned serves as its Latin text, checked as cleaned (false).
        if (const auto found = FindInReading(lookAlikes, {cleaned, false}, options, allowed)) {
            std::string word = WordAround(lookAlikes, found->start, found->end);
            return WordMatch{entries_[found->index].asRead, std::move(lookAlikes), true,
                             "Latin look-alikes: " + word};
        }
    }

    // Holds the last layout reading searched; a Ukrainian reading equal to the Russian one is
    // skipped, since it would find nothing new.
    std::string russian;
    for (const auto layout : {MistypedLayout::Layout::Russian, MistypedLayout::Layout::Ukrainian}) {
        if (!layout_.Available()) {
            break;
        }
        const std::string typed = layout_.Read(text, layout);
        const std::string read = cleaner_.Fold(typed);
        if (read.empty() || read == russian) {
            continue;
        }
        // The lowered text goes along as the Latin text, checked in small letters (true).
        if (const auto found = FindInReading(read, {lowered, true}, options, allowed)) {
            return WordMatch{entries_[found->index].asRead,
                             {},
                             false,
                             std::string("as typed on the ") + MistypedLayout::Name(layout) +
                                 " layout: " + WordAround(typed, found->start, found->end)};
        }
        // Set only after a reading found nothing, which is the only way the loop reaches this
        // line.
        russian = read;
    }
    return std::nullopt;
}

std::optional<WordMatch> WordMatcher::FindAsWritten(const std::string& lowered,
                                                    const std::string& folded,
                                                    const MatchOptions& options,
                                                    const AllowedWords& allowed) const {
    const auto isAllowed = [&](std::size_t at, std::size_t length) {
        return !allowed.empty() &&
               (allowed.Covers(lowered, at, length, true) ||
                (options.cleanedLook && allowed.Covers(folded, at, length, false)));
    };
    for (const Entry& entry : entries_) {
        const std::string& word = entry.lowered;
        // Searching again from at + 1 tries every occurrence, overlapping ones included, so one
        // that fails its edges or is allowed does not hide a later one.
        for (std::size_t at = lowered.find(word); at != std::string::npos;
             at = lowered.find(word, at + 1)) {
            if (!EdgesHold(lowered, at, at + word.size(), word.front(), word.back(), entry,
                           options.wholeWords)) {
                continue;
            }
            if (isAllowed(at, word.size())) {
                continue;
            }
            // Entries are tried in list order, so the first entry that matches wins, not the
            // earliest place in the text.
            return WordMatch{entry.asRead, {}, false, {}};
        }
    }
    return std::nullopt;
}

std::optional<WordMatcher::Found> WordMatcher::FindInReading(std::string_view reading,
                                                             const Latin& latin,
                                                             const MatchOptions& options,
                                                             const AllowedWords& allowed) const {
    // "fuuuck" gives the runs f×1, u×3, c×1, k×1.
    const std::vector<Run> runs = RunsOf(reading);
    for (std::size_t j = 0; j < runs.size(); ++j) {
        for (const std::uint32_t index : byFirstByte_[static_cast<unsigned char>(runs[j].byte)]) {
            const Entry& entry = entries_[index];
            const std::vector<Run>& wanted = entry.foldedRuns;
            const std::size_t k = wanted.size();
            // The entry needs k runs starting at j, and fewer remain.
            if (j + k > runs.size()) {
                continue;
            }
            // Each run of the entry against a run of the same byte at least as long: a stretched
            // letter still matches, a doubled one is not met by a single one ("as" is no "ass").
            bool same = true;
            for (std::size_t i = 0; i < k && same; ++i) {
                same = runs[j + i].byte == wanted[i].byte && runs[j + i].count >= wanted[i].count;
            }
            if (!same) {
                continue;
            }
            const Run& first = runs[j];
            const Run& last = runs[j + k - 1];
            if (!EdgesHold(reading, first.start, last.start + last.count, wanted.front().byte,
                           wanted.back().byte, entry, options.wholeWords)) {
                continue;
            }
            // The bytes the entry needs: the end of the first run and the start of the last.
            const std::size_t start =
                k > 1 ? first.start + first.count - wanted.front().count : first.start;
            const std::size_t end = last.start + wanted.back().count;
            if (!allowed.empty() &&
                (allowed.Covers(reading, start, end - start, false) ||
                 (!latin.text.empty() &&
                  allowed.Covers(latin.text, start, end - start, latin.lowered)))) {
                continue;
            }
            return Found{index, start, end};
        }
    }
    return std::nullopt;
}

// A side is checked only where ListEntry::NeedsWordEdge asks for it and the entry ends in a word
// byte there. "ass" in "class" fails, since text[start − 1] is 'l'.
bool WordMatcher::EdgesHold(std::string_view text, std::size_t start, std::size_t end, char first,
                            char last, const Entry& entry, bool wholeWords) const {
    if (ListEntry::NeedsWordEdge(entry.front, wholeWords) && cleaner_.IsWordByte(first) &&
        start > 0 && cleaner_.IsWordByte(text[start - 1])) {
        return false;
    }
    return !(ListEntry::NeedsWordEdge(entry.back, wholeWords) && cleaner_.IsWordByte(last) &&
             end < text.size() && cleaner_.IsWordByte(text[end]));
}

std::string WordMatcher::WordAround(std::string_view text, std::size_t start,
                                    std::size_t end) const {
    // Widens both ways to the whole word for the record, so "бля" is shown even when only part of
    // a longer word matched.
    while (start > 0 && cleaner_.IsWordByte(text[start - 1])) {
        --start;
    }
    while (end < text.size() && cleaner_.IsWordByte(text[end])) {
        ++end;
    }
    return std::string(text.substr(start, end - start));
}

std::vector<WordMatcher::Run> WordMatcher::RunsOf(std::string_view text) {
    std::vector<Run> runs;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!runs.empty() && runs.back().byte == text[i]) {
            ++runs.back().count;
        } else {
            runs.push_back({text[i], static_cast<std::uint32_t>(i), 1});
        }
    }
    return runs;
}

}  // namespace quorvane
