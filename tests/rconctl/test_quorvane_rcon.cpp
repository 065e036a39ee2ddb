// quorvane-rcon as an admin or a script runs it: a real process, talking to the fake game server
// that runs in this test's event loop.

#include <QtTest>

#include <QProcess>
#include <QTemporaryDir>
#include <QUdpSocket>

#include "tests/fixtures/FakeGameServer.h"
#include "tools/sim/GameServer.h"

using namespace std::chrono_literals;
using quorvane::testing::FakeGameServer;
namespace sim = quorvane::sim;

namespace {

// Runs the built quorvane-rcon binary as a child process against a FakeGameServer, or the
// simulated sim::GameServer, that lives in this test's thread, and checks its exit code, standard
// output and standard error. Run spins a local event loop while the child works, so the in-process
// server's sockets are serviced; a blocking wait would leave every request unanswered. Server
// builds the HOST PORT PASSWORD triple that most argument lists start with, and each data-driven
// slot fetches the columns its _data table fills. The registration tests point HOME and
// XDG_CONFIG_HOME at a temporary folder, so the written ini lands there.
struct Outcome {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The binary is looked up beside the test executable, so both must be built into the same folder.
QString Tool() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("quorvane-rcon"));
}

// Runs the tool and keeps this thread's event loop running meanwhile, so the fake server answers.
Outcome Run(const QStringList& args,
            const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    QProcessEnvironment environment = env;
    // The offscreen platform lets the Qt tool start without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    // The loop ends on whichever comes first: the process finishing, a process error, or the 20 s
    // guard timer.
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    process.start(Tool(), args);
    loop.exec();
    // Still running here means the guard fired; the child is killed and a default Outcome (exit
    // code -1, empty output) is returned so the comparisons fail.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    // A crash gives -2, so it is told apart from both a real exit code and a hang.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

// The default "pw" is the password the other tests expect the fake server to receive.
QStringList Server(const FakeGameServer& server, const char* password = "pw") {
    return {QString::fromStdString(server.host()), QString::number(server.port()),
            QString::fromLatin1(password)};
}

// Header of a status reply: map line, column names, dashes; player lines follow it.
const std::string kHead = "map: mp_harbor\nnum score ping name lastmsg address qport rate\n---\n";

}  // namespace

// Each private slot is one test; a slot ending in _data fills the rows for the slot of the same
// name.
class TestQuorvaneRcon : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void help();
    void usageErrors_data();
    void usageErrors();
    void printsTheReplyUnchanged();
    void printsALongReplyWhole();
    void joinsTheCommandWords();
    void passesTheTimeOutOnlyWhenGiven();
    void passwordKeptOffTheCommandLine_data();
    void passwordKeptOffTheCommandLine();
    void exitStatuses_data();
    void exitStatuses();
    void statusPrintsOneLinePerPlayer();
    void statusWithoutPlayers();
    void statusFailures_data();
    void statusFailures();
    void registerAndUnregister();
    void registerAMissingLibrary();
};

void TestQuorvaneRcon::help() {
    const Outcome result = Run({QStringLiteral("--help")});
    QCOMPARE(result.exitCode, 0);
    QVERIFY(result.out.contains("quorvane-rcon [--timeout MS] HOST PORT PASSWORD COMMAND..."));
    QVERIFY(result.out.contains("--status"));
    QVERIFY(result.out.contains("--register"));
    // The spacing of the wrapped help line is matched literally, so reflowing the help text breaks
    // this check.
    QVERIFY(result.out.contains("visible to\n                  every user"));
    QVERIFY(result.out.contains("QUORVANE_RCON_PASSWORD"));
}

