// The control Varnholt as a host sees it: created by programmatic identifier through the control
// model, called by dispatch identifier, talking to the fake game server on 127.0.0.1.

#include <QtTest>

#include <QUdpSocket>

#include <chrono>
#include <thread>

#include "platform/Twips.h"
#include "tests/rconctl/ControlHost.h"

using namespace std::chrono_literals;
using platform::Variant;
using quorvane::testing::ControlHost;
using quorvane::testing::FakeGameServer;
using quorvane::testing::Origin;
using quorvane::testing::OutgoingDatagram;
using quorvane::testing::Response;
namespace ids = varnholt::ids;

// Registers Response with Qt's meta-type system, so it can serve as a column type in the data
// tables below.
Q_DECLARE_METATYPE(Response)

namespace {

using Clock = std::chrono::steady_clock;

// How long a test waits to show that nothing more arrives: past the time-out it set, with room
// for a loaded machine.
int PastTheTimeOut(int timeoutMs) {
    // Adds 200 ms to a time-out: with a time-out of 100 ms the test waits 300 ms before it decides
    // that nothing more has come.
    return timeoutMs + 200;
}

// The header the fake server puts in front of each reply; tests prefix it to build raw datagrams.
const std::string H = FakeGameServer::kHeader;

// The three heading lines of a status answer; player lines follow from the fourth line on.
const std::string kHead =
    "map: mp_harbor\n"
    "num score ping name            lastmsg address               qport rate\n"
    "--- ----- ---- --------------- ------- --------------------- ----- -----\n";
const std::string kAnn =
    "  0     5   48 Ann^7                50 10.0.0.1:28960        1111 25000\n";
// Single spaces between the columns and a name that contains a space: the name must still come out
// whole as "Big Bob".
const std::string kBigBob = "  3 12 48 Big Bob    105 10.0.0.7:28960 4711 5000\n";

// Built from pointer and size, so zero bytes and 8-bit bytes survive; the const char* constructor
// would stop at the first zero.
QByteArray Bytes(const std::string& s) {
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

// Uses the steady clock, so changes to the wall clock during a test cannot skew the timing checks.
long long MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Turns a record's fields into their Describe() text, so a mismatch shows both type and value in
// the test output.
QStringList Fields(const Variant& record) {
    QStringList fields;
    for (const Variant& field : record.Fields()) {
        fields << QString::fromStdString(platform::Describe(field));
    }
    return fields;
}

}  // namespace

// Slots are declared here and defined below, grouped by the two control methods under test.
class TestControl : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void createdWithTheInitialSettings();
    void keepsItsSizeWhenResized();

    // sendRcon
    void requestDatagram_data();
    void requestDatagram();
    void replyText_data();
    void replyText();
    void badPassword_data();
    void badPassword();
    void refusalsAreWholeReplies_data();
    void refusalsAreWholeReplies();
    void aRealServersBadPasswordAnswer();
    void timeOutSelection_data();
    void timeOutSelection();
    void silentServerTimesOutOnTime();
    void silentServerWithTheDefaultTimeOut();
    void theFiveSecondCapEndsTheWaitWhenTheTimerDoesNot();
    void closedPortIsAnError();
    void unusableAddressIsAnError_data();
    void unusableAddressIsAnError();
    void rconBreakEndsTheWait();
    void aCallStartedDuringAWaitTakesItOver();
    void aLongReplyIsReadWhole_data();
    void aLongReplyIsReadWhole();
    void aDatagramAfterTheQuietGapIsNotPartOfTheReply_data();
    void aDatagramAfterTheQuietGapIsNotPartOfTheReply();
    void theEndMarkerEndsTheReply_data();
    void theEndMarkerEndsTheReply();
    void manyCommandsInABurstAreReportedAsLimited();
    void aLateDatagramIsDroppedByTheNextExchange();
    void theSocketIsKeptBetweenCommandsToOneServer();
    void nothingFromAnEarlierExchangeIsTheNextReply_data();
    void nothingFromAnEarlierExchangeIsTheNextReply();
    void spoofedDatagramsAreIgnored_data();
    void spoofedDatagramsAreIgnored();
    void hostEventsRunDuringTheWait();
    void aLeftoverTimeOutDoesNotEndTheNextExchange_data();
    void aLeftoverTimeOutDoesNotEndTheNextExchange();

    // getStatus
    void statusRequestAndReturn();
    void statusPlayers_data();
    void statusPlayers();
    void statusSplitMidLine();
    void statusBadPassword_data();
    void statusBadPassword();
    void statusTimeOutRaisesOneEvent();
    void statusTimeOutSelection_data();
    void statusTimeOutSelection();
    void statusClosedPort();
    void statusLineLimit();
    void statusSpoofedAnswerIgnored();
    void statusIncompleteAnswerEndsSilently();
    void aFailedStatusRequestRaisesNoEarlierTimeOut();
    void statusAnswerOutlivesAnEarlierRconTimeOut();
};

// A fresh control must be parented to the host window, report its identifier and description, own
// its two UDP sockets, and have its three timers stopped at their preset intervals.
void TestControl::createdWithTheInitialSettings() {
    ControlHost host;
    QVERIFY(host.control->widget() != nullptr);
    QCOMPARE(host.control->widget()->parentWidget(), &host.window);
    QCOMPARE(host.control->TypeInfo().progId, std::string("Varnholt32.Varnholt"));
    QCOMPARE(host.control->TypeInfo().description,
             std::string("Quake 3 Rcon Socket Control And Parser"));
    QVERIFY(host.Child<QUdpSocket>("rSock") != nullptr);
    QVERIFY(host.Child<QUdpSocket>("mSock") != nullptr);
    // A table of timer names and intervals; QVERIFY2 names the timer that failed.
    struct {
        const char* name;
        int interval;
    } timers[] = {{"Rcon_Timer", 1000}, {"StatusSock_Timer", 1500}, {"CleanUP_Timer", 10000}};
    for (const auto& timer : timers) {
        QTimer* t = host.Timer(timer.name);
        QVERIFY2(t != nullptr, timer.name);
        QVERIFY2(!t->isActive(), timer.name);
        QCOMPARE(t->interval(), timer.interval);
    }
}

