// Admins acting from the game, through the whole bot against the simulated server: admins.txt in
// the bot's folder, commands typed into the chat, the player records in players.db beside it.

#include <QProcess>
#include <QtTest>

#include <algorithm>

#include "tests/sim/SimBot.h"

using namespace std::chrono_literals;
using namespace quorvane;
using quorvane::test::BotSetup;
using quorvane::test::ReadBytes;
using quorvane::test::SimBot;
using quorvane::test::WriteBytes;

namespace {

// Guid of the admin; the status log and actions.log print it back as "guid 424242" next to the
// admin's name.
const std::string kAdminGuid = "424242";
// Guid of Deputy, listed in commandsActOnTheOnePlayerNamed with the same level as the admin, so
// the admin may not act on Deputy.
const std::string kDeputyGuid = "777777";
// Guid of Bob; the bans follow it, so he is caught whatever name or slot he comes back with, and
// bans.txt names it too.
const std::string kBobGuid = "1275733";

// Simulator options for tests that drive the game by hand: with eventsPerMinute at 0, the log
// holds only the lines the test makes happen. zeroGuids gives no player a guid, so the bot has to
// tell players apart by address.
sim::SimOptions ByHand(bool zeroGuids = false) {
    sim::SimOptions options;
    options.eventsPerMinute = 0;
    options.logSync = true;
    options.zeroGuids = zeroGuids;
    return options;
}

// Broadcasts are off so that no advert lands among the tells and kicks a test reads; admin_enabled
// reaches settings.txt through the further keys.
BotSetup AdminSetup() {
    BotSetup setup;
    setup.broadcastsOn = false;
    setup.more = {{"admin_enabled", "1"}};
    return setup;
}

// The bot with admins.txt, started; the players join and the bot reads their joins.
struct AdminGame {
    // admins.txt is written before Start, which writes settings.txt and starts the core.
    explicit AdminGame(const std::string& admins, sim::SimOptions options = ByHand())
        : s(std::move(options), AdminSetup()) {
        WriteBytes(s.Path("admins.txt"), admins);
        s.Start();
    }

    // The player says the line; the bot reads it and answers.
    void Says(int slot, const std::string& text) {
        // The mark is taken before the line is said, so TellsTo and Kicked see only the answer to
        // this line. Step(1s) moves the simulator on by a second and makes the bot poll once, so
        // the whole answer falls within that one tick.
        mark = s.sim->transcript().size();
        s.sim->Say(slot, text);
        s.Step(1s);
    }

    // The private lines sent to the slot since the last line said.
    std::vector<std::string> TellsTo(int slot) const {
        std::vector<std::string> tells;
        const auto& entries = s.sim->transcript().entries();
        for (std::size_t i = mark; i < entries.size(); ++i) {
            if (entries[i].action == sim::Action::Tell && entries[i].slot == slot) {
                // Every private line begins with the chat prefix; dropping prefix.size()
                // characters leaves only the answer that the tests compare.
                tells.push_back(entries[i].text.substr(s.setup.prefix.size()));
            }
        }
        return tells;
    }

    // Who was kicked since the last line said.
    std::vector<std::string> Kicked() const {
        std::vector<std::string> kicked;
        const auto& entries = s.sim->transcript().entries();
        for (std::size_t i = mark; i < entries.size(); ++i) {
            // Both PunkBuster kicks and clientkicks count. Each entry's player is the name that
            // the simulator removed, not the name the command meant.
            if (entries[i].action == sim::Action::PbKick ||
                entries[i].action == sim::Action::Kick) {
                kicked.push_back(entries[i].player);
            }
        }
        return kicked;
    }

    // The mark moves here as well, so a kick that answers the join itself (a banned player) shows
    // in Kicked. The slot returned is the one the simulator gave.
    int Joins(const std::string& name, const std::string& guid = {},
              const std::string& address = {}) {
        mark = s.sim->transcript().size();
        const int slot = s.sim->JoinAs(name, guid, address);
        s.Step(1s);
        return slot;
    }

    bool StatusLogHas(const std::string& message) const {
        const auto messages = s.Messages();
        // Messages must match in full, colour codes stripped as the bot writes them.
        return std::find(messages.begin(), messages.end(), message) != messages.end();
    }

