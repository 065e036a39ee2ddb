// The moderation and chat features through the whole bot: log lines appended to a real log file,
// the master timer's ticks, the real control library and a fake game server that records every
// command the bot sends.

#include <QtTest>
#include <chrono>
#include <string>
#include <vector>

#include "tests/support/BotHarness.h"

using namespace quorvane;
using quorvane::test::AppendBytes;
using quorvane::test::BotHarness;
using quorvane::test::WriteBytes;
using Commands = std::vector<std::string>;

namespace {

constexpr const char* kPrefix = "^4|^7Quorv^9ane^4|^9 - ";

// A start with the three list files and the features on; extra pairs replace the defaults.
void StartWithFeatures(BotHarness& h,
                       const std::vector<std::pair<std::string, std::string>>& extra = {}) {
    WriteBytes(h.Path("badwords.txt"), "darn\r\nheck\r\n");
    WriteBytes(h.Path("customcmd.txt"), "\"!nextmap\",\"Next map: %m (%g)\"\r\n");
    WriteBytes(h.Path("adverts.txt"), "A\r\nB\r\nC");
    std::vector<std::pair<std::string, std::string>> pairs{
        {"log_interval", "2000"},
        {"chat_swearbot_enabled", "1"},
        {"chat_swearbot_method", "0"},
        {"chat_swearbot_kickforbadnames", "1"},
        {"chat_customcommands_enabled", "1"},
        {"chat_command_min_delay", "10"},
        {"chat_welcomeplayers", "1"},
        {"chat_ads_enabled", "1"},
        {"chat_ads_interval", "15"},
        {"chat_startup_msg", "0"},
    };
    pairs.insert(pairs.end(), extra.begin(), extra.end());
    h.PrepareFolder(pairs);
    h.bot.core.StartCore();
    QVERIFY(h.bot.switches.CoreActive);
}

// Commands the server received since the mark, without the start's own queries.
Commands CommandsSince(const BotHarness& h, std::size_t mark) {
    const Commands all = h.Commands();
    return {all.begin() + static_cast<std::ptrdiff_t>(mark), all.end()};
}

// Appends log lines and lets the master timer read them.
void LogAndTick(BotHarness& h, const std::string& lines) {
    AppendBytes(h.Path("games_mp.log"), lines);
    h.bot.masterTimer.Tick();
}

}  // namespace

