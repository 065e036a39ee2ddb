#include "bot/features/WordMatcher.h"

#include "bot/core/CodePage.h"
#include "bot/features/AllowedWords.h"
#include "bot/features/PlainText.h"

namespace quorvane {

void WordMatcher::SetEntries(const std::vector<std::string>& entries, const CodePage& codePage) {
    cleaner_ = TextCleaner(codePage);
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        lower_[static_cast<std::size_t>(b)] = codePage.ToLower(std::string_view(&byte, 1)).front();
    }
    entries_.clear();
    for (auto& bucket : byFirstByte_) {
        bucket.clear();
    }
    for (const std::string& entry : entries) {
        if (TrimSpaces(entry).empty()) {
            continue;
        }
        const auto index = static_cast<std::uint32_t>(entries_.size());
        entries_.push_back({entry, codePage.ToLower(entry), RunsOf(cleaner_.Fold(entry))});
        byFirstByte_[static_cast<unsigned char>(entries_.back().foldedRuns.front().byte)].push_back(
            index);
    }
}

std::optional<WordMatch> WordMatcher::Find(std::string_view text, const MatchOptions& options,
                                           const AllowedWords& allowed) const {
    if (entries_.empty()) {
        return std::nullopt;
    }
    if (auto match = FindAsWritten(text, options, allowed)) {
        return match;
    }
    return options.cleanedLook ? FindCleaned(text, options, allowed) : std::nullopt;
}

std::optional<WordMatch> WordMatcher::FindAsWritten(std::string_view text,
                                                    const MatchOptions& options,
                                                    const AllowedWords& allowed) const {
    std::string lowered(text);
    for (char& byte : lowered) {
        byte = lower_[static_cast<unsigned char>(byte)];
    }
    // Folding keeps every byte in its place, so an allowed word in disguise ("Scunth0rpe") is
    // recognised where the bad word was found.
    const std::string folded =
        options.cleanedLook && !allowed.empty() ? cleaner_.Fold(text) : std::string();
    const auto isAllowed = [&](std::size_t at, std::size_t length) {
        return !allowed.empty() &&
               (allowed.Covers(lowered, at, length, true) ||
                (options.cleanedLook && allowed.Covers(folded, at, length, false)));
    };
    for (const Entry& entry : entries_) {
        const std::string& word = entry.lowered;
        for (std::size_t at = lowered.find(word); at != std::string::npos;
             at = lowered.find(word, at + 1)) {
            if (options.wholeWords &&
                !StandsAlone(lowered, at, at + word.size(), word.front(), word.back())) {
                continue;
            }
            if (isAllowed(at, word.size())) {
                continue;
            }
            return WordMatch{entry.asRead, {}, false};
        }
    }
    return std::nullopt;
}

std::optional<WordMatch> WordMatcher::FindCleaned(std::string_view text,
                                                  const MatchOptions& options,
                                                  const AllowedWords& allowed) const {
    const std::string cleaned = cleaner_.Clean(text);
    const std::vector<Run> runs = RunsOf(cleaned);
    for (std::size_t j = 0; j < runs.size(); ++j) {
        for (const std::uint32_t index : byFirstByte_[static_cast<unsigned char>(runs[j].byte)]) {
            const std::vector<Run>& wanted = entries_[index].foldedRuns;
            const std::size_t k = wanted.size();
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
            if (options.wholeWords && !StandsAlone(cleaned, first.start, last.start + last.count,
                                                   wanted.front().byte, wanted.back().byte)) {
                continue;
            }
            // The bytes the entry needs: the end of the first run and the start of the last.
            const std::size_t start =
                k > 1 ? first.start + first.count - wanted.front().count : first.start;
            const std::size_t end = last.start + wanted.back().count;
            if (!allowed.empty() && allowed.Covers(cleaned, start, end - start, false)) {
                continue;
            }
            return WordMatch{entries_[index].asRead, cleaned, true};
        }
    }
    return std::nullopt;
}

bool WordMatcher::StandsAlone(std::string_view text, std::size_t start, std::size_t end, char first,
                              char last) const {
    if (cleaner_.IsWordByte(first) && start > 0 && cleaner_.IsWordByte(text[start - 1])) {
        return false;
    }
    return !(cleaner_.IsWordByte(last) && end < text.size() && cleaner_.IsWordByte(text[end]));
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
