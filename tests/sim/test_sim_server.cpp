// The simulated game server on its own, seen from a plain UDP client and from the bot's log
// parser: its rcon answers, its log, its scripted players, the bot's commands acting on the game,
// its faults, and the program quorvane-sim.

#include <QtTest>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <filesystem>
#include <map>
#include <memory>

#include "bot/log/LogParser.h"
#include "rconctl/basParsers.h"
#include "tests/sim/RconClient.h"
#include "tests/support/Files.h"
#include "tools/sim/GameServer.h"
#include "tools/sim/ReplyText.h"

using namespace std::chrono_literals;
using namespace quorvane::sim;
using quorvane::test::RconClient;
using quorvane::test::ReadBytes;

namespace {

// Every reply datagram in these tests starts with this header, so the tests strip kHeader.size()
// bytes before comparing text, or compare against kHeader plus the expected body.
const std::string& kHeader = RconServer::kHeader;

// A server with its log in a temporary folder. The folder is declared before the server, so it
// exists when the constructor body runs. Members are destroyed in reverse order, so the server
// goes before its folder is removed.
struct Sim {
    // Whatever logPath and seed the caller put in the options are replaced. The log always goes
    // into this folder, and the seed defaults to 1, so two Sims built alike start alike.
    explicit Sim(SimOptions options = {}, std::uint32_t seed = 1) {
        options.logPath = folder.filePath("games_mp.log").toStdString();
        options.seed = seed;
        server = std::make_unique<GameServer>(options);
    }
    // Reads the whole file at the server's current log path. After a rotation or restart, that is
    // the new file, not the renamed one.
    std::string Log() const { return ReadBytes(server->log().path()); }
    QTemporaryDir folder;
    std::unique_ptr<GameServer> server;
};

// With eventsPerMinute at zero, the scripted players write nothing by themselves. The log and the
// player list then hold only what a test adds through Join, Leave, rcon commands or faults.
SimOptions Quiet(Game game = Game::Cod2) {
    SimOptions options;
    options.game = game;
    options.eventsPerMinute = 0;
    return options;
}

// Splits at each '\n' and drops the '\n' itself. A trailing newline yields no empty last line:
// "a\nb\n" gives {"a", "b"}, and empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The event of a log line, after its time stamp.
std::string EventOf(const std::string& line) {
    // A log line starts with right-aligned minutes, then ':' and two seconds digits and a space.
    // Skipping 4 bytes past the first ':' lands on the event: in "  0:00 InitGame: ...", ':' is at
    // 3, so the event starts at 7.
    return line.substr(line.find(':') + 4);
}

// Returns the inode number of the file at the path, or 0 when stat fails. Comparing it before and
// after a fault shows whether the path still names the same file or a new one.
std::uint64_t FileNumber(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_ino) : 0;
}

}  // namespace

// Each slot builds its own server or process. No state is shared between slots except the built
// program that the last slot starts.
class TestSimServer : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void repliesAsTheGame_data();
    void repliesAsTheGame();
    void statusIsReadByTheControlsParser();
    void longRepliesAreCutIntoDatagrams_data();
    void longRepliesAreCutIntoDatagrams();
    void aLongStatusArrivesInSeveralDatagrams();
    void logHasTheGamesFormatAndFollowsTheRotation();
    void theBotsParserReadsEveryLineAsWritten();
    void theSameSeedPlaysTheSameGame();
    void botCommandsActOnTheGame();
    void requestFaultsActInTheirWindows();
    void dropsAreRepeatableWithTheSeed();
    void logFaults_data();
    void logFaults();
    void faultsWrittenAsText_data();
    void faultsWrittenAsText();
    void theProgramServesAndPrintsWhatTheBotDid();
};