class TestFeaturesEndToEnd : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // The one test that keeps the real pause: a swearer is warned and kicked, each command a
    // second after the one before, and the line reaches no command.
    void swearerIsWarnedThenKickedOneSecondApart() {
        BotHarness h;
        StartWithFeatures(h, {{"game_pb", "1"}});
        h.bot.gateway.SetCommandPauseForTests(1.0);
        const std::size_t mark = h.Commands().size();
        LogAndTick(h, " 12:01 say;0;5;Rude;\x15what the HECK !nextmap\n");
        const std::string warning =
            std::string("^1Rude^1, do not use bad language on this server!");
        QCOMPARE(CommandsSince(h, mark), (Commands{"tell 5 " + std::string(kPrefix) + warning,
                                                   "pb_sv_kick 6 2 Kicked by Quorvane"}));
        const auto& received = h.server.received();
        const auto gap = received.back().arrival - received[received.size() - 2].arrival;
        QVERIFY(gap >= std::chrono::milliseconds(990));
        QVERIFY(!h.bot.switches.FatalError);
    }

    void withoutPunkBusterTheKickIsTheGamesOwn() {
        BotHarness h;
        StartWithFeatures(h, {{"game_pb", "0"}});
        const std::size_t mark = h.Commands().size();
        LogAndTick(h,
                   " 12:01 sayteam;0;3;Rude;\x15"
                   "darn\n");
        const Commands sent = CommandsSince(h, mark);
        QCOMPARE(sent.size(), std::size_t{2});
        QVERIFY(sent[0].starts_with("tell 3 "));
        QCOMPARE(sent[1], std::string("clientkick 3"));
    }

    // The answer goes to everybody with the prefix; a second command inside the delay is dropped.
    void nextMapIsAnsweredOnceWithinTheDelay() {
        BotHarness h;
        StartWithFeatures(h);
        const std::size_t mark = h.Commands().size();
        LogAndTick(h, " 12:01 say;0;4;Ann;\x15!NextMap\n 12:02 say;0;6;Bob;\x15!nextmap\n");
        QCOMPARE(CommandsSince(h, mark),
                 (Commands{"say " + std::string(kPrefix) + "Next map: mp_carentan (sd)"}));
    }

    // With log_interval 2000 and an interval of 15 s, the threshold is 7.5 ticks: the count goes
    // up on eight ticks and the ninth posts.
    void broadcastsGoOutAtTheThresholdInFileOrder() {
        BotHarness h;
        StartWithFeatures(h);
        const std::size_t mark = h.Commands().size();
        std::vector<int> postedAt;
        for (int tick = 1; tick <= 27; ++tick) {
            const std::size_t before = h.Commands().size();
            h.bot.masterTimer.Tick();
            if (h.Commands().size() > before) {
                postedAt.push_back(tick);
            }
        }
        QCOMPARE(postedAt, (std::vector<int>{9, 18, 27}));
        const std::string say = "say " + std::string(kPrefix);
        QCOMPARE(CommandsSince(h, mark), (Commands{say + "B", say + "C", say + "A"}));
    }

    // A short list and a short interval are corrected for this run only.
    void startCorrectsRandomOrderAndInterval() {
        BotHarness h;
        StartWithFeatures(h, {{"chat_ads_interval", "10"}, {"chat_ads_randomorder", "1"}});
        const auto messages = h.Messages();
        QVERIFY(std::find(messages.begin(), messages.end(),
                          "You have less than five broadcasts, so random ordering has been "
                          "switched off") != messages.end());
        QVERIFY(std::find(messages.begin(), messages.end(),
                          "You have configured less than 15 seconds between broadcasts, resetting "
                          "to 15.") != messages.end());
        QVERIFY(!h.bot.loaded.chat_ads_randomorder);
        QCOMPARE(h.bot.loaded.chat_ads_interval, 15);
        QCOMPARE(h.bot.settings.GetSetting("chat_ads_interval", ""), std::string("10"));
    }

    void joiningPlayersAreGreetedAndBadNamesKicked() {
        BotHarness h;
        StartWithFeatures(h);
        const std::size_t mark = h.Commands().size();
        LogAndTick(h, "  0:10 J;0;2;Ann\n  0:11 J;0;7;Darn^1Kid\n");
        const std::string say = "say " + std::string(kPrefix);
        QCOMPARE(
            CommandsSince(h, mark),
            (Commands{say + "Welcome to the server, Ann", say + "Welcome to the server, Darn^1Kid",
                      "tell 7 " + std::string(kPrefix) +
                          "^1Darn^1Kid^1, do not use bad language on this server!",
                      "clientkick 7"}));
        QVERIFY(!h.bot.switches.FatalError);
    }

    // The defaults: no list files, filter and greetings off. Joins and chat must not stop the bot.
    void defaultConfigurationSurvivesJoinsAndChat() {
        BotHarness h;
        h.PrepareFolder();
        std::filesystem::remove(h.Path("badwords.txt"));
        h.bot.core.StartCore();
        QVERIFY(h.bot.switches.CoreActive);
        const std::size_t mark = h.Commands().size();
        LogAndTick(h, "  0:10 J;0;2;Ann\n  0:12 say;0;2;Ann;\x15hello !nextmap\n");
        h.bot.masterTimer.Tick();
        QVERIFY(!h.bot.switches.FatalError);
        QVERIFY(h.bot.masterTimer.Enabled());
        QCOMPARE(CommandsSince(h, mark), Commands{});
    }

    void startReportsEachList() {
        BotHarness h;
        StartWithFeatures(h);
        const auto messages = h.Messages();
        for (const std::string& expected :
             {std::string("Loading broadcasts..."),
              "Loading bad words from " + h.Path("badwords.txt"),
              "Loading custom commands from " + h.Path("customcmd.txt")}) {
            QVERIFY2(std::find(messages.begin(), messages.end(), expected) != messages.end(),
                     expected.c_str());
        }
    }
};

QTEST_MAIN(TestFeaturesEndToEnd)
#include "test_features_end_to_end.moc"
