#pragma once
// Regular expressions as the admin writes them for custom commands: ECMAScript syntax, letter case
// ignored, a yes-or-no answer whether the pattern matches somewhere in the text. PCRE2 does the
// matching, with a match limit, so no pattern and no chat line can hold the bot up.

#include <memory>
#include <string>
#include <string_view>

namespace quorvane {

// A pattern compiled once and tested against many texts.
class CompiledPattern {
  public:
    explicit CompiledPattern(std::string_view pattern);
    ~CompiledPattern();
    CompiledPattern(CompiledPattern&&) noexcept;
    CompiledPattern& operator=(CompiledPattern&&) noexcept;

    // False for the empty text, for a pattern that did not compile, and for a match that ran past
    // the match limit; true when the pattern matches somewhere in the text.
    bool Test(std::string_view text) const;

    bool Valid() const;

  private:
    struct Compiled;
    std::unique_ptr<Compiled> compiled_;
};

// One test of text against pattern, compiled for this test only.
bool RegexTest(std::string_view text, std::string_view pattern);

}  // namespace quorvane
