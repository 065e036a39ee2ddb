// The pure parts of the control, called directly: basParsers (splitLimited, parsePlayerLine,
// clearPlayer) and the rules of the rcon datagrams.

#include <QtTest>

#include <climits>
#include <string>
#include <vector>

#include "rconctl/RconProtocol.h"
#include "rconctl/basParsers.h"

using platform::Variant;
using varnholt::nPlayerStruct;

namespace {

// Tests the rcon control's pure helpers by calling them directly with hand-built text and
// datagrams: line splitting with an entry limit, player-line parsing into an eight-field record,
// request building, reply-header stripping, password-error and end-marker detection, the request
// allowance, the time-out rule and status parsing. Each `_data` slot fills a row table that QTest
// feeds, row by row, to the slot of the same name through QFETCH. The helpers above turn
// std::string results into Qt types for QCOMPARE. H is the reply header: four 0xFF bytes and
// "print\n", ten bytes, the count passed explicitly to the constructor.
const std::string H(
    "\xFF\xFF\xFF\xFF"
    "print\n",
    10);

// Builds "L<first>\n…\nL<last>" with no line feed after the last line, for example Lines(1, 3) is
// "L1\nL2\nL3"; when first exceeds last the text is empty.
std::string Lines(int first, int last) {
    std::string text;
    for (int i = first; i <= last; ++i) {
        text += "L" + std::to_string(i) + (i < last ? "\n" : "");
    }
    return text;
}

QByteArray Bytes(const std::string& s) {
    // The explicit size keeps every byte, including 0xFF and any NUL, which a length taken from
    // the C string would cut at the first NUL.
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

QStringList Texts(const std::vector<std::string>& list) {
    QStringList out;
    for (const std::string& s : list) {
        // Latin-1 maps each byte to one character, so carriage returns and high bytes compare
        // one-to-one with the expected lists.
        out << QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
    }
    return out;
}

QString Show(const Variant& v) {
    // Describe gives the forms the tables expect, such as Int(0) for a number and Text("3") for
    // text.
    return QString::fromStdString(platform::Describe(v));
}

}  // namespace

// Each private slot is one test; a slot ending in _data only supplies rows for the test of the
// same name.
class TestParsers : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void splitLimited_data();
    void splitLimited();
    void splitLimitedSizesTheListToTheLimit();
    void splitLimitedDropsTextBeyondTheLimit();
    void clearPlayerSetsTheDefaults();
    void parsePlayerLine_data();
    void parsePlayerLine();
    void recordKeepsTheFieldOrder();
    void requestBytes_data();
    void requestBytes();
    void stripReplyHeaders_data();
    void stripReplyHeaders();
    void badPassword_data();
    void badPassword();
    void noPassword_data();
    void noPassword();
    void endMarker_data();
    void endMarker();
    void allowanceOfTenThenOneASecond();
    void timeOutRule_data();
    void timeOutRule();
    void endOfStatusAnswer_data();
    void endOfStatusAnswer();
    void parseStatusSkipsThreeLines();
};

void TestParsers::splitLimited_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("count");
    // The expected list only covers the first `count` entries; the test checks that the rest of
    // the list is empty.
    QTest::addColumn<QStringList>("entries");  // the first `count` entries

    QTest::newRow("a text without the delimiter is entry 1")
        << QByteArray("abc") << 1 << QStringList{"abc"};
    QTest::newRow("the empty text is one empty entry") << QByteArray("") << 1 << QStringList{""};
    QTest::newRow("two lines") << QByteArray("a\nb") << 2 << QStringList{"a", "b"};
    QTest::newRow("a text ending in the delimiter has an empty last entry")
        << QByteArray("a\nb\n") << 3 << QStringList{"a", "b", ""};
    QTest::newRow("a lone delimiter gives two empty entries")
        << QByteArray("\n") << 2 << QStringList{"", ""};
    QTest::newRow("empty lines in between stay")
        << QByteArray("a\n\nb") << 3 << QStringList{"a", "", "b"};
    QTest::newRow("carriage returns stay in the entries")
        << QByteArray("a\r\nb\r") << 2 << QStringList{"a\r", "b\r"};
}

