// The whole bot against the simulated game server: scripted players, the real log file in a
// temporary folder, the real control library over UDP on 127.0.0.1. The simulator's clock and the
// bot's master timer are moved by the test, a few minutes of play in a few seconds; BotModel says
// what the bot should have sent at every tick, and the simulator tells what it did.

#include <QtTest>

#include <algorithm>

#include "tests/sim/BotModel.h"

using namespace std::chrono_literals;
using namespace quorvane;
using quorvane::test::BotModel;
using quorvane::test::BotSetup;
using quorvane::test::ModelCounts;
using quorvane::test::SimBot;

namespace {

sim::SimOptions Scripted(sim::Game game, std::uint32_t seed, bool punkBuster = true,
                         bool turnover = false) {
    sim::SimOptions options;
    options.slotTurnover = turnover;
    options.game = game;
    options.seed = seed;
    options.eventsPerMinute = 40;
    options.mapLength = 2min;
    options.punkBuster = punkBuster;
    options.logSync = true;  // set up as the bot wants it, so the start reports no problem
    return options;
}

sim::SimOptions ByHand() {
    sim::SimOptions options;
    options.eventsPerMinute = 0;
    options.logSync = true;
    return options;
}

void Play(SimBot& s, int ticks) {
    for (int i = 0; i < ticks; ++i) {
        s.Step(2s);
    }
}

// The bot is still running: nothing stopped it, its timer still polls.
void VerifyRunning(const SimBot& s) {
    QVERIFY(s.bot.switches.CoreActive);
    QVERIFY(!s.bot.switches.FatalError);
    QVERIFY(s.bot.masterTimer.Enabled());
}

bool IsDrop(const std::string& message) {
    return message.starts_with("> Dropped ") && message.ends_with(": the slot changed hands");
}

// What the status log reported, but for the private lines and kicks dropped because their slot
// changed hands.
std::vector<std::string> Problems(const SimBot& s) {
    std::vector<std::string> problems;
    for (const std::string& message : s.Messages()) {
        if ((message.starts_with(">") || message.starts_with("->")) && !IsDrop(message)) {
            problems.push_back(message);
        }
    }
    return problems;
}

int Drops(const SimBot& s) {
    const auto messages = s.Messages();
    return static_cast<int>(std::count_if(messages.begin(), messages.end(), IsDrop));
}

}  // namespace

class TestSimEndToEnd : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void minutesOfPlayAreAnsweredExactly_data();
    void minutesOfPlayAreAnsweredExactly();
    void commandsKeepTheirOneSecondPause();
    void logTruncatedAndRotatedLosesNoLine();
    void serverRestartingWithANewLog();
    void silentServerCostsItsCommandsOnly();
    void aDroppedQueryIsNotRepeatedAndTheBotGoesOn();
    void lateAnswersAreWaitedFor();
};

void TestSimEndToEnd::minutesOfPlayAreAnsweredExactly_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<bool>("punkBuster");
    QTest::addColumn<uint>("seed");
    QTest::addColumn<bool>("turnover");
    QTest::addColumn<QByteArray>("rotation");  // empty: the game's own
    QTest::newRow("Call of Duty without PunkBuster: the game's own kick")
        << static_cast<int>(sim::Game::Cod1) << false << 21u << false << QByteArray();
    QTest::newRow("United Offensive with PunkBuster kicks")
        << static_cast<int>(sim::Game::UnitedOffensive) << true << 22u << false << QByteArray();
    QTest::newRow("Call of Duty 2 with PunkBuster kicks")
        << static_cast<int>(sim::Game::Cod2) << true << 23u << false << QByteArray();
    QTest::newRow("Call of Duty 2 with fast slot turnover: every command to the player meant")
        << static_cast<int>(sim::Game::Cod2) << true << 24u << true << QByteArray();
    QTest::newRow("Call of Duty with fast slot turnover and the game's own kick")
        << static_cast<int>(sim::Game::Cod1) << false << 25u << true << QByteArray();
    // Its reply comes in three datagrams, the first one the header alone.
    QByteArray longRotation = "gametype sd";
    for (int i = 0;; ++i) {
        const QByteArray entry = " map mp_custom_" + QByteArray::number(i);
        if (longRotation.size() + entry.size() > 1023) {
            break;
        }
        longRotation += entry;
    }
    QTest::newRow("Call of Duty 2 with a map rotation of 1,021 characters")
        << static_cast<int>(sim::Game::Cod2) << true << 26u << false << longRotation;
}

