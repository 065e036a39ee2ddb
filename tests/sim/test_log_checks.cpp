// Is the bot reading the log the server writes? The start's report on the server's log variables
// and the report of a log that stays quiet while players are on, against the simulated server.

#include <QtTest>

#include <algorithm>

#include <QCheckBox>

#include "bot/ui/MiscPage.h"
#include "tests/sim/SimBot.h"

using namespace std::chrono_literals;
using namespace quorvane;
using quorvane::test::BotSetup;
using quorvane::test::SimBot;

namespace {

const char* const kNoLog = "> The game server writes no log (g_log is empty)";
const char* const kOtherLog = "> The game server writes its log to \"";
const char* const kBuffered = "> The game server keeps its log lines in a buffer (g_logsync 0)";
// Unlike the other four prefixes, this one has no leading "> "; Reports matches all five the same
// way.
const char* const kSetSync = "The game server kept its log lines in a buffer (g_logsync 0): set ";
const char* const kQuiet = "> The log has not grown for 10 minutes while ";

// Options for tests that drive the server by hand: with eventsPerMinute at 0 only the test's own
// calls add lines, and logSync true means the start has nothing to report about buffering unless a
// test changes it.
sim::SimOptions ByHand() {
    sim::SimOptions options;
    options.eventsPerMinute = 0;
    options.logSync = true;
    return options;
}

// The messages that begin with one of the reports above.
QStringList Reports(const SimBot& s) {
    // Messages are scanned in order, and since none of the five prefixes begins another, each
    // message is added at most once.
    QStringList reports;
    for (const std::string& message : s.Messages()) {
        for (const char* report : {kNoLog, kOtherLog, kBuffered, kSetSync, kQuiet}) {
            if (message.starts_with(report)) {
                reports << QString::fromStdString(message);
            }
        }
    }
    return reports;
}

}  // namespace

