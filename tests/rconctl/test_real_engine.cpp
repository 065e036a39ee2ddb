// The control and quorvane-rcon against a real Quake 3 engine: Debian's openarena-server, the
// engine the rcon of the Call of Duty servers descends from, started on 127.0.0.1 with a home
// folder of its own. Every reply is compared byte for byte with a plain client that joins all
// datagrams until 300 ms of silence. Skipped when the server is not installed (scripts/test.sh
// installs it).
//
// The engine takes at most ten requests at once from one address, then one a second. The control
// and the tool talk from 127.0.0.1, so their requests are paced to stay within that (each command
// costs two: the command and its end marker); the plain client and the set-up talk from other
// loopback addresses, each with an allowance of its own.

#include <QtTest>

#include <QProcess>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <chrono>
#include <memory>
#include <thread>

#if defined(__linux__)
#include <signal.h>
#include <sys/prctl.h>
#endif

#include "tests/rconctl/ControlHost.h"

using namespace std::chrono_literals;
using quorvane::testing::ControlHost;
using quorvane::testing::FakeGameServer;
namespace ids = varnholt::ids;

namespace {

using Clock = std::chrono::steady_clock;

const QString kServerProgram = QStringLiteral("/usr/games/openarena-server");
const std::string kPassword = "quorvane-test";

QByteArray Bytes(const std::string& s) {
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

std::string Text(const QByteArray& bytes) {
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// A client of its own: one datagram from `source`, then every datagram that comes until 300 ms
// pass without one. The datagrams as they came.
std::vector<std::string> AskPlainly(const QHostAddress& source, quint16 port,
                                    const std::string& request) {
    QUdpSocket socket;
    if (!socket.bind(source, 0)) {
        return {};
    }
    socket.writeDatagram(Bytes(request), QHostAddress(QHostAddress::LocalHost), port);
    std::vector<std::string> datagrams;
    while (socket.hasPendingDatagrams() || socket.waitForReadyRead(300)) {
        while (socket.hasPendingDatagrams()) {
            QByteArray datagram(static_cast<qsizetype>(socket.pendingDatagramSize()), '\0');
            socket.readDatagram(datagram.data(), datagram.size());
            datagrams.push_back(Text(datagram));
        }
    }
    return datagrams;
}

std::string RconRequest(const std::string& password, const std::string& command) {
    return std::string("\xFF\xFF\xFF\xFF", 4) + "rcon " + password + " " + command + "\r\n";
}

// The reply texts of the datagrams, headers removed, joined.
std::string Joined(const std::vector<std::string>& datagrams) {
    std::string text;
    for (const std::string& datagram : datagrams) {
        text += datagram.starts_with(FakeGameServer::kHeader)
                    ? datagram.substr(FakeGameServer::kHeader.size())
                    : datagram;
    }
    return text;
}

// One engine process with a home folder of its own; stopped when destroyed.
class Engine {
  public:
    // `config` is executed once the map has loaded.
    bool Start(const std::string& password, const QString& config) {
        if (!home_.isValid() || !QDir(home_.path()).mkpath(QStringLiteral("baseoa"))) {
            return false;
        }
        QFile file(home_.filePath(QStringLiteral("baseoa/quorvane.cfg")));
        if (!file.open(QIODevice::WriteOnly) || file.write(config.toLatin1()) < 0) {
            return false;
        }
        file.close();
        port_ = static_cast<quint16>(FakeGameServer::ClosedPort());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home_.path());
        process_.setProcessEnvironment(environment);
        process_.setStandardOutputFile(home_.filePath(QStringLiteral("console.log")));
        process_.setStandardErrorFile(home_.filePath(QStringLiteral("console.log")),
                                      QIODevice::Append);
#if defined(__linux__)
        // Gone with the test, even when the test does not end normally.
        process_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
        process_.start(kServerProgram,
                       {"+set",        "fs_homepath",   home_.path(),
                        "+set",        "net_ip",        "127.0.0.1",
                        "+set",        "net_port",      QString::number(port_),
                        "+set",        "rconpassword",  QString::fromStdString(password),
                        "+set",        "dedicated",     "1",
                        "+set",        "sv_maxclients", "8",
                        "+set",        "ttycon",        "0",
                        "+map",        "oa_dm1",        "+exec",
                        "quorvane.cfg"});
        return process_.waitForStarted(5000);
    }

    // Asks for its info until it answers (it loads its map first); false after `timeout`.
    bool WaitUntilAnswering(std::chrono::milliseconds timeout) {
        const auto end = Clock::now() + timeout;
        while (Clock::now() < end && process_.state() == QProcess::Running) {
            const std::vector<std::string> answer = AskPlainly(
                QHostAddress(QStringLiteral("127.0.0.250")), port_, "\xFF\xFF\xFF\xFFgetinfo x");
            if (!answer.empty()) {
                return true;
            }
        }
        return false;
    }

    QString Console() const {
        QFile file(home_.filePath(QStringLiteral("console.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().right(2000))
                                              : QString();
    }

    ~Engine() {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(3000)) {
                process_.kill();
                process_.waitForFinished(3000);
            }
        }
    }

    quint16 port() const {
        return port_;
    }

  private:
    QTemporaryDir home_;
    QProcess process_;
    quint16 port_ = 0;
};

// The engine's allowance for 127.0.0.1, counted here for every request the control and the tool
// send, so that the tests wait rather than be dropped: ten at once, then one a second.
class LoopbackPace {
  public:
    void Spend(int requests) {
        for (;;) {
            const auto now = Clock::now();
            const int regained = static_cast<int>((now - last_) / 1s);
            if (regained > 0) {
                used_ = std::max(0, used_ - regained);
                last_ += regained * 1s;
            }
            if (used_ == 0) {
                last_ = now;
            }
            if (used_ + requests <= 9) {  // one spare for a slow clock
                used_ += requests;
                return;
            }
            std::this_thread::sleep_for(50ms);
        }
    }

  private:
    int used_ = 0;
    Clock::time_point last_ = Clock::now();
};

struct ToolOutcome {
    int exitCode = -1;
    std::string out;
    QByteArray err;
};

ToolOutcome RunTool(const QStringList& args) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("quorvane-rcon")),
        args);
    if (!process.waitForFinished(15000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2,
            Text(process.readAllStandardOutput()), process.readAllStandardError()};
}

QString Repeat(char c, int count) {
    return QString(count, QLatin1Char(c));
}

// Variables whose replies the engine cuts early: a value printed apart from its longer default, a
// long variable after its flag letters, a long map rotation behind 21 short variables. One holds
// the bad-password phrase. zzlongvalue2 is made last, so the list shows it first.
QString Config() {
    QString config;
    config += "set zr_rotation \"";
    while (config.size() < 640) {
        config += "gametype ffa map oa_dm1 ";
    }
    config += "\"\n";
    for (int i = 1; i <= 21; ++i) {
        config += QStringLiteral("set zr_%1 \"%2\"\n").arg(i, 2, 10, QLatin1Char('0')).arg(i);
    }
    config += "set zzcut \"" + Repeat('a', 700) + "\"\n";
    config += "set zzcut \"" + Repeat('b', 400) + "\"\n";
    config += "set zzbad \"Invalid password.\"\n";
    config += "set zzlongvalue2 \"" + Repeat('y', 988) + "\"\n";
    return config;
}

}  // namespace