// Six minutes of play, three map changes: every join greeted, every swearer warned and kicked,
// every !nextmap answered with the map after the current one, a broadcast on every sixth tick,
// a mapname query per map line (and a rotation query at a map start), and nothing else. With fast
// slot turnover the greetings are private, and a private line or kick whose slot has changed hands
// by the time it is sent is dropped: none reaches another player.
void TestSimEndToEnd::minutesOfPlayAreAnsweredExactly() {
    QFETCH(int, game);
    QFETCH(bool, punkBuster);
    QFETCH(uint, seed);
    QFETCH(bool, turnover);
    QFETCH(QByteArray, rotation);
    BotSetup setup;
    setup.punkBusterKicks = punkBuster;
    setup.useTell = turnover;
    sim::SimOptions options = Scripted(static_cast<sim::Game>(game), seed, punkBuster, turnover);
    options.rotation = rotation.toStdString();
    SimBot s(options, setup);
    s.sim->AdvanceTo(30s);  // players there before the bot starts
    s.Start();
    QCOMPARE(s.Commands(0, s.startRequests),
             (std::vector<std::string>{"sv_punkbuster", "g_log", "g_logsync", "g_gametype",
                                       "sv_privateclients", "sv_hostname", "sv_maprotation",
                                       "mapname"}));
    Play(s, 180);
    ModelCounts counts;
    const std::string mismatch = BotModel(s).Check(&counts);
    QVERIFY2(mismatch.empty(), mismatch.c_str());
    // The script played every part the check is about.
    QVERIFY(counts.joins >= 10);
    QVERIFY(counts.swears >= 5);
    QVERIFY(counts.nextMaps >= 5);
    QCOMPARE(counts.mapLines, 9);
    QCOMPARE(counts.broadcasts, 30);
    QCOMPARE(counts.lostRequests, 0);
    QCOMPARE(counts.wrongPlayer, 0);
    QCOMPARE(Drops(s), counts.dropped);
    QVERIFY(turnover ? counts.dropped >= 3 : counts.dropped == 0);
    QCOMPARE(Problems(s), std::vector<std::string>{});
    VerifyRunning(s);
}

// The one test with the real pause: a burst of five commands at one tick, each a second or more
// after the one before it.
void TestSimEndToEnd::commandsKeepTheirOneSecondPause() {
    BotSetup setup;
    setup.broadcastsOn = false;
    SimBot s(ByHand(), setup);
    s.Start();
    s.bot.gateway.SetCommandPauseForTests(1.0);
    const int ann = s.sim->Join("Ann");
    const int bob = s.sim->Join("Big Bob");
    s.sim->Say(ann, "what the heck");
    s.sim->Say(bob, "!nextmap", true);
    s.Step(2s);
    const std::string mismatch = BotModel(s).Check();
    QVERIFY2(mismatch.empty(), mismatch.c_str());
    const auto& received = s.sim->rcon().received();
    QCOMPARE(received.size() - s.startRequests, std::size_t{5});
    for (std::size_t i = s.startRequests + 1; i < received.size(); ++i) {
        QVERIFY2(received[i].arrival - received[i - 1].arrival >= 990ms,
                 received[i].command.c_str());
    }
    QVERIFY(s.sim->PlayerAt(ann) == nullptr);  // kicked
    QVERIFY(s.sim->PlayerAt(bob) != nullptr);
    VerifyRunning(s);
}

// The log cut to nothing, later renamed and a new one started, each while the players go on: the
// bot reads every line written after either from its start.
void TestSimEndToEnd::logTruncatedAndRotatedLosesNoLine() {
    SimBot s(Scripted(sim::Game::Cod2, 31));
    s.sim->AdvanceTo(30s);
    s.Start();
    Play(s, 40);
    s.sim->ScheduleFault({sim::FaultKind::Truncate, s.sim->Now()});
    Play(s, 40);
    s.sim->ScheduleFault({sim::FaultKind::Rotate, s.sim->Now()});
    Play(s, 40);
    QCOMPARE(s.sim->log().generation(), 2);
    ModelCounts counts;
    const std::string mismatch = BotModel(s).Check(&counts);
    QVERIFY2(mismatch.empty(), mismatch.c_str());
    // Lines came after each fault, and the bot acted on them.
    const auto& events = s.sim->logEvents();
    for (int generation : {1, 2}) {
        QVERIFY(std::count_if(events.begin(), events.end(), [generation](const sim::LogEvent& e) {
                    return e.logGeneration == generation &&
                           (e.kind == sim::LineKind::Join || e.holdsBadWord || e.asksNextMap);
                }) >= 3);
    }
    QCOMPARE(Problems(s), std::vector<std::string>{});
    VerifyRunning(s);
}

// The server restarts: players gone, a new log, no answers for five seconds, then the rotation's
// first map and new players. The bot follows the new log from its start.
void TestSimEndToEnd::serverRestartingWithANewLog() {
    BotSetup setup;
    setup.broadcastsOn = false;  // nothing to send while the server is down
    SimBot s(Scripted(sim::Game::Cod2, 41), setup);
    s.sim->AdvanceTo(30s);
    s.Start();
    Play(s, 50);  // into the second map
    QCOMPARE(s.sim->rotationIndex(), std::size_t{1});
    s.sim->ScheduleFault({sim::FaultKind::Restart, s.sim->Now(), 5s});
    Play(s, 2);
    QVERIFY(s.sim->down());
    QVERIFY(s.sim->players().empty());
    Play(s, 50);
    QCOMPARE(s.sim->rotationIndex(), std::size_t{0});
    QVERIFY(!s.sim->players().empty());
    ModelCounts counts;
    const std::string mismatch = BotModel(s).Check(&counts);
    QVERIFY2(mismatch.empty(), mismatch.c_str());
    QCOMPARE(s.bot.serverInfoCache.CurrentMapIndex, std::int16_t(0));
    const auto& events = s.sim->logEvents();
    QVERIFY(std::count_if(events.begin(), events.end(), [](const sim::LogEvent& e) {
                return e.logGeneration == 1 && e.kind == sim::LineKind::Join;
            }) >= 2);
    QCOMPARE(Problems(s), std::vector<std::string>{});
    VerifyRunning(s);
}