// The control keeps a fixed side of 520 twips converted to pixels, whether it is resized directly,
// through setGeometry, or while its window is shown.
void TestControl::keepsItsSizeWhenResized() {
    ControlHost host;
    QWidget* control = host.control->widget();
    const QSize side(platform::TwipsToPixels(520), platform::TwipsToPixels(520));
    QCOMPARE(control->size(), side);
    control->resize(400, 300);
    QCOMPARE(control->size(), side);
    host.window.resize(800, 600);
    host.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    // processEvents lets any queued resize run before the size is checked.
    control->setGeometry(10, 10, 1, 1);
    QCoreApplication::processEvents();
    QCOMPARE(control->size(), side);
}

// ---- sendRcon ----

void TestControl::requestDatagram_data() {
    // Each request is four 0xFF bytes, then "rcon", the password and the command with single
    // spaces between them, then CR LF.
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("with a password") << QByteArray("secret") << QByteArray("sv_hostname")
                                     << QByteArray(
                                            "\xFF\xFF\xFF\xFF"
                                            "rcon secret sv_hostname\r\n");
    // An empty password is not left out; the spaces around it stay, so two spaces stand in a row.
    QTest::newRow("without a password: two spaces in a row")
        << QByteArray("") << QByteArray("say hello")
        << QByteArray(
               "\xFF\xFF\xFF\xFF"
               "rcon  say hello\r\n");
    // Nothing is escaped or re-encoded: the quote and the 0xE9 byte go out exactly as given.
    QTest::newRow("quotes and 8-bit characters go out unchanged")
        << QByteArray("p\"w") << QByteArray("say \"caf\xE9\"")
        << QByteArray(
               "\xFF\xFF\xFF\xFF"
               "rcon p\"w say \"caf\xE9\"\r\n");
}

// One call sends exactly one datagram and returns the body of the reply.
void TestControl::requestDatagram() {
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, bytes);
    FakeGameServer server;
    server.SetDefaultResponse(FakeGameServer::Reply("ok\n"));
    ControlHost host;
    QCOMPARE(host.SendRcon(server, password.toStdString(), command.toStdString()),
             std::string("ok\n"));
    QCOMPARE(server.received().size(), std::size_t{1});
    QCOMPARE(Bytes(server.received()[0].bytes), bytes);
}

void TestControl::replyText_data() {
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<QByteArray>("result");
    QTest::newRow("a line of text: exactly the body")
        << Bytes(H + "\"sv_hostname\" is:\"My Server^7\" default:\"CoD Host\"\n")
        << QByteArray("\"sv_hostname\" is:\"My Server^7\" default:\"CoD Host\"\n");
    QTest::newRow("line feeds and spaces are kept, nothing trimmed")
        << Bytes(H + "  two\n\n lines with spaces  \n\n")
        << QByteArray("  two\n\n lines with spaces  \n\n");
    QTest::newRow("the bare header is the empty text") << Bytes(H) << QByteArray("");
    // Every copy of the header is removed wherever it stands, and the rest is kept in order:
    // H+"first\n"+H+"second\n" gives "first\nsecond\n".
    QTest::newRow("two replies packed together lose both headers")
        << Bytes(H + "first\n" + H + "second\n") << QByteArray("first\nsecond\n");
    QTest::newRow("a header in the middle is removed too")
        << Bytes("a" + H + "b") << QByteArray("ab");
    QTest::newRow("8-bit bytes and carriage returns survive")
        << Bytes(H + "caf\xE9 \xFF\r\n") << QByteArray("caf\xE9 \xFF\r\n");
    QTest::newRow("an empty datagram is the empty text") << QByteArray("") << QByteArray("");
    // Bytes without a header are returned as they are, not rejected.
    QTest::newRow("a datagram without a header is taken as it is")
        << QByteArray("raw") << QByteArray("raw");
}

void TestControl::replyText() {
    QFETCH(QByteArray, datagram);
    QFETCH(QByteArray, result);
    FakeGameServer server;
    server.OnCommand("cmd", {OutgoingDatagram{datagram.toStdString()}});
    ControlHost host;
    QCOMPARE(Bytes(host.SendRcon(server, "pw", "cmd")), result);
    // A normal reply raises no event.
    QVERIFY(host.events.empty());
}

// Matching ignores letter case, and each of the listed wordings gives the same code.
void TestControl::badPassword_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("Call of Duty's answer") << QByteArray("Bad rconpassword.\n");
    QTest::newRow("in capitals") << QByteArray("BAD RCONPASSWORD.\n");
    QTest::newRow("Call of Duty 2's answer") << QByteArray("Invalid password.\n");
}

void TestControl::badPassword() {
    QFETCH(QByteArray, reply);
    FakeGameServer server;
    server.SetDefaultResponse(FakeGameServer::Reply(reply.toStdString()));
    ControlHost host;
    // The refusal turns into the code RCON_BADPASS, not the server's text.
    QCOMPARE(host.SendRcon(server, "wrong", "status"), std::string("RCON_BADPASS"));
    QVERIFY(host.events.empty());
}

// Only a reply that is a refusal as a whole becomes a code; the same phrase inside a longer reply
// comes back as text.
void TestControl::refusalsAreWholeReplies_data() {
    QTest::addColumn<Response>("response");
    QTest::addColumn<QByteArray>("result");
    QTest::newRow("no rcon password set: a result of its own")
        << FakeGameServer::Reply("No rconpassword set on the server.\n")
        << QByteArray("RCON_NOPASS");
    QTest::newRow("no rcon password set, as Call of Duty 2 says it")
        << FakeGameServer::Reply("The server must set 'rcon_password' for clients to use 'rcon'.\n")
        << QByteArray("RCON_NOPASS");
    // A refusal split over two datagrams is joined first and then matched, so it still gives
    // RCON_BADPASS.
    QTest::newRow("a bad password sent apart from the line feed")
        << FakeGameServer::Prints({"Bad rconpassword.", "\n"}) << QByteArray("RCON_BADPASS");
    QTest::newRow("the phrase said in the chat is a reply")
        << FakeGameServer::Reply("console: Bad rconpassword\n")
        << QByteArray("console: Bad rconpassword\n");
    // A status answer with a player named like the refusal must come back whole.
    const std::string status = kHead + "  0     0    0 Invalid password.^7    bot  0 16384\n\n";
    QTest::newRow("a player named like the refusal is a reply")
        << FakeGameServer::Reply(status) << Bytes(status);
    const std::string value = "\"zzbad\" is:\"Bad rconpassword.^7\" default:\"^7\"\n";
    QTest::newRow("a variable holding the phrase is a reply")
        << FakeGameServer::Reply(value) << Bytes(value);
    // A refusal that is the first of two datagrams of one reply is not the whole reply, so the
    // joined text is returned.
    QTest::newRow("the phrase in a datagram of a longer reply")
        << FakeGameServer::Split({"Invalid password.\n", "more\n"})
        << QByteArray("Invalid password.\nmore\n");
}

