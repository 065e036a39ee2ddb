// Notifications to a chat channel's webhook, received by a real HTTP server on 127.0.0.1: a
// swearer's kick against the simulated game server reaches the journal and the receiver at once
// without holding up the tick, a receiver that is down or asks to wait loses nothing within the
// queue's bound and never freezes the window, and the webhook's token shows nowhere but in
// settings.txt.

#include <QDirIterator>
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

#include "bot/core/CodePage.h"
#include "bot/core/LoadedSettings.h"
#include "bot/core/ServerInfoCache.h"
#include "bot/core/WebhookPost.h"
#include "bot/features/ActionRecorder.h"
#include "tests/remote/HttpLogServer.h"
#include "tests/sim/SimBot.h"

using namespace std::chrono_literals;
using namespace quorvane;
using quorvane::test::BotSetup;
using quorvane::test::HttpLogServer;
using quorvane::test::SimBot;

namespace {

constexpr const char* kToken = "T0kEn-only-in-settings-4f9a";

std::string WebhookAddress(quint16 port) {
    return "http://127.0.0.1:" + std::to_string(port) + "/api/webhooks/1234/" + kToken;
}

// Measures the longest pause of the window's event loop while it runs: a timer every 10 ms that
// notes the longest gap between its ticks.
class FreezeMeter {
  public:
    FreezeMeter() {
        clock_.start();
        QObject::connect(&timer_, &QTimer::timeout,
                         [this] { longest_ = std::max(longest_, clock_.restart()); });
        timer_.start(10);
    }
    qint64 longestMs() const { return longest_; }

  private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
};

// A notifier on its own, with the display kept and the pauses made short.
struct Notifier {
    explicit Notifier(const std::string& address) {
        WebhookNotifier::Limits limits;
        limits.firstRetryPause = 100ms;
        limits.longestRetryPause = 400ms;
        notifier.SetLimitsForTests(limits);
        notifier.SetAddress(address);
    }
    std::vector<std::string> messages;
    WebhookNotifier notifier{[this](const StatusText& msg) { messages.push_back(msg.bytes()); }};
};

QList<QByteArray> Bodies(int first, int end) {
    QList<QByteArray> bodies;
    for (int i = first; i < end; ++i) {
        bodies << QByteArray::fromStdString(WebhookJson("message " + std::to_string(i)));
    }
    return bodies;
}

// Each body once, in the order of its first arrival: a post whose answer was lost on the way is
// sent again and may arrive twice, which loses nothing.
QList<QByteArray> Distinct(const QList<QByteArray>& bodies) {
    QList<QByteArray> distinct;
    for (const QByteArray& body : bodies) {
        if (!distinct.contains(body)) {
            distinct << body;
        }
    }
    return distinct;
}

// The receiver's posts as text.
QList<QByteArray> PostBodies(const HttpLogServer& receiver) {
    QList<QByteArray> bodies;
    for (const HttpLogServer::Post& post : receiver.posts()) {
        bodies << post.body;
    }
    return bodies;
}

bool AnyHolds(const std::vector<std::string>& texts, const std::string& part) {
    return std::any_of(texts.begin(), texts.end(), [&part](const std::string& text) {
        return text.find(part) != std::string::npos;
    });
}

}  // namespace

class TestNotifications : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void swearersKickIsJournalledAndPostedWithoutHoldingUpTheTick() {
        HttpLogServer receiver;
        QTemporaryDir served;
        QVERIFY(receiver.Start(served.path()));
        // A slow chat service: every answer takes 5 s.
        receiver.SetAnswerDelay(5000);
        sim::SimOptions options;
        options.eventsPerMinute = 0;
        options.logSync = true;
        BotSetup setup;
        setup.punkBusterKicks = false;
        setup.more = {{"notify_webhook_url", WebhookAddress(receiver.port())}};
        SimBot s(options, setup);
        const int slot = s.sim->Join("^1Potty^7Mouth");
        s.Start();
        const std::string word = s.sim->options().badWords.words().front();
        const std::string said = "well " + word + " to you";
        s.sim->AdvanceBy(1s);
        s.sim->Say(slot, said);
        QElapsedTimer tick;
        tick.start();
        s.Tick();
        const qint64 tickMs = tick.elapsed();
        qInfo("The tick that kicked took %lld ms, with the receiver answering in 5 s", tickMs);
        QVERIFY2(tickMs < 2000, "the tick waited for the receiver");