void TestParsers::splitLimited() {
    QFETCH(QByteArray, text);
    QFETCH(int, count);
    QFETCH(QStringList, entries);
    std::vector<std::string> list;
    // With a limit of 250 the returned count is the number of entries the text split into, and the
    // list itself is sized to the limit.
    QCOMPARE(varnholt::splitLimited(text.toStdString(), "\n", list, 250), count);
    QCOMPARE(Texts(list).mid(0, count), entries);
    // Entries past the returned count must be empty, so no stale text from earlier contents is
    // left behind.
    for (std::size_t i = static_cast<std::size_t>(count); i < list.size(); ++i) {
        QVERIFY(list[i].empty());
    }
}

void TestParsers::splitLimitedSizesTheListToTheLimit() {
    std::vector<std::string> list{"stale", "entries"};
    // The two stale entries must not survive: the list grows to the limit and entry 1 is cleared
    // although it held "entries".
    varnholt::splitLimited("x", "\n", list, 250);
    QCOMPARE(list.size(), std::size_t{250});
    QCOMPARE(list[0], std::string("x"));
    QCOMPARE(list[1], std::string());
    // The delimiter may be longer than one character; "1ab2ab3" split on "ab" gives three entries
    // within a limit of five.
    QCOMPARE(varnholt::splitLimited("1ab2ab3", "ab", list, 5), 3);
    QCOMPARE(Texts(list).mid(0, 3), (QStringList{"1", "2", "3"}));
}

void TestParsers::splitLimitedDropsTextBeyondTheLimit() {
    std::vector<std::string> list;
    // 300 lines against a limit of 250 return 250, and entry 249 is still L250, so lines beyond
    // the limit are dropped rather than merged into the last entry.
    QCOMPARE(varnholt::splitLimited(Lines(1, 300), "\n", list, 250), 250);
    QCOMPARE(list[249], std::string("L250"));
    QCOMPARE(varnholt::splitLimited(Lines(1, 250), "\n", list, 250), 250);
    QCOMPARE(list[249], std::string("L250"));
    // A trailing line feed would make a 251st, empty entry; it falls beyond the limit, so entry
    // 249 keeps L250.
    QCOMPARE(varnholt::splitLimited(Lines(1, 250) + "\n", "\n", list, 250), 250);
    QCOMPARE(list[249], std::string("L250"));
    // Here the trailing line feed makes exactly the 250th entry, which is empty.
    QCOMPARE(varnholt::splitLimited(Lines(1, 249) + "\n", "\n", list, 250), 250);
    QCOMPARE(list[249], std::string());
}

void TestParsers::clearPlayerSetsTheDefaults() {
    nPlayerStruct player;
    player.Slot = "7";
    player.Score = "1";
    player.Host = "h";
    player.Ping = "1";
    player.Rate = "1";
    player.qPort = "1";
    player.LastMsg = "1";
    player.PlayerName = "n";
    // The fields are set to text first so the test shows that clearPlayer overwrites every one of
    // them: Slot, Rate, qPort and LastMsg become integer zero, the rest take the text defaults
    // checked below.
    varnholt::clearPlayer(player);
    QCOMPARE(Show(player.Slot), QStringLiteral("Int(0)"));
    QCOMPARE(player.Score, std::string("0"));
    QCOMPARE(player.Host, std::string("?"));
    QCOMPARE(player.Ping, std::string("9999"));
    QCOMPARE(Show(player.Rate), QStringLiteral("Int(0)"));
    QCOMPARE(Show(player.qPort), QStringLiteral("Int(0)"));
    QCOMPARE(Show(player.LastMsg), QStringLiteral("Int(0)"));
    QCOMPARE(player.PlayerName, std::string("?"));
}

