#include "bot/features/RegexTest.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace quorvane {
namespace {

// ECMAScript reads $ as the very end only, \u and \x{..} as its own escapes, [] and [^] as
// classes, and a reference to a group that has not matched as the empty text. Texts are matched
// as characters, so letter case is ignored in every alphabet of the code page.
constexpr std::uint32_t kEcmaScriptOptions = PCRE2_CASELESS | PCRE2_DOLLAR_ENDONLY |
                                             PCRE2_ALT_BSUX | PCRE2_ALLOW_EMPTY_CLASS |
                                             PCRE2_MATCH_UNSET_BACKREF | PCRE2_UTF | PCRE2_UCP;

// A chat line is at most a few hundred bytes; a pattern that needs more backtracking than this on
// it is a runaway (nested repeats), and gives no match instead of holding up the bot.
constexpr std::uint32_t kMatchLimit = 1'000'000;
constexpr std::uint32_t kHeapLimitKiB = 16 * 1024;

struct MatchContextDeleter {
    void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};

// Shared by every pattern; never changed after it is made.
pcre2_match_context* LimitedMatchContext() {
    static const std::unique_ptr<pcre2_match_context, MatchContextDeleter> context = [] {
        std::unique_ptr<pcre2_match_context, MatchContextDeleter> made(
            pcre2_match_context_create(nullptr));
        pcre2_set_match_limit(made.get(), kMatchLimit);
        pcre2_set_depth_limit(made.get(), kMatchLimit);
        pcre2_set_heap_limit(made.get(), kHeapLimitKiB);
        return made;
    }();
    return context.get();
}

}  // namespace

struct CompiledPattern::Compiled {
    ~Compiled() {
        pcre2_match_data_free(matchData);
        pcre2_code_free(code);
    }
    pcre2_code* code = nullptr;
    // Reused by every test of this pattern; the bot tests on one thread.
    pcre2_match_data* matchData = nullptr;
};

CompiledPattern::CompiledPattern(std::string_view pattern, const CodePage& codePage)
    : compiled_(new Compiled), codePage_(&codePage) {
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    const std::string utf8 = codePage.ToUtf8(pattern);
    compiled_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(utf8.data()), utf8.size(),
                                    kEcmaScriptOptions, &errorCode, &errorOffset, nullptr);
    if (compiled_->code != nullptr) {
        // Compiled to machine code where the system allows: a chat line meets every command's
        // pattern. Without it the interpreter gives the same answers.
        pcre2_jit_compile(compiled_->code, PCRE2_JIT_COMPLETE);
        compiled_->matchData = pcre2_match_data_create_from_pattern(compiled_->code, nullptr);
    }
}

CompiledPattern::~CompiledPattern() = default;
CompiledPattern::CompiledPattern(CompiledPattern&&) noexcept = default;
CompiledPattern& CompiledPattern::operator=(CompiledPattern&&) noexcept = default;

bool CompiledPattern::Valid() const {
    return compiled_ && compiled_->code != nullptr && compiled_->matchData != nullptr;
}

bool CompiledPattern::Test(std::string_view text) const {
    return TestUtf8(codePage_->ToUtf8(text));
}

bool CompiledPattern::TestUtf8(std::string_view utf8) const {
    if (utf8.empty() || !Valid()) {
        return false;
    }
    // The code page's conversion always gives valid UTF-8.
    const auto match = [this, utf8](std::uint32_t options) {
        return pcre2_match(compiled_->code, reinterpret_cast<PCRE2_SPTR>(utf8.data()), utf8.size(),
                           0, PCRE2_NO_UTF_CHECK | options, compiled_->matchData,
                           LimitedMatchContext());
    };
    int result = match(0);
    if (result == PCRE2_ERROR_JIT_STACKLIMIT) {
        // The machine code's small stack ran out where the interpreter's heap does not.
        result = match(PCRE2_NO_JIT);
    }
    // Every negative result is a failure (no match, or a limit reached): no match.
    return result >= 0;
}

bool RegexTest(std::string_view text, std::string_view pattern, const CodePage& codePage) {
    if (text.empty()) {
        return false;
    }
    return CompiledPattern(pattern, codePage).Test(text);
}

}  // namespace quorvane
