// What the admin commands read: admins.txt, the durations an admin types, and the server's status
// reply in the layouts of the three games.

#include <QTemporaryDir>
#include <QtTest>

#include "bot/features/AdminList.h"
#include "bot/features/BanDuration.h"
#include "bot/rcon/ServerStatus.h"
#include "tests/support/Files.h"

using namespace quorvane;

// Each `_data` slot fills a table of rows, and QtTest then runs the slot of the same name once per
// row, reading each column back with QFETCH; the slot without a table runs once.
class TestAdminInputs : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void adminsTxtGivesLevelsByGuidOrAddress();
    void banDurations_data();
    void banDurations();
    void statusReplies_data();
    void statusReplies();
};

// Guid entries, address entries (with or without port in the file and in the status), and lines
// that make nobody an admin, each reported by its number.
void TestAdminInputs::adminsTxtGivesLevelsByGuidOrAddress() {
    // The folder and the file written into it are removed when `dir` goes out of scope, so every
    // run starts without an admins.txt.
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("admins.txt")).toStdString();
    test::WriteBytes(path,
                     "\"2310346\",\"3\"\r\n"
                     "\"ip:203.0.113.77:28960\",\"1\"\r\n"
                     "\r\n"
                     "\"0\",\"3\"\r\n"
                     "\"1275733\",\"4\"\r\n"
                     "\"ip:203.0.113.77\",\"2\"\r\n"
                     "just a name\r\n");
    std::vector<std::string> reports;
    AdminList admins;
    // Only the first piece of each StatusText is kept, so `reports` holds the plain bytes of each
    // report in the order Load makes them.
    admins.Load(path, [&reports](const StatusText& text) {
        reports.push_back(text.pieces().front().bytes);
    });
    QCOMPARE(admins.LevelOf("2310346", {}), 3);
    // The status port 1234 matches neither 28960 nor an absent port, yet both address entries
    // apply, and the higher level wins: max(1, 2) = 2.
    QCOMPARE(admins.LevelOf("0", "203.0.113.77:1234"), 2);  // the higher of two entries
    QCOMPARE(admins.LevelOf("0", "203.0.113.78"), 0);
    QCOMPARE(admins.LevelOf("0", {}), 0);
    // The guid was written with level 4, but its line was left out, so it has no level at all.
    QCOMPARE(admins.LevelOf("1275733", {}), 0);
    QVERIFY(admins.HasAddressEntries());
    QCOMPARE(reports, (std::vector<std::string>{
                          "-> admins.txt line 4 is no admin and is left out: \"0\",\"3\"",
                          "-> admins.txt line 5 is no admin and is left out: \"1275733\",\"4\"",
                          "-> admins.txt line 7 is no admin and is left out: just a name"}));
    // A missing file leaves the list empty and calls the report callback zero times, which the
    // unchanged count of 3 shows.
    AdminList none;
    none.Load(dir.filePath(QStringLiteral("missing.txt")).toStdString(),
              [&reports](const StatusText&) { reports.push_back("?"); });
    QVERIFY(none.entries().empty());
    QCOMPARE(reports.size(), std::size_t{3});
}

void TestAdminInputs::banDurations_data() {
    QTest::addColumn<QByteArray>("text");
    // Each `said` is the text BanDurationText gives back for the parsed duration; it is left empty
    // for refused rows.
    QTest::addColumn<int>("minutes");  // -1: refused
    QTest::addColumn<QByteArray>("said");
    QTest::newRow("minutes") << QByteArray("30m") << 30 << QByteArray("30 minutes");
    QTest::newRow("hours") << QByteArray("2h") << 120 << QByteArray("2 hours");
    // The unit is read in either letter case: 7 days is 7 × 1440 = 10080 minutes.
    QTest::newRow("days, in capitals") << QByteArray("7D") << 7 * 1440 << QByteArray("7 days");
    QTest::newRow("one day") << QByteArray("1d") << 1440 << QByteArray("1 day");
    QTest::newRow("zero") << QByteArray("0h") << -1 << QByteArray();
    QTest::newRow("no unit") << QByteArray("30") << -1 << QByteArray();
    // 400 × 1440 = 576000 minutes is refused, while 7 days passes, so there is an upper limit
    // somewhere between the two.
    QTest::newRow("more than a year") << QByteArray("400d") << -1 << QByteArray();
    QTest::newRow("a sign") << QByteArray("-5m") << -1 << QByteArray();
    QTest::newRow("too long to be a number") << QByteArray("99999999999m") << -1 << QByteArray();
}