    SimBot s;
    std::size_t mark = 0;
};

// Runs the sqlite3 command-line program on the database and returns its output trimmed, waiting at
// most 30 s. If the program cannot start, the text is empty and the comparisons fail.
std::string Sqlite(const std::string& database, const char* sql) {
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"),
                {QString::fromStdString(database), QString::fromLatin1(sql)});
    shell.waitForFinished(30000);
    return shell.readAllStandardOutput().trimmed().toStdString();
}

}  // namespace

class TestAdminCommands : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void commandsActOnTheOnePlayerNamed_data();
    void commandsActOnTheOnePlayerNamed();
    void aTempBanKeepsThePlayerOutUntilItEnds();
    void anUnbanLetsThePlayerBackIn();
    void aliasesAfterARename();
    void aServerWithoutGuidsKnowsPlayersByAddress();
    void bansAndRecordsSurviveARestart();
    void bansTxtMovesIntoTheRecordsOnce();
    void statsCountKillsPerPlayerAndMap();
    void aReportReachesTheAdminsOnTheServer();
    void aDamagedDatabaseIsReportedAndTheBotGoesOn();
};

// Players: 0 the admin (level 2), 1 Big Bob, 2 ^2Bobby, 3 Ann (no level), 4 Deputy (level 2).
void TestAdminCommands::commandsActOnTheOnePlayerNamed_data() {
    // Each row gives the caller's slot, the chat line, the name that must be kicked (empty for
    // nobody), and the one private answer the caller must get.
    QTest::addColumn<int>("caller");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("kicked");  // empty: nobody
    QTest::addColumn<QByteArray>("answer");
    // The words after the name are the reason: "camping" here, which the status log check below
    // expects.
    QTest::newRow("an admin kicks by part of a name")
        << 0 << QByteArray("!kick big camping") << QByteArray("Big Bob")
        << QByteArray("Kicked Big Bob.");
    QTest::newRow("a slot number names the player in it")
        << 0 << QByteArray("!kick 2") << QByteArray("^2Bobby") << QByteArray("Kicked Bobby.");
    QTest::newRow("colour codes and letter case are ignored")
        << 0 << QByteArray("!KICK ^3BOBBY") << QByteArray("^2Bobby") << QByteArray("Kicked Bobby.");
    QTest::newRow("a player without a level cannot")
        << 3 << QByteArray("!kick big") << QByteArray() << QByteArray("You may not use !kick.");
    // "bob" is part of both Big Bob and ^2Bobby, so nobody is kicked; the listed names lose their
    // colour codes.
    QTest::newRow("an ambiguous name acts on nobody and lists the matches")
        << 0 << QByteArray("!kick bob") << QByteArray()
        << QByteArray("bob matches 2 players: 1 Big Bob, 2 Bobby");
    // Deputy has level 2 in admins.txt, the same as the admin.
    QTest::newRow("an admin cannot act on an admin of the same level")
        << 0 << QByteArray("!kick deputy") << QByteArray()
        << QByteArray("You cannot act on Deputy: an admin of your level or higher.");
    QTest::newRow("a name nobody has")
        << 0 << QByteArray("!kick zed") << QByteArray() << QByteArray("No player matches zed.");
    // Ann, without a level, is shown only the commands open to everyone.
    QTest::newRow("help lists what the caller may use")
        << 3 << QByteArray("!help") << QByteArray()
        << QByteArray("You may use: !help, !stats [NAME], !top, !report NAME REASON");
}

