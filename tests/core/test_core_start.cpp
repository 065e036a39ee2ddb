// Start and stop of the core as the operator sees them in the status log, with the real window in a
// temporary program folder.

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <filesystem>

#include "tests/support/BotHarness.h"

using namespace quorvane;
using quorvane::test::BotHarness;
using quorvane::test::ReadBytes;
using quorvane::test::WriteBytes;
using quorvane::testing::FakeGameServer;
using Messages = std::vector<std::string>;

// Each test builds its own BotHarness and reads the status log back through Messages(). It
// compares that log whole, by its last entries, or from a point recorded with Mark(). It also
// checks the switches, the loaded values, the master timer and the Apply button.
class TestCoreStart : public QObject {
    Q_OBJECT

    static Messages Opening(const BotHarness& h) {
        return {"Starting Quorvane core...", "Loaded timer module",
                "Loading settings from " + h.Path("settings.txt")};
    }

  private Q_SLOTS:
    // With no settings file written, the start logs a hint naming the file to create, then load
    // error 53. The "()" after that error is the empty stage. The core stays inactive, FatalError
    // is set and Apply stays enabled.
    void withoutSettingsFileTheLoadErrorHasAnEmptyStage() {
        BotHarness h;
        h.bot.core.StartCore();
        Messages expected = Opening(h);
        expected.push_back("> No settings file found: create " + h.Path("settings.txt") +
                           " with one \"key\",\"value\" pair per line");
        expected.push_back("> An error occurred while loading: 53 File not found ()");
        expected.push_back("> Starting again in 10 s");
        QCOMPARE(h.Messages(), expected);
        QVERIFY(!h.bot.switches.CoreActive);
        QVERIFY(h.bot.switches.FatalError);
        QVERIFY(h.window.cmdApply().isEnabled());
    }

    // A line that cannot be read is named before the error, blank lines counted as the editor
    // shows them.
    void unreadableSettingsLineIsNamed() {
        BotHarness h;
        WriteBytes(h.Path("settings.txt"), "\"log_interval\",\"5000\"\r\n\r\n\"cod_logfile\"\r\n");
        h.bot.core.StartCore();
        const Messages messages = h.Messages();
        // This guard comes before taking the last three entries, so that end() - 3 stays inside
        // the vector.
        QVERIFY(messages.size() >= 3);
        QCOMPARE(Messages(messages.end() - 3, messages.end()),
                 (Messages{"> The error arose at settings.txt line 3",
                           "> An error occurred while loading: 62 Input past end of file ()",
                           "> Starting again in 10 s"}));
    }

    // A value that does not convert is named with its field and key; a key=value line and an
    // unknown key are warned about by their lines, and the start goes on past them.
    void aBadValueAndLinesThatAreNoPairsAreNamed() {
        BotHarness h;
        WriteBytes(h.Path("settings.txt"),
                   "# the server\r\ncod_serverip=127.0.0.1\r\n\"cod_server_port\",\"1\"\r\n"
                   "\"cod_serverport\",\"28960x\"\r\n");
        h.bot.core.StartCore();
        const Messages messages = h.Messages();
        QVERIFY(messages.size() >= 6);
        QCOMPARE(Messages(messages.begin() + 4, messages.begin() + 6),
                 (Messages{"> Warning - settings.txt line 2: \"cod_serverip=127.0.0.1\" is not a "
                           "\"key\",\"value\" pair; write it as \"cod_serverip\",\"127.0.0.1\"",
                           "> Warning - settings.txt line 3: cod_server_port: unknown key, did you "
                           "mean cod_serverport?"}));
        // The conversion error quotes the value and names the field, the key and the allowed range
        // 1 to 65535. Its stage reads 0-1, the same stage that conversionErrorNamesTheLoadStage
        // expects for chat_usetell.
        QCOMPARE(Messages(messages.end() - 3, messages.end()),
                 (Messages{"> The error arose at settings.txt: Server port (cod_serverport) "
                           "\"28960x\" is not a whole number from 1 to 65535",
                           "> An error occurred while loading: 13 Type mismatch (0-1)",
                           "> Starting again in 10 s"}));
    }

