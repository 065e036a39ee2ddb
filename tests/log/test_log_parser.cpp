// The log line parser against real log lines: what reaches the join, chat and map handlers, which
// lines are skipped and how they are reported, and that a failing handler stops the bot.

#include <QByteArray>
#include <QByteArrayList>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "bot/core/BotError.h"
#include "bot/log/LogParser.h"

using quorvane::LogParser;
using quorvane::PlayerRef;

namespace {

// Copies a std::string into a QByteArray so recorded events compare with QByteArray literals.
QByteArray Bytes(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// A parser wired to recorders: every handler call becomes one line of events, every status log
// entry one line of messages.
struct Fixture {
    // Both are handed to the parser: tests below show it sets fatalError and sees later changes to
    // privateSlots; being declared before parser, they exist when it is built.
    bool fatalError = false;
    std::int16_t privateSlots = 0;
    QByteArrayList messages;
    QByteArrayList events;
    // A default time_point is the steady_clock epoch; tests move it forward by hand to step across
    // the report limit.
    std::chrono::steady_clock::time_point now;
    // The sink appends each status message and the clock lambda returns now, so a test controls
    // time only through that field.
    LogParser parser{[this](const std::string& text) { messages.append(Bytes(text)); }, fatalError,
                     privateSlots, [this] { return now; }};

    // Each handler call becomes one line: kind, slot and the name in brackets, plus the message
    // for chat.
    Fixture() {
        parser.Handlers().OnPlayerJoin = [this](const PlayerRef& player) {
            events.append("join " + QByteArray::number(player.slot) + " [" + Bytes(player.name) +
                          "]");
        };
        parser.Handlers().OnChat = [this](const PlayerRef& player, const std::string& message) {
            events.append("chat " + QByteArray::number(player.slot) + " [" + Bytes(player.name) +
                          "] [" + Bytes(message) + "]");
        };
        // Every map start or end becomes a bare "map".
        parser.Handlers().RefreshMapName = [this] { events.append("map"); };
    }

    // Passes the chunk's bytes with its size, so an embedded NUL stays part of the chunk.
    void Parse(const QByteArray& chunk) {
        parser.ParseLine(
            std::string_view(chunk.constData(), static_cast<std::size_t>(chunk.size())));
    }
};

// Prefixes of the two kinds of status message: a handler failure, and a report of skipped lines.
const QByteArray kErrorPrefix = "> ParseLine caught an error: ";
const QByteArray kSkipped = "> Unreadable log line ";

}  // namespace

class TestLogParser : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void parsesChunk_data();
    void parsesChunk();
    void unreadableLinesAreReportedOnceAMinute();
    void handlerFailureStopsTheChunk_data();
    void handlerFailureStopsTheChunk();
    void checksLinesWithoutHandlers();
    void parseInsideAHandlerLeavesTheOuterLineAlone();
    void readsRealLogWithoutError();
    void isPrivateSlot_data();
    void isPrivateSlot();
    void carriesTheGuid_data();
    void carriesTheGuid();
};