void TestControl::refusalsAreWholeReplies() {
    QFETCH(Response, response);
    QFETCH(QByteArray, result);
    FakeGameServer server;
    server.SetDefaultResponse(response);
    ControlHost host;
    QCOMPARE(Bytes(host.SendRcon(server, "pw", "cmd", 2000)), result);
    QVERIFY(host.events.empty());
}

// The fake server checks the password itself: a wrong one comes back as RCON_BADPASS, and the next
// call on the same control, with the right password, is answered normally.
void TestControl::aRealServersBadPasswordAnswer() {
    FakeGameServer server;
    server.RequirePassword("right");
    server.SetDefaultResponse(FakeGameServer::Reply("map_rotate...\n"));
    ControlHost host;
    QCOMPARE(host.SendRcon(server, "wrong", "map_rotate"), std::string("RCON_BADPASS"));
    QCOMPARE(host.SendRcon(server, "right", "map_rotate"), std::string("map_rotate...\n"));
}

// The time-out is used only from 100 to 5000 ms inclusive; anything else, or nothing, falls back
// to 1500, so 99 gives 1500, 100 gives 100 and 5001 gives 1500.
void TestControl::timeOutSelection_data() {
    QTest::addColumn<std::optional<int>>("requested");
    QTest::addColumn<int>("interval");
    QTest::newRow("omitted") << std::optional<int>() << 1500;
    QTest::newRow("0") << std::optional<int>(0) << 1500;
    QTest::newRow("negative") << std::optional<int>(-100) << 1500;
    QTest::newRow("99") << std::optional<int>(99) << 1500;
    QTest::newRow("100 is used") << std::optional<int>(100) << 100;
    QTest::newRow("5000 is used") << std::optional<int>(5000) << 5000;
    QTest::newRow("5001") << std::optional<int>(5001) << 1500;
}

void TestControl::timeOutSelection() {
    QFETCH(std::optional<int>, requested);
    QFETCH(int, interval);
    FakeGameServer server;
    server.SetDefaultResponse(FakeGameServer::Reply("ok\n"));
    ControlHost host;
    QCOMPARE(host.SendRcon(server, "pw", "cmd", requested), std::string("ok\n"));
    QCOMPARE(host.Timer("Rcon_Timer")->interval(), interval);
    QVERIFY(!host.Timer("Rcon_Timer")->isActive());  // the reply disabled it
    // A completed exchange starts CleanUP_Timer.
    QVERIFY(host.Timer("CleanUP_Timer")->isActive());
}

// With 100 ms and no answer, the call returns RCON_TIMEOUT in under a second, and the request has
// gone out once only, with no retry.
void TestControl::silentServerTimesOutOnTime() {
    FakeGameServer server;  // unscripted: silent
    ControlHost host;
    const auto start = Clock::now();
    QCOMPARE(host.SendRcon(server, "pw", "cmd", 100), std::string("RCON_TIMEOUT"));
    const long long elapsed = MillisecondsSince(start);
    QVERIFY2(elapsed >= 100 && elapsed < 1000, qPrintable(QString::number(elapsed)));
    QVERIFY(!host.Timer("Rcon_Timer")->isActive());
    QVERIFY(host.events.empty());  // sendRcon never raises Error
    QCOMPARE(server.received().size(), std::size_t{1});
}

// The default time-out is 1500 ms; the upper bound of 4000 leaves room for a loaded machine.
void TestControl::silentServerWithTheDefaultTimeOut() {
    FakeGameServer server;
    ControlHost host;
    const auto start = Clock::now();
    QCOMPARE(host.SendRcon(server, "pw", "cmd"), std::string("RCON_TIMEOUT"));
    const long long elapsed = MillisecondsSince(start);
    QVERIFY2(elapsed >= 1500 && elapsed < 4000, qPrintable(QString::number(elapsed)));
}

void TestControl::theFiveSecondCapEndsTheWaitWhenTheTimerDoesNot() {
    // A host that stops the control's Rcon_Timer stands for timer events that never come: only
    // the 5000 ms limit can end the wait.
    FakeGameServer server;
    ControlHost host;
    // The timer is stopped 20 ms into the wait, so no time-out event ever comes.
    QTimer::singleShot(20, host.control->widget(), [&] { host.Timer("Rcon_Timer")->stop(); });
    const auto start = Clock::now();
    QCOMPARE(host.SendRcon(server, "pw", "cmd", 100), std::string("RCON_TIMEOUT"));
    const long long elapsed = MillisecondsSince(start);
    // The call may end only at the 5000 ms limit, and within two seconds after it.
    QVERIFY2(elapsed >= 5000 && elapsed < 7000, qPrintable(QString::number(elapsed)));
}

// A closed port gives RCON_ERROR as the result only.
void TestControl::closedPortIsAnError() {
    ControlHost host;
    QCOMPARE(host.SendRcon("127.0.0.1", FakeGameServer::ClosedPort(), "pw", "cmd", 2000),
             std::string("RCON_ERROR"));
    QVERIFY(host.events.empty());  // no Error event from sendRcon
}

// Each row is an address that cannot be used; the call fails with RCON_ERROR and starts neither
// timer.
void TestControl::unusableAddressIsAnError_data() {
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<int>("port");
    QTest::newRow("an empty host") << QByteArray("") << 28960;
    QTest::newRow("port 0") << QByteArray("127.0.0.1") << 0;
    QTest::newRow("a port beyond 65535") << QByteArray("127.0.0.1") << 70000;
    QTest::newRow("a negative port") << QByteArray("127.0.0.1") << -1;
}

void TestControl::unusableAddressIsAnError() {
    QFETCH(QByteArray, address);
    QFETCH(int, port);
    ControlHost host;
    QCOMPARE(host.SendRcon(address.toStdString(), port, "pw", "cmd", 100),
             std::string("RCON_ERROR"));
    QVERIFY(host.events.empty());
    QVERIFY(!host.Timer("CleanUP_Timer")->isActive());  // not enabled after a failure
    QVERIFY(!host.Timer("Rcon_Timer")->isActive());
}

