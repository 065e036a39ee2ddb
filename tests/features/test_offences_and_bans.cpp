// Warnings that add up to a kick, kicks that last as bans kept in bans.txt across joins, Apply and
// restarts, and the record of each decision with its reasons. Time is the test's own clock, so no
// test waits for minutes to pass.

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include <filesystem>

#include "tests/features/Moderated.h"

using namespace quorvane;
using namespace std::chrono_literals;
using quorvane::test::AppendBytes;
using quorvane::test::BotHarness;
using quorvane::test::Moderated;
using quorvane::test::ReadBytes;
using quorvane::test::WriteBytes;
using Commands = std::vector<std::string>;

namespace {

Commands CommandsSince(const BotHarness& h, std::size_t mark) {
    const Commands all = h.Commands();
    return {all.begin() + static_cast<std::ptrdiff_t>(mark), all.end()};
}

// Appends log lines and lets the bot's master timer read them.
void LogAndTick(BotHarness& h, Bot& bot, const std::string& lines) {
    AppendBytes(h.Path("games_mp.log"), lines);
    bot.masterTimer.Tick();
}

// Presses Apply and confirms the question, as an admin does.
void Apply(BotHarness& h) {
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box != nullptr);
        box->button(QMessageBox::Ok)->click();
    });
    h.window.cmdApply().click();
}

}  // namespace