void TestAdminCommands::commandsActOnTheOnePlayerNamed() {
    QFETCH(int, caller);
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, kicked);
    QFETCH(QByteArray, answer);
    // admins.txt rows are quoted guid,level pairs ending in CRLF.
    AdminGame g("\"" + kAdminGuid + "\",\"2\"\r\n\"" + kDeputyGuid + "\",\"2\"\r\n");
    // Joined in this order, the players take slots 0 to 4, as the rows assume; ^2Bobby and Ann
    // join without a guid.
    g.Joins("^1Adm^7Ace", kAdminGuid);
    g.Joins("Big Bob", kBobGuid);
    g.Joins("^2Bobby");
    g.Joins("Ann");
    g.Joins("Deputy", kDeputyGuid);
    g.Says(caller, command.toStdString());
    QCOMPARE(g.TellsTo(caller), std::vector<std::string>{answer.toStdString()});
    QCOMPARE(g.Kicked(), kicked.isEmpty() ? std::vector<std::string>{}
                                          : std::vector<std::string>{kicked.toStdString()});
    if (!kicked.isEmpty()) {
        // A command without a reason is logged with the text "Kicked by an admin".
        const std::string why = command.contains("camping") ? "camping" : "Kicked by an admin";
        const std::string shown = kicked == "Big Bob" ? "Big Bob (slot 1)" : "Bobby (slot 2)";
        QVERIFY(g.StatusLogHas("Admin AdmAce (slot 0, guid 424242, level 2): kicked " + shown +
                               ": " + why));
        const std::string journal = ReadBytes(g.s.Path("actions.log"));
        QVERIFY(journal.find("\tadmin command\t") != std::string::npos);
        QVERIFY(journal.find("by AdmAce (slot 0, guid 424242, level 2): kicked " + shown) !=
                std::string::npos);
    }
}

void TestAdminCommands::aTempBanKeepsThePlayerOutUntilItEnds() {
    AdminGame g("\"" + kAdminGuid + "\",\"3\"\r\n");
    // The shift sits behind a shared_ptr so that both copies of the lambda read the same value.
    // Setting it later moves the tracker's clock and the bad-word clock together.
    auto shift = std::make_shared<std::chrono::seconds>(0);
    const auto clock = [shift] { return std::chrono::system_clock::now() + *shift; };
    g.s.bot.tracker.SetClock(clock);
    g.s.bot.badWords.SetClock(clock);
    g.Joins("^1Adm^7Ace", kAdminGuid);
    g.Joins("Big Bob", kBobGuid);
    g.Says(0, "!tempban big 30m griefing");
    QCOMPARE(g.Kicked(), std::vector<std::string>{"Big Bob"});
    QCOMPARE(g.TellsTo(0), std::vector<std::string>{"Banned Big Bob for 30 minutes."});
    // With slot 1 filled, Robert gets slot 2, so his kick comes from the guid and not from the
    // slot or the name.
    g.Joins("Filler");  // takes the freed slot 1
    // Back in another slot under another name: the guid gives him away.
    const int back = g.Joins("Robert", kBobGuid);
    QCOMPARE(back, 2);
    QCOMPARE(g.Kicked(), std::vector<std::string>{"Robert"});
    *shift = 31min;
    g.Joins("Robert", kBobGuid);
    QVERIFY(g.Kicked().empty());
    QVERIFY(g.s.sim->PlayerAt(2) != nullptr);
}

void TestAdminCommands::anUnbanLetsThePlayerBackIn() {
    AdminGame g("\"" + kAdminGuid + "\",\"2\"\r\n");
    g.Joins("^1Adm^7Ace", kAdminGuid);
    g.Joins("Big Bob", kBobGuid);
    g.Says(0, "!ban big");
    QCOMPARE(g.Kicked(), std::vector<std::string>{"Big Bob"});
    g.Joins("Big Bob", kBobGuid);
    // The ban holds on a rejoin under the same name and guid.
    QCOMPARE(g.Kicked(), std::vector<std::string>{"Big Bob"});
    g.Says(0, "!unban big");
    QCOMPARE(g.TellsTo(0), std::vector<std::string>{"Lifted the ban of Big Bob."});
    g.Joins("Big Bob", kBobGuid);
    QVERIFY(g.Kicked().empty());
    QVERIFY(
        g.StatusLogHas("Admin AdmAce (slot 0, guid 424242, level 2): lifted the ban of Big Bob"));
}

