/*
 * Builds, for a code page, two tables from each key byte of the English layout to the small letter
 * it gives on the Russian or Ukrainian layout, then rewrites text word by word through one of
 * them. The constructor fills both tables once, and Read only looks bytes up, so each replaced
 * letter keeps its byte position. On a code page without Cyrillic the tables stay zero and Read
 * gives nothing.
 */
#include "bot/features/MistypedLayout.h"

#include <QString>

#include "bot/core/CodePage.h"

namespace quorvane {
namespace {

// The keys of the English layout and the small letters they give on the Russian one.
constexpr char kKeys[] = "qwertyuiop[]asdfghjkl;'zxcvbnm,.`{}:\"<>~";
constexpr char16_t kRussian[] = u"йцукенгшщзхъфывапролджэячсмитьбюёхъжэбюё";
// The Ukrainian layout differs in a few keys.
constexpr std::pair<char, char16_t> kUkrainianDifferences[] = {
    {'s', u'і'}, {']', u'ї'}, {'}', u'ї'}, {'\'', u'є'}, {'"', u'є'}, {'\\', u'ґ'}, {'|', u'ґ'}};

// Words are split on spaces and tabs only; any other blank counts as part of a word.
bool Blank(char byte) {
    return byte == ' ' || byte == '\t';
}

}  // namespace

MistypedLayout::MistypedLayout(const CodePage& codePage) {
    // Each key in kKeys pairs with the letter at the same index in kRussian; the minus ones drop
    // the terminators.
    static_assert(sizeof kKeys - 1 == sizeof kRussian / sizeof kRussian[0] - 1);
    available_ = codePage.HoldsCyrillic();
    if (!available_) {
        return;
    }
    // A letter the code page lacks (ё in some) reads as nothing.
    const std::string russian = codePage.FromUtf8(QString::fromUtf16(kRussian).toStdString());
    auto& onRussian = letterOfKey_[static_cast<std::size_t>(Layout::Russian)];
    for (std::size_t i = 0; i < russian.size(); ++i) {
        const auto key = static_cast<unsigned char>(kKeys[i]);
        // Position i of the converted string pairs with kKeys[i], one byte per letter; a '?' from
        // the conversion is stored as 0, which Read treats as no letter.
        onRussian[key] = russian[i] == '?' ? char{0} : russian[i];
        // Capitals give the same letters, as the filter compares in small letters.
        if (key >= 'a' && key <= 'z') {
            onRussian[key - 'a' + 'A'] = onRussian[key];
        }
    }
    auto& onUkrainian = letterOfKey_[static_cast<std::size_t>(Layout::Ukrainian)];
    onUkrainian = onRussian;
    onUkrainian[static_cast<unsigned char>('`')] = 0;  // an apostrophe there, not a letter
    onUkrainian[static_cast<unsigned char>('~')] = 0;
    for (const auto& [key, letter] : kUkrainianDifferences) {
        const std::string byte = codePage.FromUtf8(QString(QChar(letter)).toStdString());
        const bool known = byte != "?";
        onUkrainian[static_cast<unsigned char>(key)] = known ? byte[0] : 0;
        if (key >= 'a' && key <= 'z') {
            onUkrainian[static_cast<unsigned char>(key - 'a' + 'A')] = known ? byte[0] : 0;
        }
    }
}

std::string MistypedLayout::Read(std::string_view text, Layout layout) const {
    if (!available_) {
        return {};
    }
    const auto& letterOf = letterOfKey_[static_cast<std::size_t>(layout)];
    std::string read;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (Blank(text[pos])) {
            ++pos;
            continue;
        }
        const std::size_t start = pos;
        bool typedOnEnglish = true;
        bool anyLetter = false;
        for (; pos < text.size() && !Blank(text[pos]); ++pos) {
            const auto byte = static_cast<unsigned char>(text[pos]);
            // A word counts as typed on English only if every byte is printable ASCII, so one
            // Cyrillic or control byte leaves the whole word as it is.
            typedOnEnglish = typedOnEnglish && byte > 0x20 && byte < 0x7F;
            anyLetter = anyLetter || letterOf[byte] != 0;
        }
        if (!typedOnEnglish || !anyLetter) {
            continue;
        }
        if (read.empty()) {
            // The copy is made only when the first word is read, so a text with no word read gives
            // the empty string.
            read = text;
        }
        for (std::size_t i = start; i < pos; ++i) {
            const char letter = letterOf[static_cast<unsigned char>(text[i])];
            if (letter != 0) {
                read[i] = letter;
            }
        }
    }
    return read;
}

const char* MistypedLayout::Name(Layout layout) {
    return layout == Layout::Russian ? "Russian" : "Ukrainian";
}

}  // namespace quorvane
