#pragma once
// The admin's allowed words (chat_swearbot_allowfile): innocent words that hold a bad word, such as
// "Scunthorpe" or "assassin". A bad word found inside one of them is no bad word. An allowed word
// may carry the markers of the bad-word list: "команд*" allows every word that begins so, whole,
// "*thorpe" every word that ends so, "*assin*" every word that holds it.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "bot/features/ListEntry.h"

namespace quorvane {

class CodePage;
class TextCleaner;

class AllowedWords {
  public:
    // One word a line, spaces around it dropped, blank lines skipped. A missing file (or an empty
    // path) is an empty list; other read errors go to the caller and leave the list empty.
    void Load(const std::string& path, const CodePage& codePage, const TextCleaner& cleaner);

    // True when [pos, pos + length) of the text lies inside an occurrence of an allowed word (for a
    // marked word: the whole word it lies in). lowered is a text in small letters (the first
    // look); otherwise it is a cleaned text and the words are compared folded as the cleaner folds.
    bool Covers(std::string_view text, std::size_t pos, std::size_t length, bool lowered) const;

    bool empty() const { return words_.empty(); }

  private:
    struct Word {
        std::string lowered;
        std::string folded;
        ListEntry::Edge front;
        ListEntry::Edge back;
    };

    bool IsWordByte(char byte) const { return wordByte_[static_cast<unsigned char>(byte)]; }

    std::vector<Word> words_;
    std::array<bool, 256> wordByte_{};
};

}  // namespace quorvane
