// Commands addressed to a slot reach the player they were meant for: a chat line without a name
// (the game drops colour codes and 8-bit letters from chat names) is named by its slot's join
// line, and a private line or a kick is dropped when the log, read up to the moment of sending,
// shows another player in the slot, or nobody. Through the whole bot: a real log file, the master
// timer's ticks, the real control library and a fake game server on 127.0.0.1.

#include <QtTest>
#include <string>
#include <vector>

#include "tests/support/BotHarness.h"

using namespace quorvane;
using quorvane::test::AppendBytes;
using quorvane::test::BotHarness;
using quorvane::test::ToStd;
using quorvane::test::WriteBytes;
using Texts = std::vector<std::string>;
using Settings = std::vector<std::pair<std::string, std::string>>;

namespace {

constexpr const char* kPrefix = "^4|^7Quorv^9ane^4|^9 - ";
const std::string kWarning = "^1, do not use bad language on this server!";
// An all-Cyrillic name in Windows-1251, as join lines carry it; chat lines carry it empty.
const std::string kCyrillic = "\xC8\xE2\xE0\xED";

// The filter warns and kicks with the game's own kick; greetings off unless a row asks.
void Start(BotHarness& h, const Settings& extra) {
    WriteBytes(h.Path("badwords.txt"), "darn\r\n");
    Settings pairs{
        {"log_interval", "2000"},
        {"chat_swearbot_enabled", "1"},
        {"chat_swearbot_method", "0"},
        {"chat_swearbot_kickforbadnames", "0"},
        {"chat_welcomeplayers", "0"},
        {"chat_usetell", "1"},
        {"chat_ads_enabled", "0"},
        {"chat_startup_msg", "0"},
        {"game_pb", "0"},
    };
    pairs.insert(pairs.end(), extra.begin(), extra.end());
    h.PrepareFolder(pairs);
    h.bot.core.StartCore();
    QVERIFY(h.bot.switches.CoreActive);
}

Texts Since(const Texts& all, std::size_t mark) {
    return {all.begin() + static_cast<std::ptrdiff_t>(mark), all.end()};
}

Texts Problems(const Texts& messages) {
    Texts problems;
    for (const std::string& message : messages) {
        if (message.starts_with(">")) {
            problems.push_back(message);
        }
    }
    return problems;
}

// A column of expected texts, byte for byte (Latin-1 keeps the code page's 8-bit letters).
QStringList list(const Texts& texts) {
    QStringList result;
    for (const std::string& text : texts) {
        result << QString::fromLatin1(text);
    }
    return result;
}

Texts Bytes(const QStringList& texts) {
    Texts result;
    for (const QString& text : texts) {
        result.push_back(text.toLatin1().toStdString());
    }
    return result;
}

std::string Tell(int slot, const std::string& text) {
    return "tell " + std::to_string(slot) + " " + kPrefix + text;
}

std::string Welcome(int slot, const std::string& name) {
    return Tell(slot, "Welcome to the server, " + name);
}

std::string Warning(int slot, const std::string& name) {
    return Tell(slot, "^1" + name + kWarning);
}

}  // namespace

class TestSlotHolders : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void chatLineWithoutANameIsNamedByItsJoin_data();
    void chatLineWithoutANameIsNamedByItsJoin();
    void commandForASlotThatChangedHandsIsDropped_data();
    void commandForASlotThatChangedHandsIsDropped();
    void linesAppendedWhileTheBotWaitsAreReadBeforeSending();
};

void TestSlotHolders::chatLineWithoutANameIsNamedByItsJoin_data() {
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QStringList>("expected");
    const auto bytes = [](const std::string& text) { return QByteArray::fromStdString(text); };
    QTest::newRow("an all-Cyrillic swearer is warned privately by the name he joined with")
        << bytes("  0:10 J;0;4;" + kCyrillic + "\n  0:12 say;0;4;;\x15what the darn\n")
        << list({Warning(4, kCyrillic), "clientkick 4"});
    QTest::newRow("a name that survives in chat is used as the chat line gives it")
        << bytes(
               "  0:10 J;0;2;^1Red^7Baron\n  0:12 sayteam;0;2;RedBaron;\x15"
               "darn\n")
        << list({Warning(2, "RedBaron"), "clientkick 2"});
    QTest::newRow("a nameless line from a slot whose join the bot never read is answered publicly")
        << bytes(
               "  0:12 say;0;6;;\x15"
               "darn\n")
        << list({std::string("say ") + kPrefix + "^1" + kWarning, "clientkick 6"});
    QTest::newRow("the join name of the slot's newest player, not of the one before him")
        << bytes("  0:10 J;0;3;Zed\n  0:11 Q;0;3;Zed\n  0:11 J;0;3;" + kCyrillic +
                 "\n  0:12 say;0;3;;\x15"
                 "darn\n")
        << list({Warning(3, kCyrillic), "clientkick 3"});
}

// The game cleans chat names of colour codes and 8-bit letters; the bot names such a line by the
// join line of its slot, so %n is filled and the warning stays private.
void TestSlotHolders::chatLineWithoutANameIsNamedByItsJoin() {
    QFETCH(QByteArray, log);
    QFETCH(QStringList, expected);
    BotHarness h;
    Start(h, {});
    const std::size_t mark = h.Commands().size();
    AppendBytes(h.Path("games_mp.log"), log.toStdString());
    h.bot.masterTimer.Tick();
    QCOMPARE(Since(h.Commands(), mark), Bytes(expected));
    QCOMPARE(Problems(h.Messages()), Texts{});
}