    // What goes wrong on a first run ends the start with the out-of-range error of the reply that
    // holds no value; the line before it says what to fix.
    void firstRunErrorsSayWhatToFix_data() {
        // Each row gives the password to write, whether the port should point at nothing, and the
        // cause line expected. The cause may hold %1, which cause.arg(port) fills with the port
        // actually used.
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("closedPort");
        QTest::addColumn<QString>("cause");
        QTest::newRow("the server rejects the rcon password")
            << QStringLiteral("wrong") << false
            << QStringLiteral(
                   "> The game server rejected the rcon password: check cod_rconpassword in "
                   "settings.txt");
        // QString() turns into an empty cod_rconpassword value through toStdString().
        QTest::newRow("no rcon password in the settings")
            << QString() << false
            << QStringLiteral(
                   "> No rcon password is set: add the server's rcon password to settings.txt as "
                   "cod_rconpassword");
        QTest::newRow("nothing listens on the server's port")
            << QStringLiteral("secret") << true
            << QStringLiteral(
                   "> The rcon request to 127.0.0.1 port %1 could not be sent or was refused: "
                   "check cod_serverip and cod_serverport in settings.txt, and that the game "
                   "server runs");
    }
    void firstRunErrorsSayWhatToFix() {
        QFETCH(QString, password);
        QFETCH(bool, closedPort);
        QFETCH(QString, cause);
        BotHarness h;
        // The server always wants "secret". The first two rows are therefore refused, while the
        // third sends the right password to a port with no listener.
        h.server.RequirePassword("secret");
        // The port is kept in a variable because the expected cause line needs it again.
        const std::int32_t port = closedPort ? FakeGameServer::ClosedPort() : h.server.port();
        h.PrepareFolder({{"cod_rconpassword", password.toStdString()},
                         {"cod_serverport", std::to_string(port)}});
        h.bot.core.StartCore();
        const Messages messages = h.Messages();
        QVERIFY(messages.size() >= 3);
        // In every row the start ends with error 9 at stage 0-2 and the restart notice, and only
        // the line before them differs.
        QCOMPARE(Messages(messages.end() - 3, messages.end()),
                 (Messages{cause.arg(port).toStdString(),
                           "> An error occurred while loading: 9 Subscript out of range (0-2)",
                           "> Starting again in 10 s"}));
        QVERIFY(!h.bot.switches.CoreActive);
    }

    // A password the server would cut at its first blank is said to be unusable, and never sent.
    void rconPasswordWithABlankIsAConfigError_data() {
        QTest::addColumn<QString>("password");
        QTest::newRow("a password with a space") << QStringLiteral("two words");
        QTest::newRow("a password with a tab") << QStringLiteral("tab\tseparated");
    }
    // The fake server is set to want this very password. Its empty received() list therefore shows
    // that nothing was sent, not that the password failed.
    void rconPasswordWithABlankIsAConfigError() {
        QFETCH(QString, password);
        BotHarness h;
        h.server.RequirePassword(password.toStdString());
        h.PrepareFolder({{"cod_rconpassword", password.toStdString()}});
        h.bot.core.StartCore();
        const Messages messages = h.Messages();
        // The config error must appear exactly once. The start then ends with the generic
        // cannot-continue line rather than a numbered load error.
        QVERIFY(std::ranges::count(messages,
                                   std::string("> Config error - cod_rconpassword holds a blank or "
                                               "a double quote, which game servers do not "
                                               "accept")) == 1);
        QVERIFY(messages.size() >= 2);
        QCOMPARE(Messages(messages.end() - 2, messages.end()),
                 (Messages{"> Quorvane cannot continue because a previous error occurred",
                           "> Starting again in 10 s"}));
        QVERIFY(h.server.received().empty());
        QVERIFY(!h.bot.switches.CoreActive);
    }

