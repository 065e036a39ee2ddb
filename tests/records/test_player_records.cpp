// The player records on their own, in a temporary folder: what a reopened database still holds,
// what a look-up sees before the tick writes, how bans know a player again, what happens to a
// database that cannot be used, and a writer killed again and again in the middle of its writes.

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fstream>

#include "bot/records/PlayerRecords.h"

using namespace quorvane;
using namespace std::chrono_literals;

namespace {

// The fixed instant the tests pass as "now", so first and last seen times and ban ends can be
// compared exactly.
const RecordTime kNoon = RecordTime(std::chrono::sys_days(std::chrono::year(2026) / 12 / 13)) + 12h;

// Only the first member of the key is set; look-ups then name such a player by "guid " plus the
// value, as "guid 1275733" shows below.
RecordKey Guid(const std::string& guid) {
    return {guid, {}, {}};
}

// A ban from noon for half an hour.
BanRecord HalfHourBan(const std::string& key, const std::string& guid, const std::string& address,
                      const std::string& name) {
    // The ban ends at kNoon plus 30 minutes, so the row that looks 31 minutes later falls just
    // past it.
    BanRecord ban;
    ban.playerKey = key;
    ban.guid = guid;
    ban.address = address;
    ban.name = name;
    ban.at = kNoon;
    ban.until = kNoon + 30min;
    return ban;
}

// Runs the sqlite3 shell on the file and returns its trimmed output. If it does not finish within
// 30 seconds, it returns a message that none of the expected results in these tests match.
std::string Sqlite(const QString& database, const QString& sql) {
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {database, sql});
    if (!shell.waitForFinished(30000)) {
        return "sqlite3 did not run";
    }
    return shell.readAllStandardOutput().trimmed().toStdString();
}

}  // namespace