void TestSlotHolders::commandForASlotThatChangedHandsIsDropped_data() {
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<bool>("welcome");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("dropped");
    QTest::newRow("a greeting for a player who left before it went out reaches nobody")
        << QByteArray("  0:10 J;0;4;Zed\n  0:10 Q;0;4;Zed\n  0:11 J;0;4;Sgt. Pepper\n") << true
        << list({Welcome(4, "Sgt. Pepper")})
        << list({"> Dropped private line to Zed (slot 4): the slot changed hands"});
    QTest::newRow("a swearer who left is neither warned nor kicked, and nobody else is")
        << QByteArray(
               "  0:10 J;0;3;Bob\n  0:12 say;0;3;Bob;\x15"
               "darn\n  0:12 Q;0;3;Bob\n")
        << false << list({})
        << list({"> Dropped private line to Bob (slot 3): the slot changed hands",
                 "> Dropped kick of Bob (slot 3): the slot changed hands"});
    QTest::newRow("a swearer whose slot a newcomer took: the newcomer is greeted, not kicked")
        << QByteArray(
               "  0:12 say;0;3;Bob;\x15"
               "darn\n  0:12 Q;0;3;Bob\n  0:13 J;0;3;Eve\n")
        << true << list({Welcome(3, "Eve")})
        << list({"> Dropped private line to Bob (slot 3): the slot changed hands",
                 "> Dropped kick of Bob (slot 3): the slot changed hands"});
    QTest::newRow("a player who joins again at a map start is the same player")
        << QByteArray(
               "  0:10 J;0;4;Zed\n  0:11 InitGame: \\mapname\\mp_harbor\n"
               "  0:00 J;0;4;Zed\n  0:01 say;0;4;Zed;\x15"
               "darn\n")
        << true
        << list({Welcome(4, "Zed"), "sv_maprotation", "mapname", Welcome(4, "Zed"),
                 Warning(4, "Zed"), "clientkick 4"})
        << list({});
    QTest::newRow("a player who joined before the bot started is still meant after his rejoin")
        << QByteArray(
               "  4:59 say;0;5;LuckyLuke;\x15"
               "darn\n") +
               QByteArray("  5:00 InitGame: \\mapname\\mp_harbor\n  0:00 J;0;5;^2Lucky^3Luke\n")
        << false << list({Warning(5, "LuckyLuke"), "clientkick 5", "sv_maprotation", "mapname"})
        << list({});
}

// The bot acts on lines some seconds old; what the log shows further on decides whether the slot
// still holds the player the line named.
void TestSlotHolders::commandForASlotThatChangedHandsIsDropped() {
    QFETCH(QByteArray, log);
    QFETCH(bool, welcome);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, dropped);
    BotHarness h;
    Start(h, {{"chat_welcomeplayers", welcome ? "1" : "0"}});
    const std::size_t commands = h.Commands().size();
    const std::size_t messages = h.Mark();
    AppendBytes(h.Path("games_mp.log"), log.toStdString());
    h.bot.masterTimer.Tick();
    QCOMPARE(Since(h.Commands(), commands), Bytes(expected));
    QCOMPARE(Problems(h.MessagesSince(messages)), ToStd(dropped));
    QVERIFY(!h.bot.switches.FatalError);
}

// The server writes on while the bot waits before a command: the swearer leaves and a newcomer
// takes his slot just as the warning goes out. The bot reads those lines before the kick, drops
// it, and handles them after the swear line, at the same tick and only once.
void TestSlotHolders::linesAppendedWhileTheBotWaitsAreReadBeforeSending() {
    BotHarness h;
    Start(h, {{"chat_welcomeplayers", "1"}});
    const std::string log = h.Path("games_mp.log");
    AppendBytes(log, "  0:10 J;0;3;Bob\n");
    h.bot.masterTimer.Tick();
    const std::size_t commands = h.Commands().size();
    const std::size_t messages = h.Mark();
    h.server.SetResponder(
        [&](const testing::ReceivedDatagram& request) -> std::optional<testing::Response> {
            if (request.command == Warning(3, "Bob")) {
                AppendBytes(log, "  0:13 Q;0;3;Bob\n  0:14 J;0;3;Eve\n  0:14 say;0;3;Eve;\x15hi\n");
            }
            return std::nullopt;
        });
    AppendBytes(log,
                "  0:12 say;0;3;Bob;\x15"
                "darn\n");
    h.bot.masterTimer.Tick();
    QCOMPARE(Since(h.Commands(), commands), (Texts{Warning(3, "Bob"), Welcome(3, "Eve")}));
    QCOMPARE(Problems(h.MessagesSince(messages)),
             Texts{"> Dropped kick of Bob (slot 3): the slot changed hands"});
    h.bot.masterTimer.Tick();
    QCOMPARE(h.Commands().size(), commands + 2);
}

QTEST_MAIN(TestSlotHolders)
#include "test_slot_holders.moc"