// Each row gives the game, the server's rcon password, the password the client sends, the command,
// the expected reply text after the header, and whether PunkBuster is on.
void TestSimServer::repliesAsTheGame_data() {
    QTest::addColumn<QString>("game");
    QTest::addColumn<QString>("serverPassword");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("reply");  // after the header
    QTest::addColumn<bool>("punkBuster");

    QTest::newRow("a variable is its value and its default, each ending in ^7")
        << "cod2"
        << "pw"
        << "pw"
        << "sv_hostname"
        << QByteArray("\"sv_hostname\" is:\"Quorvane Sim Server^7\" default:\"CoDHost^7\"\n")
        << true;
    // The lookup ignores letter case, but the reply names the variable in its stored case.
    QTest::newRow("a variable's name is read in any letter case")
        << "cod1"
        << "pw"
        << "pw"
        << "SV_PRIVATECLIENTS" << QByteArray("\"sv_privateClients\" is:\"2^7\" default:\"0^7\"\n")
        << true;
    QTest::newRow("the map rotation as set")
        << "uo"
        << "pw"
        << "pw"
        << "sv_maprotation"
        << QByteArray(
               "\"sv_maprotation\" is:\"gametype ctf map mp_cassino map mp_arnhem gametype "
               "tdm map mp_foy map mp_sicily^7\" default:\"^7\"\n")
        << true;
    QTest::newRow("PunkBuster off")
        << "cod2"
        << "pw"
        << "pw"
        << "sv_punkbuster" << QByteArray("\"sv_punkbuster\" is:\"0^7\" default:\"0^7\"\n") << false;
    // Only the command's first word is named in the reply; the rest of the text is ignored.
    QTest::newRow("an unknown command is named in quotes and ended by CR LF")
        << "cod2"
        << "pw"
        << "pw"
        << "sv_nothing at all" << QByteArray("Unknown command \"sv_nothing\"\r\n") << true;
    QTest::newRow("PunkBuster's kick is unknown without PunkBuster")
        << "cod1"
        << "pw"
        << "pw"
        << "pb_sv_kick 1 2 Kicked" << QByteArray("Unknown command \"pb_sv_kick\"\r\n") << false;
    // An empty expected body means the datagram is the header and nothing else.
    QTest::newRow("say is answered with the bare header") << "cod2"
                                                          << "pw"
                                                          << "pw"
                                                          << "say hello" << QByteArray() << true;
    // "PW" against "pw" is refused, so the password comparison keeps letter case.
    QTest::newRow("Call of Duty: a wrong password")
        << "cod1"
        << "pw"
        << "PW"
        << "status" << QByteArray("Bad rconpassword.\n") << true;
    QTest::newRow("United Offensive: a wrong password")
        << "uo"
        << "pw"
        << ""
        << "status" << QByteArray("Bad rconpassword.\n") << true;
    QTest::newRow("Call of Duty 2: a wrong password")
        << "cod2"
        << "pw"
        << "x"
        << "status" << QByteArray("Invalid password.\n") << true;
    // When the server has no password, this answer comes whatever the client sends, even before
    // the command is looked at.
    QTest::newRow("Call of Duty: no password on the server, whatever is sent")
        << "cod1"
        << ""
        << "pw"
        << "mapname" << QByteArray("No rconpassword set on the server.\n") << true;
    QTest::newRow("Call of Duty 2: no password on the server")
        << "cod2"
        << ""
        << ""
        << "mapname"
        << QByteArray("The server must set 'rcon_password' for clients to use 'rcon'.\n") << true;
}

// GameFromName is dereferenced without a check, so every game name in the table must be one it
// knows. Each of these replies must fit in exactly one datagram.
void TestSimServer::repliesAsTheGame() {
    QFETCH(QString, game);
    QFETCH(QString, serverPassword);
    QFETCH(QString, password);
    QFETCH(QString, command);
    QFETCH(QByteArray, reply);
    QFETCH(bool, punkBuster);
    SimOptions options = Quiet(*GameFromName(game.toStdString()));
    options.password = serverPassword.toStdString();
    options.punkBuster = punkBuster;
    Sim sim(options);
    RconClient client;
    const auto got = client.Ask(sim.server->port(), password.toStdString(), command.toStdString());
    QCOMPARE(got.size(), std::size_t{1});
    QCOMPARE(QByteArray::fromStdString(got[0]), QByteArray::fromStdString(kHeader) + reply);
}

// The control reads the status as Call of Duty and United Offensive write it, without the guid
// column of Call of Duty 2.
void TestSimServer::statusIsReadByTheControlsParser() {
    // The Join calls fill slots 0, 1 and 2 in order. After Leave(1), the remaining players keep
    // slots 0 and 2; the status shows them under their own slot numbers, not renumbered.
    Sim sim(Quiet(Game::UnitedOffensive));
    const std::vector<std::string> names{"Ann", "^1Red^7Baron", "Big Bob"};
    for (const std::string& name : names) {
        sim.server->Join(name);
    }
    sim.server->Leave(1);
    RconClient client;
    // The tests send "secret"; the default options, which set no other password, accept it.
    const auto got = client.Ask(sim.server->port(), "secret", "status");
    QCOMPARE(got.size(), std::size_t{1});
    const std::string text = got[0].substr(kHeader.size());
    QVERIFY(text.starts_with("map: mp_cassino\n"));
    // The reply ends with an empty line. The two final newlines are cut off before splitting, so
    // no empty entries appear in the list.
    QVERIFY(text.ends_with("\n\n"));  // the control's sign that the answer is complete
    std::vector<std::string> list;
    // Splits into at most 250 parts. Five entries come back: three heading lines (list[0] to
    // list[2]) and the two players at list[3] and list[4].
    const int count = varnholt::splitLimited(text.substr(0, text.size() - 2), "\n", list, 250);
    QCOMPARE(count, 5);  // three heading lines and two players
    const auto ann = varnholt::parsePlayerLine(list[3]);
    const auto bob = varnholt::parsePlayerLine(list[4]);
    QCOMPARE(ann.Slot, platform::Variant("0"));
    QCOMPARE(bob.Slot, platform::Variant("2"));
    QVERIFY(ann.PlayerName.starts_with("Ann"));
    QVERIFY(bob.PlayerName.starts_with("Big Bob"));
    QCOMPARE(ann.Score, std::string("0"));
    // Ping and qport are not fixed: each Join gives a player its own values, so the test reads
    // them back from the server's player records.
    QCOMPARE(ann.Ping, std::to_string(sim.server->PlayerAt(0)->ping));
    QCOMPARE(bob.qPort.Text(), std::to_string(sim.server->PlayerAt(2)->qport));
}