// Each row feeds one chunk and gives the handler calls and the single status message it must
// produce.
void TestLogParser::parsesChunk_data() {
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<QByteArrayList>("events");
    QTest::addColumn<QByteArray>("error");  // empty: no error

    const QByteArray none;

    QTest::newRow("a chunk ending in a line feed")
        << QByteArray("  0:17 J;1275733;0;asd\n") << QByteArrayList{"join 0 [asd]"} << none;
    // The tail after the last line feed is parsed as a line, not held back.
    QTest::newRow("a chunk without a final line feed still reads its last line")
        << QByteArray("  4:04 J;0;0;Laka\n 57:06 J;0;3;Jinxen")
        << QByteArrayList{"join 0 [Laka]", "join 3 [Jinxen]"} << none;
    QTest::newRow("empty lines are skipped")
        << QByteArray("\n\n 57:06 J;0;3;Jinxen\n\n") << QByteArrayList{"join 3 [Jinxen]"} << none;
    QTest::newRow("a join keeps the colour codes of the name")
        << QByteArray("1172:15 J;0;3;^7^^0YaMaHa^1*\n") << QByteArrayList{"join 3 [^7^^0YaMaHa^1*]"}
        << none;
    // Names pass without any decoding: spaces and bytes above 127 arrive unchanged.
    QTest::newRow("a name with spaces and 8-bit bytes arrives byte for byte")
        << QByteArray(" 16:34 J;0;2;\xd7\xe5\xeb\xf1\xe8\n 0:17 J;1275733;0;^7kung ^5foo ^7man\n")
        << QByteArrayList{"join 2 [\xd7\xe5\xeb\xf1\xe8]", "join 0 [^7kung ^5foo ^7man]"} << none;
    QTest::newRow("say loses a leading character 21")
        << QByteArray(
               " 26:24 say;557356;5;^1[*Epic^0Gamerz*]^2Max;\x15"
               "hey all\n")
        << QByteArrayList{"chat 5 [^1[*Epic^0Gamerz*]^2Max] [hey all]"} << none;
    // A say message without a leading character 21 is kept whole, and a lone character 21 leaves
    // an empty message.
    QTest::newRow("say without character 21 arrives unchanged")
        << QByteArray(
               "  1:09 say;0;2;Stranger-KAB;!help\n"
               " 49:43 say;0;0;Vandal;\x14QUICKMESSAGE_IM_ON_MY_WAY\n"
               " 53:54 say;0;2;;\x15\n")
        << QByteArrayList{"chat 2 [Stranger-KAB] [!help]",
                          "chat 0 [Vandal] [\x14QUICKMESSAGE_IM_ON_MY_WAY]", "chat 2 [] []"}
        << none;
    // The third line shows the rule: "!help" becomes "help", since sayteam drops the first
    // character whatever it is.
    QTest::newRow("sayteam always loses its first character")
        << QByteArray(
               " 81:49 sayteam;0;6;Max;\x14QUICKMESSAGE_MOVE_IN\n"
               " 23:06 sayteam;1547939;1;^0~>^2PG^0<~^2Saitek.;x!kung\n"
               "133:07 sayteam;0;3;Mikael;!help\n"
               "133:08 sayteam;0;3;Mikael;\n")
        << QByteArrayList{"chat 6 [Max] [QUICKMESSAGE_MOVE_IN]",
                          "chat 1 [^0~>^2PG^0<~^2Saitek.] [!kung]", "chat 3 [Mikael] [help]",
                          "chat 3 [Mikael] []"}
        << none;
    // In the second line the trailing semicolon ends the message and is not part of it.
    QTest::newRow("a message with a semicolon is cut at it")
        << QByteArray(
               "712:57 say;1275733;0;asd;\x15lol ;P\n"
               "1060:55 say;557356;2;^1[*Epic^0Gamerz*]^2Max;\x15i dont can D;\n")
        << QByteArrayList{"chat 0 [asd] [lol ]", "chat 2 [^1[*Epic^0Gamerz*]^2Max] [i dont can D]"}
        << none;
    QTest::newRow("event kinds are recognised in any letter case")
        << QByteArray(
               "0:10 j;0;4;Ann\n0:11 SAY;0;4;Ann;hi\n0:12 SayTeam;0;4;Ann;xyo\n"
               "0:13 initgame: \\mapname\\mp_toujane\n0:14 EXITLEVEL: executed\n"
               "0:15 ShutDownGame:\n")
        << QByteArrayList{"join 4 [Ann]", "chat 4 [Ann] [hi]", "chat 4 [Ann] [yo]", "map", "map",
                          "map"}
        << none;
    QTest::newRow("map starts and ends refresh the map name")
        << QByteArray(
               " 30:10 ExitLevel: executed\n 30:10 ShutdownGame:\n"
               "  0:00 InitGame: \\g_gametype\\dm\\gamename\\Call of Duty 2\\mapname\\"
               "mp_pavlov\\protocol\\118\n")
        << QByteArrayList{"map", "map", "map"} << none;
    // Lines of unknown kinds are dropped silently: no event and no status message.
    QTest::newRow("a row of dashes and other event kinds are ignored")
        << QByteArray(
               " 30:10 ------------------------------------------------------------\n"
               " 24:04 Weapon;0;2;;frag_grenade_american_mp\n"
               " 58:57 A;0;6;allies;robogrek;bomb_plant\n"
               " 70:29 W;axis;0;Vandal;0;Petro;0;Max;0;Kamikadze\n 1:33 L;axis\n"
               "8839:04 RestartGame:\n  0:00 *\t\ttank_debug: \t\t0\n"
               "  0:00 * * * * * [TANKS ENABLED] * * * * *\n"
               "0:00  J;0;0;two spaces make an empty event kind\n")
        << QByteArrayList{} << none;
    // Well-formed kill, damage and quit lines reach none of the recorded handlers.
    QTest::newRow("kill and damage lines of 13 fields have no effect, a world attacker included")
        << QByteArray(
               "  4:48 K;0;1;;Sergy(UKR);0;2;;Petro;mosin_nagant_sniper_mp;270;MOD_HEAD_"
               "SHOT;head\n"
               "  5:37 K;0;1;;Sergy(UKR);;-1;;;none;2000;MOD_EXPLOSIVE;none\n"
               " 10:28 D;0;1;allies;Sergy(UKR);;-1;world;;none;72;MOD_FALLING;none\n"
               " 16:08 Q;1275733;0;asd\n")
        << QByteArrayList{} << none;
    // The CR is stripped with the LF, and a CR LF pair alone counts as an empty line.
    QTest::newRow("a CR before the LF belongs to the line end")
        << QByteArray(
               "  1:04 J;0;2;Petro\r\n\r\n 41:43 say;0;1;Unknown Soldier;name FireBoQm\r\n"
               " 30:10 ShutdownGame:\r\n")
        << QByteArrayList{"join 2 [Petro]", "chat 1 [Unknown Soldier] [name FireBoQm]", "map"}
        << none;
    // The glued kill line and the tell line reach no recorded handler, so only the join, chat and
    // map remain.
    QTest::newRow("a time stamp glued to the event kind is read as both")
        << QByteArray(
               "1029:07J;0;5;Thomas Shoot\n4197:48say;0;2;ThorN;\x15yes\n"
               "1663:32K;0;19;allies;Qazaq RUS;0;17;axis;TheCaza;kar98k_mp;144;MOD_RIFLE_"
               "BULLET;torso_lower\n"
               "4197:48tell;465030;2;ThorN;465030;2;ThorN;testing\n"
               "10021:08ExitLevel: executed\n")
        << QByteArrayList{"join 5 [Thomas Shoot]", "chat 2 [ThorN] [yes]", "map"} << none;
    QTest::newRow("a time stamp with seconds is word 0, the event kind word 1")
        << QByteArray(
               "1:23:45 InitGame: \\g_gametype\\dm\n0:00:12 J;0;4;Anna\n"
               "12:03:07 say;0;4;Anna;\x15hi\n")
        << QByteArrayList{"map", "join 4 [Anna]", "chat 4 [Anna] [hi]"} << none;
    QTest::newRow("a join without the guid field reads slot and name from fields 1 and 2")
        << QByteArray("  0:05 J;3;Bob\n") << QByteArrayList{"join 3 [Bob]"} << none;
    // Malformed quit, kill and damage lines are dropped without a report, unlike malformed joins
    // and chat; the join after them still arrives.
    QTest::newRow("quit, kill and damage lines of other shapes are skipped")
        << QByteArray(
               "736:04 K;6;allies;NOOB1;7;allies;NOOB2   ;mosin_nagant_mp;107;MOD_PISTOL_"
               "BULLET;torso_upper\n"
               "  1:00 D;0;1\n  1:01 Q;0;Bob\n  1:02 Q\n"
               "  1:03 K;0;x;;A;0;2;;B;m1garand_mp;90;MOD_RIFLE_BULLET;neck\n"
               "  1:04 D;0;1;;A;0;;;B;m1garand_mp;90;MOD_RIFLE_BULLET;neck\n"
               "  1:05 Q;0;99999;Bob\n  1:06 J;0;7;Carl\n")
        << QByteArrayList{"join 7 [Carl]"} << none;

    // A report gives the line's number within the chunk, counted from 1, then the line itself.
    QTest::newRow("a line of spaces only is skipped")
        << QByteArray("    \n") << QByteArrayList{} << kSkipped + "1 skipped:     ";
    QTest::newRow("a line with an empty field 0 is skipped")
        << QByteArray("  ;0;3;Bob\n") << QByteArrayList{} << kSkipped + "1 skipped:   ;0;3;Bob";
    QTest::newRow("console output of one word is skipped")
        << QByteArray("J;160913;10;PlayerName\n") << QByteArrayList{}
        << kSkipped + "1 skipped: J;160913;10;PlayerName";
    QTest::newRow("a join with two fields is skipped")
        << QByteArray("  0:05 J;3\n") << QByteArrayList{} << kSkipped + "1 skipped:   0:05 J;3";
    QTest::newRow("a say with four fields is skipped, the lines around it are read")
        << QByteArray("  4:04 J;0;0;Laka\n  1:09 say;0;2;Stranger-KAB\n 40:16 say;0;0;Mikael;hi\n")
        << QByteArrayList{"join 0 [Laka]", "chat 0 [Mikael] [hi]"}
        << kSkipped + "2 skipped:   1:09 say;0;2;Stranger-KAB";
    // The reported text leaves out the CR of the CR LF end.
    QTest::newRow("a sayteam with four fields is skipped without its CR")
        << QByteArray(" 81:49 sayteam;0;6;Max\r\n") << QByteArrayList{}
        << kSkipped + "1 skipped:  81:49 sayteam;0;6;Max";
    // The empty first line is counted, so the first bad line is number 2; the two bad lines after
    // it fall within the same minute and are not reported.
    QTest::newRow("slots that are not 16-bit numbers are skipped, empty lines counted")
        << QByteArray("\n  0:05 J;0;three;Bob\n  0:05 J;abc;Bob\n  1:09 say;0;32768;Bob;hi\n")
        << QByteArrayList{} << kSkipped + "2 skipped:   0:05 J;0;three;Bob";
    // The 6 leading bytes plus 74 of the x's make the 80 line bytes shown: two control bytes in
    // caret form, three as \x escapes, the 0xFF byte as it is.
    QTest::newRow("binary garbage shows its control bytes, 80 bytes at most")
        << QByteArray("\x01\x1a\x1b\x7f\x00\xff", 6) + QByteArray(100, 'x') + "\n"
        << QByteArrayList{}
        << kSkipped + "1 skipped: ^A^Z\\x1B\\x7F\\x00\xff" + QByteArray(74, 'x');
}