void TestParsers::parsePlayerLine_data() {
    // Expected fields in record order: Slot, Score, Host, Ping, Rate, qPort, LastMsg,
    // PlayerName, each as Describe() shows it.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QStringList>("fields");

    // The printed columns are slot, score, ping, name, last message, address, qport and rate, so
    // in this row 105 lands in LastMsg, the address in Host and 5000 in Rate; the name runs up to
    // the first double space, which lets "Big Bob" keep its inner space.
    QTest::newRow("Big Bob keeps his whole name (p - 1, mended)")
        << QByteArray("  3 12 48 Big Bob    105 10.0.0.7:28960 4711 5000")
        << QStringList{"Text(\"3\")",   "Text(\"12\")",     "Text(\"10.0.0.7:28960\")",
                       "Text(\"48\")",  "Text(\"5000\")",   "Text(\"4711\")",
                       "Text(\"105\")", "Text(\"Big Bob\")"};
    QTest::newRow("several spaces between the other columns")
        << QByteArray("  3   12   48   Big Bob    105   10.0.0.7:28960   4711   5000  ")
        << QStringList{"Text(\"3\")",   "Text(\"12\")",     "Text(\"10.0.0.7:28960\")",
                       "Text(\"48\")",  "Text(\"5000\")",   "Text(\"4711\")",
                       "Text(\"105\")", "Text(\"Big Bob\")"};
    QTest::newRow("a line as Call of Duty prints it, colour codes in the name")
        << QByteArray("  0     5   48 Player^7             50 1.2.3.4:28960         12345 25000")
        << QStringList{"Text(\"0\")",  "Text(\"5\")",       "Text(\"1.2.3.4:28960\")",
                       "Text(\"48\")", "Text(\"25000\")",   "Text(\"12345\")",
                       "Text(\"50\")", "Text(\"Player^7\")"};
    QTest::newRow("a one-letter name is kept")
        << QByteArray("1 0 50 X  0 bot 0 0")
        << QStringList{"Text(\"1\")", "Text(\"0\")", "Text(\"bot\")", "Text(\"50\")",
                       "Text(\"0\")", "Text(\"0\")", "Text(\"0\")",   "Text(\"X\")"};
    // With no double space the name is never closed, so it keeps "?" and every later column moves
    // one place: "Bob" goes to LastMsg, "105" to Host, and the rate takes "4711 5000".
    QTest::newRow("without a double space the name stays ? and the columns shift")
        << QByteArray("3 12 48 Bob 105 10.0.0.7:28960 4711 5000")
        << QStringList{"Text(\"3\")",   "Text(\"12\")",        "Text(\"105\")",
                       "Text(\"48\")",  "Text(\"4711 5000\")", "Text(\"10.0.0.7:28960\")",
                       "Text(\"Bob\")", "Text(\"?\")"};
    // Unlike clearPlayer's integer zero, the rate becomes empty text, because it is assigned
    // whatever is left of the line even when nothing is left.
    QTest::newRow("an empty line gives the defaults and an empty rate")
        << QByteArray("")
        << QStringList{"Int(0)",     "Text(\"0\")", "Text(\"?\")", "Text(\"9999\")",
                       "Text(\"\")", "Int(0)",      "Int(0)",      "Text(\"?\")"};
    QTest::newRow("a line of spaces is an empty line")
        << QByteArray("     ")
        << QStringList{"Int(0)",     "Text(\"0\")", "Text(\"?\")", "Text(\"9999\")",
                       "Text(\"\")", "Int(0)",      "Int(0)",      "Text(\"?\")"};
    QTest::newRow("a line without a space goes whole into the rate")
        << QByteArray("abc")
        << QStringList{"Int(0)",        "Text(\"0\")", "Text(\"?\")", "Text(\"9999\")",
                       "Text(\"abc\")", "Int(0)",      "Int(0)",      "Text(\"?\")"};
    // The line ends after "50", so that remainder is the rate and qPort, LastMsg and Host keep
    // their defaults.
    QTest::newRow("a short line: missing columns keep their defaults, the rate takes the rest")
        << QByteArray("0 5 48 Name  50")
        << QStringList{"Text(\"0\")",  "Text(\"5\")", "Text(\"?\")", "Text(\"48\")",
                       "Text(\"50\")", "Int(0)",      "Int(0)",      "Text(\"Name\")"};
    // The rate takes the rest of the line unchanged, so the trailing carriage return ends up in
    // Rate as "6\r".
    QTest::newRow("a carriage return stays in the last field")
        << QByteArray("1 2 3 N  4 h 5 6\r")
        << QStringList{"Text(\"1\")",    "Text(\"2\")", "Text(\"h\")", "Text(\"3\")",
                       "Text(\"6\\r\")", "Text(\"5\")", "Text(\"4\")", "Text(\"N\")"};
}

void TestParsers::parsePlayerLine() {
    QFETCH(QByteArray, line);
    QFETCH(QStringList, fields);
    // ToRecord lays out the eight fields in the fixed order listed in the data slot, so the list
    // of described fields compares position by position.
    const platform::Record record =
        varnholt::ToRecord(varnholt::parsePlayerLine(line.toStdString()));
    QStringList shown;
    for (const Variant& field : record) {
        shown << Show(field);
    }
    // Describe() writes a carriage return as it is; show it escaped for the comparison.
    shown.replaceInStrings(QStringLiteral("\r"), QStringLiteral("\\r"));
    QCOMPARE(shown, fields);
}