// Each row gives the reply text, the room one datagram has for text, and the pieces CutReply must
// return, each later sent after the header.
void TestSimServer::longRepliesAreCutIntoDatagrams_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("room");
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::newRow("an empty reply is one empty datagram")
        << QByteArray() << 10 << QList<QByteArray>{QByteArray()};
    QTest::newRow("a reply within the room stays whole")
        << QByteArray("abc\ndef\n") << 10 << QList<QByteArray>{"abc\ndef\n"};
    QTest::newRow("a line that does not fit what is left sends the datagram first")
        << QByteArray("abc\ndef\nghi\n") << 10 << QList<QByteArray>{"abc\ndef\n", "ghi\n"};
    // The first piece is empty, so the header goes out alone. The line is then cut into 10-byte
    // pieces regardless of line ends: 15 bytes plus "xy" gives "abcdefghij" and "klmn\nxy".
    QTest::newRow("a first line longer than the room leaves the header alone, then is cut anywhere")
        << QByteArray("abcdefghijklmn\nxy") << 10
        << QList<QByteArray>{"", "abcdefghij", "klmn\nxy"};
    QTest::newRow("a long line after a short one")
        << QByteArray("ab\ncdefghijklmno") << 10 << QList<QByteArray>{"ab\n", "cdefghijkl", "mno"};
    // With the real room, a 1,021-byte line is cut as an empty first piece, then 1,007 bytes, then
    // the remaining 14 (13 'v' plus "\n"). So kMaxReplyText is 1,007.
    QTest::newRow("a cvar reply of 1,021 bytes comes as 0 + 1,007 + 14 bytes of text")
        << QByteArray(1020, 'v') + "\n"
        << int(kMaxReplyText)
        << QList<QByteArray>{"", QByteArray(1007, 'v'), QByteArray(13, 'v') + "\n"};
}

void TestSimServer::longRepliesAreCutIntoDatagrams() {
    QFETCH(QByteArray, text);
    QFETCH(int, room);
    QFETCH(QList<QByteArray>, pieces);
    QList<QByteArray> got;
    // Converts each std::string piece for comparison with the expected QList.
    for (const std::string& piece : CutReply(text.toStdString(), static_cast<std::size_t>(room))) {
        got << QByteArray::fromStdString(piece);
    }
    QCOMPARE(got, pieces);
}

// Twenty players with colour codes give a status longer than one datagram. The joined pieces must
// equal StatusReply built from the same players at the same game time, so cutting neither loses
// nor adds bytes.
void TestSimServer::aLongStatusArrivesInSeveralDatagrams() {
    Sim sim(Quiet());
    for (int i = 0; i < 20; ++i) {
        sim.server->Join("^" + std::to_string(i % 10) + "Player Number " + std::to_string(i));
    }
    RconClient client;
    const auto got = client.Ask(sim.server->port(), "secret", "status");
    QVERIFY(got.size() >= 2);
    std::string joined;
    for (const std::string& datagram : got) {
        QVERIFY(datagram.starts_with(kHeader));
        // Each datagram is at most the header plus kMaxReplyText bytes of text.
        QVERIFY(datagram.size() <= kHeader.size() + kMaxReplyText);
        QVERIFY(datagram.ends_with("\n"));  // cut at line ends
        joined += datagram.substr(kHeader.size());
    }
    QCOMPARE(joined,
             StatusReply("mp_toujane", sim.server->players(), sim.server->Now().count(), true));
}