void TestAdminCommands::aliasesAfterARename() {
    AdminGame g("\"" + kAdminGuid + "\",\"1\"\r\n");
    g.Joins("^1Adm^7Ace", kAdminGuid);
    const int bob = g.Joins("Big Bob", kBobGuid);
    // Bob leaves; he comes back under another name with the same guid, so both names belong to one
    // record.
    g.s.sim->Leave(bob);
    g.Joins("^5Robert", kBobGuid);
    g.Says(0, "!aliases robert");
    const auto tells = g.TellsTo(0);
    QCOMPARE(tells.size(), std::size_t{1});
    // Either order of the two names is accepted.
    QVERIFY2(tells[0] == "Names of Robert: Robert, Big Bob" ||
                 tells[0] == "Names of Robert: Big Bob, Robert",
             tells[0].c_str());
}

// Nobody has a guid: the admin is known by the address the status shows, and a banned player
// by his, whatever name and slot he comes back with. A name alone makes nobody an admin.
void TestAdminCommands::aServerWithoutGuidsKnowsPlayersByAddress() {
    // An admin row that holds an address after "ip:" instead of a guid. Ace's port 28960 is not
    // part of it, yet Ace is known as the admin.
    AdminGame g("\"ip:203.0.113.77\",\"2\"\r\n", ByHand(/*zeroGuids=*/true));
    g.Joins("Ace", {}, "203.0.113.77:28960");
    g.Joins("Big Bob", {}, "198.51.100.4:1234");
    g.Says(0, "!tempban big 1h");
    QCOMPARE(g.Kicked(), std::vector<std::string>{"Big Bob"});
    g.Joins("Filler", {}, "198.51.100.50:1");
    // Bob's address with another port and another name is still caught by the ban.
    const int back = g.Joins("Robert", {}, "198.51.100.4:5555");
    QCOMPARE(back, 2);
    QCOMPARE(g.Kicked(), std::vector<std::string>{"Robert"});
    // Same name as the admin, other address: the name alone gives no level.
    const int impostor = g.Joins("Ace", {}, "198.51.100.9:7");
    g.Says(impostor, "!kick filler");
    QVERIFY(g.Kicked().empty());
    QCOMPARE(g.TellsTo(impostor), std::vector<std::string>{"You may not use !kick."});
}

void TestAdminCommands::bansAndRecordsSurviveARestart() {
    AdminGame g("\"" + kAdminGuid + "\",\"2\"\r\n");
    g.Joins("^1Adm^7Ace", kAdminGuid);
    g.Joins("Big Bob", kBobGuid);
    g.Says(0, "!ban big cheating");
    QCOMPARE(g.Kicked(), std::vector<std::string>{"Big Bob"});
    // With the core stopped, the database must pass SQLite's integrity check and hold the ban with
    // the admin's stripped name and the reason.
    g.s.bot.core.StopCore();
    QVERIFY(Sqlite(g.s.Path("players.db"), "PRAGMA integrity_check") == "ok");
    QCOMPARE(Sqlite(g.s.Path("players.db"),
                    "SELECT kind, by_name, reason FROM penalties WHERE kind = 'ban'"),
             std::string("ban|AdmAce|cheating"));
    // After the restart the ban comes from players.db: a new name with Bob's guid is kicked.
    g.s.bot.core.StartCore();
    g.Joins("Bobby Two", kBobGuid);
    QCOMPARE(g.Kicked(), std::vector<std::string>{"Bobby Two"});
    g.Says(0, "!seen big");
    const auto tells = g.TellsTo(0);
    QCOMPARE(tells.size(), std::size_t{1});
    // The answer may name Bob by either of the names his record holds.
    QVERIFY2(tells[0].starts_with("Big Bob was last seen ") ||
                 tells[0].starts_with("Bobby Two was last seen "),
             tells[0].c_str());
}

void TestAdminCommands::bansTxtMovesIntoTheRecordsOnce() {
    SimBot s(ByHand(), AdminSetup());
    // A row of bans.txt: the expiry, guid, name and reason. After Start the file exists only under
    // its ".imported" name.
    WriteBytes(s.Path("bans.txt"), "\"2199-01-01 00:00:00 UTC\",\"" + kBobGuid +
                                       "\",\"big bob\",\"matched x\"\r\n");
    s.Start();
    QVERIFY(!std::filesystem::exists(s.Path("bans.txt")));
    QVERIFY(std::filesystem::exists(s.Path("bans.txt.imported")));
    const std::size_t mark = s.sim->transcript().size();
    s.sim->JoinAs("Anybody", kBobGuid, {});
    s.Step(1s);
    const auto& entries = s.sim->transcript().entries();
    // Only a PunkBuster kick is looked for, since punkBusterKicks stays on in AdminSetup.
    QVERIFY(
        std::any_of(entries.begin() + static_cast<std::ptrdiff_t>(mark), entries.end(),
                    [](const sim::TranscriptEntry& e) { return e.action == sim::Action::PbKick; }));
}