        const auto& entries = s.sim->transcript().entries();
        const auto kick = std::find_if(entries.begin(), entries.end(), [](const auto& entry) {
            return entry.action == sim::Action::Kick;
        });
        QVERIFY(kick != entries.end());
        QTRY_COMPARE_WITH_TIMEOUT(receiver.posts().size(), 1, 2000);
        const auto delay = receiver.posts()[0].at - kick->wallTime;
        qInfo("The notification arrived %lld ms after the kick command",
              static_cast<long long>(
                  std::chrono::duration_cast<std::chrono::milliseconds>(delay).count()));
        QVERIFY(delay < 2s);
        const QByteArray body = receiver.posts()[0].body;
        QVERIFY2(
            body.startsWith("{\"content\": \"Quorvane on Quorvane Sim Server: kicked PottyMouth "
                            "(slot 0) for \\\"" +
                            QByteArray::fromStdString(word) + "\\\""),
            body.constData());
        QVERIFY(body.contains(QByteArray::fromStdString(said)));
        QCOMPARE(receiver.posts()[0].path, QByteArray("/api/webhooks/1234/") + kToken);

        const std::string journal = test::ReadBytes(s.Path("actions.log"));
        QVERIFY2(journal.find("\tkicked\t0\tPottyMouth\tmatched \"" + word + "\" in the text \"" +
                              said + "\"") != std::string::npos,
                 journal.c_str());
        const std::vector<std::string> messages = s.Messages();
        QVERIFY(std::find(messages.begin(), messages.end(),
                          "Kicked PottyMouth (slot 0) for \"" + word + "\"") != messages.end());

        // A failure names the host only, and the token is nowhere but in settings.txt.
        receiver.Stop();
        s.bot.actions.notifier().SetAddress(WebhookAddress(receiver.port()) + "x");
        s.bot.actions.RecordCore(ActionKind::CoreStopped, "test", true);
        QTRY_VERIFY_WITH_TIMEOUT(AnyHolds(s.Messages(), "> Notification failed: 127.0.0.1"), 15000);
        QVERIFY(!AnyHolds(s.Messages(), kToken));
        QDirIterator files(s.folder.path(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const bool holdsToken =
                test::ReadBytes(path.toStdString()).find(kToken) != std::string::npos;
            QCOMPARE(holdsToken, path.endsWith(QStringLiteral("/settings.txt")));
        }
    }

    void receiverDownOrBusyLosesNothing_data() {
        QTest::addColumn<bool>("down");
        QTest::addColumn<int>("tooMany");
        QTest::newRow("a receiver down for a while") << true << 0;
        QTest::newRow("a receiver that asks to wait, with Retry-After") << false << 3;
    }
    void receiverDownOrBusyLosesNothing() {
        QFETCH(bool, down);
        QFETCH(int, tooMany);
        HttpLogServer receiver;
        QTemporaryDir served;
        QVERIFY(receiver.Start(served.path()));
        for (int i = 0; i < tooMany; ++i) {
            receiver.QueuePostAnswer("429 Too Many Requests", "Retry-After: 1\r\n");
        }
        if (down) {
            receiver.Stop();
        }
        Notifier n(WebhookAddress(receiver.port()));
        FreezeMeter meter;
        for (int i = 0; i < 5; ++i) {
            n.notifier.Notify("message " + std::to_string(i));
        }
        if (down) {
            QTest::qWait(1500);
            QVERIFY(receiver.Restart());
        }
        QTRY_COMPARE_WITH_TIMEOUT(Distinct(receiver.DeliveredBodies()), Bodies(0, 5), 20000);
        QVERIFY2(meter.longestMs() < 1000, std::to_string(meter.longestMs()).c_str());
        // Said once, naming the host only.
        QCOMPARE(std::count_if(n.messages.begin(), n.messages.end(),
                               [](const std::string& m) {
                                   return m.starts_with("> Notification failed: 127.0.0.1");
                               }),
                 1);
        QVERIFY(!AnyHolds(n.messages, kToken));
        if (!down) {
            // Each 429 was followed by a pause of at least the second it asked for.
            const auto& posts = receiver.posts();
            for (int i = 1; i <= tooMany; ++i) {
                QVERIFY(posts[i].at - posts[i - 1].at >= 900ms);
            }
        }
    }