// With 5-minute maps and an advance to 16 minutes, levels start at 0, 5, 10 and 15 minutes. That
// gives four InitGame lines and three map changes, all in the default rotation, with seed 7 fixing
// the rest of the script.
void TestSimServer::logHasTheGamesFormatAndFollowsTheRotation() {
    SimOptions options;
    options.eventsPerMinute = 30;
    options.mapLength = 5min;
    Sim sim(options, 7);
    sim.server->AdvanceTo(16min);
    const auto lines = Lines(sim.Log());
    QVERIFY(lines.size() > 300);
    // The minutes are right-aligned in three columns, or take more digits when needed. They are
    // followed by ':', two digits of seconds, a space, and a non-space that starts the event.
    const QRegularExpression stamp(QStringLiteral("^( {0,2}\\d|\\d{2,})\\d{0,1}:\\d\\d \\S"));
    std::vector<std::string> maps;
    int lastSeconds = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const QString line = QString::fromLatin1(lines[i]);
        QVERIFY2(stamp.match(line).hasMatch(), qPrintable(line));
        QVERIFY2(line.indexOf(QLatin1Char(':')) >= 3, qPrintable(line));  // minutes in 3 places
        // Game time in seconds from the stamp: "  2:05" gives 2 * 60 + 5 = 125.
        const int seconds = line.section(QLatin1Char(':'), 0, 0).trimmed().toInt() * 60 +
                            line.mid(line.indexOf(QLatin1Char(':')) + 1, 2).toInt();
        const std::string event = EventOf(lines[i]);
        if (event.starts_with("InitGame: ")) {
            QCOMPARE(seconds, 0);  // the level's time starts again
            // Each level starts with a line of 60 dashes stamped 0:00, right before its InitGame.
            QCOMPARE(lines[i - 1], std::string("  0:00 ") + std::string(60, '-'));
            // Adding 9, the length of "\mapname\", moves to the map's name, which runs until the
            // next backslash.
            const auto at = event.find("\\mapname\\") + 9;
            maps.push_back(event.substr(at, event.find('\\', at) - at));
            QVERIFY(event.starts_with("InitGame: \\g_gametype\\"));
            if (maps.size() > 1) {
                // From the second level on, the order is ExitLevel, ShutdownGame, two dash lines,
                // then InitGame.
                QCOMPARE(EventOf(lines[i - 4]), std::string("ExitLevel: executed"));
                QCOMPARE(EventOf(lines[i - 3]), std::string("ShutdownGame:"));
            }
        } else if (event != std::string(60, '-')) {
            QVERIFY2(seconds >= lastSeconds, qPrintable(line));  // grows within a level
        }
        lastSeconds = seconds;
        // A chat event reads kind;guid;slot;name;text. Searching for ';' from position 8 passes
        // the kind's own ';' in both "say;" and "sayteam;", finds the one after the guid, and the
        // next one ends the slot. What is left is "name;text", and the text must start with byte
        // 0x15 or 0x14.
        if (event.starts_with("say;") || event.starts_with("sayteam;")) {
            const std::string message = event.substr(event.find(';', event.find(';', 8) + 1) + 1);
            const std::string text = message.substr(message.find(';') + 1);
            QVERIFY2(text[0] == '\x15' || text[0] == '\x14', event.c_str());
        }
    }
    // The default options' rotation, in order. Four maps because four levels started within 16
    // minutes.
    QCOMPARE(maps, (std::vector<std::string>{"mp_toujane", "mp_burgundy", "mp_carentan",
                                             "mp_dawnville"}));
    // The default options play Call of Duty 2, as the gamename in InitGame shows.
    QVERIFY(sim.Log().find("\\gamename\\Call of Duty 2\\") != std::string::npos);
}