// Each row is an argument list the tool must reject with exit code 1, nothing on standard output
// and a pointer to --help on standard error.
void TestQuorvaneRcon::usageErrors_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no arguments") << QStringList{};
    QTest::newRow("no command") << QStringList{"127.0.0.1", "28960", "pw"};
    QTest::newRow("a port that is no number") << QStringList{"127.0.0.1", "port", "pw", "status"};
    QTest::newRow("a time-out that is no number")
        << QStringList{"--timeout", "soon", "127.0.0.1", "28960", "pw", "status"};
    // --status takes no command words, so the extra "x" makes it a usage error.
    QTest::newRow("status with a command")
        << QStringList{"--status", "127.0.0.1", "28960", "pw", "x"};
    QTest::newRow("an unknown option") << QStringList{"--loud", "127.0.0.1", "28960", "pw", "x"};
}

void TestQuorvaneRcon::usageErrors() {
    QFETCH(QStringList, args);
    const Outcome result = Run(args);
    QCOMPARE(result.exitCode, 1);
    QVERIFY(result.out.isEmpty());
    QVERIFY(result.err.contains("--help"));
}

// The reply holds quotes, colour codes, a byte outside ASCII and trailing blank lines; comparing
// bytes shows the tool neither re-encodes nor trims it.
void TestQuorvaneRcon::printsTheReplyUnchanged() {
    FakeGameServer server;
    const std::string reply =
        "\"sv_hostname\" is:\"My Server^7\" default:\"CoD Host^7\"\n  \xE9 \n\n";
    server.OnCommand("sv_hostname", FakeGameServer::Reply(reply));
    const Outcome result = Run(Server(server) << QStringLiteral("sv_hostname"));
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QByteArray(reply.data(), qsizetype(reply.size())));
    QVERIFY(result.err.isEmpty());
}

// The simulated game server cuts a long variable reply as the game does: the header alone, then
// pieces of 1,007 bytes cut mid-word.
void TestQuorvaneRcon::printsALongReplyWhole() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    sim::SimOptions options;
    options.logPath = folder.filePath(QStringLiteral("games_mp.log")).toStdString();
    options.eventsPerMinute = 0;
    options.rotation = "gametype sd";
    // Starting from 11 characters, ten entries of 16 reach 171, then 49 entries of 17 reach 1,004
    // (i = 58), more than one 1,007-byte piece once the reply header is added.
    for (int i = 0; options.rotation.size() < 1000; ++i) {
        options.rotation += " map mp_custom_" + std::to_string(i);
    }
    sim::GameServer server(options);
    const QStringList args{QString::fromStdString(server.host()), QString::number(server.port()),
                           QStringLiteral("secret"), QStringLiteral("sv_maprotation")};
    for (int i = 0; i < 3; ++i) {  // a reply cut short was not always the same reply
        const Outcome result = Run(args);
        QCOMPARE(result.exitCode, 0);
        // Only the start and the end are compared; the default value in between is not checked.
        const QByteArray head = "\"sv_maprotation\" is:\"" +
                                QByteArray::fromStdString(options.rotation) + "^7\" default:\"";
        QVERIFY2(result.out.startsWith(head), result.out.constData());
        QVERIFY(result.out.endsWith("^7\"\n"));
    }
}

// Command words are joined with single spaces, while the double space inside one argument survives
// untouched.
void TestQuorvaneRcon::joinsTheCommandWords() {
    FakeGameServer server;
    server.SetDefaultResponse(FakeGameServer::Reply(""));
    const Outcome result = Run(Server(server) << QStringLiteral("say") << QStringLiteral("-style")
                                              << QStringLiteral("hello  there"));
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QByteArray());  // the bare header: the empty text
    // Exactly one request reached the server, carrying both the password and the command.
    QCOMPARE(server.received().size(), std::size_t{1});
    QCOMPARE(server.received()[0].password, std::string("pw"));
    QCOMPARE(server.received()[0].command, std::string("say -style hello  there"));

    // "--" lets a password that looks like an option through.
    const Outcome dashed =
        Run({QStringLiteral("--"), QString::fromStdString(server.host()),
             QString::number(server.port()), QStringLiteral("--pw"), QStringLiteral("status")});
    QCOMPARE(dashed.exitCode, 0);
    QCOMPARE(server.received().back().password, std::string("--pw"));
}