    // An empty cod_logfile gives two config errors: the missing path, and the failed lookup of the
    // empty path, which prints nothing after the colon. The whole log is compared, so no later
    // step may log anything, and the master timer stays off.
    void emptyLogPathReportsBothConfigErrorsThenCannotContinue() {
        BotHarness h;
        h.PrepareFolder({{"cod_logfile", ""}});
        h.bot.core.StartCore();
        Messages expected = Opening(h);
        expected.insert(
            expected.end(),
            {"Validating settings...", "> Config error - you haven't specified a log file path!",
             "> Config error - cannot find the logfile: ",
             "> Quorvane cannot continue because a previous error occurred",
             "> Starting again in 10 s"});
        QCOMPARE(h.Messages(), expected);
        QVERIFY(!h.bot.switches.CoreActive);
        QVERIFY(h.bot.switches.FatalError);
        QVERIFY(!h.bot.masterTimer.Enabled());
        QVERIFY(h.window.cmdApply().isEnabled());
    }

    // Both chat features are switched on in the settings and the three list files are removed.
    // Custom commands are expected off as well once their file is gone.
    void missingListFilesSwitchOnlyTheirFeatureOff() {
        BotHarness h;
        h.PrepareFolder({{"chat_ads_enabled", "1"}, {"chat_swearbot_enabled", "1"}});
        for (const char* name : {"customcmd.txt", "adverts.txt", "badwords.txt"}) {
            std::filesystem::remove(h.Path(name));
        }
        h.bot.core.StartCore();
        const Messages messages = h.Messages();
        // The three warnings are expected at entries 4 to 6 in this order: custom commands,
        // broadcasts, bad words. Being warnings, they leave FatalError false.
        const Messages warnings(messages.begin() + 4, messages.begin() + 7);
        QCOMPARE(warnings,
                 (Messages{"> Warning - cannot find the custom commands file: " +
                               h.Path("customcmd.txt") +
                               ", custom commands have been disabled automatically",
                           "> Warning - cannot find the broadcasts file: " + h.Path("adverts.txt") +
                               ", broadcasts have been disabled automatically",
                           "> Warning - cannot find the bad words file: " + h.Path("badwords.txt") +
                               ", badwords have been disabled automatically"}));
        QVERIFY(!h.bot.loaded.chat_customcommands_enabled);
        QVERIFY(!h.bot.loaded.chat_ads_enabled);
        QVERIFY(!h.bot.loaded.chat_swearbot_enabled);
        QVERIFY(!h.bot.switches.FatalError);
        // Only the loaded values change: the file keeps what the admin configured.
        QVERIFY(ReadBytes(h.Path("settings.txt")).find("\"chat_ads_enabled\",\"1\"") !=
                std::string::npos);
    }

    // 1000 ms is below the 2 second floor. The start logs the warning once, rewrites the line in
    // settings.txt as 2000 ending in CRLF, and runs the master timer at 2000.
    void shortLogIntervalIsRaisedInTheFileAndTheTimer() {
        BotHarness h;
        h.PrepareFolder({{"log_interval", "1000"}});
        h.bot.core.StartCore();
        const Messages messages = h.Messages();
        QCOMPARE(
            std::count(messages.begin(), messages.end(),
                       "> Warning - Logfile interval period was set to less than 2 seconds, it was "
                       "changed automatically to 2 seconds."),
            1);
        QVERIFY(ReadBytes(h.Path("settings.txt")).find("\"log_interval\",\"2000\"\r\n") !=
                std::string::npos);
        QCOMPARE(h.bot.masterTimer.Interval(), 2000);
    }

    // -5 is replaced by 2 both in the file and in the loaded std::int16_t, with a single warning.
    void negativeKickLengthIsResetToTwo() {
        BotHarness h;
        h.PrepareFolder({{"game_pb_kicklength", "-5"}});
        h.bot.core.StartCore();
        const Messages messages = h.Messages();
        QCOMPARE(std::count(messages.begin(), messages.end(),
                            "> Warning - The PB kick length was negative, resetting to 2"),
                 1);
        QVERIFY(ReadBytes(h.Path("settings.txt")).find("\"game_pb_kicklength\",\"2\"\r\n") !=
                std::string::npos);
        QCOMPARE(h.bot.loaded.game_pb_kicklength, std::int16_t(2));
    }