// Joins, chat and map lines reach the bot's handlers exactly as the simulator meant them, and no
// line stops the bot.
void TestSimServer::theBotsParserReadsEveryLineAsWritten() {
    // Each game runs with its own server: 60 events a minute, 3-minute maps, seed 11, and ten
    // minutes of play.
    for (const Game game : {Game::Cod1, Game::UnitedOffensive, Game::Cod2}) {
        SimOptions options;
        options.game = game;
        options.eventsPerMinute = 60;
        options.mapLength = 3min;
        Sim sim(options, 11);
        sim.server->AdvanceTo(10min);
        bool fatal = false;
        const std::int16_t privateSlots = 2;
        // The parser is given a no-op callback, the flag it sets on a fatal line, and two private
        // slots.
        quorvane::LogParser parser([](const std::string&) {}, fatal, privateSlots);
        std::vector<std::string> heard;
        parser.Handlers().OnPlayerJoin = [&](const quorvane::PlayerRef& p) {
            heard.push_back("join " + std::to_string(p.slot) + " " + p.name);
        };
        parser.Handlers().OnChat = [&](const quorvane::PlayerRef& p, const std::string& text) {
            heard.push_back("chat " + std::to_string(p.slot) + " " + p.name + ": " + text);
        };
        parser.Handlers().RefreshMapName = [&] { heard.push_back("map"); };
        // The whole log is handed over in one call, so the parser must split it into lines itself.
        parser.ParseLine(sim.Log());
        QVERIFY(!fatal);
        // The expected handler calls, built from the server's own record of what each log line
        // means, in the order the lines were written.
        std::vector<std::string> meant;
        // A chat line whose name the game cleaned away is named by its slot's join line.
        std::map<int, std::string> joined;
        for (const LogEvent& event : sim.server->logEvents()) {
            switch (event.kind) {
                case LineKind::Join:
                    joined[event.slot] = event.name;
                    meant.push_back("join " + std::to_string(event.slot) + " " + event.name);
                    break;
                case LineKind::Quit:
                    joined.erase(event.slot);
                    break;
                case LineKind::Say:
                case LineKind::SayTeam:
                    // Say text is expected with a leading 0x14 unless the event was typed. SayTeam
                    // text is expected exactly as recorded.
                    meant.push_back("chat " + std::to_string(event.slot) + " " +
                                    (event.name.empty() ? joined[event.slot] : event.name) + ": " +
                                    (event.typed || event.kind == LineKind::SayTeam
                                         ? event.text
                                         : "\x14" + event.text));
                    break;
                // Each of these three line kinds is expected to call RefreshMapName once.
                case LineKind::InitGame:
                case LineKind::ExitLevel:
                case LineKind::ShutdownGame:
                    meant.push_back("map");
                    break;
                default:
                    break;
            }
        }
        // Compared as sequences, so the order of handler calls must match the order of log lines
        // too.
        QCOMPARE(heard, meant);
        const auto count = [&](LineKind kind) {
            return std::count_if(sim.server->logEvents().begin(), sim.server->logEvents().end(),
                                 [kind](const LogEvent& e) { return e.kind == kind; });
        };
        // The script plays every part.
        QVERIFY(count(LineKind::Join) >= 5);
        QVERIFY(count(LineKind::Quit) >= 1);
        QVERIFY(count(LineKind::Kill) >= 20);
        QVERIFY(count(LineKind::Damage) >= 10);
        QVERIFY(count(LineKind::SayTeam) >= 3);
        const auto& events = sim.server->logEvents();
        // At least one line holds a bad word, one asks for the next map, and one join name carries
        // a colour code.
        QVERIFY(std::any_of(events.begin(), events.end(),
                            [](const LogEvent& e) { return e.holdsBadWord; }));
        QVERIFY(std::any_of(events.begin(), events.end(),
                            [](const LogEvent& e) { return e.asksNextMap; }));
        QVERIFY(std::any_of(events.begin(), events.end(), [](const LogEvent& e) {
            return e.kind == LineKind::Join && e.name.find('^') != std::string::npos;
        }));
    }
}

// Two servers with seed 5 must write byte-identical logs over four minutes; seed 6 must write a
// different one.
void TestSimServer::theSameSeedPlaysTheSameGame() {
    SimOptions options;
    options.eventsPerMinute = 40;
    Sim a(options, 5);
    Sim b(options, 5);
    Sim c(options, 6);
    for (Sim* sim : {&a, &b, &c}) {
        sim->server->AdvanceTo(4min);
    }
    QCOMPARE(a.Log(), b.Log());
    QVERIFY(a.Log() != c.Log());
}

