// quorvane, the bot without a window, as an admin runs it: options, --check, the --setup wizard
// at a terminal, SIGHUP and SIGTERM, systemd's notifications and the lines on standard output.

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include "tests/fixtures/FakeGameServer.h"
#include "tests/support/NormalServer.h"
#include "tests/support/NotifySocket.h"

using quorvane::testing::FakeGameServer;

namespace {

// The program under test comes from a build-time macro; QStringLiteral only accepts a literal, so
// the macro must expand to a quoted path.
const QString kProgram = QStringLiteral(QUORVANE_HEADLESS_PROGRAM);

// Binary mode keeps the "\r\n" line ends byte for byte, and the default open mode truncates, so a
// second write replaces the file rather than adding to it.
void WriteFile(const QString& path, const std::string& bytes) {
    std::ofstream(path.toStdString(), std::ios::binary) << bytes;
}

// If the file cannot be opened, the stream yields no characters and the result is an empty string.
std::string ReadFile(const QString& path) {
    std::ifstream file(path.toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// Each pair becomes one settings line, for example {{"a","1"}} gives "a","1" in double quotes
// followed by "\r\n"; keys and values are inserted as given, with no escaping.
std::string SettingsText(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string text;
    for (const auto& [key, value] : pairs) {
        text += "\"" + key + "\",\"" + value + "\"\r\n";
    }
    return text;
}

// exitCode stays -1 when the process never started, and Run sets it to -2 when the process did not
// exit normally (killed by a signal or crashed).
struct Finished {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the program to its end with the test's event loop running, so the fake server answers.
Finished Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(5000)) {
        return {};
    }
    QElapsedTimer timer;
    timer.start();
    while (!process.waitForFinished(20) && timer.elapsed() < 60000) {
        QCoreApplication::processEvents();
    }
    Finished result;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

}  // namespace

// Every test starts the built program as a separate process and judges it only by its exit code,
// its output, the files it writes and the datagrams it sends.
class TestHeadlessProgram : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void options_data();
    void options();
    void checkNamesEveryProblem();
    void checkAsksTheServer_data();
    void checkAsksTheServer();
    void setupAtATerminalRefusesAWrongPassword();
    void signalsReloadAndStop();
    void theWindowTakesConfigToo();
};

// The out and err columns are substrings that must appear in the output; an empty expectation
// always matches, because QString::contains("") is true. Usage errors are expected to exit with 2,
// and --help and --version with 0.
void TestHeadlessProgram::options_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("--help prints the usage") << QStringList{"--help"} << 0 << "Usage: quorvane"
                                             << "";
    QTest::newRow("-h is --help") << QStringList{"-h"} << 0 << "--setup"
                                  << "";
    QTest::newRow("--version prints the version") << QStringList{"--version"} << 0 << "quorvane 0."
                                                  << "";
    QTest::newRow("an unknown option is refused, not run") << QStringList{"--bogus"} << 2 << ""
                                                           << "unknown option --bogus";
    QTest::newRow("--config without a folder") << QStringList{"--config"} << 2 << ""
                                               << "--config needs a folder";
    QTest::newRow("two actions at once") << QStringList{"--check", "--setup"} << 2 << ""
                                         << "only one of";
}

void TestHeadlessProgram::options() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const Finished run = Run(kProgram, arguments);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.out.contains(out), qPrintable(run.out));
    QVERIFY2(run.err.contains(err), qPrintable(run.err));
}

void TestHeadlessProgram::checkNamesEveryProblem() {
    QTemporaryDir dir;
    ::chmod(dir.path().toLocal8Bit().constData(), 0755);
    const QString log = dir.filePath("games_mp.log");
    WriteFile(log, "");
    WriteFile(dir.filePath("settings.txt"),
              "# the server in the hall\r\n" + SettingsText({{"cod_logfile", log.toStdString()},
                                                             {"cod_serverip", "127.0.0.1"},
                                                             {"cod_server_port", "28960"},
                                                             {"cod_serverport", "28960x"},
                                                             {"cod_rconpassword", "secret"}}));
    ::chmod(dir.filePath("settings.txt").toLocal8Bit().constData(), 0644);
    // Unreadable by the user who checks: root reads every file, so root checks as nobody.
    QString program = kProgram;
    QStringList arguments{"--check", "--config", dir.path()};
    // Root bypasses file permissions, so the log is made owner-only and the check runs through
    // setpriv as uid and gid 65534 with no supplementary groups. The command becomes: setpriv
    // --reuid=65534 --regid=65534 --clear-groups <program> --check --config <dir>.
    if (::geteuid() == 0) {
        ::chmod(log.toLocal8Bit().constData(), 0600);
        arguments.prepend(kProgram);
        arguments = QStringList{"--reuid=65534", "--regid=65534", "--clear-groups"} + arguments;
        program = QStringLiteral("setpriv");
    } else {
        ::chmod(log.toLocal8Bit().constData(), 0);
    }
    const Finished run = Run(program, arguments);
    QCOMPARE(run.exitCode, 1);
    const QString settings = dir.filePath("settings.txt");
    QVERIFY2(run.out.contains(
                 settings + " line 4: cod_server_port: unknown key, did you mean cod_serverport?"),
             qPrintable(run.out));
    QVERIFY2(run.out.contains(settings + " line 5: Server port (cod_serverport) \"28960x\""),
             qPrintable(run.out));
    QVERIFY2(run.out.contains("Log file (cod_logfile): cannot read " + log +
                              ": Permission denied (75 Path/File access error)"),
             qPrintable(run.out));
    QVERIFY2(run.out.contains("3 problems"), qPrintable(run.out));
}