    // "Yes" does not convert for chat_usetell. The second-to-last entry is checked because the
    // last one is the restart notice.
    void conversionErrorNamesTheLoadStage() {
        BotHarness h;
        h.PrepareFolder({{"chat_usetell", "Yes"}});
        h.bot.core.StartCore();
        const Messages messages = h.Messages();
        QVERIFY(messages.size() >= 2);
        QCOMPARE(messages.end()[-2],
                 std::string("> An error occurred while loading: 13 Type mismatch (0-1)"));
        QVERIFY(!h.bot.switches.CoreActive);
    }

    void startWhileRunningAndStopWhileStopped() {
        BotHarness h;
        // StopCore before any start only logs the already-stopped line.
        h.bot.core.StopCore();
        QCOMPARE(h.Messages(), Messages{"> Quorvane is already stopped"});

        h.PrepareFolder();
        h.bot.core.StartCore();
        QVERIFY(h.bot.switches.CoreActive);
        // Mark() records the log position, so MessagesSince(mark) returns only the entries logged
        // after it.
        auto mark = h.Mark();
        h.bot.core.StartCore();
        QCOMPARE(h.MessagesSince(mark), Messages{"> Quorvane is already active"});
        QVERIFY(h.window.cmdApply().isEnabled());

        mark = h.Mark();
        h.bot.core.StopCore();
        // A stop logs one line, sets the timer interval to 0 and clears the loaded log path. Apply
        // stays enabled whether the core runs or not.
        QCOMPARE(h.MessagesSince(mark), Messages{"Quorvane core shutting down..."});
        QVERIFY(!h.bot.switches.CoreActive);
        QCOMPARE(h.bot.masterTimer.Interval(), 0);
        QVERIFY(h.bot.loaded.cod_logfile.empty());
        QVERIFY(h.window.cmdApply().isEnabled());
    }