// rconBreak, called from a host timer during the wait, ends it: sendRcon returns the empty text
// well before its 5000 ms time-out, and rconBreak itself returns an empty variant.
void TestControl::rconBreakEndsTheWait() {
    FakeGameServer server;
    ControlHost host;
    Variant breakResult = "not called";
    QTimer::singleShot(50, host.control->widget(),
                       [&] { breakResult = host.control->Invoke(ids::kRconBreak, {}); });
    const auto start = Clock::now();
    QCOMPARE(host.SendRcon(server, "pw", "cmd", 5000), std::string());
    QVERIFY(MillisecondsSince(start) < 2000);
    QVERIFY(breakResult.IsEmpty());
    QVERIFY(host.Timer("Rcon_Timer")->isActive());  // a fast reply leaves it running
}

// A second sendRcon, started 50 ms into the first one's wait, takes over: both calls return the
// fast reply, and the server gets two requests.
void TestControl::aCallStartedDuringAWaitTakesItOver() {
    FakeGameServer server;
    server.OnCommand("slow", FakeGameServer::Reply("slow reply\n", 1000ms));
    server.OnCommand("fast", FakeGameServer::Reply("fast reply\n", 50ms));
    ControlHost host;
    std::string inner = "not called";
    QTimer::singleShot(50, host.control->widget(),
                       [&] { inner = host.SendRcon(server, "pw", "fast", 5000); });
    const std::string outer = host.SendRcon(server, "pw", "slow", 5000);
    QCOMPARE(inner, std::string("fast reply\n"));
    QCOMPARE(outer, std::string("fast reply\n"));
    QCOMPARE(server.received().size(), std::size_t{2});
}

void TestControl::aLongReplyIsReadWhole_data() {
    QTest::addColumn<Response>("response");
    QTest::addColumn<QByteArray>("reply");
    // The fake server cuts a long reply as the game does: a line that does not fit the first
    // datagram leaves it holding the header alone, and pieces of 1,007 bytes are cut mid-word.
    const std::string cvar = "\"sv_maprotation\" is:\"" + std::string(1000, 'm') + "^7\"\n";
    std::string rotation;
    while (rotation.size() < 1023) {
        rotation += "gametype sd map mp_toujane ";
    }
    // Cut to exactly 1023 characters, wherever in a word the cut falls.
    rotation.resize(1023);
    const std::string rotationReply =
        "\"sv_maprotation\" is:\"" + rotation + "^7\" default:\"gametype tdm map mp_carentan^7\"\n";
    std::string lines;
    for (int i = 0; i < 40; ++i) {
        lines += "cvar_number_" + std::to_string(i) + " \"a value of some length\"\n";
    }
    QTest::newRow("a cvar reply of three datagrams, the first one the header alone")
        << FakeGameServer::Reply(cvar) << Bytes(cvar);
    QTest::newRow("a map rotation of 1,023 characters")
        << FakeGameServer::Reply(rotationReply) << Bytes(rotationReply);
    QTest::newRow("a reply of many lines cut at line ends")
        << FakeGameServer::Reply(lines) << Bytes(lines);
    // An empty first piece sends the header alone; the following pieces come 15 ms apart and are
    // joined in the order they arrive.
    QTest::newRow("pieces a little apart are joined in order of arrival")
        << FakeGameServer::Split({"", std::string(1007, 'a'), std::string(600, 'b'), "end\n"}, 15ms)
        << Bytes(std::string(1007, 'a') + std::string(600, 'b') + "end\n");
    // A genuine reply in pieces 20 ms apart, with one datagram from another port and one from
    // another address in between; only the genuine pieces make up the result.
    Response spoofed = FakeGameServer::Split({"", std::string(800, 'a'), "end\n"}, 20ms);
    spoofed.push_back(OutgoingDatagram{H + std::string(900, 'x'), 5ms, Origin::OtherPort});
    spoofed.push_back(OutgoingDatagram{H + std::string(900, 'y'), 25ms, Origin::OtherAddress});
    QTest::newRow("datagrams from elsewhere between the pieces are not part of it")
        << spoofed << Bytes(std::string(800, 'a') + "end\n");
}

void TestControl::aLongReplyIsReadWhole() {
    QFETCH(Response, response);
    QFETCH(QByteArray, reply);
    FakeGameServer server;
    server.OnCommand("long", response);
    ControlHost host;
    QCOMPARE(Bytes(host.SendRcon(server, "pw", "long", 2000)), reply);
    // Nothing of it is left over for the next exchange.
    server.OnCommand("next", FakeGameServer::Reply("next\n", 100ms));
    QCOMPARE(host.SendRcon(server, "pw", "next", 2000), std::string("next\n"));
}

// Without an end marker, a reply ends once no datagram has come for a while: a second part sent
// 500 ms later is not part of it, and the call is over in under 450 ms.
void TestControl::aDatagramAfterTheQuietGapIsNotPartOfTheReply_data() {
    QTest::addColumn<Response>("response");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("a reply ends when it has been quiet for the gap")
        << FakeGameServer::Split({"part one\n", "part two\n"}, 500ms) << 5000
        << QByteArray("part one\n");
    QTest::newRow("an empty reply too")
        << FakeGameServer::Split({"", "late\n"}, 500ms) << 5000 << QByteArray("");
    QTest::newRow("a bad password too")
        << FakeGameServer::Split({"Bad rconpassword.\n", "late\n"}, 500ms) << 5000
        << QByteArray("RCON_BADPASS");
    // With a 100 ms time-out the quiet gap cannot run past it: the bare header at 90 ms is the
    // reply, and the datagram at 125 ms falls outside.
    QTest::newRow("the quiet gap ends at the time-out")
        << Response{OutgoingDatagram{H, 90ms}, OutgoingDatagram{H + "late\n", 125ms}} << 100
        << QByteArray("");
}