// The three rows cover a server that accepts the password, one that rejects it, and a port where
// the check is pointed at FakeGameServer::ClosedPort() instead of the fake server.
void TestHeadlessProgram::checkAsksTheServer_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("serverListens");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    QTest::newRow("the right password") << "secret" << true << 0 << "answered as Test Server";
    QTest::newRow("a wrong password")
        << "wrong" << true << 1 << "Rcon password (cod_rconpassword): the server at 127.0.0.1:";
    QTest::newRow("no server at the port")
        << "secret" << false << 1 << "no game server at 127.0.0.1:";
}

void TestHeadlessProgram::checkAsksTheServer() {
    QFETCH(QString, password);
    QFETCH(bool, serverListens);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    FakeGameServer server;
    quorvane::test::ScriptNormalServer(server);
    server.RequirePassword("secret");
    QTemporaryDir dir;
    WriteFile(dir.filePath("games_mp.log"), "");
    // With serverListens false, the settings name a port the fake server never answers on, while
    // the log file stays valid.
    const int port = serverListens ? server.port() : FakeGameServer::ClosedPort();
    WriteFile(dir.filePath("settings.txt"),
              SettingsText({{"cod_logfile", dir.filePath("games_mp.log").toStdString()},
                            {"cod_serverip", "127.0.0.1"},
                            {"cod_serverport", std::to_string(port)},
                            {"cod_rconpassword", password.toStdString()}}));
    const Finished run = Run(kProgram, {"--check", "--config", dir.path()});
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.out.contains(said), qPrintable(run.out));
    // The log check is reported in every row, whatever the server part of the check found.
    QVERIFY2(run.out.contains("can be read"), qPrintable(run.out));
}

