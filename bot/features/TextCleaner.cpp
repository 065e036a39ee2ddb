#include "bot/features/TextCleaner.h"

#include <QChar>
#include <QString>

#include "bot/core/CodePage.h"
#include "bot/rcon/MessageVariables.h"

namespace quorvane {
namespace {

// Digits and symbols that players type for the letter they resemble.
char LookAlike(char byte) {
    switch (byte) {
        case '0':
            return 'o';
        case '1':
            return 'i';
        case '3':
            return 'e';
        case '4':
        case '@':
            return 'a';
        case '5':
        case '$':
            return 's';
        case '7':
            return 't';
        case '8':
            return 'b';
        default:
            return byte;
    }
}

// The character a byte of the code page stands for, or nothing for a byte it does not map.
QChar CharacterOf(const CodePage& codePage, char byte) {
    const QString text = QString::fromUtf8(codePage.ToUtf8(std::string_view(&byte, 1)));
    return text.size() == 1 ? text.front() : QChar();
}

// A small Latin letter with an accent as the plain letter ("é" as "e"); every other byte as it is.
char WithoutAccent(QChar character, char byte) {
    if (character.decompositionTag() != QChar::Canonical) {
        return byte;
    }
    const QChar base = character.decomposition().front();
    return base >= QLatin1Char('a') && base <= QLatin1Char('z') ? base.toLatin1() : byte;
}

}  // namespace

TextCleaner::TextCleaner() : TextCleaner(CodePage::Default()) {}

TextCleaner::TextCleaner(const CodePage& codePage) {
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        const char lower = codePage.ToLower(std::string_view(&byte, 1)).front();
        const QChar character = CharacterOf(codePage, lower);
        const char lookAlike = LookAlike(lower);
        folded_[static_cast<std::size_t>(b)] =
            lookAlike != lower ? lookAlike : WithoutAccent(character, lower);
        wordByte_[static_cast<std::size_t>(b)] = character.isLetterOrNumber();
    }
}

std::string TextCleaner::Fold(std::string_view text) const {
    std::string folded(text);
    for (char& byte : folded) {
        byte = folded_[static_cast<unsigned char>(byte)];
    }
    return folded;
}

std::string TextCleaner::Clean(std::string_view text) const {
    const std::string folded = Fold(StripColourCodes(std::string(text)));
    // Copies the text; a gap between two single letters is left out, so a row of them closes up.
    std::string cleaned;
    cleaned.reserve(folded.size());
    std::size_t pos = 0;
    std::size_t lastSingleEnd = std::string::npos;  // just after the last single letter copied
    while (pos < folded.size()) {
        if (!IsWordByte(folded[pos])) {
            cleaned += folded[pos++];
            continue;
        }
        const std::size_t start = pos;
        while (pos < folded.size() && IsWordByte(folded[pos])) {
            ++pos;
        }
        const bool single = pos - start == 1;
        if (single && lastSingleEnd != std::string::npos) {
            // Drops the gap copied since the previous single letter.
            cleaned.resize(cleaned.size() - (start - lastSingleEnd));
        }
        cleaned.append(folded, start, pos - start);
        lastSingleEnd = single ? pos : std::string::npos;
    }
    return cleaned;
}

}  // namespace quorvane