void TestControl::aDatagramAfterTheQuietGapIsNotPartOfTheReply() {
    QFETCH(Response, response);
    QFETCH(int, timeout);
    QFETCH(QByteArray, reply);
    FakeGameServer server;
    server.SetInfoAnswers(FakeGameServer::InfoAnswers::Never);  // no end marker: the gap ends it
    server.OnCommand("long", response);
    ControlHost host;
    const auto start = Clock::now();
    QCOMPARE(Bytes(host.SendRcon(server, "pw", "long", timeout)), reply);
    QVERIFY(MillisecondsSince(start) < 450);
}

void TestControl::theEndMarkerEndsTheReply_data() {
    QTest::addColumn<Response>("response");
    QTest::addColumn<int>("infoAnswers");
    QTest::addColumn<QByteArray>("reply");
    // Stored as int because the table column is an int.
    const auto always = int(FakeGameServer::InfoAnswers::Always);
    const auto never = int(FakeGameServer::InfoAnswers::Never);
    // The engine prints each call into its buffer and sends the buffer early when the next call
    // does not fit: a datagram of any size may have more behind it.
    const std::string value(415, 'b');
    // Lengths of 415 and 714: the value and its default arrive in two datagrams, which must be
    // joined into one reply.
    const std::string defaultValue(714, 'a');
    const Response cvar = FakeGameServer::Prints(
        {"\"zzcut\" is:\"" + value + "^7\"", " default:\"" + defaultValue + "^7\"\n"});
    QTest::newRow("a value sent apart from its longer default")
        << cvar << always
        << Bytes("\"zzcut\" is:\"" + value + "^7\" default:\"" + defaultValue + "^7\"\n");
    // Flag letters come in one datagram, and the long variable line they belong to comes in the
    // next.
    const std::string flags = "        ?";
    const std::string line = " zzlongvalue2 \"" + std::string(988, 'y') + "\"\n";
    QTest::newRow("flag letters sent apart from their long variable")
        << FakeGameServer::Prints({flags, line}) << always << Bytes(flags + line);
    // An info answer for another challenge arrives first and does not end the wait; the reply 20
    // ms later does.
    QTest::newRow("an answer to another challenge ends nothing")
        << Response{OutgoingDatagram{"\xFF\xFF\xFF\xFFinfoResponse\n\\challenge\\old"},
                    OutgoingDatagram{H + "reply\n", 20ms}}
        << never << QByteArray("reply\n");
    // The end marker is answered but the command is not, which the control reports as
    // RCON_LIMITED.
    QTest::newRow("the marker answered, the command not: the server drops it")
        << FakeGameServer::Silence() << always << QByteArray("RCON_LIMITED");
    // AfterAnswers with a silent command answers neither, so the result is a plain time-out.
    QTest::newRow("neither answered: a time-out")
        << FakeGameServer::Silence() << int(FakeGameServer::InfoAnswers::AfterAnswers)
        << QByteArray("RCON_TIMEOUT");
}

void TestControl::theEndMarkerEndsTheReply() {
    QFETCH(Response, response);
    QFETCH(int, infoAnswers);
    QFETCH(QByteArray, reply);
    FakeGameServer server;
    server.SetInfoAnswers(FakeGameServer::InfoAnswers(infoAnswers));
    server.OnCommand("cmd", response);
    ControlHost host;
    QCOMPARE(Bytes(host.SendRcon(server, "pw", "cmd", 1000)), reply);
    // Each exchange sends exactly one end-marker query.
    QCOMPARE(server.infoQueries(), std::size_t{1});
    // The reply was whole: the next command is answered on the same socket.
    server.OnCommand("next", FakeGameServer::Reply("next\n"));
    QCOMPARE(host.SendRcon(server, "pw", "next", 1000), std::string("next\n"));
}

void TestControl::manyCommandsInABurstAreReportedAsLimited() {
    // A server that takes ten requests from an address at once (end markers included), then one a
    // second, as the engine does.
    FakeGameServer server;
    // Ten requests are accepted at once, then the allowance grows by one each second.
    server.SetRequestLimit(10, 1000ms);
    server.SetDefaultResponse(FakeGameServer::Reply("ok\n"));
    ControlHost host;
    std::vector<std::string> results;
    // Each call uses two requests from the allowance, the command and its end marker, with a 100
    // ms time-out.
    for (int i = 0; i < 30; ++i) {
        results.push_back(host.SendRcon(server, "pw", "cmd", 100));
    }
    // Five commands with their markers, then nothing until the allowance grows by one: that one
    // goes to a command, its marker is dropped, and from then on the control knows why.
    QCOMPARE(std::vector<std::string>(results.begin(), results.begin() + 6),
             (std::vector<std::string>{"ok\n", "ok\n", "ok\n", "ok\n", "ok\n", "RCON_TIMEOUT"}));
    // From the seventh result on, the first ok marks where the allowance grew by one; the call
    // right after it must come back as RCON_LIMITED.
    const auto edge = std::find(results.begin() + 6, results.end(), "ok\n");
    QVERIFY(edge != results.end() && edge + 1 != results.end());
    QCOMPARE(*(edge + 1), std::string("RCON_LIMITED"));
    // Every result is one of the three known outcomes.
    for (const std::string& result : results) {
        QVERIFY(result == "ok\n" || result == "RCON_TIMEOUT" || result == "RCON_LIMITED");
    }
}

// With no end markers, the reply ends at its quiet gap after "one"; "two" comes 100 ms later,
// after the call has returned.
void TestControl::aLateDatagramIsDroppedByTheNextExchange() {
    FakeGameServer server;
    server.SetInfoAnswers(FakeGameServer::InfoAnswers::Never);
    server.OnCommand("long", FakeGameServer::Split({"one\n", "two\n"}, 100ms));
    server.OnCommand("next", FakeGameServer::Reply("next\n", 100ms));
    ControlHost host;
    QCOMPARE(host.SendRcon(server, "pw", "long"), std::string("one\n"));
    QTRY_COMPARE(server.sent(), std::size_t{2});  // "two" arrives while the control is idle
    // The next exchange must discard the leftover datagram and return only its own reply.
    QCOMPARE(host.SendRcon(server, "pw", "next"), std::string("next\n"));
}