class TestLogChecks : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // logSyncAfter is the text of g_logsync that the simulator holds once the bot has started, so
    // a row can check whether the bot changed it.
    void startReportsTheServersLogVariables_data() {
        QTest::addColumn<QString>("gLog");
        QTest::addColumn<bool>("logSync");
        QTest::addColumn<bool>("autoSetup");
        QTest::addColumn<QStringList>("reports");
        QTest::addColumn<QString>("logSyncAfter");
        QTest::newRow("a server writing the bot's log line by line: nothing to say")
            << "games_mp.log" << true << false << QStringList{} << "1";
        // The row expects no report, so a g_log with a folder and a different letter case must
        // still count as the file cod_logfile names.
        QTest::newRow("g_log names the same file in another folder and letter case: no report")
            << "main/Games_MP.log" << true << false << QStringList{} << "1";
        QTest::newRow("a server that writes no log")
            << "" << true << false
            << QStringList{QString::fromLatin1(kNoLog) +
                           ", so the bot sees nothing of the game: set g_log on the server to the "
                           "file that cod_logfile names"}
            << "1";
        QTest::newRow("a server that writes another file names both")
            << "other_mp.log" << true << false
            << QStringList{QString::fromLatin1(kOtherLog) +
                           "other_mp.log\" (g_log), but cod_logfile names \"games_mp.log\": the "
                           "bot "
                           "may be reading a log the server does not write"}
            << "1";
        QTest::newRow("a server that buffers its lines")
            << "games_mp.log" << false << false
            << QStringList{QString::fromLatin1(kBuffered) +
                           ", so they reach the bot late and in bursts: set g_logsync 1 on the "
                           "server, or tick \"Allow Quorvane to automatically set log file "
                           "cvars\" on the Misc page"}
            << "0";
        // When game_autologsetup is 1, the buffering report gives way to kSetSync and g_logsync
        // reads "1" afterwards, where the previous row leaves it at "0".
        QTest::newRow("a buffering server, the bot allowed to set the variable, is set to 1")
            << "games_mp.log" << false << true
            << QStringList{QString::fromLatin1(kSetSync) +
                           "g_logsync to 1, so each line reaches the bot at once"}
            << "1";
    }
    void startReportsTheServersLogVariables() {
        QFETCH(QString, gLog);
        QFETCH(bool, logSync);
        QFETCH(bool, autoSetup);
        QFETCH(QStringList, reports);
        QFETCH(QString, logSyncAfter);
        sim::SimOptions options = ByHand();
        options.logSync = logSync;
        BotSetup setup;
        // game_autologsetup is the setting behind the Misc page's box that lets the bot set log
        // variables itself.
        setup.more = {{"game_autologsetup", autoSetup ? "1" : "0"}};
        SimBot s(options, setup);
        // g_log is set before Start so that the start's queries read this value.
        s.sim->SetVariable("g_log", gLog.toStdString());
        s.Start();
        QCOMPARE(Reports(s), reports);
        // None of these reports stops the bot: the core stays active in every row.
        QVERIFY(s.bot.switches.CoreActive);
        QCOMPARE(QString::fromStdString(*s.sim->Variable("g_logsync")), logSyncAfter);
    }

    // The box is shown from the stored setting at start, and unticking it must write "0" for
    // game_autologsetup to settings.txt when the settings are saved.
    void theMiscPagesBoxIsStoredAndShown() {
        BotSetup setup;
        setup.more = {{"game_autologsetup", "1"}};
        SimBot s(ByHand(), setup);
        s.Start();
        QVERIFY(s.window.miscPage().chkAutoLogSetup->isChecked());
        s.window.miscPage().chkAutoLogSetup->setChecked(false);
        s.window.WriteSettings();
        QVERIFY(test::ReadBytes(s.Path("settings.txt")).find("\"game_autologsetup\",\"0\"") !=
                std::string::npos);
    }

    // The quiet period is cut to 300 ms, so each 400 ms wait followed by a Tick crosses it once.
    void quietLogWithPlayersOnIsReportedOncePerQuietSpell() {
        SimBot s(ByHand());
        const int slot = s.sim->Join("Walter");
        s.Start();
        s.bot.quietLog.SetQuietPeriodForTests(300ms);
        const auto quietFor = [&s](std::chrono::milliseconds wait) {
            QTest::qWait(static_cast<int>(wait.count()));
            s.Tick();
        };
        const QString report = QString::fromLatin1(kQuiet) +
                               "1 players are on the server: check that the game server writes "
                               "cod_logfile (g_log, g_logsync)";
        // Just after start the log has not been quiet long enough, so nothing is reported.
        s.Tick();
        QCOMPARE(Reports(s), QStringList{});
        quietFor(400ms);
        QCOMPARE(Reports(s), QStringList{report});
        // Two more quiet spans of 400 ms each bring no second report while the log stays
        // unchanged.
        quietFor(400ms);
        quietFor(400ms);
        QCOMPARE(Reports(s), QStringList{report});  // once per quiet spell

        // The log grows, so the watch starts over; then the server stops writing, the player
        // stays and goes on talking.
        s.sim->Say(slot, "hello");
        s.Tick();
        // From this moment the server stops writing, so the player's next line never reaches the
        // log and the watch sees no growth again.
        s.sim->ScheduleFault({sim::FaultKind::Quiet, s.sim->Now()});
        s.sim->AdvanceBy(1s);
        s.sim->Say(slot, "anyone there?");
        quietFor(400ms);
        // The second quiet spell is reported once, giving two reports in total.
        QCOMPARE(Reports(s), (QStringList{report, report}));
        QVERIFY(s.bot.switches.CoreActive && !s.bot.switches.FatalError);
    }

    // With no players on, a quiet log is never reported: 20 polls 50 ms apart span about five 200
    // ms quiet periods.
    void quietLogOnAnEmptyServerIsNoProblem() {
        SimBot s(ByHand());
        s.Start();
        s.bot.quietLog.SetQuietPeriodForTests(200ms);
        constexpr int kPolls = 20;
        for (int i = 0; i < kPolls; ++i) {
            QTest::qWait(50);
            s.Tick();
        }
        QCOMPARE(Reports(s), QStringList{});
        // The server was asked who is on, but not at every poll.
        const auto commands = s.Commands(s.startRequests, s.sim->rcon().received().size());
        const auto asked = std::count(commands.begin(), commands.end(), "status");
        // At least one status query is expected, but fewer than 10, so the player count is not
        // asked at every poll.
        QVERIFY2(asked >= 1 && asked < kPolls / 2, std::to_string(asked).c_str());
    }
};

// QTEST_MAIN builds the test program's main, which runs every private slot in declaration order.
QTEST_MAIN(TestLogChecks)
#include "test_log_checks.moc"