// With no response set the fake server stays silent, so both runs end in a time-out with exit code
// 2.
void TestQuorvaneRcon::passesTheTimeOutOnlyWhenGiven() {
    FakeGameServer server;  // silent
    QElapsedTimer timer;
    timer.start();
    Outcome result = Run(QStringList{"--timeout", "100"} << Server(server) << QStringLiteral("x"));
    QCOMPARE(result.exitCode, 2);
    // 100 ms plus process start-up must stay well below the 1500 ms default, which is what the
    // second run proves is used when the option is left out.
    QVERIFY2(timer.elapsed() < 1400, qPrintable(QString::number(timer.elapsed())));
    timer.start();
    result = Run(Server(server) << QStringLiteral("x"));  // omitted: the control's 1500 ms
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(timer.elapsed() >= 1500, qPrintable(QString::number(timer.elapsed())));
}

// A password on the command line is there for every user to read; "-" takes it from the
// environment or from a file instead. An empty "sent" means nothing may reach the server.
void TestQuorvaneRcon::passwordKeptOffTheCommandLine_data() {
    // FILE and MISSING in the options are placeholders, swapped in the test for a written file and
    // for a path that was never created.
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("sent");
    QTest::newRow("- takes the password from QUORVANE_RCON_PASSWORD")
        << QStringList{} << "-"
        << "s3cret-word" << QByteArray() << 0 << "s3cret-word";
    // Only the text before "\r\n" is sent, so a carriage return is not taken as part of the
    // password.
    QTest::newRow("--password-file takes its first line, before the environment")
        << QStringList{"--password-file", "FILE"} << "-"
        << "other" << QByteArray("from-file\r\nsecond line\n") << 0 << "from-file";
    QTest::newRow("a password written out is used as it stands")
        << QStringList{} << "pw"
        << "other" << QByteArray() << 0 << "pw";
    // A null environment column means the variable is absent, not set to an empty value.
    QTest::newRow("- without the variable or a file is a usage error")
        << QStringList{} << "-" << QString() << QByteArray() << 1 << QString();
    QTest::newRow("--password-file with a password written out is a usage error")
        << QStringList{"--password-file", "FILE"} << "pw" << QString() << QByteArray("x\n") << 1
        << QString();
    QTest::newRow("a password file that cannot be read is a usage error")
        << QStringList{"--password-file", "MISSING"} << "-" << QString() << QByteArray() << 1
        << QString();
}

void TestQuorvaneRcon::passwordKeptOffTheCommandLine() {
    QFETCH(QStringList, options);
    QFETCH(QString, password);
    QFETCH(QString, environment);
    QFETCH(QByteArray, file);
    QFETCH(int, exitCode);
    QFETCH(QString, sent);
    FakeGameServer server;
    server.SetDefaultResponse(FakeGameServer::Reply("ok\n"));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("rcon_password"));
    QFile written(path);
    QVERIFY(written.open(QIODevice::WriteOnly));
    written.write(file);
    written.close();
    // MISSING becomes a path in the same temporary folder that never exists, so the read fails.
    options.replaceInStrings(QStringLiteral("MISSING"), folder.filePath(QStringLiteral("none")));
    options.replaceInStrings(QStringLiteral("FILE"), path);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removing the inherited variable first keeps a value set in the shell that runs the tests out
    // of every row.
    env.remove(QStringLiteral("QUORVANE_RCON_PASSWORD"));
    if (!environment.isNull()) {
        env.insert(QStringLiteral("QUORVANE_RCON_PASSWORD"), environment);
    }
    // The pointer qPrintable returns lives until the end of this full expression, long enough for
    // Server to copy it.
    const Outcome result =
        Run(options << Server(server, qPrintable(password)) << QStringLiteral("status"), env);
    QCOMPARE(result.exitCode, exitCode);
    // An empty expected password means the tool must fail before sending anything and say why on
    // standard error.
    if (sent.isEmpty()) {
        QVERIFY(server.received().empty());
        QVERIFY(!result.err.isEmpty());
    } else {
        QCOMPARE(server.received().size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(server.received()[0].password), sent);
    }
}

