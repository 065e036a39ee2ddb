// Feeds arbitrary command names and chat lines to the custom commands' matching: the input up to
// its first line feed is a command name as an admin could write it, the rest a chat line. Building
// the pattern, compiling it and testing the line may never crash or hang, whatever the name (a
// runaway pattern ends at the match limit with no match).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bot/features/CustomCommands.h"
#include "bot/features/RegexTest.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Regular-expression syntax that the wildcard escaping leaves alone.
bool HoldsSyntax(std::string_view name) {
    return name.find_first_of("(){}+") != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\n');
    const std::string name(input.substr(0, split));
    const std::string_view text =
        split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

    const std::string pattern = quorvane::BuildPattern(name);
    const bool asWritten = name.starts_with("^(") || name.ends_with(")$");
    Require(asWritten ? pattern == name
                      : pattern.starts_with("^(") && pattern.ends_with(")$") &&
                            pattern.size() >= name.size() + 4);

    const quorvane::CompiledPattern compiled(pattern);
    const bool matches = compiled.Test(text);
    // Compiled once or for each test, the answer is the same.
    Require(quorvane::RegexTest(text, pattern) == matches);
    Require(!text.empty() || !matches);

    // The name taken as an expression of its own, as the settings pages check it.
    (void)quorvane::RegexTest(text, name);

    // A name of wildcards and literal characters always compiles, and a non-empty one matches
    // itself typed as the chat line (its * and ? stand for themselves too).
    if (!asWritten && !HoldsSyntax(name) && name.find('*') == std::string::npos) {
        Require(compiled.Valid());
        Require(compiled.Test(name) == !name.empty());
    }
    return 0;
}