// Commands to one server reuse a single socket, while a command to another server uses a different
// one; the first server gets three datagrams in all.
void TestControl::theSocketIsKeptBetweenCommandsToOneServer() {
    FakeGameServer server;
    FakeGameServer other;
    server.SetDefaultResponse(FakeGameServer::Reply("here\n"));
    other.SetDefaultResponse(FakeGameServer::Reply("other\n"));
    ControlHost host;
    QCOMPARE(host.SendRcon(server, "pw", "one"), std::string("here\n"));
    QCOMPARE(host.SendRcon(server, "pw", "two"), std::string("here\n"));
    QCOMPARE(host.SendRcon(other, "pw", "three"), std::string("other\n"));
    QCOMPARE(host.SendRcon(server, "pw", "four"), std::string("here\n"));
    const auto& got = server.received();
    QCOMPARE(got.size(), std::size_t{3});
    QCOMPARE(got[1].senderPort, got[0].senderPort);                // the same socket
    QVERIFY(other.received()[0].senderPort != got[1].senderPort);  // another server, another one
}

// The reply comes at 150 ms, after a 100 ms time-out, so it arrives while the next call is waiting
// and must not be taken as that call's reply.
void TestControl::nothingFromAnEarlierExchangeIsTheNextReply_data() {
    QTest::addColumn<Response>("first");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<QByteArray>("firstResult");
    QTest::newRow("a reply that comes after its time-out, during the next exchange")
        << FakeGameServer::Reply("late\n", 150ms) << 100 << QByteArray("RCON_TIMEOUT");
    // Two answers that come before the end marker both belong to the first reply.
    QTest::newRow("a second answer is part of the reply the marker ends")
        << Response{OutgoingDatagram{H + "first\n"}, OutgoingDatagram{H + "again\n"}} << 1000
        << QByteArray("first\nagain\n");
}

void TestControl::nothingFromAnEarlierExchangeIsTheNextReply() {
    QFETCH(Response, first);
    QFETCH(int, timeout);
    QFETCH(QByteArray, firstResult);
    FakeGameServer server;
    server.OnCommand("first", first);
    server.OnCommand("next", FakeGameServer::Reply("next\n", 100ms));
    ControlHost host;
    QCOMPARE(Bytes(host.SendRcon(server, "pw", "first", timeout)), firstResult);
    QCOMPARE(host.SendRcon(server, "pw", "next", 2000), std::string("next\n"));
}

// Each row sends the fake datagrams from another port or another address than the server's.
void TestControl::spoofedDatagramsAreIgnored_data() {
    QTest::addColumn<int>("origin");
    QTest::newRow("from another port of the server's address") << int(Origin::OtherPort);
    QTest::newRow("from another address, the server's port") << int(Origin::OtherAddress);
}

void TestControl::spoofedDatagramsAreIgnored() {
    QFETCH(int, origin);
    FakeGameServer server;
    Response spoofs = FakeGameServer::From(
        Origin(origin),
        {OutgoingDatagram{H + "Bad rconpassword.\n"}, OutgoingDatagram{H + "fake\n"}});
    // The same fake datagrams, followed 150 ms later by a genuine reply from the server itself.
    Response withGenuine = spoofs;
    withGenuine.push_back(OutgoingDatagram{H + "genuine\n", 150ms});
    server.OnCommand("answered", withGenuine);
    server.OnCommand("spoofed only", spoofs);
    ControlHost host;
    // The fake refusal and the fake text are skipped, and only the genuine reply is returned.
    QCOMPARE(host.SendRcon(server, "pw", "answered", 2000), std::string("genuine\n"));
    // Spoofed datagrams neither end the wait nor stop the time-out.
    const auto start = Clock::now();
    QCOMPARE(host.SendRcon(server, "pw", "spoofed only", 200), std::string("RCON_TIMEOUT"));
    // The full 200 ms went by, so the fake datagrams did not cut the wait short.
    QVERIFY(MillisecondsSince(start) >= 200);
}

// A host timer firing every 20 ms during a 300 ms wait must tick at least five times, showing that
// the control keeps handling the host's events while it waits.
void TestControl::hostEventsRunDuringTheWait() {
    FakeGameServer server;
    server.SetDefaultResponse(FakeGameServer::Reply("done\n", 300ms));
    ControlHost host;
    int ticks = 0;
    QTimer hostTimer;
    QObject::connect(&hostTimer, &QTimer::timeout, [&] { ++ticks; });
    hostTimer.start(20);
    QCOMPARE(host.SendRcon(server, "pw", "cmd", 2000), std::string("done\n"));
    QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
}

void TestControl::aLeftoverTimeOutDoesNotEndTheNextExchange_data() {
    QTest::addColumn<bool>("breakTheWait");
    // The host runs its own events inside one of its handlers when the control pumps messages
    // after sending, so the reply arrives there, before the time-out has started.
    QTest::newRow("a reply during the first pump") << false;
    QTest::newRow("rconBreak") << true;
}

void TestControl::aLeftoverTimeOutDoesNotEndTheNextExchange() {
    QFETCH(bool, breakTheWait);
    // The time-out left running by the first exchange; the blocking pause below is longer than it.
    constexpr int kTimeOut = 100;
    FakeGameServer server;
    server.OnCommand("fast", FakeGameServer::Reply("fast\n"));
    server.OnCommand("next", FakeGameServer::Reply("next\n"));
    ControlHost host;
    if (breakTheWait) {
        // rconBreak at 20 ms ends a wait on an unscripted command, which returns the empty text.
        QTimer::singleShot(20, host.control->widget(),
                           [&] { host.control->Invoke(ids::kRconBreak, {}); });
        QCOMPARE(host.SendRcon(server, "pw", "silent", kTimeOut), std::string());
    } else {
        // This handler runs a 50 ms event loop inside the control's first pump after sending, and
        // the fast reply is handled there.
        QTimer::singleShot(0, host.control->widget(), [] { QTest::qWait(50); });
        QCOMPARE(host.SendRcon(server, "pw", "fast", kTimeOut), std::string("fast\n"));
    }
    // A blocking pause of the host handles no events: the time-out above runs out unseen.
    std::this_thread::sleep_for(std::chrono::milliseconds(PastTheTimeOut(kTimeOut)));
    // The next exchange must get its own reply, without being ended by the time-out left over from
    // the first one.
    QCOMPARE(Bytes(host.SendRcon(server, "pw", "next", 2000)), QByteArray("next\n"));
}

// ---- getStatus ----