void TestParsers::recordKeepsTheFieldOrder() {
    nPlayerStruct player;
    player.Slot = "s";
    player.Score = "c";
    player.Host = "h";
    player.Ping = "p";
    player.Rate = "r";
    player.qPort = "q";
    player.LastMsg = "l";
    player.PlayerName = "n";
    // ToText on a Variant holding the record joins the fields with tabs in record order, shown
    // here by one letter per field.
    QCOMPARE(QString::fromStdString(Variant(varnholt::ToRecord(player)).ToText()),
             QStringLiteral("s\tc\th\tp\tr\tq\tl\tn"));
}

void TestParsers::requestBytes_data() {
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("bytes");
    // The request is four 0xFF bytes, "rcon ", the password, one space, the command and CR LF.
    QTest::newRow("password and command") << QByteArray("secret") << QByteArray("sv_hostname")
                                          << QByteArray(
                                                 "\xFF\xFF\xFF\xFF"
                                                 "rcon secret sv_hostname\r\n");
    QTest::newRow("an empty password leaves two spaces") << QByteArray("") << QByteArray("status")
                                                         << QByteArray(
                                                                "\xFF\xFF\xFF\xFF"
                                                                "rcon  status\r\n");
    // Spaces and quotes in the password and a line feed inside the command are copied byte for
    // byte, and CR LF is still added after them.
    QTest::newRow("nothing is quoted or escaped")
        << QByteArray("p w\"") << QByteArray("say \"hi\"\n")
        << QByteArray(
               "\xFF\xFF\xFF\xFF"
               "rcon p w\" say \"hi\"\n\r\n");
}

void TestParsers::requestBytes() {
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, bytes);
    QCOMPARE(Bytes(varnholt::BuildRequest(password.toStdString(), command.toStdString())), bytes);
}

void TestParsers::stripReplyHeaders_data() {
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<QByteArray>("text");
    // Every exact copy of the ten-byte header is removed wherever it appears, and the bytes around
    // it are joined unchanged.
    QTest::newRow("the header before the body") << Bytes(H + "hello\n") << QByteArray("hello\n");
    QTest::newRow("two replies packed together")
        << Bytes(H + "a\n" + H + "b\n") << QByteArray("a\nb\n");
    QTest::newRow("the bare header is the empty text") << Bytes(H) << QByteArray("");
    QTest::newRow("a header in the middle") << Bytes("x" + H + "y") << QByteArray("xy");
    QTest::newRow("no header: kept as it is") << QByteArray("plain\n") << QByteArray("plain\n");
    QTest::newRow("spaces and line feeds are kept")
        << Bytes(H + "  two\n\nlines  \n") << QByteArray("  two\n\nlines  \n");
    // The match is case-sensitive and needs the whole ten bytes, so "PRINT\n" and a header cut at
    // "prin" pass through untouched.
    QTest::newRow("a header in other letter case is no header") << QByteArray(
                                                                       "\xFF\xFF\xFF\xFF"
                                                                       "PRINT\nx")
                                                                << QByteArray(
                                                                       "\xFF\xFF\xFF\xFF"
                                                                       "PRINT\nx");
    QTest::newRow("a cut header is no header") << QByteArray(
                                                      "\xFF\xFF\xFF\xFF"
                                                      "prin")
                                               << QByteArray(
                                                      "\xFF\xFF\xFF\xFF"
                                                      "prin");
}

void TestParsers::stripReplyHeaders() {
    QFETCH(QByteArray, datagram);
    QFETCH(QByteArray, text);
    QCOMPARE(Bytes(varnholt::StripReplyHeaders(datagram.toStdString())), text);
}