// In command mode the status word goes to standard output, with no newline, in place of a reply.
void TestQuorvaneRcon::exitStatuses_data() {
    QTest::addColumn<QByteArray>("reply");  // empty: silence; "closed": a closed port
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out");
    QTest::newRow("a reply") << QByteArray("fine\n") << 0 << QByteArray("fine\n");
    QTest::newRow("silence: RCON_TIMEOUT") << QByteArray() << 2 << QByteArray("RCON_TIMEOUT");
    QTest::newRow("a closed port: RCON_ERROR")
        << QByteArray("closed") << 3 << QByteArray("RCON_ERROR");
    QTest::newRow("a bad password: RCON_BADPASS")
        << QByteArray("Bad rconpassword.\n") << 4 << QByteArray("RCON_BADPASS");
    // Only a reply that is the refusal itself counts; the phrase as part of a longer line is
    // passed through with exit code 0.
    QTest::newRow("the phrase inside a reply is a reply")
        << QByteArray("console: Bad rconpassword\n") << 0
        << QByteArray("console: Bad rconpassword\n");
    QTest::newRow("no rcon password set: RCON_NOPASS")
        << QByteArray("No rconpassword set on the server.\n") << 6 << QByteArray("RCON_NOPASS");
    // The fake server answers info requests but not the command, so the tool knows the server is
    // there and reports the drop as RCON_LIMITED with the time-out's exit code 2.
    QTest::newRow("the command dropped, the server there: RCON_LIMITED, a time-out")
        << QByteArray("limited") << 2 << QByteArray("RCON_LIMITED");
}

void TestQuorvaneRcon::exitStatuses() {
    QFETCH(QByteArray, reply);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    FakeGameServer server;
    // "limited" and "closed" are table markers, never sent as replies.
    if (reply == "limited") {
        server.SetInfoAnswers(FakeGameServer::InfoAnswers::Always);
    } else if (!reply.isEmpty()) {
        server.SetDefaultResponse(FakeGameServer::Reply(reply.toStdString()));
    }
    QStringList args{
        "--timeout",
        "100",
        QString::fromStdString(server.host()),
        QString::number(reply == "closed" ? FakeGameServer::ClosedPort() : server.port()),
        "pw",
        "status"};
    const Outcome result = Run(args);
    QCOMPARE(result.exitCode, exitCode);
    QCOMPARE(result.out, out);
    // The two words a reply never holds by itself are explained.
    if (out == "RCON_LIMITED") {
        QVERIFY(result.err.contains("the server is most likely limiting rcon requests"));
    } else if (out == "RCON_NOPASS") {
        QVERIFY(result.err.contains("set rcon_password in its config"));
    } else {
        QVERIFY(result.err.isEmpty());
    }
}

// The reply arrives as two datagrams 50 ms apart, cut inside the second player's score: "3 1" then
// "2"; the expected "3\t12" proves the pieces are joined before lines are parsed.
void TestQuorvaneRcon::statusPrintsOneLinePerPlayer() {
    FakeGameServer server;
    server.OnCommand("status", FakeGameServer::Split(
                                   {kHead + "  0 5 48 Ann^7  50 10.0.0.1:28960 1111 25000\n  3 1",
                                    "2 48 Big Bob    105 10.0.0.7:28960 4711 5000\n\n"},
                                   50ms));
    const Outcome result = Run(QStringList{"--status"} << Server(server));
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QByteArray("0\t5\t10.0.0.1:28960\t48\t25000\t1111\t50\tAnn^7\n"
                                    "3\t12\t10.0.0.7:28960\t48\t5000\t4711\t105\tBig Bob\n"));
    QVERIFY(result.err.isEmpty());
    // Status mode sends the plain command "status".
    QCOMPARE(server.received()[0].command, std::string("status"));
}