    // Clicking Apply opens a modal box titled "Restart". The row decides whether OK or Cancel
    // answers it.
    void applyRestartsTheCoreOnlyWhenConfirmed_data() {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("answered with Cancel: nothing written, nothing restarted") << false;
        QTest::newRow("answered with OK: stop, settings written, start") << true;
    }
    void applyRestartsTheCoreOnlyWhenConfirmed() {
        QFETCH(bool, confirm);
        BotHarness h;
        h.PrepareFolder();
        h.bot.core.StartCore();
        QVERIFY(h.bot.switches.CoreActive);
        // settings.txt is removed first. Finding it afterwards shows that OK wrote the settings,
        // and its absence shows that Cancel wrote nothing.
        std::filesystem::remove(h.Path("settings.txt"));
        const auto mark = h.Mark();
        // click() on Apply does not return while the modal box is open. The 0 ms single shot
        // therefore fires inside the box's event loop and answers it from there.
        QTimer::singleShot(0, [confirm] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            QCOMPARE(box->windowTitle(), QString("Restart"));
            box->button(confirm ? QMessageBox::Ok : QMessageBox::Cancel)->click();
        });
        h.window.cmdApply().click();
        if (!confirm) {
            QVERIFY(h.MessagesSince(mark).empty());
            QVERIFY(!std::filesystem::exists(h.Path("settings.txt")));
            return;
        }
        const Messages messages = h.MessagesSince(mark);
        // On OK the new entries start with the shutdown line and end with the line naming the
        // version and the server.
        QCOMPARE(messages.front(), std::string("Quorvane core shutting down..."));
        QCOMPARE(messages.back(), std::string("Quorvane core v0.4.0 loaded on Test Server"));
        QVERIFY(std::filesystem::exists(h.Path("settings.txt")));
        QVERIFY(h.bot.switches.CoreActive);
    }

    // A settings file written by hand for everyone to read is made private to its owner by the
    // start, which says so once; the next start finds nothing to do.
    void readableSettingsFileIsMadeOwnerOnly() {
#ifdef _WIN32
        QSKIP("Windows has no read permission for other users that the start could take away");
#else
        namespace fs = std::filesystem;
        BotHarness h;
        h.PrepareFolder();
        // Owner read and write plus group and others read, as a file written by hand for everyone
        // to read.
        fs::permissions(h.Path("settings.txt"), fs::perms::owner_read | fs::perms::owner_write |
                                                    fs::perms::group_read | fs::perms::others_read);
        const std::string notice = "> Warning - " + h.Path("settings.txt") +
                                   " could be read by other users, it was made private to its "
                                   "owner automatically.";
        // Two start-stop rounds. After each round the file must be owner read and write only, and
        // the notice must appear once in the first round and not at all in the second.
        for (int start = 0; start < 2; ++start) {
            const Messages messages = h.Messages();
            h.bot.core.StartCore();
            QVERIFY(h.bot.switches.CoreActive);
            h.bot.core.StopCore();
            QCOMPARE(fs::status(h.Path("settings.txt")).permissions(),
                     fs::perms::owner_read | fs::perms::owner_write);
            const Messages after = h.Messages();
            // messages.size() is the log length before this round. Counting from there keeps the
            // first round's notice out of the second round's count.
            QCOMPARE(std::count(after.begin() + static_cast<std::ptrdiff_t>(messages.size()),
                                after.end(), notice),
                     std::ptrdiff_t{start == 0 ? 1 : 0});
        }
#endif
    }

    // A start that fails is tried again after pauses that double up to five minutes, until it
    // succeeds; a start by hand meanwhile comes at once and begins the pauses anew.
    void failedStartIsTriedAgainWithGrowingPauses() {
        BotHarness h;
        // A restart "second" is made to last 1 ms, while the log still reports pauses in seconds.
        // The eight pauses checked below add up to 10+20+40+80+160+300+300+300 = 1210 s, about 1.2
        // s here.
        h.bot.restarts.SetSecondForTests(std::chrono::milliseconds(1));
        h.PrepareFolder();
        // With the log file removed, every start fails until the file is written again.
        std::filesystem::remove(h.Path("games_mp.log"));
        h.bot.core.StartCore();
        QVERIFY(!h.bot.switches.CoreActive);
        QCOMPARE(h.Messages().back(), std::string("> Starting again in 10 s"));
        // The lambda collects the pause text of each restart report. 20 is the length of the
        // prefix "> Starting again in ".
        const auto tries = [&h] {
            Messages reports;
            for (const std::string& message : h.Messages()) {
                if (message.starts_with("> Starting again in ")) {
                    reports.push_back(message.substr(20));
                }
            }
            return reports;
        };
        QTRY_VERIFY(tries().size() >= 8);
        const Messages reported = tries();
        // Doubling from 10 gives 10, 20, 40, 80 and 160. The next value, 320, is over the cap, so
        // the pause stays at 300.
        QCOMPARE(Messages(reported.begin(), reported.begin() + 8),
                 (Messages{"10 s", "20 s", "40 s", "80 s", "160 s", "300 s", "300 s", "300 s"}));

        // A start by hand while a try waits: at once, and the next pause is the first again.
        h.bot.core.StartCore();
        // The manual start fails at once, the log file still missing, and reports 10 s again, so
        // the doubling has begun anew.
        QCOMPARE(h.Messages().back(), std::string("> Starting again in 10 s"));
        // Writing an empty log file lets the next scheduled try succeed. After that, no restart is
        // pending and the master timer runs.
        WriteBytes(h.Path("games_mp.log"), "");
        QTRY_VERIFY(h.bot.switches.CoreActive);
        QVERIFY(!h.bot.switches.FatalError);
        QVERIFY(h.bot.masterTimer.Enabled());
        QVERIFY(!h.bot.restarts.Pending());
    }

    // A server that answers nothing fails the start, naming the address, and the start is tried
    // again; a stop by hand ends the tries.
    void silentServerFailsTheStartAndIsTriedAgain() {
        BotHarness h;
        FakeGameServer silent;  // no script: answers nothing
        // The short reply timeout keeps the wait on the silent server brief.
        h.bot.gateway.SetReplyTimeoutForTests(100);
        h.bot.restarts.SetSecondForTests(std::chrono::milliseconds(5));
        h.PrepareFolder({{"cod_serverport", std::to_string(silent.port())}});
        h.bot.core.StartCore();
        const Messages messages = h.Messages();
        QVERIFY(messages.size() >= 3);
        // The failure names the address and port, followed by the generic cannot-continue line.
        // The version line of a finished start never appears.
        QCOMPARE(Messages(messages.end() - 3, messages.end()),
                 (Messages{"> The game server at 127.0.0.1 port " + std::to_string(silent.port()) +
                               " did not answer: check cod_serverip and cod_serverport in "
                               "settings.txt, and that the game server runs",
                           "> Quorvane cannot continue because a previous error occurred",
                           "> Starting again in 10 s"}));
        QVERIFY(!h.bot.switches.CoreActive);
        QVERIFY(!h.bot.masterTimer.Enabled());
        QVERIFY(std::none_of(messages.begin(), messages.end(), [](const std::string& m) {
            return m.starts_with("Quorvane core v");
        }));
        // Exactly one "20 s" report shows that the first retry ran and failed again. With a 5 ms
        // second, the 10 s pause lasted about 50 ms.
        QTRY_VERIFY(std::ranges::count(h.Messages(), std::string("> Starting again in 20 s")) == 1);
        h.bot.core.StopCore();
        // The manual stop leaves no retry pending.
        QVERIFY(!h.bot.restarts.Pending());

        // The server comes up: the next start, by hand, runs.
        h.PrepareFolder();
        // Once the default settings have been written again, the manual start succeeds and ends
        // with the version line.
        h.bot.core.StartCore();
        QVERIFY(h.bot.switches.CoreActive);
        QCOMPARE(h.Messages().back(), std::string("Quorvane core v0.4.0 loaded on Test Server"));
    }

    // A bot that has stopped itself starts again after the first pause, reported in whole
    // seconds as it really lasts.
    void stopByFatalErrorIsFollowedByANewStart() {
        BotHarness h;
        h.PrepareFolder();
        h.bot.core.StartCore();
        QVERIFY(h.bot.switches.CoreActive);
        // Setting FatalError on a running core makes the next master timer tick shut the core down
        // and schedule a start after the first pause.
        h.bot.switches.FatalError = true;
        const auto mark = h.Mark();
        h.bot.masterTimer.Tick();
        QCOMPARE(h.MessagesSince(mark),
                 (Messages{"> Fatal error detected, shutting down.", "> Starting again in 10 s"}));
        QVERIFY(h.bot.restarts.Pending());
        // The real pause: nothing runs before it has passed.
        QTest::qWait(200);
        // After 200 ms only the two entries exist, so the 10 s pause was not cut short.
        QCOMPARE(h.MessagesSince(mark).size(), std::size_t(2));
        // Made short for the rest of the test, the next try comes soon.
        h.bot.restarts.SetSecondForTests(std::chrono::milliseconds(1));
        // Cancel drops the pending try and Failed() schedules one anew with 1 ms seconds. That try
        // clears FatalError and enables the timer again.
        h.bot.restarts.Cancel();
        h.bot.restarts.Failed();
        QTRY_VERIFY(!h.bot.switches.FatalError && h.bot.masterTimer.Enabled());
        QVERIFY(h.bot.switches.CoreActive);
    }

    // With the program folder "/", the settings path is "/settings.txt", not "//settings.txt".
    void programInRootFolderGetsNoSecondSeparator() {
        FrmFrontend window;
        Bot bot("/", window);
        QCOMPARE(bot.core.SettingsPath(), std::string("/settings.txt"));
    }
};

// QTEST_MAIN creates the QApplication that the real window and the modal box need.
QTEST_MAIN(TestCoreStart)
#include "test_core_start.moc"
