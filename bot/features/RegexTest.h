#pragma once
// Regular expressions as the admin writes them for custom commands: ECMAScript syntax, letter case
// ignored by the server's code page, a yes-or-no answer whether the pattern matches somewhere in
// the text. PCRE2 does the matching on the texts' characters (UTF-8, Unicode properties), with a
// match limit, so no pattern and no chat line can hold the bot up.

#include <memory>
#include <string>
#include <string_view>

#include "bot/core/CodePage.h"

namespace quorvane {

// A pattern compiled once and tested against many texts.
class CompiledPattern {
  public:
    // pattern is in the code page's bytes.
    explicit CompiledPattern(std::string_view pattern,
                             const CodePage& codePage = CodePage::Default());
    ~CompiledPattern();
    CompiledPattern(CompiledPattern&&) noexcept;
    CompiledPattern& operator=(CompiledPattern&&) noexcept;

    // False for the empty text, for a pattern that did not compile, and for a match that ran past
    // the match limit; true when the pattern matches somewhere in the text.
    bool Test(std::string_view text) const;
    // The same for a text already converted to UTF-8 with this pattern's code page, for testing
    // one text against many patterns.
    bool TestUtf8(std::string_view utf8) const;

    bool Valid() const;

  private:
    struct Compiled;
    std::unique_ptr<Compiled> compiled_;
    const CodePage* codePage_;
};

// One test of text against pattern, compiled for this test only.
bool RegexTest(std::string_view text, std::string_view pattern,
               const CodePage& codePage = CodePage::Default());

}  // namespace quorvane
