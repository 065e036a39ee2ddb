#pragma once
// The admin's allowed words (chat_swearbot_allowfile): innocent words that hold a bad word, such as
// "Scunthorpe" or "assassin". A bad word found inside one of them is no bad word.

#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

class CodePage;
class TextCleaner;

class AllowedWords {
  public:
    // One word a line, spaces around it dropped, blank lines skipped. A missing file (or an empty
    // path) is an empty list; other read errors go to the caller and leave the list empty.
    void Load(const std::string& path, const CodePage& codePage, const TextCleaner& cleaner);

    // True when [pos, pos + length) of the text lies inside an occurrence of an allowed word.
    // lowered is a text in small letters (the first look); otherwise it is a cleaned text and the
    // words are compared folded as the cleaner folds.
    bool Covers(std::string_view text, std::size_t pos, std::size_t length, bool lowered) const;

    bool empty() const { return lowered_.empty(); }

  private:
    std::vector<std::string> lowered_;
    std::vector<std::string> folded_;
};

}  // namespace quorvane
