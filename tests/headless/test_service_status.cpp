// What systemctl status shows of a headless bot: the STATUS line that follows the status log.

#include <QTemporaryDir>
#include <QtTest>

#include "bot/app/Bot.h"
#include "bot/headless/HeadlessFrontend.h"
#include "bot/headless/ServiceStatus.h"
#include "bot/headless/SystemdNotify.h"
#include "tests/support/NotifySocket.h"

// One data-driven test: each row feeds the status a series of log messages and compares the text
// it settles on.
class TestServiceStatus : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void statusFollowsTheBot_data();
    void statusFollowsTheBot();
};

// Each row gives the messages in order, whether a restart retry is pending before they arrive, and
// the expected status text; in the first row the server's message loses its leading "> " and gains
// ", retrying in 40 s".
void TestServiceStatus::statusFollowsTheBot_data() {
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("retryPending");
    QTest::addColumn<QString>("status");
    QTest::newRow("a server that does not answer, the next try waiting")
        << QStringList{"Starting Quorvane core...",
                       "> The game server at 127.0.0.1 port 1 did not answer: check cod_serverip",
                       "> Quorvane cannot continue because a previous error occurred",
                       "> Starting again in 40 s"}
        << true
        << "The game server at 127.0.0.1 port 1 did not answer: check cod_serverip, retrying in "
           "40 s";
    // The warning comes first but is passed over, and the later load error does not replace the
    // first real problem.
    QTest::newRow("the first problem of a start says most, warnings say nothing")
        << QStringList{"Starting Quorvane core...", "> Warning - cannot find the broadcasts file",
                       "> No settings file found: create /etc/quorvane/a/settings.txt",
                       "> An error occurred while loading: 53 File not found ()"}
        << false << "No settings file found: create /etc/quorvane/a/settings.txt";
    // A problem seen before "Starting Quorvane core..." is dropped by that line, leaving the text
    // for a core that does not run.
    QTest::newRow("a new start forgets the last one's problem")
        << QStringList{"> Config error - cannot find the logfile: /x", "Starting Quorvane core..."}
        << false << "the core does not run";
}

void TestServiceStatus::statusFollowsTheBot() {
    QFETCH(QStringList, messages);
    QFETCH(bool, retryPending);
    QFETCH(QString, status);
    QTemporaryDir dir;
    quorvane::test::NotifySocket socket(dir.filePath("notify"));
    // Set before the notifier exists and before anything is sent, so every datagram from Ready and
    // OnMessage reaches the test socket.
    qputenv("NOTIFY_SOCKET", QByteArray::fromStdString(socket.path()));

    quorvane::HeadlessFrontend frontend;
    quorvane::Bot bot(dir.path().toStdString(), frontend);
    const quorvane::SystemdNotify notify;
    quorvane::ServiceStatus serviceStatus(bot, notify);
    serviceStatus.Ready();
    if (retryPending) {
        // Marks a retry as pending, which the first row expects to see as the retrying suffix.
        bot.restarts.Failed();
    }
    for (const QString& message : messages) {
        serviceStatus.OnMessage(message.toStdString());
    }
    QCOMPARE(QString::fromStdString(serviceStatus.Text()), status);
    // The last datagram systemd got says the same.
    const QStringList received = socket.Received();
    QVERIFY(!received.isEmpty());
    // Only the end is compared, since the datagram may carry other assignments before STATUS=.
    QVERIFY2(received.last().endsWith("STATUS=" + status), qPrintable(received.last()));
    // Cancels the pending retry and clears the variable so neither carries into the next row.
    bot.restarts.Cancel();
    qunsetenv("NOTIFY_SOCKET");
}

QTEST_GUILESS_MAIN(TestServiceStatus)
#include "test_service_status.moc"
