// Cost of one chat line through the bad-word filter and the custom commands: 500 bad words and 200
// commands of mixed kinds (plain, wildcard, regular expression), a clean text that reaches the
// commands and matches none; the same with every option of the filter on (whole words, the cleaned
// look, 100 allowed words, warnings that add up, bans), also with a list of words of every initial.
// The lists that ship, English, Russian and Ukrainian, on a windows-1251 server with every option
// on, over clean lines of such a server (Cyrillic, English, both, a word the layout reading tries).
// And the same with a 100 000-character text and a command pattern of nested repeats, which must
// end at the match limit.

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "bot/core/CoreSwitches.h"
#include "bot/core/LoadedSettings.h"
#include "bot/core/ServerInfoCache.h"
#include "bot/core/ShippedLists.h"
#include "bot/features/BadWordFilter.h"
#include "bot/features/CustomCommands.h"
#include "bot/rcon/ChatCommands.h"
#include "bot/rcon/RconGateway.h"
#include "tests/support/WindowlessFrontend.h"

namespace {

// The bench never sends a command: a clean line that matches no command stays in the bot.
using SilentFrontend = quorvane::test::WindowlessFrontend;

struct ChatFeatures {
    QTemporaryDir dir;
    SilentFrontend frontend;
    quorvane::CoreSwitches switches;
    quorvane::LoadedSettings loaded;
    quorvane::ServerInfoCache serverInfo;
    quorvane::RconGateway gateway{frontend, switches, loaded};
    quorvane::ChatCommands chat{gateway, loaded};
    quorvane::CodePage codePage;
    quorvane::CustomCommands commands{chat, loaded, serverInfo, codePage,
                                      dir.path().toStdString() + "/"};
    quorvane::BadWordFilter badWords{
        chat,
        loaded,
        serverInfo,
        codePage,
        [](const quorvane::StatusText&) {},
        [this](const std::string& text, const quorvane::PlayerRef& player) {
            commands.HandleCommand(text, player);
        },
        [](const quorvane::PlayerRef&) { return false; }};

