// Broadcasts read from a real file in a temporary folder and posted to the fake game server: which
// entry goes out when, what a blank entry does, the prefix switch, and the load and post failures.

#include <QtTest>
#include <set>

#include "tests/support/BotHarness.h"

using namespace quorvane;
using quorvane::test::BotHarness;
using quorvane::test::ToStd;
using quorvane::test::WriteBytes;
using Commands = std::vector<std::string>;
using Messages = std::vector<std::string>;

namespace {

// A bot connected to the fake server with broadcasts on, in file order, read from adverts.txt.
struct Broadcasting {
    BotHarness h;

    // The constructor points the bot at the fake server so each posted broadcast lands in
    // h.Commands() as a "say" line. It sets "P: " as the text every prefixed expectation begins
    // with, and "Test Server" as the host name that %s fills in. Broadcasts are switched on, but
    // no list is loaded until Load runs, which the failed-post test relies on.
    Broadcasting() {
        h.bot.loaded.cod_serverip = h.server.host();
        h.bot.loaded.cod_serverport = h.server.port();
        h.bot.loaded.chat_global_prefix = "P: ";
        h.bot.loaded.chat_ads_enabled = true;
        h.bot.loaded.chat_ads_useprefix = true;
        h.bot.loaded.chat_ads_adsfile = h.Path("adverts.txt");
        h.bot.serverInfoCache.ServerHostName = "Test Server";
    }
    // The file is rewritten before each reload, so a second call replaces the list from disk, as
    // the reload test needs.
    void Load(const std::string& bytes) {
        WriteBytes(h.Path("adverts.txt"), bytes);
        h.bot.broadcasts.LoadBroadcasts();
    }
    // Each call is one turn of PostNextBroadcast. A blank entry uses its turn without sending a
    // command, so the count here is turns, not commands.
    void Post(int times) {
        for (int i = 0; i < times; ++i) {
            h.bot.broadcasts.PostNextBroadcast();
        }
    }
};

}  // namespace