void TestAdminCommands::statsCountKillsPerPlayerAndMap() {
    AdminGame g("");
    g.Joins("Big Bob", kBobGuid);
    g.Joins("Ann", "5555");
    // Kill(victim, killer), with -1 for no killer. Ann (1) dies to Bob twice, Bob dies to Ann
    // once, and Ann dies once to nobody. So Ann has 1 kill, 3 deaths and 1 suicide, and Bob has 2
    // kills, as the answers below show.
    g.s.sim->Kill(1, 0);
    g.s.sim->Kill(1, 0);
    g.s.sim->Kill(0, 1);
    g.s.sim->Kill(1, -1);
    // One poll reads the four kill lines before the commands are said.
    g.s.Step(1s);
    g.Says(1, "!stats");
    QCOMPARE(g.TellsTo(1), std::vector<std::string>{
                               "Ann: 1 kill, 3 deaths, 1 suicide, 0 team kills; on mp_toujane 1 "
                               "kill, 3 deaths."});
    g.Says(1, "!top");
    QCOMPARE(g.TellsTo(1), std::vector<std::string>{"Most kills: 1. Big Bob 2, 2. Ann 1"});
}

void TestAdminCommands::aReportReachesTheAdminsOnTheServer() {
    AdminGame g("\"" + kAdminGuid + "\",\"1\"\r\n");
    g.Joins("^1Adm^7Ace", kAdminGuid);
    g.Joins("Big Bob", kBobGuid);
    g.Joins("Ann");
    g.Says(2, "!report big wallhack");
    QCOMPARE(g.TellsTo(0),
             std::vector<std::string>{"Report from Ann on Big Bob (slot 1): wallhack"});
    QCOMPARE(g.TellsTo(2), std::vector<std::string>{"Thank you, the admins have been told."});
    QVERIFY(g.Kicked().empty());
    QVERIFY(ReadBytes(g.s.Path("actions.log")).find("\treported\t1\tBig Bob\tby Ann") !=
            std::string::npos);
}

void TestAdminCommands::aDamagedDatabaseIsReportedAndTheBotGoesOn() {
    SimBot s(ByHand(), AdminSetup());
    // 8192 bytes of 'x' is no SQLite database; the bot must report it once and keep its core
    // running.
    WriteBytes(s.Path("players.db"), std::string(8192, 'x'));
    WriteBytes(s.Path("admins.txt"), "\"" + kAdminGuid + "\",\"2\"\r\n");
    s.Start();
    QVERIFY(s.bot.switches.CoreActive);
    const auto reports = [&s] {
        const auto messages = s.Messages();
        // Only messages naming this database's path count as reports.
        return std::count_if(messages.begin(), messages.end(), [&s](const std::string& m) {
            return m.starts_with("> Player records " + s.Path("players.db") + " cannot be used: ");
        });
    };
    QCOMPARE(reports(), 1L);
    s.sim->JoinAs("^1Adm^7Ace", kAdminGuid, {});
    s.sim->Join("Big Bob");
    s.Step(1s);
    // With no player records, the kick still works: with ^2Bobby absent, "bob" names only Big Bob,
    // so slot 1 ends up empty.
    s.sim->Say(0, "!kick bob");
    s.Step(1s);
    QVERIFY(s.sim->PlayerAt(1) == nullptr);
    s.bot.core.StopCore();
    // Restarting the core must not report the damaged file a second time.
    s.bot.core.StartCore();
    QCOMPARE(reports(), 1L);
    QVERIFY(s.bot.switches.CoreActive);
}

// QTEST_MAIN builds main, which runs every private slot in order; the moc include supplies the
// code for Q_OBJECT.
QTEST_MAIN(TestAdminCommands)
#include "test_admin_commands.moc"