// Four players fill slots 0 to 3. The guid of slot 1 is kept now because kicking removes the
// player record that holds it.
void TestSimServer::botCommandsActOnTheGame() {
    Sim sim(Quiet());
    GameServer& server = *sim.server;
    server.Join("Ann");
    server.Join("^1Red^7Baron");
    server.Join("Big Bob");
    server.Join("Zed");
    const std::string guid = server.PlayerAt(1)->guid;
    const std::size_t before = sim.Log().size();
    RconClient client;
    // "pb_sv_kick 3" removes the player in slot 2, so PunkBuster's number is one above the game's
    // slot. "clientkick 9" names an empty slot but is still answered and recorded.
    for (const char* command : {"say hello all", "tell 0 hi Ann", "clientkick 1",
                                "pb_sv_kick 3 2 Kicked by Quorvane", "clientkick 9"}) {
        QCOMPARE(client.Ask(server.port(), "secret", command).size(), std::size_t{1});
    }
    // Kicked slots stay empty; the others keep their slot numbers.
    QVERIFY(server.PlayerAt(1) == nullptr);
    QVERIFY(server.PlayerAt(2) == nullptr);
    QCOMPARE(server.players().size(), std::size_t{2});
    const auto added = Lines(sim.Log().substr(before));
    // Only the two kicks write to the log, each as a quit line; say and tell add nothing.
    QCOMPARE(added.size(), std::size_t{2});
    QCOMPARE(EventOf(added[0]), "Q;" + guid + ";1;^1Red^7Baron");
    QVERIFY(EventOf(added[1]).ends_with(";2;Big Bob"));

    // Every command received has a transcript entry, including the kick of an empty slot, whose
    // player name stays empty.
    const auto& entries = server.transcript().entries();
    QCOMPARE(entries.size(), std::size_t{5});
    QCOMPARE(entries[0].action, Action::Say);
    QCOMPARE(entries[0].text, std::string("hello all"));
    QCOMPARE(entries[1].action, Action::Tell);
    QCOMPARE(entries[1].player, std::string("Ann"));
    QCOMPARE(entries[2].player, std::string("^1Red^7Baron"));
    QCOMPARE(entries[3].action, Action::PbKick);
    QCOMPARE(entries[3].slot, 2);
    QCOMPARE(entries[3].value, std::string("2"));
    QCOMPARE(entries[3].text, std::string("Kicked by Quorvane"));
    QCOMPARE(entries[4].player, std::string());  // nobody in slot 9
    // FormatEntry puts a bracketed prefix before the action. Only the end is checked here.
    QVERIFY(FormatEntry(entries[0]).ends_with("] say: hello all"));
    QVERIFY(FormatEntry(entries[1]).ends_with("] tell 0 (Ann): hi Ann"));
    QVERIFY(FormatEntry(entries[4]).ends_with("] kick 9 (nobody)"));

    // A map by name, then the rotation's next one: the log as at a map change, the players
    // joining again.
    const std::size_t beforeMaps = sim.Log().size();
    // Choosing a map by name moves the rotation index to that map's place: mp_carentan is third in
    // the default rotation, so the index is 2. map_rotate then goes to the next entry,
    // mp_dawnville.
    client.Ask(server.port(), "secret", "map mp_carentan");
    QCOMPARE(server.mapName(), std::string("mp_carentan"));
    QCOMPARE(server.rotationIndex(), std::size_t{2});
    client.Ask(server.port(), "secret", "map_rotate");
    QCOMPARE(server.mapName(), std::string("mp_dawnville"));
    const auto answer = client.Ask(server.port(), "secret", "g_gametype");
    // The game type follows the rotation entry, ctf for mp_dawnville, while the default stays dm.
    QCOMPARE(answer.at(0), kHeader + "\"g_gametype\" is:\"ctf^7\" default:\"dm^7\"\n");
    const std::string dashes(60, '-');
    // At each new level the players still present are written as joining again, with the same guid
    // and slot as before.
    const std::string ann = "J;" + server.PlayerAt(0)->guid + ";0;Ann";
    const std::string zed = "J;" + server.PlayerAt(3)->guid + ";3;Zed";
    // A map chosen by name starts with ShutdownGame and no ExitLevel line; map_rotate writes
    // ExitLevel first.
    const std::vector<std::string> expected{
        "ShutdownGame:",
        dashes,
        dashes,
        "InitGame: \\g_gametype\\tdm\\gamename\\Call of Duty 2\\mapname\\mp_carentan\\",
        ann,
        zed,
        "ExitLevel: executed",
        "ShutdownGame:",
        dashes,
        dashes,
        "InitGame: \\g_gametype\\ctf\\gamename\\Call of Duty 2\\mapname\\mp_dawnville\\",
        ann,
        zed};
    const auto lines = Lines(sim.Log().substr(beforeMaps));
    QCOMPARE(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Compared by prefix, so a line may carry more after the expected text.
        QVERIFY2(EventOf(lines[i]).starts_with(expected[i]), lines[i].c_str());
    }
}

// A silence starts at 10 s and lasts 5 s. A 300 ms delay starts at 20 s and also lasts 5 s.
void TestSimServer::requestFaultsActInTheirWindows() {
    Sim sim(Quiet());
    GameServer& server = *sim.server;
    server.Join("Ann");
    server.ScheduleFault({FaultKind::Silence, 10s, 5s});
    server.ScheduleFault({FaultKind::Delay, 20s, 5s, 300});
    RconClient client;
    server.AdvanceTo(10s);
    // Within the silence, the 300 ms wait ends with no datagram. The kick is still recorded, but
    // with carriedOut false and no effect on the player.
    QVERIFY(client.Ask(server.port(), "secret", "clientkick 0", 300ms).empty());
    QVERIFY(server.PlayerAt(0) != nullptr);  // a lost request does nothing
    QVERIFY(!server.transcript().entries().back().carriedOut);
    // At 10 s + 5 s the silence no longer applies, so the window does not include its end.
    server.AdvanceTo(15s);  // the window ends
    QCOMPARE(client.Ask(server.port(), "secret", "mapname").size(), std::size_t{1});
    server.AdvanceTo(20s);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(client.Ask(server.port(), "secret", "mapname").size(), std::size_t{1});
    // 290 rather than 300 leaves room for the timer's granularity.
    QVERIFY(clock.elapsed() >= 290);
    QCOMPARE(server.transcript().entries().back().replyDelay, 300ms);
}

