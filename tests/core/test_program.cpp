// The program itself, copied into a temporary folder and started as a process: what an admin sees
// on standard output when the start fails, without a display, and when standard output goes away.

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include "tests/fixtures/FakeGameServer.h"
#include "tests/support/Files.h"

using quorvane::testing::FakeGameServer;

class TestProgram : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;

    // The copied program, on the offscreen platform unless the test gives an environment of its
    // own, with a home of its own, so no control library an admin registered is found.
    void Prepare(QProcess& program, std::optional<QProcessEnvironment> given = std::nullopt) {
        program.setProgram(folder_.filePath(QStringLiteral("Quorvane")));
        QProcessEnvironment env = given.value_or(QProcessEnvironment::systemEnvironment());
        if (!given) {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        }
        env.insert(QStringLiteral("HOME"), folder_.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder_.filePath(QStringLiteral("config")));
        program.setProcessEnvironment(env);
    }

    // Starts the copied program and collects its standard output until `last` has been printed.
    void RunUntil(const QByteArray& last, QByteArray& out,
                  std::optional<QProcessEnvironment> env = std::nullopt) {
        QProcess program;
        Prepare(program, env);
        program.start();
        // The program runs until it is quit; it is stopped once it has said what the test needs.
        QTRY_VERIFY_WITH_TIMEOUT((out += program.readAllStandardOutput()).contains(last), 10000);
        program.kill();
        program.waitForFinished();
    }

  private Q_SLOTS:
    void initTestCase() {
        QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/Quorvane"),
                            folder_.filePath(QStringLiteral("Quorvane"))));
    }

    void withoutSettingsFileTheStartReportsTheLoadError() {
        QByteArray out;
        RunUntil("> An error occurred while loading: ", out);
        const QByteArray settings = folder_.filePath(QStringLiteral("settings.txt")).toLocal8Bit();
        QVERIFY2(out.contains("] Starting Quorvane core...\n"), out);
        QVERIFY(out.contains("] Loaded timer module\n"));
        QVERIFY(out.contains("] Loading settings from " + settings + "\n"));
        QVERIFY(out.contains("] > An error occurred while loading: 53 File not found ()\n"));
    }

    void withoutTheControlLibraryTheStartFailsWithItsStage() {
        FakeGameServer server;
        const std::string log = folder_.filePath(QStringLiteral("games_mp.log")).toStdString();
        quorvane::test::WriteBytes(log, "");
        quorvane::test::WriteSettingsFile(
            folder_.filePath(QStringLiteral("settings.txt")).toStdString(),
            "\"cod_logfile\",\"" + log + "\"\r\n\"cod_serverip\",\"" + server.host() +
                "\"\r\n\"cod_serverport\",\"" + std::to_string(server.port()) + "\"\r\n");
        // The copied program has no Varnholt32 beside it.
        QByteArray out;
        RunUntil("> An error occurred while loading: ", out);
        QVERIFY2(out.contains("] > An error occurred while loading: 429 "), out);
        QVERIFY(out.contains(" (0-2)\n"));
        QVERIFY(server.received().empty());
    }

    // Started directly where there is no display, or where the display cannot be reached, the
    // program runs on the offscreen platform, says so, and reports on standard output.
    void withoutADisplayTheProgramRunsOffscreen_data() {
        QTest::addColumn<QString>("display");
        QTest::newRow("no display at all") << QString();
        QTest::newRow("a display that cannot be reached") << QStringLiteral(":97");
    }
    void withoutADisplayTheProgramRunsOffscreen() {
#ifndef Q_OS_LINUX
        QSKIP("displays are chosen by the environment on Linux only");
#endif
        QFETCH(QString, display);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("DISPLAY"));
        if (!display.isEmpty()) {
            env.insert(QStringLiteral("DISPLAY"), display);
        }
        QByteArray out;
        RunUntil("> An error occurred while loading: ", out, env);
        QVERIFY2(out.startsWith("No display available: the window runs on the offscreen platform"),
                 out);
        QVERIFY(out.contains("] Starting Quorvane core...\n"));
    }

    // Each status log entry is also written to standard output; a reader that has gone away makes
    // those writes fail, and the program goes on.
    void aClosedStandardOutputDoesNotEndTheProgram() {
#ifndef Q_OS_UNIX
        QSKIP("broken pipes end programs on Unix only");
#else
        int fds[2];
        QCOMPARE(::pipe(fds), 0);
        ::close(fds[0]);  // nobody will ever read
        QProcess program;
        Prepare(program);
        const int writeEnd = fds[1];
        program.setChildProcessModifier([writeEnd] { ::dup2(writeEnd, STDOUT_FILENO); });
        program.start();
        QVERIFY(program.waitForStarted());
        ::close(writeEnd);
        // The failed start writes its entries at once; a program that dies of them ends within
        // this time, and one that goes on is still running after it.
        constexpr int kTimeToDieOfAFailedWrite = 1500;
        program.waitForFinished(kTimeToDieOfAFailedWrite);
        const bool stillRunning = program.state() == QProcess::Running;
        program.kill();
        program.waitForFinished();
        QVERIFY2(stillRunning,
                 qPrintable(QStringLiteral("exit status %1").arg(program.exitCode())));
#endif
    }
};

QTEST_GUILESS_MAIN(TestProgram)
#include "test_program.moc"