void TestParsers::badPassword_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("bad");
    // A text counts as a bad password only when it is one of the two phrases as a whole, in any
    // letter case, optionally ended by LF or CR LF; any text before or after the phrase makes it
    // false.
    QTest::newRow("Call of Duty's phrase") << QByteArray("Bad rconpassword.\n") << true;
    QTest::newRow("in capitals, without the line feed") << QByteArray("BAD RCONPASSWORD.") << true;
    QTest::newRow("ended by CR LF") << QByteArray("Bad rconpassword.\r\n") << true;
    QTest::newRow("inside other text") << QByteArray("x\nBad rconpassword.\n") << false;
    QTest::newRow("said in the chat") << QByteArray("console: Bad rconpassword\n") << false;
    QTest::newRow("a player's name in a status line")
        << QByteArray("  0 0 0 Invalid password.^7  bot 16384\n") << false;
    QTest::newRow("followed by more") << QByteArray("Bad rconpassword.\nmore\n") << false;
    QTest::newRow("Call of Duty 2's phrase") << QByteArray("Invalid password.\n") << true;
    QTest::newRow("Call of Duty 2's phrase in other letter case")
        << QByteArray("INVALID PASSWORD.") << true;
    QTest::newRow("an ordinary reply") << QByteArray("\"sv_hostname\" is:\"x\"\n") << false;
    // Without the period and with the extra space this is neither phrase, so it is false.
    QTest::newRow("a near miss") << QByteArray("bad rcon password") << false;
    QTest::newRow("the empty text") << QByteArray("") << false;
}

void TestParsers::badPassword() {
    QFETCH(QByteArray, text);
    QFETCH(bool, bad);
    QCOMPARE(varnholt::IsBadPassword(text.toStdString()), bad);
}

void TestParsers::noPassword_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("none");
    QTest::newRow("Call of Duty's words")
        << QByteArray("No rconpassword set on the server.\n") << true;
    QTest::newRow("Call of Duty 2's words")
        << QByteArray("The server must set 'rcon_password' for clients to use 'rcon'.\n") << true;
    // As with the bad password, the phrase must be the whole text; a prefix such as a chat tag
    // makes it false.
    QTest::newRow("inside other text")
        << QByteArray("say: No rconpassword set on the server.\n") << false;
    QTest::newRow("a bad password") << QByteArray("Bad rconpassword.\n") << false;
}

void TestParsers::noPassword() {
    QFETCH(QByteArray, text);
    QFETCH(bool, none);
    QCOMPARE(varnholt::IsNoPassword(text.toStdString()), none);
}

void TestParsers::endMarker_data() {
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<bool>("marks");
    const QByteArray start("\xFF\xFF\xFF\xFFinfoResponse\n");
    // The datagram must start with the infoResponse header and carry the backslash-separated key
    // "challenge" with exactly the value asked for; other keys may come before or after it.
    QTest::newRow("the engine's answer, the challenge among other keys")
        << start + "\\voip\\opus\\challenge\\qv7\\hostname\\x" << true;
    QTest::newRow("the challenge last") << start + "\\hostname\\x\\challenge\\qv7" << true;
    QTest::newRow("the challenge and a line feed") << start + "\\challenge\\qv7\n" << true;
    QTest::newRow("another exchange's challenge") << start + "\\challenge\\qv6" << false;
    // The value must match exactly, so "qv77" and "qv6" are both rejected for "qv7".
    QTest::newRow("a longer challenge") << start + "\\challenge\\qv77" << false;
    QTest::newRow("no challenge") << start + "\\hostname\\qv7" << false;
    // Keys and values alternate, so here "challenge" is the value of hostname and "qv7" the value
    // of key x; no key "challenge" exists.
    QTest::newRow("the challenge as a value") << start + "\\hostname\\challenge\\x\\qv7" << false;
    // The pair is there, but a datagram starting with the print header is not an infoResponse, so
    // it does not mark the end.
    QTest::newRow("a reply datagram")
        << QByteArray("\xFF\xFF\xFF\xFFprint\n\\challenge\\qv7") << false;
}

void TestParsers::endMarker() {
    QFETCH(QByteArray, datagram);
    QFETCH(bool, marks);
    QCOMPARE(varnholt::IsEndMarker(datagram.toStdString(), "qv7"), marks);
    // The query is four 0xFF bytes, "getinfo ", one space and the challenge, with no line ending.
    QCOMPARE(Bytes(varnholt::BuildEndMarkerQuery("qv7")),
             QByteArray("\xFF\xFF\xFF\xFFgetinfo qv7"));
}