// A drop with length 0 lasts for good. Its value is a percentage (ParseFault refuses 101), so 40
// drops about 24 of 60 requests; the bounds of 10 to 40 are wide enough for any seed.
void TestSimServer::dropsAreRepeatableWithTheSeed() {
    const auto lostPattern = [](std::uint32_t seed) {
        Sim sim(Quiet(), seed);
        sim.server->ScheduleFault({FaultKind::Drop, 0s, 0s, 40});
        RconClient client;
        for (int i = 0; i < 60; ++i) {
            // All 60 requests are sent before any reply is read, so each gets a transcript entry
            // regardless of what comes back.
            client.Send(sim.server->port(), "secret", "mapname");
        }
        client.Receive(500ms, 150ms);
        std::string pattern;
        for (const TranscriptEntry& entry : sim.server->transcript().entries()) {
            pattern += entry.carriedOut ? '.' : 'x';
        }
        return pattern;
    };
    const std::string first = lostPattern(3);
    QCOMPARE(first.size(), std::size_t{60});
    const auto lost = std::count(first.begin(), first.end(), 'x');
    QVERIFY2(lost >= 10 && lost <= 40, first.c_str());
    // The same seed must lose the same requests, in the same positions; another seed must not.
    QCOMPARE(lostPattern(3), first);
    QVERIFY(lostPattern(4) != first);

    // A count limits a drop: the next request only.
    Sim sim(Quiet());
    // The fifth field limits the fault to one request: at 100 percent the first request is lost
    // and the second is answered.
    sim.server->ScheduleFault({FaultKind::Drop, 0s, 0s, 100, 1});
    RconClient client;
    QVERIFY(client.Ask(sim.server->port(), "secret", "mapname", 300ms).empty());
    QCOMPARE(client.Ask(sim.server->port(), "secret", "mapname").size(), std::size_t{1});
}

// The kind is kept as an int because the test table has no column type for FaultKind.
void TestSimServer::logFaults_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("truncated: the same file, cut, then written on")
        << static_cast<int>(FaultKind::Truncate);
    QTest::newRow("rotated: the old lines under a new name, a new file in its place")
        << static_cast<int>(FaultKind::Rotate);
    QTest::newRow("restarted: a new log, players gone, silent for a while")
        << static_cast<int>(FaultKind::Restart);
}

void TestSimServer::logFaults() {
    QFETCH(int, kind);
    const auto fault = static_cast<FaultKind>(kind);
    Sim sim(Quiet());
    GameServer& server = *sim.server;
    const std::string path = server.log().path();
    server.Join("Ann");
    // Ann's join and 30 seconds of time give the old log some content, so a cut or replaced log is
    // shorter.
    server.AdvanceTo(30s);
    const std::string old = sim.Log();
    const std::uint64_t oldFile = FileNumber(path);
    // The fault starts at 30 s and lasts 4 s. Advancing to 31 s sets it off; for a restart, 4 s is
    // the downtime.
    server.ScheduleFault({fault, 30s, 4s});
    server.AdvanceTo(31s);
    server.Join("Zed");
    const std::string now = sim.Log();
    QVERIFY(now.size() < old.size());
    // Each of the three faults starts a new log generation, so one fault gives 1.
    QCOMPARE(server.log().generation(), 1);
    // Only truncation keeps the same file at the path; rotation and restart put a new file there.
    QCOMPARE(fault == FaultKind::Truncate, FileNumber(path) == oldFile);
    // Rotation renames the old file to path + ".1" with its contents unchanged; the other faults
    // leave no such file.
    QCOMPARE(std::filesystem::exists(path + ".1"), fault == FaultKind::Rotate);
    if (fault == FaultKind::Rotate) {
        QCOMPARE(ReadBytes(path + ".1"), old);
    }
    // After a truncation or rotation the log holds only Zed's join. Ann still holds slot 0, so Zed
    // gets slot 1.
    if (fault != FaultKind::Restart) {
        QCOMPARE(Lines(now).size(), std::size_t{1});
        QVERIFY(now.ends_with(";1;Zed\n"));
        return;
    }
    // Down: nobody there, no answer, nothing written until it is back.
    QVERIFY(now.empty());
    QVERIFY(server.players().empty());
    RconClient client;
    QVERIFY(client.Ask(server.port(), "secret", "mapname", 300ms).empty());
    server.AdvanceTo(35s);
    const auto lines = Lines(sim.Log());
    // Back at 35 s, the new log holds two lines, the second an InitGame for the first map of the
    // rotation.
    QCOMPARE(lines.size(), std::size_t{2});
    QVERIFY(EventOf(lines[1]).starts_with("InitGame: "));
    QCOMPARE(server.mapName(), server.rotation().front().map);
    QCOMPARE(client.Ask(server.port(), "secret", "mapname").size(), std::size_t{1});
}