void TestLogParser::parsesChunk() {
    QFETCH(QByteArray, chunk);
    QFETCH(QByteArrayList, events);
    QFETCH(QByteArray, error);

    Fixture f;
    f.Parse(chunk);

    QCOMPARE(f.events, events);
    // An empty error column means no status message at all.
    QCOMPARE(f.messages, error.isEmpty() ? QByteArrayList{} : QByteArrayList{error});
    // Skipped lines alone never set fatalError.
    QVERIFY(!f.fatalError);
}

// A log full of garbage does not flood the status log: one report a minute, the line numbers
// counted on.
void TestLogParser::unreadableLinesAreReportedOnceAMinute() {
    Fixture f;
    f.Parse("garbage\n  0:01 J;0;1;Ann\nmore\n");
    f.now += std::chrono::seconds(59);
    f.Parse("still\n");
    f.now += std::chrono::seconds(1);
    f.Parse("again\n");
    QCOMPARE(f.messages,
             (QByteArrayList{kSkipped + "1 skipped: garbage", kSkipped + "5 skipped: again"}));
    QCOMPARE(f.events, QByteArrayList{"join 1 [Ann]"});
    QVERIFY(!f.fatalError);
}

void TestLogParser::handlerFailureStopsTheChunk_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("error");

    // Kind 0 throws a BotError and kind 1 a std::runtime_error; each expected message shows the
    // number and text, then (1-2).
    QTest::newRow("a bot error keeps its number and description")
        << 0 << kErrorPrefix + "53 File not found (1-2)";
    QTest::newRow("any other exception is reported with number 5")
        << 1 << kErrorPrefix + "5 disk on fire (1-2)";
}