// The setup wizard is driven through a pseudo-terminal so that it sees a real terminal. A wrong
// log path and a wrong password must each be refused and asked again, and the settings that
// already existed must be kept.
void TestHeadlessProgram::setupAtATerminalRefusesAWrongPassword() {
    FakeGameServer server;
    quorvane::test::ScriptNormalServer(server);
    server.RequirePassword("secret");
    QTemporaryDir dir;
    const QString log = dir.filePath("games_mp.log");
    WriteFile(log, "");
    // An existing file keeps its comment and its other keys.
    WriteFile(dir.filePath("settings.txt"),
              "# greet everybody\r\n" + SettingsText({{"chat_welcomeplayers", "1"}}));

    int master = -1;
    const QByteArray program = kProgram.toLocal8Bit();
    const QByteArray folder = dir.path().toLocal8Bit();
    // In the child, the pty becomes standard input and output before execv; if execv fails,
    // _exit(127) ends the child without running the parent's Qt cleanup.
    const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
    QVERIFY(child >= 0);
    if (child == 0) {
        const char* argv[] = {program.constData(), "--setup", "--config", folder.constData(),
                              nullptr};
        ::execv(program.constData(), const_cast<char* const*>(argv));
        ::_exit(127);
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    QByteArray screen;
    // What the terminal shows, read while the fake server answers.
    // Until the terminal has shown `text` `times` times.
    const auto waitFor = [&](const QByteArray& text, qsizetype times = 1) {
        QElapsedTimer timer;
        timer.start();
        while (screen.count(text) < times && timer.elapsed() < 30000) {
            QCoreApplication::processEvents();
            pollfd readable{master, POLLIN, 0};
            if (::poll(&readable, 1, 20) > 0) {
                char buffer[1024];
                const ssize_t size = ::read(master, buffer, sizeof(buffer));
                if (size > 0) {
                    screen.append(buffer, size);
                }
            }
        }
        return screen.count(text) >= times;
    };
    const auto type = [&](const QByteArray& line) {
        // A terminal sends carriage return for the Enter key, so each typed line ends in "\r"
        // rather than "\n".
        const QByteArray keys = line + "\r";
        QCOMPARE(::write(master, keys.constData(), static_cast<size_t>(keys.size())),
                 static_cast<ssize_t>(keys.size()));
    };
    const QByteArray where = "127.0.0.1:" + QByteArray::number(server.port());

    QVERIFY2(waitFor("Game server log"), screen.constData());
    type(dir.filePath("missing.log").toLocal8Bit());
    QVERIFY2(waitFor("Refused: cannot read"), screen.constData());
    QVERIFY2(waitFor("Game server log", 2), screen.constData());
    type(log.toLocal8Bit());
    QVERIFY2(waitFor("Accepted: the log can be read"), screen.constData());
    QVERIFY2(waitFor("Game server address [127.0.0.1]"), screen.constData());
    // An empty answer takes the default shown in brackets, here 127.0.0.1.
    type("");
    QVERIFY2(waitFor("Game server port [28960]"), screen.constData());
    type(QByteArray::number(server.port()));
    QVERIFY2(waitFor("Rcon password"), screen.constData());
    type("wrong");
    QVERIFY2(waitFor("Refused: the server at " + where + " rejected the rcon password"),
             screen.constData());
    QVERIFY2(waitFor("Rcon password", 2), screen.constData());
    type("secret");
    QVERIFY2(waitFor("Accepted: the server answered as Test Server"), screen.constData());
    QVERIFY2(waitFor("Wrote "), screen.constData());
    // waitpid with WNOHANG is polled between qWait calls so events keep running; after 10 seconds,
    // ended is still 0 and the check below fails, printing ended and errno.
    int status = -1;
    pid_t ended = 0;
    QElapsedTimer timer;
    timer.start();
    while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && timer.elapsed() < 10000) {
        QTest::qWait(20);
    }
    QVERIFY2(ended == child, qPrintable(QString::number(ended) + " " + QString::number(errno)));
    ::close(master);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    // The terminal never showed a password.
    QVERIFY2(!screen.contains("wrong") && !screen.contains("secret"), screen.constData());

    const std::string settings = ReadFile(dir.filePath("settings.txt"));
    // The rewritten file must begin with the original comment and the original pair, unchanged and
    // in their original order; the new keys may follow anywhere after them.
    QVERIFY2(settings.rfind("# greet everybody\r\n\"chat_welcomeplayers\",\"1\"\r\n", 0) == 0,
             settings.c_str());
    QVERIFY(settings.find("\"cod_logfile\",\"" + log.toStdString() + "\"") != std::string::npos);
    QVERIFY(settings.find("\"cod_serverport\",\"" + std::to_string(server.port()) + "\"") !=
            std::string::npos);
    QVERIFY(settings.find("\"cod_rconpassword\",\"secret\"") != std::string::npos);
    struct stat info {};
    QCOMPARE(::stat(dir.filePath("settings.txt").toLocal8Bit().constData(), &info), 0);
    // Only the owner may read or write the saved settings, which now contain the rcon password.
    QCOMPARE(info.st_mode & 0777, 0600u);
}