void TestQuorvaneRcon::statusWithoutPlayers() {
    FakeGameServer server;
    // Header and a blank line only: no player lines, so nothing is printed and the exit code is 0.
    server.OnCommand("status", FakeGameServer::Reply(kHead + "\n"));
    // No event marks the end of a list; the tool ends once the time-out has passed.
    const Outcome result = Run(QStringList{"--status", "--timeout", "100"} << Server(server));
    QCOMPARE(result.exitCode, 0);
    QVERIFY(result.out.isEmpty());
    QVERIFY(result.err.isEmpty());
}

// In status mode the word goes to standard error with a newline, and standard output stays empty.
void TestQuorvaneRcon::statusFailures_data() {
    QTest::addColumn<QByteArray>("reply");  // empty: silence; "closed": a closed port
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("err");
    QTest::newRow("silence") << QByteArray() << 2 << QByteArray("RCON_TIMEOUT\n");
    QTest::newRow("a bad password")
        << QByteArray("Bad rconpassword.\n") << 4 << QByteArray("RCON_BADPASS\n");
    // Both refusal phrasings map to the same word and exit code 4.
    QTest::newRow("Call of Duty 2's bad password")
        << QByteArray("Invalid password.\n") << 4 << QByteArray("RCON_BADPASS\n");
    QTest::newRow("a closed port") << QByteArray("closed") << 3 << QByteArray("RCON_ERROR\n");
    QTest::newRow("no rcon password set")
        << QByteArray("No rconpassword set on the server.\n") << 6
        << QByteArray(
               "RCON_NOPASS\nquorvane-rcon: the game server has no rcon password set: set "
               "rcon_password in its config\n");
}

void TestQuorvaneRcon::statusFailures() {
    QFETCH(QByteArray, reply);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, err);
    FakeGameServer server;
    // With no handler for "status" the fake server stays silent, giving the time-out row.
    if (!reply.isEmpty()) {
        server.OnCommand("status", FakeGameServer::Reply(reply.toStdString()));
    }
    const Outcome result = Run(
        {"--status", "--timeout", "100", QString::fromStdString(server.host()),
         QString::number(reply == "closed" ? FakeGameServer::ClosedPort() : server.port()), "pw"});
    QCOMPARE(result.exitCode, exitCode);
    QCOMPARE(result.err, err);
    QVERIFY(result.out.isEmpty());
}

void TestQuorvaneRcon::registerAndUnregister() {
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both variables point into the temporary folder so the registry file is written there.
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    const QString registry = home.filePath(QStringLiteral("config/Quorvane/controls.ini"));

    Outcome result = Run({QStringLiteral("--register")}, env);
    QCOMPARE(result.exitCode, 0);
    QVERIFY(result.out.startsWith("Registered "));
    QFile file(registry);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray contents = file.readAll();
    file.close();
    // The entry names the library and the folder of the built binaries, compared in the local
    // 8-bit encoding the file is checked in.
    QVERIFY2(contents.contains("Varnholt32.Varnholt"), contents.constData());
    QVERIFY2(contents.contains(
                 QDir(QCoreApplication::applicationDirPath()).absolutePath().toLocal8Bit()),
             contents.constData());

    // Unregistering keeps the file, which must still open, but drops the entry.
    result = Run({QStringLiteral("--unregister")}, env);
    QCOMPARE(result.exitCode, 0);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains("Varnholt32.Varnholt"));
}

// Registering a library path that does not exist gives exit code 5 and names the path on standard
// error.
void TestQuorvaneRcon::registerAMissingLibrary() {
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    const Outcome result =
        Run({QStringLiteral("--register"), home.filePath(QStringLiteral("nothing.so"))}, env);
    QCOMPARE(result.exitCode, 5);
    QVERIFY(result.err.contains("nothing.so"));
}

// QTEST_MAIN creates the application object that Run's event loop and applicationDirPath need.
QTEST_MAIN(TestQuorvaneRcon)
#include "test_quorvane_rcon.moc"