// Each row gives the text, whether ParseFault accepts it, and the expected kind, start in
// milliseconds, length in milliseconds and value.
void TestSimServer::faultsWrittenAsText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("at");  // milliseconds
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("value");
    const auto row = [](const char* name, const char* text, bool valid, FaultKind kind, int at,
                        int length, int value) {
        QTest::newRow(name) << text << valid << static_cast<int>(kind) << at << length << value;
    };
    row("silence with a length", "silence@60+20", true, FaultKind::Silence, 60000, 20000, 0);
    row("delay with fractions of seconds", "delay@1.5+0.25:800", true, FaultKind::Delay, 1500, 250,
        800);
    row("drop for good", "drop@0:25", true, FaultKind::Drop, 0, 0, 25);
    row("rotate at a moment", "rotate@90", true, FaultKind::Rotate, 90000, 0, 0);
    row("restart with its downtime", "restart@120+5", true, FaultKind::Restart, 120000, 5000, 0);
    // For refused rows the kind and numbers are never compared, because no fault comes back.
    row("an unknown kind is refused", "flood@1", false, FaultKind::Silence, 0, 0, 0);
    row("no start time is refused", "silence", false, FaultKind::Silence, 0, 0, 0);
    row("a delay needs its value", "delay@1+2", false, FaultKind::Silence, 0, 0, 0);
    row("a truncation takes no value", "truncate@1:5", false, FaultKind::Silence, 0, 0, 0);
    row("more than everything cannot be dropped", "drop@1:101", false, FaultKind::Silence, 0, 0, 0);
    row("a negative time is refused", "rotate@-1", false, FaultKind::Silence, 0, 0, 0);
}

void TestSimServer::faultsWrittenAsText() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, kind);
    QFETCH(int, at);
    QFETCH(int, length);
    QFETCH(int, value);
    std::string error;
    // A fault comes back exactly when error stays empty; a refused text always sets an error.
    const auto fault = ParseFault(text.toStdString(), &error);
    QCOMPARE(fault.has_value(), valid);
    QCOMPARE(error.empty(), valid);
    if (fault) {
        QCOMPARE(static_cast<int>(fault->kind), kind);
        QCOMPARE(fault->at.count(), at);
        QCOMPARE(fault->length.count(), length);
        QCOMPARE(fault->value, value);
    }
}

// The simulator program is expected next to the test binary.
void TestSimServer::theProgramServesAndPrintsWhatTheBotDid() {
    const QString program =
        QCoreApplication::applicationDirPath() + QStringLiteral("/quorvane-sim");
    QTemporaryDir folder;
    const QString log = folder.filePath(QStringLiteral("games_mp.log"));
    QProcess sim;
    // Port 0 leaves the choice of port to the system, so the test reads the real port back from
    // the banner. Duration 3 lets the process end by itself.
    sim.start(program,
              {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--game"),
               QStringLiteral("uo"), QStringLiteral("--log"), log, QStringLiteral("--speed"),
               QStringLiteral("0"), QStringLiteral("--duration"), QStringLiteral("3")});
    QVERIFY(sim.waitForStarted());
    // The port comes first on standard error.
    QByteArray banner;
    const QRegularExpression portPattern(QStringLiteral("127\\.0\\.0\\.1:(\\d+),"));
    QRegularExpressionMatch match;
    // Polls for up to five seconds, adding newly arrived standard error to the banner each time,
    // until the port pattern matches.
    QTRY_VERIFY_WITH_TIMEOUT((banner += sim.readAllStandardError(),
                              (match = portPattern.match(QString::fromLatin1(banner))).hasMatch()),
                             5000);
    const int port = match.captured(1).toInt();
    RconClient client;
    const auto reply = client.Ask(port, "secret", "say hello from a test");
    // A say is answered with one datagram that holds the bare header.
    QCOMPARE(reply, std::vector<std::string>{kHeader});
    // The process must end on its own after its duration, with exit code 0.
    QVERIFY(sim.waitForFinished(5000));
    QCOMPARE(sim.exitCode(), 0);
    const QString out = QString::fromLatin1(sim.readAllStandardOutput());
    // Standard output holds exactly one line for the bot's say: a wall-clock time with
    // milliseconds, the game time in brackets (under ten seconds), then the action and its text.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\[  0:0\\d\\] "
                                               "say: hello from a test\n$"))
                 .match(out)
                 .hasMatch(),
             qPrintable(out));
    // With --game uo, the log uses United Offensive's game name, and the first level is ctf on
    // mp_cassino.
    QVERIFY(ReadBytes(log.toStdString())
                .find("InitGame: \\g_gametype\\ctf\\gamename\\CoD:United Offensive\\mapname\\"
                      "mp_cassino\\") != std::string::npos);

    // An unknown game name makes the program end with exit code 2 and an error that names the
    // --game option.
    QProcess wrong;
    wrong.start(program, {QStringLiteral("--game"), QStringLiteral("cod4")});
    QVERIFY(wrong.waitForFinished(5000));
    QCOMPARE(wrong.exitCode(), 2);
    QVERIFY(wrong.readAllStandardError().contains("--game"));
}

QTEST_MAIN(TestSimServer)
#include "test_sim_server.moc"
