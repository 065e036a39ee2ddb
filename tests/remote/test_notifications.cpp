// Notifications to a chat channel's webhook, received by a real HTTP server on 127.0.0.1: a
// swearer's kick against the simulated game server reaches the journal and the receiver at once
// without holding up the tick, a receiver that is down or asks to wait loses nothing within the
// queue's bound and never freezes the window, and the webhook's token shows nowhere but in
// settings.txt.

#include <QDirIterator>
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

#include "bot/core/WebhookPost.h"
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