class TestRealEngine : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();
    void repliesComeWhole_data();
    void repliesComeWhole();
    void thePhraseInsideAReplyIsNoRefusal();
    void statusWithBots();
    void aWrongPasswordIsRefused();
    void aServerWithoutPassword();
    void aRateLimitedRequestIsReportedAsSuch();
    void cleanupTestCase();

  private:
    // The plain client's reply, from an address of its own.
    std::vector<std::string> Plain(const Engine& engine, const std::string& password,
                                   const std::string& command) {
        const QHostAddress source(QStringLiteral("127.0.0.%1").arg(nextSource_++));
        return AskPlainly(source, engine.port(), RconRequest(password, command));
    }
    std::string Control(const Engine& engine, const std::string& password,
                        const std::string& command) {
        pace_.Spend(2);
        return host_->SendRcon("127.0.0.1", engine.port(), password, command, 3000);
    }
    ToolOutcome Tool(const Engine& engine, const std::string& password,
                     const std::string& command) {
        pace_.Spend(2);
        return RunTool({QStringLiteral("--timeout"), QStringLiteral("3000"),
                        QStringLiteral("127.0.0.1"), QString::number(engine.port()),
                        QString::fromStdString(password), QString::fromStdString(command)});
    }

    std::unique_ptr<Engine> engine_;
    std::unique_ptr<Engine> openEngine_;  // no rcon password set
    std::unique_ptr<ControlHost> host_;
    LoopbackPace pace_;
    int nextSource_ = 10;
};

void TestRealEngine::initTestCase() {
    if (!QFileInfo::exists(kServerProgram)) {
        QSKIP("openarena-server is not installed (scripts/test.sh installs it): no real engine");
    }
    engine_ = std::make_unique<Engine>();
    openEngine_ = std::make_unique<Engine>();
    QVERIFY(engine_->Start(kPassword, Config()));
    QVERIFY(openEngine_->Start("", QString()));
    QVERIFY2(engine_->WaitUntilAnswering(25s), qPrintable(engine_->Console()));
    QVERIFY2(openEngine_->WaitUntilAnswering(25s), qPrintable(openEngine_->Console()));
    host_ = std::make_unique<ControlHost>();
}

void TestRealEngine::repliesComeWhole_data() {
    QTest::addColumn<QByteArray>("command");
    QTest::newRow("a value shorter than its default: two print calls, sent apart")
        << QByteArray("zzcut");
    QTest::newRow("a map rotation behind 21 short variables") << QByteArray("cvarlist zr_");
    QTest::newRow("the whole list: nine flag letters, then a long value; one value the phrase")
        << QByteArray("cvarlist");
}