// Each test opens its own database file in one temporary folder. QTemporaryDir removes the folder
// with its contents when the test object is destroyed.
class TestPlayerRecords : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Every status text the records report, joined into one string each. A test can then demand
    // exactly one report, or none.
    std::vector<std::string> reports_;

    // Each test, and each data row through its tag, uses its own file name, so no two share a
    // database.
    std::string Path(const char* name) const {
        return dir_.filePath(QString::fromLatin1(name)).toStdString();
    }
    // The report callback joins the bytes of all pieces of a StatusText into one string and
    // appends it to reports_.
    PlayerRecords Records() {
        return PlayerRecords([this](const StatusText& text) {
            std::string bytes;
            for (const auto& piece : text.pieces()) {
                bytes += piece.bytes;
            }
            reports_.push_back(bytes);
        });
    }

  private Q_SLOTS:
    // Qt Test calls this before every test function and every data row, so counts in reports_
    // belong to one run only.
    void init() { reports_.clear(); }

    // Everything gathered before a flush is there after the database was closed and opened
    // again, and uses are counted once.
    void whatIsWrittenSurvivesAReopen() {
        const std::string path = Path("reopen.db");
        {
            // These records are destroyed at the end of this block, so the second Open below sees
            // only what Flush put in the file.
            PlayerRecords records = Records();
            QVERIFY(records.Open(path, kNoon));
            const RecordKey bob = Guid("1275733");
            const RecordKey ann{{}, "ann", "203.0.113.5"};
            // Bob is seen twice from the same address under two names. The later name becomes his
            // current one, firstSeen stays kNoon, lastSeen becomes kNoon + 1h, and the address use
            // count reaches 2.
            records.Seen(bob, "^1Big Bob", "203.0.113.9", kNoon, true);
            records.Seen(bob, "Robert", "203.0.113.9", kNoon + 1h, true);
            records.Seen(ann, "Ann", "203.0.113.5", kNoon, true);
            records.AddPlayTime(bob, 600s);
            records.CountKill(bob, ann, "mp_toujane", KillKind::Kill);
            records.CountKill(bob, ann, "mp_harbor", KillKind::TeamKill);
            // Ann's harbor deaths come to 2: Bob's team kill and her own suicide, which counts as
            // a death and as one suicide.
            records.CountKill(ann, ann, "mp_harbor", KillKind::Suicide);
            records.AddPenalty(ann, "Ann", PenaltyKind::Kick, {"Adm", "424242"}, "camping", kNoon);
            QVERIFY(records.Flush());
            QVERIFY(!records.HasPending());
        }
        PlayerRecords records = Records();
        QVERIFY(records.Open(path, kNoon));
        const auto bob = records.Player("guid 1275733");
        QVERIFY(bob);
        QCOMPARE(bob->name, std::string("Robert"));
        QCOMPARE(bob->address, std::string("203.0.113.9"));
        QVERIFY(bob->firstSeen == kNoon);
        QVERIFY(bob->lastSeen == kNoon + 1h);
        QCOMPARE(bob->secondsPlayed, std::int64_t{600});
        const auto names = records.Names("guid 1275733");
        // Names come newest first, "Robert" then "^1Big Bob", each used once.
        QCOMPARE(names.size(), std::size_t{2});
        QCOMPARE(names[0].name, std::string("Robert"));
        QCOMPARE(names[1].name, std::string("^1Big Bob"));
        QCOMPARE(names[1].uses, std::int64_t{1});
        QCOMPARE(records.Addresses("guid 1275733").front().uses, std::int64_t{2});
        // An empty map name sums all maps: one kill on mp_toujane plus one team kill on mp_harbor.
        const KillCounts bobAll = records.Stats("guid 1275733", {});
        QCOMPARE(bobAll.kills, std::int64_t{1});
        QCOMPARE(bobAll.teamKills, std::int64_t{1});
        const KillCounts annHarbor = records.Stats("name ann@203.0.113.5", "mp_harbor");
        QCOMPARE(annHarbor.deaths, std::int64_t{2});
        QCOMPARE(annHarbor.suicides, std::int64_t{1});
        const auto penalties = records.Penalties("name ann@203.0.113.5", 10);
        QCOMPARE(penalties.size(), std::size_t{1});
        QCOMPARE(penalties[0].by.name, std::string("Adm"));
        // "big b" finds "^1Big Bob", so this search ignores case.
        QCOMPARE(records.FindPlayers("big b", 10).size(), std::size_t{1});
        // With an empty map and a limit of 5, Bob leads because he is the only player with a kill.
        QCOMPARE(records.Top({}, 5).front().player.key, std::string("guid 1275733"));
        QVERIFY(reports_.empty());
    }

    // A look-up made between two flushes sees what is gathered, and leaves it gathered: the
    // tick's one transaction writes it, once.
    void aLookUpSeesWhatIsGathered() {
        PlayerRecords records = Records();
        QVERIFY(records.Open(Path("look.db"), kNoon));
        records.Seen(Guid("7"), "Zed", {}, kNoon, true);
        // The name is found before any flush, and HasPending below shows the look-up wrote
        // nothing.
        QCOMPARE(records.Names("guid 7").size(), std::size_t{1});
        QVERIFY(records.HasPending());
        QVERIFY(records.Flush());
        // After the flush the use count is 1, not 2, so the gathered use was written only once.
        QCOMPARE(records.Names("guid 7").front().uses, std::int64_t{1});
    }

    // The three bans are one by guid only, one by address and name, and one by name with no
    // address. A guid of "0" counts as no guid.
    void aBanKnowsThePlayerAgain_data() {
        QTest::addColumn<QByteArray>("guid");
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("minutesLater");
        QTest::addColumn<bool>("found");
        QTest::newRow("by guid, under another name")
            << QByteArray("555") << QByteArray("10.0.0.1") << QByteArray("other") << 0 << true;
        QTest::newRow("by the address of a player without guid")
            << QByteArray("0") << QByteArray("203.0.113.7") << QByteArray("other") << 0 << true;
        // The name ban's key is "name rude@", with nothing after the @, so only the name can match
        // it.
        QTest::newRow("by the name of a ban that knows neither guid nor address")
            << QByteArray("0") << QByteArray("10.0.0.2") << QByteArray("rude") << 0 << true;
        QTest::newRow("another player")
            << QByteArray("556") << QByteArray("10.0.0.1") << QByteArray("other") << 0 << false;
        QTest::newRow("a guid of 0 is nobody's")
            << QByteArray("0") << QByteArray("10.0.0.1") << QByteArray("other") << 0 << false;
        // The guid matches, but 31 minutes is past the 30-minute end.
        QTest::newRow("after the ban ended")
            << QByteArray("555") << QByteArray("10.0.0.1") << QByteArray("other") << 31 << false;
    }

    void aBanKnowsThePlayerAgain() {
        QFETCH(QByteArray, guid);
        QFETCH(QByteArray, address);
        QFETCH(QByteArray, name);
        QFETCH(int, minutesLater);
        QFETCH(bool, found);
        PlayerRecords records = Records();
        QVERIFY(records.Open(Path(QTest::currentDataTag()), kNoon));
        records.AddBan(HalfHourBan("guid 555", "555", {}, {}));
        records.AddBan(HalfHourBan("name bob@203.0.113.7", {}, "203.0.113.7", "bob"));
        records.AddBan(HalfHourBan("name rude@", {}, {}, "rude"));
        const auto now = kNoon + std::chrono::minutes(minutesLater);
        QCOMPARE(records.FindBan(guid.toStdString(), address.toStdString(), name.toStdString(), now)
                     .has_value(),
                 found);
        // The same after the bans were written and read back.
        QVERIFY(records.Open(Path(QTest::currentDataTag()), kNoon));
        QCOMPARE(records.FindBan(guid.toStdString(), address.toStdString(), name.toStdString(), now)
                     .has_value(),
                 found);
    }

    void anUnbanLiftsTheBanForGood() {
        const std::string path = Path("unban.db");
        PlayerRecords records = Records();
        QVERIFY(records.Open(path, kNoon));
        // until is left at its default, yet Bans(kNoon) still lists the ban as running.
        BanRecord ban;
        ban.playerKey = "guid 9";
        ban.guid = "9";
        ban.at = kNoon;
        records.AddBan(ban);
        const auto running = records.Bans(kNoon);
        QCOMPARE(running.size(), std::size_t{1});
        QVERIFY(records.Unban(running[0].id, {"Adm", "1"}, kNoon));
        // The unban takes effect at once, before any flush, and still holds after the reopen
        // below.
        QVERIFY(!records.FindBan("9", {}, {}, kNoon));
        QVERIFY(records.Open(path, kNoon));
        QVERIFY(!records.FindBan("9", {}, {}, kNoon));
        const auto penalties = records.Penalties("guid 9", 5);
        // Penalties come newest first, so AddBan and Unban each leave one entry: the Unban, then
        // the Ban.
        QCOMPARE(penalties.size(), std::size_t{2});
        QCOMPARE(penalties[0].kind, PenaltyKind::Unban);
        QCOMPARE(penalties[1].kind, PenaltyKind::Ban);
    }

    // A database the records cannot use is reported once, with its path and the reason; the
    // records are off and every call does nothing.
    void anUnusableDatabaseIsReportedOnce_data() {
        QTest::addColumn<QByteArray>("kind");
        QTest::newRow("a file that is no database") << QByteArray("garbage");
        QTest::newRow("a folder in its place") << QByteArray("folder");
        QTest::newRow("a database damaged inside") << QByteArray("damaged");
    }

    void anUnusableDatabaseIsReportedOnce() {
        QFETCH(QByteArray, kind);
        const std::string path = Path(kind.constData());
        if (kind == "garbage") {
            // 8192 bytes of 'x' make a file that is not a database at all.
            std::ofstream(path) << std::string(8192, 'x');
        } else if (kind == "folder") {
            QVERIFY(QDir().mkpath(QString::fromStdString(path)));
        } else {
            {
                PlayerRecords records = Records();
                QVERIFY(records.Open(path, kNoon));
                // Two thousand players spread the database over many pages, so the overwritten
                // range below falls inside the data.
                for (int i = 0; i < 2000; ++i) {
                    records.Seen(Guid(std::to_string(i)), "Player " + std::to_string(i), {}, kNoon,
                                 true);
                }
                QVERIFY(records.Flush());
            }
            // A TRUNCATE checkpoint moves everything from the write-ahead log into the main file
            // and empties the log. "0|0|0" means not busy, with no frames left, so the damage
            // below hits the only copy.
            QCOMPARE(Sqlite(QString::fromStdString(path),
                            QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")),
                     std::string("0|0|0"));
            // Pages in the middle overwritten, as a failing disk leaves them.
            std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
            // This overwrites bytes 12288 to 28671, the fourth through seventh 4096-byte blocks,
            // with one repeated byte.
            file.seekp(4096 * 3);
            file << std::string(4096 * 4, '\x5A');
        }
        PlayerRecords records = Records();
        QVERIFY(!records.Open(path, kNoon));
        QVERIFY(!records.IsOpen());
        // With the records off, Seen gathers nothing, Flush fails and Names finds nothing.
        records.Seen(Guid("1"), "Ann", {}, kNoon, true);
        QVERIFY(!records.Flush());
        QVERIFY(records.Names("guid 1").empty());
        QCOMPARE(reports_.size(), std::size_t{1});
        QVERIFY2(reports_[0].starts_with("> Player records " + path + " cannot be used: "),
                 reports_[0].c_str());
        QVERIFY(reports_[0].ends_with("; the bot goes on without them"));
        // A second failed Open on the same records adds no second report.
        QVERIFY(!records.Open(path, kNoon));
        QCOMPARE(reports_.size(), std::size_t{1});
    }

    // A writer killed at any moment of its rounds leaves a database that passes the integrity
    // check and holds whole rounds only.
    void killedWritersLeaveTheDatabaseWhole() {
        const QString path = dir_.filePath(QStringLiteral("killed.db"));
        auto* random = QRandomGenerator::global();
        long rounds = 0;
        // The writer runs 20 times on the same file, so kills add up across runs.
        for (int kill = 0; kill < 20; ++kill) {
            QProcess writer;
            writer.start(QStringLiteral(RECORDS_WRITER), {path});
            QVERIFY(writer.waitForStarted());
            // Waiting for the writer's first output means it has finished at least one round
            // before the kill.
            QVERIFY(writer.waitForReadyRead(20000));
            // bounded(80) sleeps 0 to 79 ms, so the kill lands at varied points inside a round.
            QTest::qSleep(static_cast<int>(random->bounded(80)));
            ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
            QVERIFY(writer.waitForFinished(10000));
            // A crash exit confirms SIGKILL ended the writer, not a normal exit.
            QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
            // Counts the "written" lines, that is, the rounds the writer reported as committed.
            rounds += writer.readAllStandardOutput().count("written");
            QCOMPARE(Sqlite(path, QStringLiteral("PRAGMA integrity_check")), std::string("ok"));
        }
        const long kills = std::stol(Sqlite(path, QStringLiteral("SELECT sum(kills) FROM stats")));
        // Whole rounds only, and at least those the writer said it had written.
        QCOMPARE(kills % 300, 0L);
        // The result may be higher than the count, because a round can commit and then be killed
        // before its "written" line is printed.
        QVERIFY(kills / 300 >= rounds);
        PlayerRecords records = Records();
        // Reopening the database the killed writers left raises no report.
        QVERIFY(records.Open(path.toStdString(), kNoon));
        QVERIFY(reports_.empty());
    }
};

QTEST_GUILESS_MAIN(TestPlayerRecords)
#include "test_player_records.moc"
