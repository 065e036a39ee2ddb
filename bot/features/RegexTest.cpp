#include "bot/features/RegexTest.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace quorvane {
namespace {

// ECMAScript reads $ as the very end only, \u and \x{..} as its own escapes, [] and [^] as
// classes, and a reference to a group that has not matched as the empty text.
constexpr std::uint32_t kEcmaScriptOptions = PCRE2_CASELESS | PCRE2_DOLLAR_ENDONLY |
                                             PCRE2_ALT_BSUX | PCRE2_ALLOW_EMPTY_CLASS |
                                             PCRE2_MATCH_UNSET_BACKREF;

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

CompiledPattern::CompiledPattern(std::string_view pattern) : compiled_(new Compiled) {
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    compiled_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                    kEcmaScriptOptions, &errorCode, &errorOffset, nullptr);
    if (compiled_->code != nullptr) {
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
    if (text.empty() || !Valid()) {
        return false;
    }
    const int result = pcre2_match(compiled_->code, reinterpret_cast<PCRE2_SPTR>(text.data()),
                                   text.size(), 0, 0, compiled_->matchData, LimitedMatchContext());
    // Every negative result is a failure (no match, or a limit reached): no match.
    return result >= 0;
}

bool RegexTest(std::string_view text, std::string_view pattern) {
    if (text.empty()) {
        return false;
    }
    return CompiledPattern(pattern).Test(text);
}

}  // namespace quorvane