void TestRealEngine::repliesComeWhole() {
    QFETCH(QByteArray, command);
    const std::vector<std::string> plain = Plain(*engine_, kPassword, Text(command));
    // The engine sent the first datagram early, short of half full: the case that was cut.
    QVERIFY(plain.size() >= 2);
    QVERIFY(plain[0].size() - FakeGameServer::kHeader.size() < 503);
    const std::string whole = Joined(plain);
    QCOMPARE(Bytes(Control(*engine_, kPassword, Text(command))), Bytes(whole));
    const ToolOutcome tool = Tool(*engine_, kPassword, Text(command));
    QCOMPARE(tool.exitCode, 0);
    QCOMPARE(Bytes(tool.out), Bytes(whole));
}

void TestRealEngine::thePhraseInsideAReplyIsNoRefusal() {
    const std::string command = "say Bad rconpassword";
    const std::string whole = Joined(Plain(*engine_, kPassword, command));
    QVERIFY(whole.find("Bad rconpassword") != std::string::npos);
    QCOMPARE(Bytes(Control(*engine_, kPassword, command)), Bytes(whole));
    const ToolOutcome tool = Tool(*engine_, kPassword, command);
    QCOMPARE(tool.exitCode, 0);
    QCOMPARE(Bytes(tool.out), Bytes(whole));
}

void TestRealEngine::statusWithBots() {
    // Bots named like the refusals: the player list holds the phrases as names.
    Plain(*engine_, kPassword, "addbot sarge 1 free 0 \"Invalid password.\"");
    Plain(*engine_, kPassword, "addbot sarge 1 free 0 \"Bad rconpassword.\"");
    std::vector<std::string> plain;
    for (int tries = 0; tries < 20; ++tries) {
        plain = Plain(*engine_, kPassword, "status");
        if (Joined(plain).find("Bad rconpassword.") != std::string::npos) {
            break;
        }
    }
    const std::string whole = Joined(plain);
    QVERIFY2(whole.find("Invalid password.") != std::string::npos, whole.c_str());
    QCOMPARE(Bytes(Control(*engine_, kPassword, "status")), Bytes(whole));
    const ToolOutcome tool = Tool(*engine_, kPassword, "status");
    QCOMPARE(tool.exitCode, 0);
    QCOMPARE(Bytes(tool.out), Bytes(whole));

    pace_.Spend(1);
    host_->events.clear();
    host_->GetStatus("127.0.0.1", engine_->port(), kPassword, 3000);
    QVERIFY(host_->WaitForEvent(ids::kEventPlayerItem, 3s));
    QTest::qWait(300);
    QCOMPARE(host_->EventsOf(ids::kEventPlayerItem).size(), std::size_t{2});
    QVERIFY(host_->ErrorWords().empty());
}

void TestRealEngine::aWrongPasswordIsRefused() {
    QCOMPARE(Joined(Plain(*engine_, "wrong", "status")), std::string("Bad rconpassword.\n"));
    QCOMPARE(Control(*engine_, "wrong", "status"), std::string(ids::kRconBadPass));
    QCOMPARE(Tool(*engine_, "wrong", "status").exitCode, 4);
}

void TestRealEngine::aServerWithoutPassword() {
    QCOMPARE(Joined(Plain(*openEngine_, kPassword, "status")),
             std::string("No rconpassword set on the server.\n"));
    // Another server: an allowance of its own.
    QCOMPARE(host_->SendRcon("127.0.0.1", openEngine_->port(), kPassword, "status", 3000),
             std::string(ids::kRconNoPass));
    const ToolOutcome tool =
        RunTool({QStringLiteral("127.0.0.1"), QString::number(openEngine_->port()),
                 QString::fromStdString(kPassword), QStringLiteral("status")});
    QCOMPARE(tool.exitCode, 6);
    QVERIFY(tool.err.contains("no rcon password set"));
}

void TestRealEngine::aRateLimitedRequestIsReportedAsSuch() {
    // Commands back to back from one control: the engine drops those over its allowance. Once it
    // has been seen answering a command but dropping its end marker (its allowance ran out in
    // between), and the control's own count is over the allowance, the control says why.
    std::vector<std::string> results;
    for (int i = 0; i < 40 && (results.empty() || results.back() != ids::kRconLimited); ++i) {
        results.push_back(host_->SendRcon("127.0.0.1", engine_->port(), kPassword,
                                          "echo " + std::to_string(i), 100));
        const std::string& result = results.back();
        QVERIFY2(result == std::to_string(i) + "\n" || result == ids::kRconTimeout ||
                     result == ids::kRconLimited,
                 result.c_str());
    }
    QCOMPARE(results.back(), std::string(ids::kRconLimited));
}

void TestRealEngine::cleanupTestCase() {
    host_.reset();
    engine_.reset();  // stops the servers
    openEngine_.reset();
}

QTEST_MAIN(TestRealEngine)
#include "test_real_engine.moc"