void TestParsers::allowanceOfTenThenOneASecond() {
    using namespace std::chrono_literals;
    varnholt::RequestAllowance allowance;
    // The test clock starts 100 hours past the clock's zero point, and every later time is an
    // offset from it.
    const auto start = varnholt::RequestAllowance::Clock::time_point{} + 100h;
    for (int i = 0; i < 10; ++i) {
        // Ten takes 10 ms apart all succeed, using the whole initial allowance within 90 ms.
        QVERIFY(allowance.Take(start + i * 10ms));
    }
    QVERIFY(!allowance.Take(start + 200ms));
    QVERIFY(!allowance.Take(start + 999ms));
    // One request is regained per second counted from the start: at 1000 ms one is back, at 1500
    // ms it is used up again, and by 2100 ms a second one has returned.
    QVERIFY(allowance.Take(start + 1000ms));  // one regained
    QVERIFY(!allowance.Take(start + 1500ms));
    QVERIFY(allowance.Take(start + 2100ms));
    QVERIFY(allowance.Take(start + 60s));  // all regained
}

void TestParsers::timeOutRule_data() {
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("used");
    QTest::newRow("0") << 0 << 1500;
    QTest::newRow("negative") << -1 << 1500;
    QTest::newRow("99") << 99 << 1500;
    // Requests from 100 to 5000 inclusive are used as given; anything outside that range,
    // including both integer extremes, falls back to 1500.
    QTest::newRow("100, the lower bound, is used") << 100 << 100;
    QTest::newRow("2500") << 2500 << 2500;
    QTest::newRow("5000, the upper bound, is used") << 5000 << 5000;
    QTest::newRow("5001") << 5001 << 1500;
    QTest::newRow("6000") << 6000 << 1500;
    QTest::newRow("the smallest integer") << INT_MIN << 1500;
    QTest::newRow("the largest integer") << INT_MAX << 1500;
}

void TestParsers::timeOutRule() {
    QFETCH(int, requested);
    QFETCH(int, used);
    QCOMPARE(varnholt::SelectTimeOut(requested), used);
}

void TestParsers::endOfStatusAnswer_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ends");
    // The answer ends when the text finishes with two line feeds followed by nothing but spaces; a
    // space or a carriage return between the two line feeds means it has not ended.
    QTest::newRow("two line feeds") << QByteArray("x\n\n") << true;
    QTest::newRow("two line feeds then spaces") << QByteArray("x\n\n   ") << true;
    QTest::newRow("just two line feeds") << QByteArray("\n\n") << true;
    QTest::newRow("one line feed") << QByteArray("x\n") << false;
    QTest::newRow("a space between the line feeds") << QByteArray("x\n \n") << false;
    QTest::newRow("spaces only") << QByteArray("   ") << false;
    QTest::newRow("the empty text") << QByteArray("") << false;
    QTest::newRow("a line feed and a carriage return") << QByteArray("x\n\r\n") << false;
}

void TestParsers::endOfStatusAnswer() {
    QFETCH(QByteArray, text);
    QFETCH(bool, ends);
    QCOMPARE(varnholt::EndsStatusAnswer(text.toStdString()), ends);
}

void TestParsers::parseStatusSkipsThreeLines() {
    // The first three lines are skipped; the line feed after "---" leaves one empty line, which
    // still counts as a player, while without it there are none.
    QCOMPARE(varnholt::ParseStatus("map: mp_harbor\nnum score\n---\n").size(), std::size_t{1});
    QCOMPARE(varnholt::ParseStatus("map: mp_harbor\nnum score\n---").size(), std::size_t{0});
    const auto players = varnholt::ParseStatus(
        "map: mp_harbor\nnum score\n---\n  0 1 2 Ann  3 h:1 4 5\n  1 6 7 Bo b  8 h:2 9 10");
    QCOMPARE(players.size(), std::size_t{2});
    QCOMPARE(players[0].PlayerName, std::string("Ann"));
    QCOMPARE(players[1].PlayerName, std::string("Bo b"));
    // Three header lines plus L4 to L400 make 400 lines, but only 247 players come out: 250 lines
    // less the three skipped, matching the 250-entry limit of the split tested above.
    QCOMPARE(varnholt::ParseStatus("a\nb\nc\n" + Lines(4, 400)).size(), std::size_t{247});
}

// The appless main runs the slots without creating a QApplication, since none of these tests needs
// an event loop or widgets.
QTEST_APPLESS_MAIN(TestParsers)
#include "test_parsers.moc"