    explicit ChatFeatures(const char* codePageName, const std::string& extraCommand = {},
                          bool everyOption = false, bool wordsOfEveryInitial = false,
                          bool shippedLists = false) {
        codePage = quorvane::CodePage::Named(codePageName);
        if (everyOption) {
            loaded.chat_swearbot_wholewords = true;
            loaded.chat_swearbot_normalise = true;
            loaded.chat_swearbot_kickafter = 3;
            loaded.chat_swearbot_banminutes = 60;
            loaded.chat_swearbot_allowfile =
                dir.filePath(QStringLiteral("allowwords.txt")).toStdString();
            std::ofstream allowed(loaded.chat_swearbot_allowfile, std::ios::binary);
            for (int i = 0; i < 100; ++i) {
                allowed << "allowed" << i << "word\r\n";
            }
        }
        loaded.chat_swearbot_enabled = true;
        loaded.chat_swearbot_kickforbadnames = true;
        loaded.chat_customcommands_enabled = true;
        loaded.chat_swearbot_badwordfile =
            dir.filePath(QStringLiteral("badwords.txt")).toStdString();
        if (shippedLists) {
            const auto lists = quorvane::ReadStarterLists(
                quorvane::ShippedListsFolder(QUORVANE_PROGRAM_FOLDER), codePage);
            std::filesystem::remove(loaded.chat_swearbot_allowfile);
            quorvane::WriteStarterLists(lists, loaded.chat_swearbot_badwordfile,
                                        loaded.chat_swearbot_allowfile);
        } else {
            std::ofstream words(loaded.chat_swearbot_badwordfile, std::ios::binary);
            for (int i = 0; i < 500; ++i) {
                if (wordsOfEveryInitial) {
                    // Five to eight letters from a fixed sequence, so every letter starts some.
                    std::string word;
                    for (int k = 0; k < 5 + i % 4; ++k) {
                        word += static_cast<char>('a' + (i * 7 + k * 13 + i / 26) % 26);
                    }
                    words << word << "\r\n";
                } else {
                    words << "badword" << i << "x\r\n";
                }
            }
        }
        badWords.LoadBadWords();

        std::vector<quorvane::CustomCommand> table;
        for (int i = 0; i < 200; ++i) {
            const std::string n = std::to_string(i);
            switch (i % 3) {
                case 0:
                    table.push_back({"!info" + n, "plain " + n});
                    break;
                case 1:
                    table.push_back({"!map" + n + "*", "wildcard " + n});
                    break;
                default:
                    table.push_back({"^(!rule" + n + "|!r" + n + ")$", "regex " + n});
                    break;
            }
        }
        if (!extraCommand.empty()) {
            table.push_back({extraCommand, "never"});
        }
        table.emplace_back();
        commands.SetCommandTable(std::move(table));
    }
};

// The same line under each code page; the Windows-1251 line is Cyrillic ("good game all, see you
// on the next map").
void BM_CleanChatLine(benchmark::State& state, const char* codePageName, const std::string& text) {
    ChatFeatures features(codePageName);
    const quorvane::PlayerRef player{5, "^1Some^7Player"};
    for (auto _ : state) {
        features.badWords.OnChat(player, text);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_CleanChatLine, windows_1252, "windows-1252",
                  std::string("gg all, nice round on carentan, see you next map"))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CleanChatLine, windows_1251, "windows-1251",
                  std::string("\xF5\xEE\xF0\xEE\xF8\xE0\xFF \xE8\xE3\xF0\xE0 \xE2\xF1\xE5\xEC, "
                              "\xE4\xEE \xE2\xF1\xF2\xF0\xE5\xF7\xE8 \xED\xE0 \xF1\xEB\xE5\xE4\xF3"
                              "\xFE\xF9\xE5\xE9 \xEA\xE0\xF0\xF2\xE5"))
    ->Unit(benchmark::kMicrosecond);

// Whole words, the cleaned look (a second pass, as the line is clean), allowed words, offence
// counting and bans all on; and the list of words of every initial with the options as they come.
void BM_CleanChatLineOptions(benchmark::State& state, bool everyOption, bool wordsOfEveryInitial) {
    ChatFeatures features("windows-1252", {}, everyOption, wordsOfEveryInitial);
    const quorvane::PlayerRef player{5, "^1Some^7Player"};
    const std::string text("gg all, nice round on carentan, see you next map");
    for (auto _ : state) {
        features.badWords.OnChat(player, text);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_CleanChatLineOptions, every_option, true, false)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CleanChatLineOptions, words_of_every_initial, false, true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CleanChatLineOptions, words_of_every_initial_every_option, true, true)
    ->Unit(benchmark::kMicrosecond);

// filterOnly: the filter's search of the line and the name alone, without the commands.
void BM_ShippedListsEveryOption(benchmark::State& state, bool filterOnly) {
    ChatFeatures features("windows-1251", {}, true, false, true);
    const quorvane::PlayerRef player{5, "^1Some^7Player"};
    std::vector<std::string> lines;
    for (const char* utf8 :
         {"хорошая игра всем, до встречи на следующей карте",
          "gg all, nice round on carentan, see you next map", "кто на B? ok, copy, идём через мост",
          "треба йти, команда молодцы", "lol sorry, ping 200 today"}) {
        lines.push_back(features.codePage.FromUtf8(utf8));
    }
    std::size_t next = 0;
    for (auto _ : state) {
        if (filterOnly) {
            benchmark::DoNotOptimize(features.badWords.FindBadWord(lines[next]));
            benchmark::DoNotOptimize(features.badWords.FindBadWord("SomePlayer"));
        } else {
            features.badWords.OnChat(player, lines[next]);
        }
        next = (next + 1) % lines.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_ShippedListsEveryOption, with_commands, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ShippedListsEveryOption, filter_only, true)->Unit(benchmark::kMicrosecond);

void BM_LongChatLineAgainstNestedRepeats(benchmark::State& state) {
    ChatFeatures features("windows-1252", "^((a+)+)$");
    const quorvane::PlayerRef player{5, "Player"};
    const std::string text = std::string(100'000, 'a') + "b";
    for (auto _ : state) {
        features.badWords.OnChat(player, text);
    }
}
BENCHMARK(BM_LongChatLineAgainstNestedRepeats)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