void TestControl::statusRequestAndReturn() {
    // getStatus returns an empty variant at once; the request goes out as an rcon status datagram,
    // and the answer is handled later through events.
    FakeGameServer server;
    ControlHost host;
    const auto start = Clock::now();
    QVERIFY(host.GetStatus(server, "pw").IsEmpty());
    QVERIFY(MillisecondsSince(start) < 1000);  // returns at once
    QVERIFY(server.WaitForDatagrams(1, 2s));
    QCOMPARE(Bytes(server.received()[0].bytes), QByteArray("\xFF\xFF\xFF\xFF"
                                                           "rcon pw status\r\n"));
    // Both the status time-out and the clean-up timer are running after the call.
    QVERIFY(host.Timer("StatusSock_Timer")->isActive());
    QVERIFY(host.Timer("CleanUP_Timer")->isActive());
}

// Each expected record lists its fields as number, score, address, ping, rate, qport, lastmsg and
// name, which is not the order of the columns in the line.
void TestControl::statusPlayers_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QList<QStringList>>("players");  // each record as Describe() shows it
    const QStringList ann{"Text(\"0\")",  "Text(\"5\")",     "Text(\"10.0.0.1:28960\")",
                          "Text(\"48\")", "Text(\"25000\")", "Text(\"1111\")",
                          "Text(\"50\")", "Text(\"Ann^7\")"};
    const QStringList bigBob{"Text(\"3\")",   "Text(\"12\")",     "Text(\"10.0.0.7:28960\")",
                             "Text(\"48\")",  "Text(\"5000\")",   "Text(\"4711\")",
                             "Text(\"105\")", "Text(\"Big Bob\")"};
    // A blank player line gives this fixed record, with placeholders in place of parsed fields.
    const QStringList empty{"Int(0)",     "Text(\"0\")", "Text(\"?\")", "Text(\"9999\")",
                            "Text(\"\")", "Int(0)",      "Int(0)",      "Text(\"?\")"};
    // An answer with no player lines raises no event at all, not even an error.
    QTest::newRow("no player: no event") << Bytes(kHead + "\n") << QList<QStringList>{};
    QTest::newRow("one player") << Bytes(kHead + kAnn + "\n") << QList<QStringList>{ann};
    QTest::newRow("two players, in line order")
        << Bytes(kHead + kAnn + kBigBob + "\n") << QList<QStringList>{ann, bigBob};
    // The spaces left after the blank line count as player lines and give two blank records.
    QTest::newRow("spaces after the two line feeds give empty player lines")
        << Bytes(kHead + "\n  ") << QList<QStringList>{empty, empty};
}

void TestControl::statusPlayers() {
    QFETCH(QByteArray, answer);
    QFETCH(QList<QStringList>, players);
    FakeGameServer server;
    server.OnCommand("status", FakeGameServer::Reply(answer.toStdString()));
    constexpr int kTimeOut = 200;
    ControlHost host;
    host.GetStatus(server, "pw", kTimeOut);
    // QTRY polls while running events, until the count matches or its own limit has passed.
    QTRY_COMPARE(int(host.EventsOf(ids::kEventPlayerItem).size()), int(players.size()));
    QTest::qWait(PastTheTimeOut(kTimeOut));  // then nothing further
    const auto items = host.EventsOf(ids::kEventPlayerItem);
    // Every event raised is a player item, so no error follows a complete answer.
    QCOMPARE(host.events.size(), items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        QCOMPARE(items[i].args.size(), std::size_t{1});
        // Each event carries one argument, the record, which is compared field by field.
        QCOMPARE(Fields(items[i].args[0]), players[int(i)]);
    }
    QVERIFY(host.ErrorWords().empty());
}

// The answer is cut 20 bytes into Ann's line, and the halves arrive 500 ms apart, within the
// default 1500 ms time-out.
void TestControl::statusSplitMidLine() {
    FakeGameServer server;
    const std::string answer = kHead + kAnn + kBigBob + "\n";
    const std::size_t cut = kHead.size() + 20;  // inside Ann's line
    server.OnCommand("status",
                     FakeGameServer::Split({answer.substr(0, cut), answer.substr(cut)}, 500ms));
    ControlHost host;
    host.GetStatus(server, "pw");
    QTRY_VERIFY(!host.Timer("StatusSock_Timer")->isActive());  // the first datagram stopped it
    QVERIFY(host.events.empty());                              // but alone does nothing
    // Once the second half has arrived, both players come out, parsed across the cut.
    QTRY_COMPARE(host.EventsOf(ids::kEventPlayerItem).size(), std::size_t{2});
    const auto items = host.EventsOf(ids::kEventPlayerItem);
    QCOMPARE(items.size(), std::size_t{2});
    // Field 7 holds the name.
    QCOMPARE(items[0].args[0].Fields()[7], Variant("Ann^7"));
    QCOMPARE(items[1].args[0].Fields()[7], Variant("Big Bob"));
}

void TestControl::statusBadPassword_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("Call of Duty") << QByteArray("Bad rconpassword.\n");
    QTest::newRow("Call of Duty 2") << QByteArray("Invalid password.\n");
}

// A refused status request raises a single Error event with RCON_BADPASS, and no time-out follows
// it.
void TestControl::statusBadPassword() {
    QFETCH(QByteArray, reply);
    FakeGameServer server;
    server.OnCommand("status", FakeGameServer::Reply(reply.toStdString()));
    ControlHost host;
    constexpr int kTimeOut = 200;
    host.GetStatus(server, "wrong", kTimeOut);
    QVERIFY(host.WaitForEvent(ids::kEventError, 3s));
    QTest::qWait(PastTheTimeOut(kTimeOut));  // nothing else follows
    QCOMPARE(host.ErrorWords(), std::vector<std::string>{"RCON_BADPASS"});
    QCOMPARE(host.events.size(), std::size_t{1});
}

// With no answer, a single Error event, RCON_TIMEOUT, comes after at least the 100 ms time-out,
// and the status timer is stopped.
void TestControl::statusTimeOutRaisesOneEvent() {
    FakeGameServer server;
    ControlHost host;
    constexpr int kTimeOut = 100;
    const auto start = Clock::now();
    host.GetStatus(server, "pw", kTimeOut);
    QVERIFY(host.WaitForEvent(ids::kEventError, 3s));
    QVERIFY(MillisecondsSince(start) >= kTimeOut);
    QTest::qWait(PastTheTimeOut(kTimeOut));  // nothing else follows
    QCOMPARE(host.ErrorWords(), std::vector<std::string>{"RCON_TIMEOUT"});
    QCOMPARE(host.events.size(), std::size_t{1});
    QVERIFY(!host.Timer("StatusSock_Timer")->isActive());
}

