#pragma once
// The cleaned copy of a text that the bad-word filter searches a second time when the text as it
// stands holds no bad word: players hide words behind colour codes, capitals, digits and symbols
// that look like letters, and single letters spread out with blanks or dots ("f.u.c.k"). On a code
// page that holds Cyrillic, a word may also mix Latin letters that look Cyrillic into a Cyrillic
// word ("cyka"), which a further reading of the cleaned text undoes.

#include <array>
#include <string>
#include <string_view>

namespace quorvane {

class CodePage;

class TextCleaner {
  public:
    // Tables for windows-1252.
    TextCleaner();
    explicit TextCleaner(const CodePage& codePage);

    // Colour codes and double quotes removed, every byte folded (Fold), then every row of two or
    // more single letters or digits, each standing alone between blanks or punctuation, joined
    // into one word: "F.u.c.k you" gives "fuck you", "a $ $" gives "ass".
    // lookAlikesRead, when given, receives the same cleaned text with every word that mixes Latin
    // look-alikes into Cyrillic, or is made of look-alikes only, read as Cyrillic ("cyka" as
    // "сука"); it is left empty when no word changed, and always on a code page without Cyrillic.
    std::string Clean(std::string_view text, std::string* lookAlikesRead = nullptr) const;

    // Each byte in small letters of the code page, look-alikes as the letter they stand for
    // (0 o, 1 i, 3 e, 4 a, 5 s, 7 t, 8 b, @ a, $ s; a letter with an accent as the plain one; on a
    // Cyrillic code page ё as е and the Ukrainian і ї є ґ as и и е г).
    // Entries of the lists are folded this way to be compared with a cleaned text.
    std::string Fold(std::string_view text) const;
    char Fold(char byte) const { return folded_[static_cast<unsigned char>(byte)]; }

    // Letters and digits of the code page: what a whole word may not touch.
    bool IsWordByte(char byte) const { return wordByte_[static_cast<unsigned char>(byte)]; }

    // The code page holds the Russian alphabet.
    bool Cyrillic() const { return cyrillic_; }

  private:
    // Reads the words of cleaned that mix or could mix Latin look-alikes into Cyrillic, from the
    // bytes as typed (original, of the same length), so capitals that look Cyrillic count too.
    std::string ReadLookAlikes(const std::string& cleaned, const std::string& original) const;

    std::array<char, 256> folded_{};
    std::array<bool, 256> wordByte_{};
    // For a byte as typed: the small Cyrillic letter (folded) it looks like, or 0.
    std::array<char, 256> cyrillicLookAlike_{};
    std::array<bool, 256> cyrillicLetter_{};
    bool cyrillic_ = false;
};

}  // namespace quorvane
