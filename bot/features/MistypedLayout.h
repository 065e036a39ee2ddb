#pragma once
// Cyrillic typed with the keyboard left in the English layout: ",kz" is what the keys of "бля"
// give on a Russian (ЙЦУКЕН) keyboard set to English. The bad-word filter reads such words back
// as typed on the Russian and on the Ukrainian layout.

#include <array>
#include <string>
#include <string_view>

namespace quorvane {

class CodePage;

class MistypedLayout {
  public:
    enum class Layout { Russian, Ukrainian };

    // No layout: reads nothing.
    MistypedLayout() = default;
    // The layouts in the letters of the code page; none on a code page without Cyrillic.
    explicit MistypedLayout(const CodePage& codePage);

    bool Available() const { return available_; }

    // The text with every word made of Latin letters, digits and punctuation read as typed on the
    // layout, in small letters, byte for byte, so each letter stays in its place; other words and
    // the blanks between words as they are. Empty when no word was read.
    std::string Read(std::string_view text, Layout layout) const;

    // "Russian", "Ukrainian".
    static const char* Name(Layout layout);

  private:
    std::array<std::array<char, 256>, 2> letterOfKey_{};
    bool available_ = false;
};

}  // namespace quorvane