// The same range as for sendRcon: 100 to 5000 ms is used, and anything else gives 1500.
void TestControl::statusTimeOutSelection_data() {
    QTest::addColumn<std::optional<int>>("requested");
    QTest::addColumn<int>("interval");
    QTest::newRow("omitted") << std::optional<int>() << 1500;
    QTest::newRow("99") << std::optional<int>(99) << 1500;
    QTest::newRow("100") << std::optional<int>(100) << 100;
    QTest::newRow("5000") << std::optional<int>(5000) << 5000;
    QTest::newRow("6000") << std::optional<int>(6000) << 1500;
}

void TestControl::statusTimeOutSelection() {
    QFETCH(std::optional<int>, requested);
    QFETCH(int, interval);
    FakeGameServer server;
    ControlHost host;
    host.GetStatus(server, "pw", requested);
    QCOMPARE(host.Timer("StatusSock_Timer")->interval(), interval);
    // The timer runs right after the call, because the answer comes through events.
    QVERIFY(host.Timer("StatusSock_Timer")->isActive());
}

void TestControl::statusClosedPort() {
    ControlHost host;
    host.GetStatus("127.0.0.1", FakeGameServer::ClosedPort(), "pw", 100);
    // The socket error first, then the time-out, which a socket error does not stop.
    QTRY_COMPARE(host.ErrorWords(), (std::vector<std::string>{"RCON_ERROR", "RCON_TIMEOUT"}));
}

void TestControl::statusLineLimit() {
    std::string answer = kHead;
    for (int i = 0; i < 300; ++i) {
        // Every name has a space in it, "Player N", so field 7 must keep the space.
        answer += "  " + std::to_string(i) + " 0 50 Player " + std::to_string(i) +
                  "  0 10.0.0.1:28960 1 25000\n";
    }
    answer += "\n";
    FakeGameServer server;
    server.OnCommand("status", FakeGameServer::Reply(answer));
    ControlHost host;
    host.GetStatus(server, "pw");
    QTRY_COMPARE(host.EventsOf(ids::kEventPlayerItem).size(), std::size_t{247});  // lines 4 to 250
    const auto items = host.EventsOf(ids::kEventPlayerItem);
    QCOMPARE(items.front().args[0].Fields()[0], Variant("0"));
    QCOMPARE(items.back().args[0].Fields()[0], Variant("246"));
    QCOMPARE(items.back().args[0].Fields()[7], Variant("Player 246"));
}

// The answer comes from another port than the server's, so it is ignored and the request times
// out.
void TestControl::statusSpoofedAnswerIgnored() {
    FakeGameServer server;
    server.OnCommand("status", FakeGameServer::From(Origin::OtherPort,
                                                    FakeGameServer::Reply(kHead + kAnn + "\n")));
    ControlHost host;
    host.GetStatus(server, "pw", 100);
    QVERIFY(host.WaitForEvent(ids::kEventError, 3s));
    QCOMPARE(host.ErrorWords(), std::vector<std::string>{"RCON_TIMEOUT"});
    QVERIFY(host.EventsOf(ids::kEventPlayerItem).empty());
}

// As seen above, the first datagram stops the time-out, and without its closing line feed the
// answer never completes, so no event is raised, not even an error.
void TestControl::statusIncompleteAnswerEndsSilently() {
    FakeGameServer server;
    server.OnCommand("status", FakeGameServer::Reply(kHead + kAnn));  // no closing line feed
    constexpr int kTimeOut = 100;
    ControlHost host;
    host.GetStatus(server, "pw", kTimeOut);
    QTest::qWait(PastTheTimeOut(kTimeOut));
    QVERIFY(host.events.empty());
}

// A second request started within the first one's time-out takes it over, even though it fails
// before being sent, so the result is two RCON_ERROR and no RCON_TIMEOUT.
void TestControl::aFailedStatusRequestRaisesNoEarlierTimeOut() {
    ControlHost host;
    // A socket error leaves the exchange's time-out running ...
    constexpr int kTimeOut = 200;
    host.GetStatus("127.0.0.1", FakeGameServer::ClosedPort(), "pw", kTimeOut);
    QVERIFY(host.WaitForEvent(ids::kEventError, 3s));
    // ... but a later request, even one that fails before it is sent, owns the time-out.
    host.GetStatus("127.0.0.1", 0, "pw", kTimeOut);
    QTest::qWait(PastTheTimeOut(kTimeOut));
    QCOMPARE(host.ErrorWords(), (std::vector<std::string>{"RCON_ERROR", "RCON_ERROR"}));
}

// Both players must come out, and no error may be raised, even though an older time-out runs out
// while the status answer is only half read.
void TestControl::statusAnswerOutlivesAnEarlierRconTimeOut() {
    FakeGameServer server;
    const std::string answer = kHead + kAnn + kBigBob + "\n";
    const std::size_t cut = kHead.size() + 20;  // inside Ann's line
    server.OnCommand("status",
                     FakeGameServer::Split({answer.substr(0, cut), answer.substr(cut)}, 400ms));
    ControlHost host;
    // rconBreak at 20 ms ends the wait but leaves its 200 ms time-out running.
    QTimer::singleShot(20, host.control->widget(),
                       [&] { host.control->Invoke(ids::kRconBreak, {}); });
    QCOMPARE(host.SendRcon(server, "pw", "silent", 200), std::string());
    // The broken exchange's time-out runs out between the two parts of the status answer, which
    // share the reply buffer with sendRcon.
    host.GetStatus(server, "pw");
    // Collects the name field of each player item in the order the items arrived.
    const auto names = [&] {
        QStringList list;
        for (const auto& item : host.EventsOf(ids::kEventPlayerItem)) {
            list << QString::fromStdString(item.args[0].Fields()[7].Text());
        }
        return list;
    };
    // Polls for up to 3000 ms, which is past the 400 ms gap and the default status time-out.
    QTRY_COMPARE_WITH_TIMEOUT(names(), (QStringList{"Ann^7", "Big Bob"}), 3000);
    QVERIFY(host.ErrorWords().empty());
}

QTEST_MAIN(TestControl)
#include "test_control.moc"