void TestLogParser::handlerFailureStopsTheChunk() {
    QFETCH(int, kind);
    QFETCH(QByteArray, error);

    Fixture f;
    // Replaces the fixture's chat handler with one that records the call and then throws.
    f.parser.Handlers().OnChat = [&](const PlayerRef&, const std::string&) {
        f.events.append("chat");
        if (kind == 0) {
            throw quorvane::BotError::FileNotFound();
        }
        throw std::runtime_error("disk on fire");
    };
    f.Parse(" 57:06 J;0;3;Jinxen\n 40:16 say;0;0;Mikael;stats?\n  4:04 J;0;0;Laka\n");

    QCOMPARE(f.events, (QByteArrayList{"join 3 [Jinxen]", "chat"}));
    QCOMPARE(f.messages, QByteArrayList{error});
    // Unlike skipped lines, a handler failure sets fatalError, and it is reported exactly once.
    QVERIFY(f.fatalError);
}

void TestLogParser::checksLinesWithoutHandlers() {
    // Features not plugged in yet change nothing about which lines are skipped.
    bool fatalError = false;
    const std::int16_t privateSlots = 0;
    QByteArrayList messages;
    // No handlers are set and no clock is given, yet the lines must pass the same checks.
    LogParser parser([&](const std::string& text) { messages.append(Bytes(text)); }, fatalError,
                     privateSlots);

    // Three lines that would reach the join, chat and map handlers if any were set; none of them
    // is reported.
    parser.ParseLine(" 57:06 J;0;3;Jinxen\n 40:16 say;0;0;Mikael;stats?\n 30:10 ShutdownGame:\n");
    QVERIFY(!fatalError);
    parser.ParseLine(" 40:16 say;0;x;Mikael;stats?\n");
    QVERIFY(!fatalError);
    QCOMPARE(messages, QByteArrayList{kSkipped + "4 skipped:  40:16 say;0;x;Mikael;stats?"});
}