class TestOffencesAndBans : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Kick at the third offence within ten minutes; each step is a chat line at a minute of the
    // test's clock and the commands it makes.
    void warningsAddUpToAKick() {
        Moderated m("darn\r\n");
        LoadedSettings& loaded = m.h.bot.loaded;
        loaded.chat_swearbot_message = "%n: %w of %k";
        loaded.chat_swearbot_kickafter = 3;
        loaded.chat_swearbot_forgetafter = 10;
        const auto start = m.now;
        struct Step {
            const char* what;
            int minute;
            PlayerRef player;
            Commands commands;
        };
        const std::vector<Step> steps{
            {"a first offence warns", 0, {3, "^1Rude", "0"}, {"tell 3 P: ^1Rude: 1 of 3"}},
            {"another player counts apart", 1, {5, "Bob", "0"}, {"tell 5 P: Bob: 1 of 3"}},
            {"the same name without colours in capitals is the same player",
             5,
             {3, "RUDE", "0"},
             {"tell 3 P: RUDE: 2 of 3"}},
            {"an offence older than ten minutes is forgotten",
             12,
             {3, "Rude", "0"},
             {"tell 3 P: Rude: 2 of 3"}},
            {"the third offence within ten minutes kicks",
             13,
             {3, "Rude", "0"},
             {"tell 3 P: Rude: 3 of 3", "clientkick 3"}},
            {"a kicked player starts again from none",
             14,
             {3, "Rude", "0"},
             {"tell 3 P: Rude: 1 of 3"}},
            {"a guid is the player whatever the name",
             20,
             {7, "X", "4f2a"},
             {"tell 7 P: X: 1 of 3"}},
            {"the same guid under another name", 21, {7, "Y", "4f2a"}, {"tell 7 P: Y: 2 of 3"}},
            {"the same name with another guid is another player",
             22,
             {8, "Y", "99c1"},
             {"tell 8 P: Y: 1 of 3"}},
        };
        for (const Step& step : steps) {
            const std::size_t mark = m.h.Commands().size();
            m.now = start + std::chrono::minutes(step.minute);
            m.h.bot.badWords.OnChat(step.player, "oh darn");
            QVERIFY2(CommandsSince(m.h, mark) == step.commands, step.what);
        }
    }

    // A warned player whose line is also a command still gets the answer, as under method 1.
    void aWarningBeforeTheKickLetsTheLineThrough() {
        Moderated m("darn\r\n");
        m.h.bot.loaded.chat_swearbot_kickafter = 2;
        m.h.bot.loaded.chat_customcommands_enabled = true;
        m.h.bot.customCommands.SetCommandTable({{"!help*", "Help for %n"}, {}});
        m.h.bot.badWords.OnChat({3, "Ann"}, "!help darn");
        QCOMPARE(m.h.Commands(),
                 (Commands{"tell 3 P: Ann, mind your language", "say P: Help for Ann"}));
    }

    // Each decision carries its reasons and says them in a sentence.
    void decisionsSayWhy() {
        Moderated m("fuck\r\n");
        LoadedSettings& loaded = m.h.bot.loaded;
        loaded.chat_swearbot_normalise = true;
        loaded.chat_swearbot_kickforbadnames = true;
        loaded.chat_swearbot_kickafter = 2;
        loaded.chat_swearbot_banminutes = 30;
        m.h.bot.badWords.OnChat({3, "Ann", "0"}, "f.u.c.k you");
        m.now += 1min;
        m.h.bot.badWords.OnChat({3, "Ann", "0"}, "FUCK");
        m.h.bot.arrivals.OnPlayerJoin({4, "^1Ann", "0"});
        m.h.bot.badWords.OnChat({5, "xfuckx", "0"}, "hello");
        QCOMPARE(m.decisions.size(), std::size_t{4});

        const ModerationDecision& warned = m.decisions[0];
        QCOMPARE(warned.action, ModerationDecision::Action::Warned);
        QCOMPARE(warned.entry, std::string("fuck"));
        QCOMPARE(warned.originalText, std::string("f.u.c.k you"));
        QCOMPARE(warned.cleanedText, std::string("fuck you"));
        QCOMPARE(warned.offences, 1);
        QCOMPARE(warned.kickAfter, 2);
        QVERIFY(!warned.banUntil);
        QCOMPARE(warned.why, std::string("matched \"fuck\" in the cleaned text \"fuck you\" of "
                                         "\"f.u.c.k you\"; offence 1 of 2: warned"));

        const ModerationDecision& kicked = m.decisions[1];
        QCOMPARE(kicked.action, ModerationDecision::Action::Kicked);
        QCOMPARE(kicked.banUntil,
                 std::optional(std::chrono::floor<std::chrono::seconds>(m.now + 30min)));
        QCOMPARE(kicked.why, std::string("matched \"fuck\" in the text \"FUCK\"; offence 2 of 2: "
                                         "kicked and banned until 2025-06-01 00:31:00 UTC"));

        QCOMPARE(m.decisions[2].action, ModerationDecision::Action::KickedAtJoin);
        QCOMPARE(m.decisions[2].why,
                 std::string("banned until 2025-06-01 00:31:00 UTC (matched 'fuck' in the text "
                             "'FUCK'): kicked at join"));
        QCOMPARE(m.decisions[3].source, ModerationDecision::Source::NameInChat);
        QCOMPARE(m.decisions[3].why,
                 std::string("matched \"fuck\" in the name \"xfuckx\"; offence 1 of 2: warned"));
    }

    // The whole bot with real files: a swearer is kicked and banned for 30 minutes, kicked again
    // at each join within them, after Apply and after a restart of the program, and let in once
    // the ban has ended.
    void aBanHoldsAcrossJoinsApplyAndRestarts() {
        BotHarness h;
        auto now = std::chrono::system_clock::time_point{
            std::chrono::sys_days{std::chrono::year{2025} / 6 / 1}};
        const auto clock = [&now] { return now; };
        h.bot.badWords.SetClock(clock);
        WriteBytes(h.Path("badwords.txt"), "darn\r\n");
        h.PrepareFolder({{"chat_swearbot_enabled", "1"},
                         {"chat_swearbot_banminutes", "30"},
                         {"chat_welcomeplayers", "1"},
                         {"chat_startup_msg", "0"},
                         {"chat_global_prefix", "P: "}});
        h.bot.core.StartCore();
        QVERIFY(h.bot.switches.CoreActive);

        std::size_t mark = h.Commands().size();
        LogAndTick(h, h.bot, " 12:01 say;0;5;^1Rude;\x15what the darn\n");
        QCOMPARE(CommandsSince(h, mark),
                 (Commands{"tell 5 P: ^1^1Rude^1, do not use bad language on this server!",
                           "clientkick 5"}));
        const std::string bans = h.Path("bans.txt");
        QCOMPARE(ReadBytes(bans),
                 std::string("\"2025-06-01 00:30:00 UTC\",\"\",\"rude\","
                             "\"matched 'darn' in the text 'what the darn'\"\r\n"));
        namespace fs = std::filesystem;
        QCOMPARE(fs::status(bans).permissions() & fs::perms::all,
                 fs::perms::owner_read | fs::perms::owner_write);

        const auto joinsAt = [&](Bot& bot, std::chrono::minutes minute) {
            now = std::chrono::sys_days{std::chrono::year{2025} / 6 / 1} + minute;
            const std::size_t before = h.Commands().size();
            LogAndTick(h, bot, " 12:05 J;0;2;^1Rude\n");
            return CommandsSince(h, before);
        };
        QCOMPARE(joinsAt(h.bot, 5min), Commands{"clientkick 2"});
        QCOMPARE(h.Messages().back(),
                 std::string("Kicked Rude (slot 2), banned until 2025-06-01 00:30:00 UTC"));
        Apply(h);
        QVERIFY(h.bot.switches.CoreActive);
        QCOMPARE(joinsAt(h.bot, 10min), Commands{"clientkick 2"});
        QVERIFY(ReadBytes(h.Path("settings.txt")).find("\"chat_swearbot_banminutes\",\"30\"") !=
                std::string::npos);

        // The program ends and starts again in the same folder.
        h.bot.core.StopCore();
        FrmFrontend window;
        Bot bot(h.folder.path().toStdString(), window);
        window.AttachBot(&bot);
        bot.gateway.SetCommandPauseForTests(0);
        bot.badWords.SetClock(clock);
        bot.core.StartCore();
        QVERIFY(bot.switches.CoreActive);
        QCOMPARE(joinsAt(bot, 20min), Commands{"clientkick 2"});
        // Another player, and the same one once the ban has ended.
        mark = h.Commands().size();
        LogAndTick(h, bot, " 12:06 J;0;3;Ann\n");
        QCOMPARE(CommandsSince(h, mark), Commands{"say P: Welcome to the server, Ann"});
        QCOMPARE(joinsAt(bot, 30min), Commands{"say P: Welcome to the server, ^1Rude"});
        QCOMPARE(ReadBytes(bans), std::string());
        QVERIFY(!bot.switches.FatalError);
    }

    // With game_pb on the kick of a banned player goes to PunkBuster, whose kick length bans too;
    // a bad name kicked at join is banned like a swearer.
    void aBadNameAtJoinIsBannedAndKickedThroughPunkBusterAfter() {
        Moderated m("darn\r\n");
        LoadedSettings& loaded = m.h.bot.loaded;
        loaded.chat_swearbot_kickforbadnames = true;
        loaded.chat_swearbot_banminutes = 10;
        loaded.game_pb = true;
        loaded.game_pb_kicklength = 2;
        m.h.bot.arrivals.OnPlayerJoin({4, "Darn^1Kid", "77ab"});
        m.now += 3min;
        m.h.bot.arrivals.OnPlayerJoin({6, "Renamed", "77ab"});
        m.now += 8min;
        m.h.bot.arrivals.OnPlayerJoin({6, "Renamed", "77ab"});
        QCOMPARE(m.h.Commands(), (Commands{"tell 4 P: Darn^1Kid, mind your language",
                                           "clientkick 4", "pb_sv_kick 7 2 Banned by Quorvane"}));
    }

    // A forget time below one minute counts as one: offences a few seconds apart still add up.
    void forgetTimeBelowOneMinuteCountsAsOne_data() {
        QTest::addColumn<int>("forgetAfter");
        QTest::newRow("0") << 0;
        QTest::newRow("-5") << -5;
    }
    void forgetTimeBelowOneMinuteCountsAsOne() {
        QFETCH(int, forgetAfter);
        Moderated m("darn\r\n");
        m.h.bot.loaded.chat_swearbot_kickafter = 2;
        m.h.bot.loaded.chat_swearbot_forgetafter = static_cast<std::int16_t>(forgetAfter);
        m.h.bot.badWords.OnChat({3, "Ann"}, "darn");
        m.now += 30s;
        m.h.bot.badWords.OnChat({3, "Ann"}, "darn");
        m.now += 61s;
        m.h.bot.badWords.OnChat({3, "Ann"}, "darn");
        QCOMPARE(m.h.Commands(),
                 (Commands{"tell 3 P: Ann, mind your language", "tell 3 P: Ann, mind your language",
                           "clientkick 3", "tell 3 P: Ann, mind your language"}));
    }

    // Bans as an admin writes them by hand: for good (past the end of the system clock's range),
    // with the name as it shows in the game, with guid 0. Each holds at join, and the file stays
    // as it was.
    void handWrittenBansHold_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("guid");
        QTest::newRow("until 2300")
            << QByteArray("\"2300-01-01 00:00:00 UTC\",\"\",\"rude\",\"x\"") << "Rude"
            << "0";
        QTest::newRow("until the last second of 9999")
            << QByteArray("\"9999-12-31 23:59:59 UTC\",\"ab12\",\"\",\"x\"") << "Any"
            << "ab12";
        QTest::newRow("a name in capitals")
            << QByteArray("\"2026-01-01 00:00:00 UTC\",\"\",\"Capital Name\",\"x\"")
            << "^1capital NAME"
            << "0";
        QTest::newRow("a name with colour codes")
            << QByteArray("\"2026-01-01 00:00:00 UTC\",\"\",\"^1colour\",\"x\"") << "Colour"
            << "";
        QTest::newRow("guid 0 is no guid: the name counts")
            << QByteArray("\"2026-01-01 00:00:00 UTC\",\"0\",\"rude\",\"x\"") << "rude"
            << "0";
    }
    void handWrittenBansHold() {
        QFETCH(QByteArray, line);
        QFETCH(QString, name);
        QFETCH(QString, guid);
        const std::string text = line.toStdString() + "\r\n";
        Moderated m("darn\r\n");
        WriteBytes(m.h.Path("bans.txt"), text);
        m.h.bot.badWords.LoadBadWords();
        m.h.bot.arrivals.OnPlayerJoin({2, name.toStdString(), guid.toStdString()});
        QCOMPARE(m.h.Commands(), Commands{"clientkick 2"});
        QCOMPARE(ReadBytes(m.h.Path("bans.txt")), text);
        QCOMPARE(m.decisions.size(), std::size_t{1});
        QVERIFY(m.decisions[0].why.starts_with("banned until " + line.toStdString().substr(1, 23)));
    }

    // A chat line holding a line end or a control byte bans its player as any other: bans.txt
    // keeps it escaped on one line, and the ban holds after a restart.
    void aLineEndInTheChatLineStaysInItsBan() {
        Moderated m("darn\r\n");
        m.h.bot.loaded.chat_swearbot_banminutes = 30;
        m.h.bot.badWords.OnChat({5, "CrGuy", "4321"}, "darn\rhello\x1b[2J");
        const std::string bans = ReadBytes(m.h.Path("bans.txt"));
        QCOMPARE(bans, std::string("\"2025-06-01 00:30:00 UTC\",\"4321\",\"crguy\","
                                   "\"matched 'darn' in the text 'darn\\rhello\\x1B[2J'\"\r\n"));
        // The program starts again and reads the file.
        m.h.bot.badWords.LoadBadWords();
        QCOMPARE(m.h.bot.badWords.Bans().bans().size(), std::size_t{1});
        QCOMPARE(m.h.bot.badWords.Bans().bans()[0].reason,
                 std::string("matched 'darn' in the text 'darn\rhello\x1b[2J'"));
        m.h.bot.arrivals.OnPlayerJoin({6, "CrGuy", "4321"});
        QCOMPARE(m.h.Commands().back(), std::string("clientkick 6"));
        QCOMPARE(ReadBytes(m.h.Path("bans.txt")), bans);
    }

    // A name of colour codes alone is no name: the player is known by the name the slot joined
    // with, and without one is kicked but cannot be banned, which the journal says.
    void aNameOfColourCodesAloneIsNoName() {
        BotHarness h;
        h.bot.badWords.SetClock([] {
            return std::chrono::system_clock::time_point{
                std::chrono::sys_days{std::chrono::year{2025} / 6 / 1}};
        });
        WriteBytes(h.Path("badwords.txt"), "darn\r\n");
        h.PrepareFolder({{"chat_swearbot_enabled", "1"},
                         {"chat_swearbot_banminutes", "30"},
                         {"chat_startup_msg", "0"}});
        h.bot.core.StartCore();
        QVERIFY(h.bot.switches.CoreActive);
        LogAndTick(h, h.bot,
                   " 12:00 J;0;2;Bob\n 12:01 say;0;2;^1^2;\x15"
                   "darn\n"
                   " 12:02 J;0;3;^3^4\n 12:03 say;0;3;^3^4;\x15"
                   "darn\n");
        QCOMPARE(ReadBytes(h.Path("bans.txt")),
                 std::string("\"2025-06-01 00:30:00 UTC\",\"\",\"bob\","
                             "\"matched 'darn' in the text 'darn'\"\r\n"));
        const std::string journal = ReadBytes(h.Path("actions.log"));
        QVERIFY2(journal.find("\tkicked\t2\tBob\t") != std::string::npos, journal.c_str());
        QVERIFY2(journal.find("\tkicked\t3\t^3^4\tmatched \"darn\" in the text \"darn\"; offence 1 "
                              "of 1: kicked, not banned: the player has neither a guid nor a "
                              "name\n") != std::string::npos,
                 journal.c_str());
    }

    // Players banned one after another who never come back: each new ban takes the ended ones
    // out of the list and bans.txt, which hold the running bans only.
    void endedBansGoAtTheNextBan() {
        Moderated m("darn\r\n");
        LoadedSettings& loaded = m.h.bot.loaded;
        loaded.chat_swearbot_kickforbadnames = true;
        loaded.chat_swearbot_banminutes = 10;
        for (int i = 0; i < 5; ++i) {
            if (i > 0) {
                m.now += 4min;
            }
            m.h.bot.arrivals.OnPlayerJoin({static_cast<std::int16_t>(i), "Darn" + std::to_string(i),
                                           "g" + std::to_string(i)});
        }
        // Banned at minutes 0, 4, 8, 12 and 16 for 10 minutes each: at 16 the first two have ended.
        std::vector<std::string> guids;
        for (const Ban& ban : m.h.bot.badWords.Bans().bans()) {
            guids.push_back(ban.player.guid);
        }
        QCOMPARE(guids, (std::vector<std::string>{"g2", "g3", "g4"}));
        const std::string file = ReadBytes(m.h.bot.badWords.Bans().path());
        QVERIFY2(
            file.find("\"g1\"") == std::string::npos && file.find("\"g2\"") != std::string::npos,
            file.c_str());
    }

    // bans.txt as an admin may leave it: a line that is no ban is reported and kept, an ended ban
    // is dropped at the start, and a line deleted by hand while the bot is stopped is gone.
    void bansFileAsAnAdminLeavesIt() {
        BotHarness h;
        h.bot.badWords.SetClock([] {
            return std::chrono::system_clock::time_point{
                std::chrono::sys_days{std::chrono::year{2025} / 6 / 1}};
        });
        const std::string bans = h.Path("bans.txt");
        WriteBytes(bans,
                   "\"2025-06-01 01:00:00 UTC\",\"\",\"rude\",\"swore\"\r\n"
                   "rude until tomorrow\r\n"
                   "\"2025-05-31 23:00:00 UTC\",\"ab12\",\"old\",\"swore\"\r\n"
                   "\"2025-02-30 10:00:00 UTC\",\"\",\"x\",\"no such day\"\r\n");
        h.bot.badWords.LoadBadWords();
        QCOMPARE(h.Messages().front(),
                 std::string("-> bans.txt holds 2 lines that are no ban, kept as they are; the "
                             "first is line 2: rude until tomorrow"));
        // In their places.
        QCOMPARE(ReadBytes(bans),
                 std::string("\"2025-06-01 01:00:00 UTC\",\"\",\"rude\",\"swore\"\r\n"
                             "rude until tomorrow\r\n"
                             "\"2025-02-30 10:00:00 UTC\",\"\",\"x\",\"no such day\"\r\n"));
        QCOMPARE(h.bot.badWords.Bans().bans().size(), std::size_t{1});
        QCOMPARE(h.bot.badWords.Bans().bans()[0].player.name, std::string("rude"));

        std::size_t mark = h.Mark();
        WriteBytes(bans, "rude until tomorrow\r\n");
        h.bot.badWords.LoadBadWords();
        QVERIFY(h.bot.badWords.Bans().bans().empty());
        QCOMPARE(h.MessagesSince(mark).front(),
                 std::string("-> bans.txt line 1 is no ban and is kept as it is: rude until "
                             "tomorrow"));

        // A big file of lines made by hand is reported once.
        std::string many;
        for (int i = 0; i < 20000; ++i) {
            many += "junk " + std::to_string(i) + "\r\n";
        }
        WriteBytes(bans, "\r\n" + many);
        mark = h.Mark();
        h.bot.badWords.LoadBadWords();
        QCOMPARE(h.MessagesSince(mark).front(),
                 std::string("-> bans.txt holds 20000 lines that are no ban, kept as they are; the "
                             "first is line 2: junk 0"));
        QVERIFY(h.MessagesSince(mark).size() < 5);
    }
};

QTEST_MAIN(TestOffencesAndBans)
#include "test_offences_and_bans.moc"