class TestBroadcasts : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Second row traced over eight turns of A, "", C, "   ": "" sends nothing, then C, "   " sends
    // nothing, then A, and the next four turns repeat that. This gives the four commands C, A, C,
    // A.
    void fileOrder_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("prefix");
        QTest::addColumn<int>("posts");
        QTest::addColumn<QStringList>("commands");
        QTest::newRow("from program start the second entry goes first and the first after the last")
            << QByteArray("A\r\nB\r\nC\r\n") << true << 6
            << QStringList{"say P: B", "say P: C", "say P: A", "say P: B", "say P: C", "say P: A"};
        QTest::newRow("an empty or all-space entry posts nothing and its turn passes")
            << QByteArray("A\r\n\r\nC\r\n   \r\n") << true << 8
            << QStringList{"say P: C", "say P: A", "say P: C", "say P: A"};
        QTest::newRow("with the prefix switched off a broadcast goes out without it")
            << QByteArray("A\r\nB\r\n") << false << 2 << QStringList{"say B", "say A"};
        QTest::newRow("variables are filled for no player and the spaces around are removed")
            << QByteArray("x\r\n  [%n] on %s  \r\n") << true << 1
            << QStringList{"say P: [] on Test Server"};
    }
    void fileOrder() {
        QFETCH(QByteArray, file);
        QFETCH(bool, prefix);
        QFETCH(int, posts);
        QFETCH(QStringList, commands);
        Broadcasting b;
        // The prefix switch is set after the constructor and before the load and the posts, so it
        // overrides the default for this row.
        b.h.bot.loaded.chat_ads_useprefix = prefix;
        b.Load(file.toStdString());
        // The list is copied before posting so the last check can show that expanding %n and %s
        // left the stored entries unchanged.
        const std::vector<std::string> entries = b.h.bot.broadcasts.BroadcastList();
        b.Post(posts);
        QCOMPARE(b.h.Commands(), ToStd(commands));
        // No messages means none of these rows hit a load or post error.
        QCOMPARE(b.h.Messages(), Messages{});
        // Expanded for posting only: the entries stay as read.
        QCOMPARE(b.h.bot.broadcasts.BroadcastList(), entries);
    }

    // The position survives a reload; past the end of a shorter list, file order starts again.
    void shorterListAfterReloadStartsAgainAtTheFirstEntry() {
        Broadcasting b;
        b.Load("A\r\nB\r\nC\r\nD\r\nE\r\n");
        b.Post(4);
        // After B, C, D and E the last posted entry is E, at index 4 counting from zero.
        QCOMPARE(b.h.bot.broadcasts.LastBroadcastIndex(), 4);
        // Two entries leave index 4 past the end of the new list, so the next turn goes back to X
        // rather than to an index that no longer exists.
        b.Load("X\r\nY\r\n");
        b.Post(2);
        QCOMPARE(b.h.Commands(), (Commands{"say P: B", "say P: C", "say P: D", "say P: E",
                                           "say P: X", "say P: Y"}));
    }

    void randomOrderNeverPicksTheLastEntryNorOneTwiceInARow() {
        Broadcasting b;
        // Random order is switched on before the load, so the list is read with it already in
        // effect.
        b.h.bot.loaded.chat_ads_randomorder = true;
        b.Load("A\r\nB\r\nC\r\nD\r\nE\r\nF\r\n");
        // With five possible entries, 300 posts make it very unlikely that A to E are not all seen
        // by chance. Entry F, the last, must never appear.
        b.Post(300);
        const Commands sent = b.h.Commands();
        QCOMPARE(sent.size(), std::size_t(300));
        const std::set<std::string> seen(sent.begin(), sent.end());
        QCOMPARE(seen, (std::set<std::string>{"say P: A", "say P: B", "say P: C", "say P: D",
                                              "say P: E"}));
        for (std::size_t i = 1; i < sent.size(); ++i) {
            // The failing command itself is printed, so a repeat shows which entry came twice.
            QVERIFY2(sent[i] != sent[i - 1], sent[i].c_str());
        }
    }

    // exists false writes no file, so LoadBroadcasts reads a path that is missing. enabled is the
    // broadcasts switch afterwards: a file with fewer than two entries turns it off.
    void load_data() {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("two lines load, an empty line being an entry too")
            << true << QByteArray("A\r\n\r\n") << true << QStringList{"A", ""} << QStringList{};
        QTest::newRow("a last line without a line end is an entry")
            << true << QByteArray("A\nB") << true << QStringList{"A", "B"} << QStringList{};
        QTest::newRow("one line switches broadcasts off without a message")
            << true << QByteArray("only one\r\n") << false << QStringList{} << QStringList{};
        QTest::newRow("an empty file switches broadcasts off without a message")
            << true << QByteArray() << false << QStringList{} << QStringList{};
        QTest::newRow("a missing file is reported and switches broadcasts off")
            << false << QByteArray() << false << QStringList{}
            << QStringList{"> Error while loading adverts (53): File not found",
                           "Adverts have been disabled"};
    }
    void load() {
        QFETCH(bool, exists);
        QFETCH(QByteArray, file);
        QFETCH(bool, enabled);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, messages);
        Broadcasting b;
        if (exists) {
            b.Load(file.toStdString());
        } else {
            // No Load is used here, because Load would create the file first.
            b.h.bot.broadcasts.LoadBroadcasts();
        }
        QCOMPARE(b.h.bot.loaded.chat_ads_enabled, enabled);
        QCOMPARE(b.h.bot.broadcasts.BroadcastList(), ToStd(entries));
        QCOMPARE(b.h.Messages(), ToStd(messages));
    }

    // Broadcasts on without a list: the post fails, says so, and switches broadcasts off.
    void failedPostIsReportedAndSwitchesBroadcastsOff() {
        Broadcasting b;
        // No list was ever loaded, so this first post fails.
        b.Post(1);
        const Messages messages = b.h.Messages();
        QCOMPARE(messages.size(), std::size_t(2));
        // Only the start and the closing parenthesis are checked; the text inside the parentheses
        // is not fixed by the test.
        QVERIFY2(messages[0].starts_with("> Error while posting broadcast: 9 Subscript out of "
                                         "range ("),
                 messages[0].c_str());
        QVERIFY(messages[0].ends_with(")"));
        QCOMPARE(messages[1], std::string("> Broadcasting has been automatically disabled"));
        QVERIFY(!b.h.bot.loaded.chat_ads_enabled);
        // Loading a valid list afterwards does not turn the switch back on. The next post sends
        // nothing and adds no message, so the count stays at two.
        b.Load("A\r\nB\r\n");
        b.Post(1);
        QVERIFY(b.h.Commands().empty());
        QCOMPARE(b.h.Messages().size(), std::size_t(2));
    }
};

QTEST_MAIN(TestBroadcasts)
#include "test_broadcasts.moc"