    void beyondTheQueuesBoundTheOldestGoAndThatIsSaidOnce() {
        HttpLogServer receiver;
        QTemporaryDir served;
        QVERIFY(receiver.Start(served.path()));
        receiver.Stop();
        Notifier n(WebhookAddress(receiver.port()));
        WebhookNotifier::Limits limits;
        limits.firstRetryPause = 100ms;
        limits.longestRetryPause = 200ms;
        limits.postsPerWindow = 1000;
        n.notifier.SetLimitsForTests(limits);
        for (int i = 0; i < 110; ++i) {
            n.notifier.Notify("message " + std::to_string(i));
        }
        QVERIFY(n.notifier.Waiting() <= 100);
        QVERIFY(receiver.Restart());
        QTRY_COMPARE_WITH_TIMEOUT(Distinct(receiver.DeliveredBodies()), Bodies(10, 110), 30000);
        QCOMPARE(std::count(n.messages.begin(), n.messages.end(),
                            "> Notifications: more than 100 are waiting for the chat service; the "
                            "oldest are dropped"),
                 1);
    }

    // Names and chat lines are the players': they ping nobody and hide no link, and one player's
    // run of warnings makes one post a minute, the rest counted in the next.
    void playersTextPingsNobodyAndFloodsNothing() {
        HttpLogServer receiver;
        QTemporaryDir served;
        QVERIFY(receiver.Start(served.path()));
        QTemporaryDir folder;
        CodePage codePage = CodePage::Default();
        ServerInfoCache serverInfo;
        serverInfo.ServerHostName = "Srv";
        std::vector<std::string> messages;
        ActionRecorder recorder(
            folder.filePath(QStringLiteral("actions.log")).toStdString(),
            [&messages](const StatusText& msg) { messages.push_back(msg.bytes()); }, codePage,
            serverInfo);
        LoadedSettings loaded;
        loaded.notify_webhook_url = WebhookAddress(receiver.port());
        loaded.notify_warnings = true;
        recorder.Configure(loaded);
        auto now = ActionRecorder::Clock::now();
        recorder.SetClock([&now] { return now; });
        const std::string why =
            "matched \"darn\" in the text \"[click](http://x.example) <@&1> <#2>\"";
        for (int i = 0; i < 5; ++i) {
            recorder.Record({ActionKind::Warned, {3, "@everyone", "77"}, "darn", why});
            now += 10s;
        }
        recorder.Record({ActionKind::Warned, {4, "@here"}, "darn", why});
        now += 20s;
        recorder.Record({ActionKind::Warned, {5, "Bob", "77"}, "darn", why});
        QTRY_COMPARE_WITH_TIMEOUT(receiver.posts().size(), 3, 5000);
        const QByteArray zws = "\xE2\x80\x8B";
        const QByteArray inert = "matched \\\"darn\\\" in the text \\\"[click]" + zws +
                                 "(http://x.example) <@" + zws + "&1> <" + zws + "#2>\\\"";
        const QList<QByteArray> bodies = PostBodies(receiver);
        QVERIFY2(bodies[0].startsWith("{\"content\": \"Quorvane on Srv: warned @" + zws +
                                      "everyone (slot 3) for \\\"darn\\\", " + inert + " at "),
                 bodies[0].constData());
        QVERIFY(bodies[0].endsWith("\", \"allowed_mentions\": {\"parse\": []}}"));
        QVERIFY2(bodies[1].contains("warned @" + zws + "here (slot 4)"), bodies[1].constData());
        // The same guid is the same player, a minute after the first post: the four held back
        // are counted.
        QVERIFY2(bodies[2].contains("warned Bob (slot 5) for \\\"darn\\\", " + inert +
                                    " (and 4 more about this player since the last message) at "),
                 bodies[2].constData());
        QVERIFY(!bodies[0].contains("(and "));
    }

