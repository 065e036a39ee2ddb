#pragma once
// A bot connected to the fake server with a bad-word list and, when given, allowed words read from
// real files; every decision of the filter is kept, and the filter's clock is the test's.

#include <chrono>
#include <string>
#include <vector>

#include "bot/core/CodePage.h"
#include "bot/features/ModerationDecision.h"
#include "tests/support/BotHarness.h"

namespace quorvane::test {

struct Moderated {
    BotHarness h;
    std::vector<ModerationDecision> decisions;
    std::chrono::system_clock::time_point now{
        std::chrono::sys_days{std::chrono::year{2025} / 6 / 1}};

    // words and allowed are bytes of the code page.
    explicit Moderated(const std::string& words, const std::string& allowed = {},
                       const char* codePage = "windows-1252") {
        h.bot.codePage = CodePage::Named(codePage);
        LoadedSettings& loaded = h.bot.loaded;
        loaded.cod_serverip = h.server.host();
        loaded.cod_serverport = h.server.port();
        loaded.chat_global_prefix = "P: ";
        loaded.chat_swearbot_enabled = true;
        loaded.chat_swearbot_message = "%n, mind your language";
        loaded.chat_swearbot_badwordfile = h.Path("badwords.txt");
        loaded.chat_swearbot_allowfile = h.Path("allowwords.txt");
        WriteBytes(h.Path("badwords.txt"), words);
        if (!allowed.empty()) {
            WriteBytes(h.Path("allowwords.txt"), allowed);
        }
        h.bot.badWords.SetClock([this] { return now; });
        h.bot.badWords.OnDecision = [this](const ModerationDecision& decision) {
            decisions.push_back(decision);
        };
        h.bot.badWords.LoadBadWords();
    }

    void Options(bool wholeWords, bool cleaned) {
        h.bot.loaded.chat_swearbot_wholewords = wholeWords;
        h.bot.loaded.chat_swearbot_normalise = cleaned;
    }

    // The entry the filter finds in a chat line (through OnChat, so as the log delivers it), or
    // an empty text when the line passes.
    std::string EntryFoundIn(const std::string& text, const PlayerRef& player = {3, "Ann"}) {
        decisions.clear();
        h.bot.badWords.OnChat(player, text);
        return decisions.empty() ? std::string() : decisions.back().entry;
    }

    // The entry found in a chat line with the switches off, with whole words, with the cleaned
    // look, and with both, in that order; the switches are left off.
    std::vector<std::string> EntryFoundEachWay(const std::string& text) {
        std::vector<std::string> found;
        for (const auto& [wholeWords, cleaned] :
             {std::pair{false, false}, {true, false}, {false, true}, {true, true}}) {
            Options(wholeWords, cleaned);
            found.push_back(EntryFoundIn(text));
        }
        Options(false, false);
        return found;
    }

    // The same for a line written in UTF-8, with the entry in UTF-8, for lists in other alphabets.
    std::string EntryFoundInUtf8(const std::string& utf8) {
        return h.bot.codePage.ToUtf8(EntryFoundIn(h.bot.codePage.FromUtf8(utf8)));
    }
};

}  // namespace quorvane::test