// A handler that waits for the server with the event loop running can see another tick's ParseLine
// run inside it; what it was handed stays as it was.
void TestLogParser::parseInsideAHandlerLeavesTheOuterLineAlone() {
    Fixture f;
    bool nested = false;
    // On its first call the handler parses another chat line before recording anything, so the
    // inner event is recorded first.
    f.parser.Handlers().OnChat = [&](const PlayerRef& player, const std::string& message) {
        if (!nested) {
            nested = true;
            f.Parse(
                " 40:17 say;1234567;5;^1Someone Else Entirely;\x15"
                "a much longer message here\n");
        }
        // Recorded after the nested parse: player and message must still hold Bob's line, not the
        // longer inner one.
        f.events.append("chat " + QByteArray::number(player.slot) + " [" + Bytes(player.name) +
                        "] [" + Bytes(player.guid) + "] [" + Bytes(message) + "]");
    };
    f.Parse(" 40:16 say;0;2;Bob;\x15hi\n");
    QCOMPARE(
        f.events,
        (QByteArrayList{"chat 5 [^1Someone Else Entirely] [1234567] [a much longer message here]",
                        "chat 2 [Bob] [0] [hi]"}));
}

void TestLogParser::readsRealLogWithoutError() {
    // Three real server logs, one of them with CR LF line ends, Cyrillic names and a mod's lines.
    QFile file(QStringLiteral(QUORVANE_LOG_SAMPLES "/cod2-real.log"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray log = file.readAll();

    Fixture f;
    f.Parse(log);

    // No line of the real logs may be skipped or fail.
    QCOMPARE(f.messages, QByteArrayList{});
    QVERIFY(!f.fatalError);
    // Counts recorded events by their first word.
    const auto countStarting = [&](const char* prefix) {
        return std::count_if(f.events.cbegin(), f.events.cend(),
                             [&](const QByteArray& event) { return event.startsWith(prefix); });
    };
    QCOMPARE(countStarting("join "), 8);
    QCOMPARE(countStarting("chat "), 15);
    QCOMPARE(countStarting("map"), 16);
    // No CR from the CR LF log may reach a name or message handed to a handler.
    for (const QByteArray& event : f.events) {
        QVERIFY2(!event.contains('\r'), event.constData());
    }
}

// A slot is private when it is below the count: with 4 private slots, 3 is private and 4 is not.
void TestLogParser::isPrivateSlot_data() {
    QTest::addColumn<int>("privateSlots");
    QTest::addColumn<int>("slot");
    QTest::addColumn<bool>("isPrivate");

    QTest::newRow("no private slots") << 0 << 0 << false;
    QTest::newRow("the last private slot") << 4 << 3 << true;
    QTest::newRow("the first public slot") << 4 << 4 << false;
}

void TestLogParser::isPrivateSlot() {
    QFETCH(int, privateSlots);
    QFETCH(int, slot);
    QFETCH(bool, isPrivate);

    Fixture f;
    const PlayerRef player{static_cast<std::int16_t>(slot), "Bob"};
    // With the fixture's count of 0, no slot is private.
    QVERIFY(!f.parser.IsPrivateSlot(player));
    // The cache is filled after the parser is made and can change at every core start.
    f.privateSlots = static_cast<std::int16_t>(privateSlots);
    // The parser sees the new count without being told again, so it reads the field at each call.
    QCOMPARE(f.parser.IsPrivateSlot(player), isPrivate);
}

// Field 1, the guid, goes with the player of joins and chat lines, so the filter can tell a player
// by it.
void TestLogParser::carriesTheGuid_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("guid");
    QTest::newRow("a join with a guid")
        << QByteArray(" 22:17 J;35cb58b5d1a3bc63bc227d9553e8c075;3;JAVIER\n")
        << QByteArray("35cb58b5d1a3bc63bc227d9553e8c075");
    QTest::newRow("a say line with a guid")
        << QByteArray(" 16:07 say;f5ff0923;2;Stranger-KAB;\x15!help\n") << QByteArray("f5ff0923");
    // A game that writes 0 as the guid gives the text "0", not an empty guid.
    QTest::newRow("a sayteam line of a game that gives guid 0")
        << QByteArray("133:07 sayteam;0;3;Mikael;\x15ikke braak\n") << QByteArray("0");
    // Without the guid field the guid is empty.
    QTest::newRow("a join of the oldest game version has none")
        << QByteArray("  0:05 J;3;Bob\n") << QByteArray();
}

void TestLogParser::carriesTheGuid() {
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, guid);
    Fixture f;
    // Starts as a marker so a line that reaches neither handler fails the comparison.
    QByteArray seen = "not called";
    f.parser.Handlers().OnPlayerJoin = [&seen](const PlayerRef& player) {
        seen = Bytes(player.guid);
    };
    f.parser.Handlers().OnChat = [&seen](const PlayerRef& player, const std::string&) {
        seen = Bytes(player.guid);
    };
    f.Parse(line);
    QCOMPARE(seen, guid);
}

QTEST_GUILESS_MAIN(TestLogParser)
#include "test_log_parser.moc"