    // The webhook's token goes over TLS, or only to this machine: any other address is a
    // configuration error at the start, naming the key, and nothing is posted to it.
    void addressesOtherThanHttpsAreRefusedAtTheStart_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("no scheme") << "127.0.0.1:PORT/api/webhooks/1/TOKEN" << false;
        QTest::newRow("http to another machine") << "http://192.0.2.7/api/webhooks/1/T" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1:PORT/api/webhooks/1/T" << false;
        QTest::newRow("https") << "https://192.0.2.7/api/webhooks/1/T" << true;
        QTest::newRow("http to this machine") << "http://127.0.0.1:PORT/api/webhooks/1/T" << true;
        QTest::newRow("http to localhost") << "http://localhost:PORT/api/webhooks/1/T" << true;
    }
    void addressesOtherThanHttpsAreRefusedAtTheStart() {
        QFETCH(QString, address);
        QFETCH(bool, accepted);
        HttpLogServer receiver;
        QTemporaryDir served;
        QVERIFY(receiver.Start(served.path()));
        address.replace(QStringLiteral("PORT"), QString::number(receiver.port()));
        sim::SimOptions options;
        options.eventsPerMinute = 0;
        options.logSync = true;
        BotSetup setup;
        setup.more = {{"notify_webhook_url", address.toStdString()}};
        SimBot s(options, setup);
        s.Start();
        const std::string error =
            "> Config error - notify_webhook_url must begin with https:// (http:// only to this "
            "machine: 127.0.0.1, ::1 or localhost)";
        const std::vector<std::string> messages = s.Messages();
        QCOMPARE(std::count(messages.begin(), messages.end(), error), accepted ? 0 : 1);
        QCOMPARE(s.bot.switches.CoreActive, accepted);
        // A failed start is notified, but never to an address refused.
        QTest::qWait(300);
        QCOMPARE(receiver.posts().size(), 0);
    }

    // A redirect means a wrong address: said once, the token not sent again, until the address
    // is set again (Apply, a restart).
    void aRedirectIsAConfigurationError() {
        HttpLogServer receiver;
        QTemporaryDir served;
        QVERIFY(receiver.Start(served.path()));
        receiver.QueuePostAnswer("301 Moved Permanently",
                                 "Location: http://127.0.0.1:1/api/webhooks/9/x\r\n");
        Notifier n(WebhookAddress(receiver.port()));
        for (int i = 0; i < 3; ++i) {
            n.notifier.Notify("message " + std::to_string(i));
        }
        QTRY_COMPARE_WITH_TIMEOUT(n.messages.size(), std::size_t(1), 5000);
        QCOMPARE(n.messages[0],
                 std::string("> Notification failed: 127.0.0.1 answered HTTP 301 (a redirect); "
                             "check notify_webhook_url in settings.txt. No more notifications "
                             "are posted until Apply or a restart"));
        // Ten times the retry pause: nothing more goes out.
        QTest::qWait(1000);
        QCOMPARE(receiver.posts().size(), 1);
        QCOMPARE(n.notifier.Waiting(), std::size_t(0));
        n.notifier.Notify("message 3");
        QTest::qWait(300);
        QCOMPARE(receiver.posts().size(), 1);
        n.notifier.SetAddress(WebhookAddress(receiver.port()));
        n.notifier.Notify("message 4");
        QTRY_COMPARE_WITH_TIMEOUT(receiver.DeliveredBodies(), Bodies(4, 5), 5000);
    }

    // A host's request to wait is honoured up to the longest wait: neither a wait past the
    // clock's range nor one of three thousand years silences or floods the channel.
    void retryAfterIsBounded_data() {
        QTest::addColumn<QByteArray>("retryAfter");
        QTest::newRow("past the clock's range") << QByteArray("9223372036854775807");
        QTest::newRow("three thousand years") << QByteArray("99999999999");
    }
    void retryAfterIsBounded() {
        QFETCH(QByteArray, retryAfter);
        HttpLogServer receiver;
        QTemporaryDir served;
        QVERIFY(receiver.Start(served.path()));
        receiver.QueuePostAnswer("429 Too Many Requests", "Retry-After: " + retryAfter + "\r\n");
        receiver.QueuePostAnswer("429 Too Many Requests", "Retry-After: " + retryAfter + "\r\n");
        Notifier n(WebhookAddress(receiver.port()));
        WebhookNotifier::Limits limits;
        limits.longestRetryAfter = 1000ms;
        n.notifier.SetLimitsForTests(limits);
        n.notifier.Notify("message 0");
        QTRY_COMPARE_WITH_TIMEOUT(receiver.DeliveredBodies(), Bodies(0, 1), 10000);
        const auto& posts = receiver.posts();
        QCOMPARE(posts.size(), 3);
        QVERIFY(posts[1].at - posts[0].at >= 900ms);
        QVERIFY(posts[2].at - posts[1].at >= 900ms);
    }

    // Once the status line says 2xx the message is delivered, even when the body the host
    // announced never comes.
    void aSuccessWhoseBodyNeverEndsIsDeliveredOnce() {
        HttpLogServer receiver;
        QTemporaryDir served;
        QVERIFY(receiver.Start(served.path()));
        receiver.QueuePostAnswer("200 OK", "Content-Type: application/json\r\n", 1000);
        Notifier n(WebhookAddress(receiver.port()));
        WebhookNotifier::Limits limits;
        limits.firstRetryPause = 100ms;
        limits.postTimeout = 500ms;
        n.notifier.SetLimitsForTests(limits);
        n.notifier.Notify("message 0");
        n.notifier.Notify("message 1");
        QTRY_COMPARE_WITH_TIMEOUT(receiver.DeliveredBodies(), Bodies(0, 2), 5000);
        // Well past the post's time-out and the retry pause: nothing is sent twice.
        QTest::qWait(1500);
        QCOMPARE(receiver.DeliveredBodies(), Bodies(0, 2));
        QVERIFY2(n.messages.empty(), n.messages.empty() ? "" : n.messages[0].c_str());
    }

    void noMoreThanTheServicesRateOfPosts() {
        HttpLogServer receiver;
        QTemporaryDir served;
        QVERIFY(receiver.Start(served.path()));
        Notifier n(WebhookAddress(receiver.port()));
        WebhookNotifier::Limits limits;
        limits.postsPerWindow = 3;
        limits.window = 1000ms;
        n.notifier.SetLimitsForTests(limits);
        for (int i = 0; i < 7; ++i) {
            n.notifier.Notify("message " + std::to_string(i));
        }
        QTRY_COMPARE_WITH_TIMEOUT(Distinct(receiver.DeliveredBodies()), Bodies(0, 7), 10000);
        const auto& posts = receiver.posts();
        for (int i = 3; i < posts.size(); ++i) {
            QVERIFY2(posts[i].at - posts[i - 3].at >= 950ms, std::to_string(i).c_str());
        }
    }
};

QTEST_MAIN(TestNotifications)
#include "test_notifications.moc"
