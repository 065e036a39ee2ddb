#pragma once
// The cleaned copy of a text that the bad-word filter searches a second time when the text as it
// stands holds no bad word: players hide words behind colour codes, capitals, digits and symbols
// that look like letters, and single letters spread out with blanks or dots ("f.u.c.k").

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
    std::string Clean(std::string_view text) const;

    // Each byte in small letters of the code page, look-alikes as the letter they stand for
    // (0 o, 1 i, 3 e, 4 a, 5 s, 7 t, 8 b, @ a, $ s; a letter with an accent as the plain one).
    // Entries of the lists are folded this way to be compared with a cleaned text.
    std::string Fold(std::string_view text) const;

    // Letters and digits of the code page: what a whole word may not touch.
    bool IsWordByte(char byte) const { return wordByte_[static_cast<unsigned char>(byte)]; }

  private:
    std::array<char, 256> folded_{};
    std::array<bool, 256> wordByte_{};
};

}  // namespace quorvane