// While the server answers nothing, a greeting is lost after the control's wait; the bot does not
// repeat it or stop, and answers the next command once the server is back.
void TestSimEndToEnd::silentServerCostsItsCommandsOnly() {
    BotSetup setup;
    setup.broadcastsOn = false;
    SimBot s(ByHand(), setup);
    s.Start();
    const int ann = s.sim->Join("Ann");
    s.Step(2s);
    s.sim->ScheduleFault({sim::FaultKind::Silence, s.sim->Now() + 2s, 3s});
    s.sim->AdvanceBy(2s);
    s.sim->Join("Zed");
    s.Tick();  // inside the silence
    s.sim->AdvanceBy(4s);
    s.sim->Say(ann, "!nextmap");
    s.Tick();  // after it
    const std::string mismatch = BotModel(s).Check();
    QVERIFY2(mismatch.empty(), mismatch.c_str());
    const auto& entries = s.sim->transcript().entries();
    QCOMPARE(entries.size() - s.startRequests, std::size_t{3});
    QVERIFY(entries[s.startRequests].carriedOut);
    QVERIFY(!entries[s.startRequests + 1].carriedOut);  // Zed's greeting
    QVERIFY(entries[s.startRequests + 2].carriedOut);   // the answer
    QCOMPARE(entries.back().text, std::string("^3Quorvane^7: Next map: mp_burgundy (tdm)"));
    // A chat command's answer is not checked; the status log stays quiet.
    QCOMPARE(Problems(s), std::vector<std::string>{});
    VerifyRunning(s);
}

// One datagram lost at a map change: the control waits out its time-out and returns
// RCON_TIMEOUT, the query warns once and is not sent again; the next map line's query finds the
// new map, so the next !nextmap is right.
void TestSimEndToEnd::aDroppedQueryIsNotRepeatedAndTheBotGoesOn() {
    BotSetup setup;
    setup.broadcastsOn = false;
    SimBot s(ByHand(), setup);
    s.Start();
    const int ann = s.sim->Join("Ann");
    s.Step(2s);
    s.sim->ScheduleFault({sim::FaultKind::Drop, s.sim->Now(), 0s, 100, 1});
    s.sim->EndMap();
    s.Tick();
    s.sim->AdvanceBy(2s);
    s.sim->Say(ann, "!nextmap");
    s.Tick();
    const std::string mismatch = BotModel(s).Check();
    QVERIFY2(mismatch.empty(), mismatch.c_str());
    const auto mapChange = s.Commands(s.ticks[1].firstRequest, s.ticks[1].endRequest);
    QCOMPARE(std::count(mapChange.begin(), mapChange.end(), std::string("mapname")), 3);
    QVERIFY(!s.sim->transcript().entries()[s.ticks[1].firstRequest].carriedOut);
    QCOMPARE(Problems(s), std::vector<std::string>{"> Warning: Rcon timed out."});
    QCOMPARE(s.sim->transcript().entries().back().text,
             std::string("^3Quorvane^7: Next map: mp_carentan (ctf)"));
    VerifyRunning(s);
}

// Answers 250 ms late for a while: the bot waits for each before it sends the next command, and
// acts as always.
void TestSimEndToEnd::lateAnswersAreWaitedFor() {
    SimBot s(Scripted(sim::Game::UnitedOffensive, 51));
    s.sim->AdvanceTo(30s);
    s.Start();
    Play(s, 10);
    const std::size_t from = s.sim->rcon().received().size();
    // Open for the next five ticks; the sixth comes as it closes. A greeting and an answer in the
    // first of them, whatever the script does.
    s.sim->ScheduleFault({sim::FaultKind::Delay, s.sim->Now(), 12s, 250});
    s.sim->Say(s.sim->Join("Zed"), "!nextmap");
    Play(s, 5);
    const std::size_t to = s.sim->rcon().received().size();
    Play(s, 10);
    const std::string mismatch = BotModel(s).Check();
    QVERIFY2(mismatch.empty(), mismatch.c_str());
    QVERIFY(to - from >= 3);
    const auto& received = s.sim->rcon().received();
    const auto& entries = s.sim->transcript().entries();
    for (std::size_t i = from; i < to; ++i) {
        QCOMPARE(entries[i].replyDelay, 250ms);
        if (i > from) {
            QVERIFY(received[i].arrival - received[i - 1].arrival >= 240ms);
        }
    }
    QCOMPARE(Problems(s), std::vector<std::string>{});
    VerifyRunning(s);
}

QTEST_MAIN(TestSimEndToEnd)
#include "test_sim_end_to_end.moc"
