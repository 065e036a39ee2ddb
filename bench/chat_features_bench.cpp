// Cost of one chat line through the bad-word filter and the custom commands: 500 bad words and 200
// commands of mixed kinds (plain, wildcard, regular expression), a clean text that reaches the
// commands and matches none. And the same with a 100 000-character text and a command pattern of
// nested repeats, which must end at the match limit.

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <fstream>

#include "bot/core/CoreSwitches.h"
#include "bot/core/LoadedSettings.h"
#include "bot/core/ServerInfoCache.h"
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
    quorvane::CustomCommands commands{chat, loaded, serverInfo, dir.path().toStdString() + "/"};
    quorvane::BadWordFilter badWords{
        chat,
        loaded,
        serverInfo,
        [](const quorvane::StatusText&) {},
        [this](const std::string& text, const quorvane::PlayerRef& player) {
            commands.HandleCommand(text, player);
        },
        [](const quorvane::PlayerRef&) { return false; }};

    explicit ChatFeatures(const std::string& extraCommand = {}) {
        loaded.chat_swearbot_enabled = true;
        loaded.chat_swearbot_kickforbadnames = true;
        loaded.chat_customcommands_enabled = true;
        loaded.chat_swearbot_badwordfile =
            dir.filePath(QStringLiteral("badwords.txt")).toStdString();
        {
            std::ofstream words(loaded.chat_swearbot_badwordfile, std::ios::binary);
            for (int i = 0; i < 500; ++i) {
                words << "badword" << i << "x\r\n";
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

void BM_CleanChatLine(benchmark::State& state) {
    ChatFeatures features;
    const quorvane::PlayerRef player{5, "^1Some^7Player"};
    const std::string text = "gg all, nice round on carentan, see you next map";
    for (auto _ : state) {
        features.badWords.OnChat(player, text);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CleanChatLine)->Unit(benchmark::kMicrosecond);

void BM_LongChatLineAgainstNestedRepeats(benchmark::State& state) {
    ChatFeatures features("^((a+)+)$");
    const quorvane::PlayerRef player{5, "Player"};
    const std::string text = std::string(100'000, 'a') + "b";
    for (auto _ : state) {
        features.badWords.OnChat(player, text);
    }
}
BENCHMARK(BM_LongChatLineAgainstNestedRepeats)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