// A running bot is given SIGHUP to reread badwords.txt and then SIGTERM to stop. NotifySocket
// collects the notifications the bot sends to the path named in NOTIFY_SOCKET.
void TestHeadlessProgram::signalsReloadAndStop() {
    FakeGameServer server;
    quorvane::test::ScriptNormalServer(server);
    QTemporaryDir dir;
    QTemporaryDir state;
    const QString log = dir.filePath("games_mp.log");
    WriteFile(log, "");
    WriteFile(dir.filePath("badwords.txt"), "darn\r\n");
    WriteFile(dir.filePath("settings.txt"),
              SettingsText({{"cod_logfile", log.toStdString()},
                            {"cod_serverip", "127.0.0.1"},
                            {"cod_serverport", std::to_string(server.port())},
                            {"cod_rconpassword", "secret"},
                            {"log_interval", "2000"},
                            {"chat_swearbot_enabled", "1"},
                            {"chat_swearbot_method", "1"},
                            {"game_pb", "0"}}));
    quorvane::test::NotifySocket notify(dir.filePath("notify"));
    QProcess bot;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("NOTIFY_SOCKET", QString::fromStdString(notify.path()));
    bot.setProcessEnvironment(environment);
    QString out;
    connect(&bot, &QProcess::readyReadStandardOutput,
            [&] { out += QString::fromLocal8Bit(bot.readAllStandardOutput()); });
    bot.start(kProgram, {"--config", dir.path(), "--state", state.path()});
    QVERIFY(bot.waitForStarted(5000));

    // The banner count separates the first start (1) from the restart after SIGHUP (2).
    QTRY_VERIFY_WITH_TIMEOUT(out.count("Quorvane core v") == 1, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(notify.Received().filter("READY=1").size() == 1, 15000);
    QVERIFY2(notify.Received().filter("READY=1").first().contains(
                 "STATUS=watching mp_harbor on Test Server, 0 players"),
             qPrintable(notify.Received().join('|')));

    // Counts the commands the fake server received that both name the player and contain "bad
    // language", which is how a warning shows up on the server side.
    const auto warnings = [&server](const std::string& name) {
        int count = 0;
        for (const auto& datagram : server.received()) {
            count += datagram.command.find(name) != std::string::npos &&
                     datagram.command.find("bad language") != std::string::npos;
        }
        return count;
    };
    // "heck" is no bad word yet: Ann's line goes by, Bob's after it is warned.
    std::ofstream(log.toStdString(), std::ios::app)
        << "  1:05 say;0;3;Ann;what the heck\n  1:06 say;0;2;Bob;darn it\n";
    QTRY_VERIFY_WITH_TIMEOUT(warnings("Bob") == 1, 15000);
    QCOMPARE(warnings("Ann"), 0);
    QTRY_VERIFY_WITH_TIMEOUT(out.contains("Action: warned slot 2 Bob: "), 15000);

    // The list is rewritten before SIGHUP, so the new word "heck" only counts after the reload;
    // Ann's next line is then warned, as slot 3.
    WriteFile(dir.filePath("badwords.txt"), "darn\r\nheck\r\n");
    ::kill(static_cast<pid_t>(bot.processId()), SIGHUP);
    QTRY_VERIFY_WITH_TIMEOUT(out.count("Quorvane core v") == 2, 30000);
    QVERIFY(out.contains("Reading the settings and lists again (SIGHUP)"));
    QTRY_VERIFY_WITH_TIMEOUT(notify.Received().filter("READY=1").size() == 2, 15000);
    QCOMPARE(notify.Received().filter("RELOADING=1").size(), 1);
    std::ofstream(log.toStdString(), std::ios::app) << "  1:07 say;0;3;Ann;heck again\n";
    QTRY_VERIFY_WITH_TIMEOUT(warnings("Ann") == 1, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(out.contains("Action: warned slot 3 Ann: "), 15000);
    // The journal is written in the state folder, not beside the settings.
    QVERIFY(QFile::exists(state.filePath("actions.log")));
    QVERIFY(!QFile::exists(dir.filePath("actions.log")));

    // On Unix, QProcess::terminate sends SIGTERM. The bot must exit normally with code 0 and print
    // its stop lines in order after "Stopping on SIGTERM".
    bot.terminate();
    QTRY_VERIFY_WITH_TIMEOUT(bot.state() == QProcess::NotRunning, 10000);
    QCOMPARE(bot.exitStatus(), QProcess::NormalExit);
    QCOMPARE(bot.exitCode(), 0);
    // Output still in the pipe when the process ended may not have reached the readyRead handler,
    // so it is read once more here.
    out += QString::fromLocal8Bit(bot.readAllStandardOutput());
    const qsizetype stopping = out.indexOf("Stopping on SIGTERM");
    QVERIFY2(stopping >= 0, qPrintable(out));
    QVERIFY(out.indexOf("Action: core stopped", stopping) > stopping);
    QVERIFY(out.indexOf("Quorvane core shutting down...", stopping) > stopping);
    QVERIFY(out.trimmed().endsWith("Quorvane stopped"));
    QTRY_VERIFY_WITH_TIMEOUT(notify.Received().filter("STOPPING=1").size() == 1, 15000);
}

// The offscreen platform lets the window program start without a display. Given an empty folder,
// it must announce where it would create settings.txt; it keeps running, so the test kills it.
void TestHeadlessProgram::theWindowTakesConfigToo() {
    QTemporaryDir dir;
    QProcess window;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    window.setProcessEnvironment(environment);
    QString out;
    connect(&window, &QProcess::readyReadStandardOutput,
            [&] { out += QString::fromLocal8Bit(window.readAllStandardOutput()); });
    window.start(QStringLiteral(QUORVANE_WINDOW_PROGRAM), {"--config", dir.path()});
    QVERIFY(window.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(
        out.contains("No settings file found: create " + dir.filePath("settings.txt")), 15000);
    window.kill();
    window.waitForFinished(5000);
}

// QTEST_GUILESS_MAIN creates only a QCoreApplication, which is enough for the processEvents calls
// and the fake server's sockets; the .moc include is needed because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_GUILESS_MAIN(TestHeadlessProgram)
#include "test_headless_program.moc"