void TestAdminInputs::banDurations() {
    QFETCH(QByteArray, text);
    QFETCH(int, minutes);
    QFETCH(QByteArray, said);
    // A refused text yields an empty optional. An accepted one counts seconds, so "2h" must give
    // 120 × 60 = 7200.
    const auto duration = ParseBanDuration(text.toStdString());
    QCOMPARE(duration.has_value(), minutes >= 0);
    if (duration) {
        QCOMPARE(duration->count(), std::int64_t{minutes} * 60);
        QCOMPARE(BanDurationText(*duration), said.toStdString());
    }
}

void TestAdminInputs::statusReplies_data() {
    QTest::addColumn<QByteArray>("reply");
    // "none" marks a reply the parser must refuse, while an empty column expects a table with no
    // players.
    QTest::addColumn<QByteArray>(
        "players");  // slot|name|guid|address, one a line; "none": no table
    // The trailing ^7 of each name is cut, but the ^7 inside "^1Adm^7Ace" and the double space
    // inside "Big  Bob" stay. A guid of 0 is kept as the text "0".
    QTest::newRow("Call of Duty 2, with guids; a name with spaces and its closing ^7")
        << QByteArray(
               "map: mp_toujane\n"
               "num score ping guid   name            lastmsg address               qport rate\n"
               "--- ----- ---- ------ --------------- ------- --------------------- ----- -----\n"
               "  0     5   48 424242 ^1Adm^7Ace^7           0 203.0.113.77:28960     1234 25000\n"
               " 12     0  999      0 Big  Bob^7            50 198.51.100.4:1234      4711  "
               "5000\n\n")
        << QByteArray("0|^1Adm^7Ace|424242|203.0.113.77:28960\n12|Big  Bob|0|198.51.100.4:1234\n");
    // Without a guid column the guid comes back empty. A ping of CNCT, not a number, still yields
    // the player.
    QTest::newRow("United Offensive, without guids; a player still connecting")
        << QByteArray(
               "map: mp_foy\n"
               "num score ping name            lastmsg address               qport rate\n"
               "--- ----- ---- --------------- ------- --------------------- ----- -----\n"
               "  3     0 CNCT Ann^7                 0 loopback               1234 25000\n\n")
        << QByteArray("3|Ann||loopback\n");
    // A header with no player lines is still a table: a value holding no players, not a refusal.
    QTest::newRow("an empty server") << QByteArray(
                                            "map: mp_foy\nnum score ping name lastmsg address "
                                            "qport rate\n--- ----- ----\n\n")
                                     << QByteArray();
    // A player line with too few columns is dropped, but the reply as a whole still parses.
    QTest::newRow("a line without its columns is skipped")
        << QByteArray("num score ping name lastmsg address qport rate\n---\n  3 0 48 Ann\n")
        << QByteArray();
    QTest::newRow("a time-out is no table") << QByteArray("RCON_TIMEOUT") << QByteArray("none");
}

void TestAdminInputs::statusReplies() {
    QFETCH(QByteArray, reply);
    QFETCH(QByteArray, players);
    const auto parsed = ParseStatusPlayers(reply.toStdString());
    // Returning early keeps the refused row from reaching the dereference of `parsed` below.
    if (players == "none") {
        QVERIFY(!parsed);
        return;
    }
    QVERIFY(parsed);
    QByteArray got;
    // The players are written back in the column's own format, so a failure shows the whole table
    // at once.
    for (const StatusPlayer& player : *parsed) {
        got += QByteArray::number(player.slot) + "|" + QByteArray::fromStdString(player.name) +
               "|" + QByteArray::fromStdString(player.guid) + "|" +
               QByteArray::fromStdString(player.address) + "\n";
    }
    QCOMPARE(got, players);
}

// These inputs are parsed without widgets, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TestAdminInputs)
#include "test_admin_inputs.moc"
