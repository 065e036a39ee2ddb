#include "bot/features/TextCleaner.h"

#include <QChar>
#include <QString>
#include <optional>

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

// The byte of the code page for a character, or nothing where it has none.
std::optional<char> ByteOf(const CodePage& codePage, char16_t character) {
    const std::string bytes = codePage.FromUtf8(QString(QChar(character)).toStdString());
    if (bytes.size() != 1 || (bytes[0] == '?' && character != u'?')) {
        return std::nullopt;
    }
    return bytes[0];
}

// A small Latin letter with an accent as the plain letter ("é" as "e"); every other byte as it is.
char WithoutAccent(QChar character, char byte) {
    if (character.decompositionTag() != QChar::Canonical) {
        return byte;
    }
    const QChar base = character.decomposition().front();
    return base >= QLatin1Char('a') && base <= QLatin1Char('z') ? base.toLatin1() : byte;
}

// Letters that Cyrillic chat writes for others: ё for е, and where a Russian word is written with
// Ukrainian letters, і ї є ґ for и и е г.
constexpr std::pair<char16_t, char16_t> kCyrillicStandIns[] = {
    {u'ё', u'е'}, {u'і', u'и'}, {u'ї', u'и'}, {u'є', u'е'}, {u'ґ', u'г'}};

// What players type for a Cyrillic letter, as typed: Latin letters of the same look in either case
// (and some only as capitals), and digits of the same look.
constexpr std::pair<char, char16_t> kCyrillicLookAlikes[] = {
    {'a', u'а'}, {'A', u'а'}, {'c', u'с'}, {'C', u'с'}, {'e', u'е'}, {'E', u'е'}, {'k', u'к'},
    {'K', u'к'}, {'o', u'о'}, {'O', u'о'}, {'p', u'р'}, {'P', u'р'}, {'x', u'х'}, {'X', u'х'},
    {'y', u'у'}, {'Y', u'у'}, {'i', u'и'}, {'I', u'и'}, {'B', u'в'}, {'H', u'н'}, {'M', u'м'},
    {'T', u'т'}, {'0', u'о'}, {'3', u'з'}, {'4', u'ч'}, {'6', u'б'}, {'@', u'а'}};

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
        cyrillicLetter_[static_cast<std::size_t>(b)] =
            character.isLetter() && character.script() == QChar::Script_Cyrillic;
    }
    cyrillic_ = codePage.HoldsCyrillic();
    if (!cyrillic_) {
        return;
    }
    for (const auto& [standIn, letter] : kCyrillicStandIns) {
        const std::optional<char> from = ByteOf(codePage, standIn);
        if (from) {
            folded_[static_cast<unsigned char>(*from)] = *ByteOf(codePage, letter);
            // The capital folds as its small letter does.
            const std::optional<char> capital =
                ByteOf(codePage, static_cast<char16_t>(QChar::toUpper(standIn)));
            if (capital) {
                folded_[static_cast<unsigned char>(*capital)] = *ByteOf(codePage, letter);
            }
        }
    }
    for (const auto& [typed, letter] : kCyrillicLookAlikes) {
        cyrillicLookAlike_[static_cast<unsigned char>(typed)] = *ByteOf(codePage, letter);
    }
}

std::string TextCleaner::Fold(std::string_view text) const {
    std::string folded(text);
    for (char& byte : folded) {
        byte = folded_[static_cast<unsigned char>(byte)];
    }
    return folded;
}

std::string TextCleaner::Clean(std::string_view text, std::string* lookAlikesRead) const {
    const std::string stripped = StripColourCodes(std::string(text));
    const std::string folded = Fold(stripped);
    // Copies the text; a gap between two single letters is left out, so a row of them closes up.
    // original keeps the bytes as typed in the same places, for the look-alikes.
    std::string cleaned;
    std::string original;
    cleaned.reserve(folded.size());
    const bool readLookAlikes = lookAlikesRead != nullptr && cyrillic_;
    if (readLookAlikes) {
        original.reserve(folded.size());
    }
    std::size_t pos = 0;
    std::size_t lastSingleEnd = std::string::npos;  // just after the last single letter copied
    while (pos < folded.size()) {
        if (!IsWordByte(folded[pos])) {
            if (readLookAlikes) {
                original += stripped[pos];
            }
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
            if (readLookAlikes) {
                original.resize(cleaned.size());
            }
        }
        cleaned.append(folded, start, pos - start);
        if (readLookAlikes) {
            original.append(stripped, start, pos - start);
        }
        lastSingleEnd = single ? pos : std::string::npos;
    }
    if (lookAlikesRead != nullptr) {
        *lookAlikesRead = readLookAlikes ? ReadLookAlikes(cleaned, original) : std::string();
    }
    return cleaned;
}

std::string TextCleaner::ReadLookAlikes(const std::string& cleaned,
                                        const std::string& original) const {
    std::string read;
    const auto lookAlike = [this, &original](std::size_t i) {
        return cyrillicLookAlike_[static_cast<unsigned char>(original[i])];
    };
    std::size_t pos = 0;
    while (pos < cleaned.size()) {
        if (!IsWordByte(cleaned[pos])) {
            ++pos;
            continue;
        }
        const std::size_t start = pos;
        bool cyrillicLetter = false;
        bool latinLetter = false;
        bool onlyLookAlikes = true;
        bool anyLookAlike = false;
        for (; pos < cleaned.size() && IsWordByte(cleaned[pos]); ++pos) {
            const auto typed = static_cast<unsigned char>(original[pos]);
            cyrillicLetter = cyrillicLetter || cyrillicLetter_[typed];
            latinLetter = latinLetter || (typed < 0x80 && QChar::isLetter(typed));
            const bool alike = lookAlike(pos) != 0;
            anyLookAlike = anyLookAlike || alike;
            onlyLookAlikes = onlyLookAlikes && alike;
        }
        // A word mixes them, or is made of look-alikes of which one at least is a letter.
        if (anyLookAlike && (cyrillicLetter || (onlyLookAlikes && latinLetter))) {
            if (read.empty()) {
                read = cleaned;
            }
            for (std::size_t i = start; i < pos; ++i) {
                if (lookAlike(i) != 0) {
                    read[i] = lookAlike(i);
                }
            }
        }
    }
    return read;
}

}  // namespace quorvane
