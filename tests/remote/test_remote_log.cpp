// A log followed on another machine: the whole bot against real FTP, SFTP and HTTP servers on
// 127.0.0.1 that serve the log from a folder of their own, while the test writes to it. Ticks are
// driven by hand; between them the test waits for the transfer with the event loop running.

#include <fcntl.h>
#include <unistd.h>

#include <QtTest>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "bot/log/ReadLimits.h"
#include "bot/log/RemoteLog.h"
#include "bot/log/RemoteLogAddress.h"
#include "tests/remote/FtpServer.h"
#include "tests/remote/HttpLogServer.h"
#include "tests/remote/SshServer.h"
#include "tests/support/BotHarness.h"
#include "tests/support/LogLines.h"

using namespace quorvane;
using namespace std::chrono_literals;
using quorvane::test::AppendBytes;
using quorvane::test::BotHarness;
using quorvane::test::Filler;
using quorvane::test::FtpServer;
using quorvane::test::HttpLogServer;
using quorvane::test::ReadBytes;
using quorvane::test::SayLine;
using quorvane::test::SshServer;
using quorvane::test::WriteBytes;
using Messages = std::vector<std::string>;

namespace {
enum class Protocol { Ftp, Sftp, Http };
}  // namespace

Q_DECLARE_METATYPE(Protocol)
Q_DECLARE_METATYPE(quorvane::test::HttpLogServer::Misbehaviour)

namespace {

const std::string kUser = "admin";
// With an @ and a : in it, as admins write them into the address unencoded.
const std::string kPassword = "pa55@W0rd:!";

// A self-signed certificate for 127.0.0.1, as a host that never bought one has.
bool MakeSelfSignedCertificate(const QString& certificate, const QString& key) {
    QProcess openssl;
    openssl.start(
        QStringLiteral("openssl"),
        {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
         "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", certificate});
    return openssl.waitForFinished() && openssl.exitCode() == 0;
}

// Everything the process writes to its standard output while this lives.
class CapturedOutput {
  public:
    explicit CapturedOutput(const QString& path) : path_(path) {
        std::fflush(stdout);
        saved_ = dup(STDOUT_FILENO);
        const int file = open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(file, STDOUT_FILENO);
        close(file);
    }
    ~CapturedOutput() { Release(); }
    std::string Text() {
        Release();
        return ReadBytes(path_.toStdString());
    }

  private:
    void Release() {
        if (saved_ >= 0) {
            std::fflush(stdout);
            dup2(saved_, STDOUT_FILENO);
            close(saved_);
            saved_ = -1;
        }
    }
    QString path_;
    int saved_ = -1;
};

// One bot whose cod_logfile names a log that a real server on 127.0.0.1 serves.
class RemoteBot {
  public:
    explicit RemoteBot(Protocol protocol) : protocol_(protocol) {}

    // Empty when the server can run here, else why not.
    QString Unavailable() const {
        switch (protocol_) {
            case Protocol::Ftp:
                return FtpServer::Unavailable();
            case Protocol::Sftp:
                return SshServer::Unavailable();
            case Protocol::Http:
                return {};
        }
        return {};
    }

    bool StartServer() {
        switch (protocol_) {
            case Protocol::Ftp:
                return ftp.Start(served.path(), QString::fromStdString(kUser),
                                 QString::fromStdString(kPassword));
            case Protocol::Sftp:
                return ssh.Start(keys.path());
            case Protocol::Http:
                http.SetCredentials(QString::fromStdString(kUser),
                                    QString::fromStdString(kPassword));
                return http.Start(served.path());
        }
        return false;
    }
    void StopServer() {
        ftp.Stop();
        ssh.Stop();
        http.Stop();
    }
    bool RestartServer() {
        switch (protocol_) {
            case Protocol::Ftp:
                return ftp.Restart();
            case Protocol::Sftp:
                return ssh.Restart();
            case Protocol::Http:
                return http.Restart();
        }
        return false;
    }

    // The log's address with the given password; SFTP logs in with the test's key, which the bot
    // finds as sftp_key beside its settings.
    std::string Url(const std::string& password = kPassword,
                    const std::string& file = "games_mp.log") const {
        const std::string login = kUser + ":" + password + "@127.0.0.1:";
        switch (protocol_) {
            case Protocol::Ftp:
                return "ftp://" + login + std::to_string(ftp.port()) + "/" + file;
            case Protocol::Sftp:
                return "sftp://" + SshServer::userName().toStdString() + ":" + password +
                       "@127.0.0.1:" + std::to_string(ssh.port()) + ServedPath(file);
            case Protocol::Http:
                return "http://" + login + std::to_string(http.port()) + "/" + file;
        }
        return {};
    }

    std::string ServedPath(const std::string& file = "games_mp.log") const {
        return served.filePath(QString::fromStdString(file)).toStdString();
    }

    // The bot's folder with cod_logfile set to url, and its core started.
    void StartBot(const std::string& url) {
        if (protocol_ == Protocol::Sftp) {
            QFile::copy(ssh.userKeyPath(), QString::fromStdString(h.Path("sftp_key")));
        }
        h.PrepareFolder({{"cod_logfile", url}});
        h.bot.parser.Handlers().OnChat = [this](const PlayerRef&, const std::string& m) {
            chats.push_back(m.substr(0, m.find('.')));
        };
        h.bot.core.StartCore();
        if (h.bot.tailer.remote() != nullptr) {
            h.bot.tailer.remote()->SetFirstRetryPause(500ms);
        }
    }
    void StartBotWithLog(const std::string& logAtStart) {
        WriteBytes(ServedPath(), logAtStart);
        StartBot(Url());
    }

    void Append(const std::string& bytes) { AppendBytes(ServedPath(), bytes); }

    // One tick, then the wait for the transfer it sent, with the event loop running.
    bool Poll() {
        h.bot.masterTimer.Tick();
        return QTest::qWaitFor([this] { return !remote().Busy(); }, 20000);
    }
    // Enough ticks for what was appended before to be fetched and parsed.
    bool Follow() { return Poll() && Poll(); }

    // Ticks until a request goes out and its answer is back.
    bool PollUntilRequestSent() {
        const std::int64_t before = remote().counters().requests;
        return QTest::qWaitFor(
                   [&] {
                       h.bot.masterTimer.Tick();
                       return remote().counters().requests > before;
                   },
                   20000) &&
               QTest::qWaitFor([this] { return !remote().Busy(); }, 20000);
    }

    RemoteLog& remote() { return *h.bot.tailer.remote(); }

    bool PasswordShown() const {
        for (const std::string& message : h.Messages()) {
            if (message.find(kPassword) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    BotHarness h;
    QTemporaryDir served;
    QTemporaryDir keys;
    FtpServer ftp;
    SshServer ssh;
    HttpLogServer http;
    std::vector<std::string> chats;

  private:
    Protocol protocol_;
};

#define SKIP_WITHOUT_SERVER(bot)                 \
    do {                                         \
        const QString why = (bot).Unavailable(); \
        if (!why.isEmpty()) {                    \
            QSKIP(qPrintable(why));              \
        }                                        \
    } while (false)

void AddProtocolColumn() {
    QTest::addColumn<Protocol>("protocol");
}

void AddProtocolRows(const char* what) {
    QTest::addRow("%s over FTP", what) << Protocol::Ftp;
    QTest::addRow("%s over SFTP", what) << Protocol::Sftp;
    QTest::addRow("%s over HTTP", what) << Protocol::Http;
}

}  // namespace

class TestRemoteLog : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // How every message shows cod_logfile: a path as it is, an address without its password.
    void shownLogPathLeavesThePasswordOut_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a local path stays as it is") << "/srv/cod/main/games_mp.log"
                                                     << "/srv/cod/main/games_mp.log";
        QTest::newRow("a Windows path stays as it is") << "C:\\CoD\\Uo\\games_mp.log"
                                                       << "C:\\CoD\\Uo\\games_mp.log";
        QTest::newRow("an FTP address loses its password")
            << "ftp://admin:secret@host.example:21/main/games_mp.log"
            << "ftp://admin@host.example:21/main/games_mp.log";
        QTest::newRow("a password with @ and : in it goes whole")
            << "sftp://admin:p@ss:w@rd@host.example/~/games_mp.log"
            << "sftp://admin@host.example/~/games_mp.log";
        QTest::newRow("a password with an unencoded / in it goes whole")
            << "http://u:pa/ss77@host.example/logs/games_mp.log"
            << "http://u@host.example/logs/games_mp.log";
        QTest::newRow("a password with unencoded /, ? and # and an @ in the path goes whole")
            << "ftp://admin:a/b?c#d@host.example:21/a@b/games_mp.log"
            << "ftp://admin@host.example:21/a@b/games_mp.log";
        QTest::newRow("a port is no password") << "http://logs.example:8080/a@b/games_mp.log"
                                               << "http://logs.example:8080/a@b/games_mp.log";
        QTest::newRow("a percent-encoded password goes whole")
            << "FTPS://admin:p%40ss@host.example/games_mp.log"
            << "FTPS://admin@host.example/games_mp.log";
        QTest::newRow("an address without a password stays as it is")
            << "https://logs.example/cod/games_mp.log?key=1"
            << "https://logs.example/cod/games_mp.log?key=1";
        QTest::newRow("an @ after the host belongs to the path")
            << "http://admin:secret@logs.example/a@b/games_mp.log"
            << "http://admin@logs.example/a@b/games_mp.log";
    }
    void shownLogPathLeavesThePasswordOut() {
        QFETCH(QString, setting);
        QFETCH(QString, shown);
        QCOMPARE(QString::fromStdString(ShownLogPath(setting.toStdString())), shown);
    }

    // Whole lines once each, a line written in two pieces once and whole, only the added bytes
    // (with the few bytes of overlap that tell a replaced file) and one connection throughout.
    void followsTheLogAsItGrows_data() {
        AddProtocolColumn();
        AddProtocolRows("lines appended between ticks arrive once and whole");
    }
    void followsTheLogAsItGrows() {
        QFETCH(Protocol, protocol);
        RemoteBot r(protocol);
        SKIP_WITHOUT_SERVER(r);
        QVERIFY(r.StartServer());
        r.StartBotWithLog(SayLine("old") + Filler(3000));
        QVERIFY(r.h.bot.switches.CoreActive);
        QVERIFY(r.Follow());
        QVERIFY(r.chats.empty());
        const std::int64_t before = r.remote().counters().bytesTransferred;

        const std::string first = SayLine("first") + SayLine("second");
        r.Append(first);
        QVERIFY(r.Follow());
        QCOMPARE(r.chats, (Messages{"first", "second"}));

        const std::string split = SayLine("split");
        r.Append(split.substr(0, 15));
        QVERIFY(r.Follow());
        QCOMPARE(r.chats.size(), std::size_t(2));
        const std::string rest = split.substr(15) + SayLine("third");
        r.Append(rest);
        QVERIFY(r.Follow());
        QCOMPARE(r.chats, (Messages{"first", "second", "split", "third"}));

        // No growth: the size is asked, no byte fetched.
        const std::int64_t fetched = r.remote().counters().bytesTransferred;
        QVERIFY(r.Follow());
        QCOMPARE(r.remote().counters().bytesTransferred, fetched);

        // Three reads: 1, then 32 bytes of overlap, as the tail known before each grew.
        const auto appended = static_cast<std::int64_t>(first.size() + 15 + rest.size());
        QCOMPARE(fetched - before, appended + 1 + 32 + 32);
        QCOMPARE(r.remote().counters().connections, std::int64_t(1));
        QVERIFY(!r.h.bot.switches.FatalError);
        QVERIFY(!r.PasswordShown());
    }

    // Truncation and rotation, the latter with a new file already bigger than the old one was.
    void truncatedOrReplacedLogIsReadFromItsStart_data() {
        AddProtocolColumn();
        QTest::addColumn<bool>("replaced");
        for (const bool replaced : {false, true}) {
            const char* what = replaced ? "a log replaced by a bigger file is read from its start"
                                        : "a truncated log is read from its start";
            QTest::addRow("%s over FTP", what) << Protocol::Ftp << replaced;
            QTest::addRow("%s over SFTP", what) << Protocol::Sftp << replaced;
            QTest::addRow("%s over HTTP", what) << Protocol::Http << replaced;
        }
    }
    void truncatedOrReplacedLogIsReadFromItsStart() {
        QFETCH(Protocol, protocol);
        QFETCH(bool, replaced);
        RemoteBot r(protocol);
        SKIP_WITHOUT_SERVER(r);
        QVERIFY(r.StartServer());
        r.StartBotWithLog(Filler(5000));
        QVERIFY(r.Follow());
        if (replaced) {
            const std::string fresh = r.ServedPath("games_mp.log.new");
            WriteBytes(fresh, SayLine("new-file") + Filler(6000));
            std::filesystem::rename(fresh, r.ServedPath());
        } else {
            std::filesystem::resize_file(r.ServedPath(), 0);
            r.Append(SayLine("new-file", 300));
        }
        QVERIFY(r.Follow());
        QCOMPARE(r.chats, Messages{"new-file"});
        r.Append(SayLine("after"));
        QVERIFY(r.Follow());
        QCOMPARE(r.chats, (Messages{"new-file", "after"}));
        QVERIFY(!r.h.bot.switches.FatalError);
    }

    // Reading starts at the end of the log as it is at the start, in the middle of a line; of 50
    // MB only the byte before the end is fetched, to see that a line was begun.
    void startsAtTheEndOfABigLog_data() {
        AddProtocolColumn();
        AddProtocolRows("nothing of a 50 MB log is fetched at the start");
    }
    void startsAtTheEndOfABigLog() {
        QFETCH(Protocol, protocol);
        RemoteBot r(protocol);
        SKIP_WITHOUT_SERVER(r);
        QVERIFY(r.StartServer());
        WriteBytes(r.ServedPath(), "");
        // A sparse file: the size is there without the disk space.
        std::filesystem::resize_file(r.ServedPath(), 50'000'000);
        r.Append(SayLine("old") + "  1:05 say;123;2;Bob;hal");
        r.StartBot(r.Url());
        QVERIFY(r.Follow());
        const std::string appended = "f-written\n" + SayLine("next");
        r.Append(appended);
        QVERIFY(r.Follow());
        QCOMPARE(r.chats, Messages{"next"});
        // The byte before the end at the start, then the new bytes with that byte again.
        QCOMPARE(r.remote().counters().bytesTransferred,
                 static_cast<std::int64_t>(1 + 1 + appended.size()));
    }

    // The host goes away while the server writes on: one report when it is lost, one when it is
    // back, a pause between tries, and every line written meanwhile arrives once.
    void hostGoneForAWhileAndBack_data() {
        AddProtocolColumn();
        AddProtocolRows("lines written while the host is away arrive when it is back");
    }
    void hostGoneForAWhileAndBack() {
        QFETCH(Protocol, protocol);
        RemoteBot r(protocol);
        SKIP_WITHOUT_SERVER(r);
        QVERIFY(r.StartServer());
        r.StartBotWithLog(Filler(1000));
        QVERIFY(r.Follow());
        const auto mark = r.h.Mark();

        r.StopServer();
        r.Append(SayLine("while-away-1"));
        QVERIFY(r.Follow());
        QCOMPARE(r.h.MessagesSince(mark).size(), std::size_t(1));
        // The pause runs: the next tick sends nothing.
        const std::int64_t requests = r.remote().counters().requests;
        r.h.bot.masterTimer.Tick();
        QCOMPARE(r.remote().counters().requests, requests);
        // A second try while the host is still away is not reported again.
        QVERIFY(r.PollUntilRequestSent());
        r.Append(SayLine("while-away-2"));
        QVERIFY(r.RestartServer());
        QVERIFY(QTest::qWaitFor(
            [&] {
                r.Poll();
                return r.chats.size() == 2;
            },
            20000));
        QCOMPARE(r.chats, (Messages{"while-away-1", "while-away-2"}));
        const Messages reports = r.h.MessagesSince(mark);
        QCOMPARE(reports.size(), std::size_t(2));
        QVERIFY2(reports[0].starts_with("> Remote log: "), reports[0].c_str());
        QCOMPARE(reports[1], std::string("Remote log: reachable again"));
        QVERIFY(!r.h.bot.switches.FatalError);
        QVERIFY(r.h.bot.masterTimer.Enabled());
        QVERIFY(!r.PasswordShown());
    }

    // A server that sends the whole log when asked for its end: stopped at the first bytes,
    // reported once, and never asked again in this run.
    void serverThatIgnoresRangesIsReportedOnce() {
        RemoteBot r(Protocol::Http);
        QVERIFY(r.StartServer());
        r.http.SetHonourRanges(false);
        const std::string log = Filler(400'000);
        r.StartBotWithLog(log);
        QVERIFY(r.h.bot.switches.CoreActive);
        QVERIFY(r.Follow());
        r.Append(SayLine("unread"));
        QVERIFY(r.Follow());
        QVERIFY(r.Follow());
        // Told as soon as the start's request is answered.
        Messages reports;
        for (const std::string& message : r.h.Messages()) {
            if (message.starts_with("> Remote log")) {
                reports.push_back(message);
            }
        }
        QCOMPARE(reports.size(), std::size_t(1));
        QVERIFY2(reports[0].find("ignores byte ranges") != std::string::npos, reports[0].c_str());
        QVERIFY(r.chats.empty());
        QVERIFY(r.remote().counters().bytesTransferred < static_cast<std::int64_t>(log.size() / 4));
        const int requests = r.http.requests();
        QVERIFY(r.Follow());
        QCOMPARE(r.http.requests(), requests);
        QVERIFY(!r.h.bot.switches.FatalError);
    }

    // A host that answers a range with other bytes than those asked for: a part from elsewhere,
    // more than the log holds, or a body without end. Nothing of it is taken, it is reported once
    // however often the host repeats it, each read stops a few MiB in, and once the host mends its
    // ways the line written meanwhile arrives, once.
    void hostThatSendsOtherBytesIsReportedOnce_data() {
        QTest::addColumn<HttpLogServer::Misbehaviour>("misbehaviour");
        QTest::newRow("a part that starts at the log's beginning instead of where asked")
            << HttpLogServer::Misbehaviour::PartFromTheStart;
        QTest::newRow("a part with lines past the log's size")
            << HttpLogServer::Misbehaviour::BytesPastTheSize;
        QTest::newRow("a log announced 10 GB longer, streamed without end")
            << HttpLogServer::Misbehaviour::EndlessLog;
    }
    void hostThatSendsOtherBytesIsReportedOnce() {
        QFETCH(HttpLogServer::Misbehaviour, misbehaviour);
        RemoteBot r(Protocol::Http);
        QVERIFY(r.StartServer());
        r.StartBotWithLog(SayLine("old") + Filler(3000));
        QVERIFY(r.Follow());
        const auto mark = r.h.Mark();
        const std::int64_t before = r.remote().counters().bytesTransferred;
        r.http.SetMisbehaviour(misbehaviour);
        r.Append(SayLine("new"));
        for (int read = 0; read < 3; ++read) {
            QVERIFY(r.PollUntilRequestSent());
        }
        QVERIFY(r.chats.empty());
        QCOMPARE(r.h.MessagesSince(mark),
                 Messages{"> Remote log: the host sent bytes that do not continue the log"});
        QVERIFY(r.remote().counters().bytesTransferred - before <= 3 * (kLogReadStep + 64 * 1024));

        r.http.SetMisbehaviour(HttpLogServer::Misbehaviour::None);
        QVERIFY(QTest::qWaitFor(
            [&] {
                r.Poll();
                return !r.chats.empty();
            },
            20000));
        QVERIFY(r.Follow());
        QCOMPARE(r.chats, Messages{"new"});
        QCOMPARE(r.h.MessagesSince(mark).back(), std::string("Remote log: reachable again"));
        QVERIFY(!r.h.bot.switches.FatalError);
    }

    // What the validation says when the host answers but will not serve the log: the host's own
    // words, then the same configuration error as for a local path, shown without the password,
    // which appears neither in the status log nor on standard output.
    void logTheHostWillNotServeIsAConfigError_data() {
        QTest::addColumn<Protocol>("protocol");
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("hostSays");
        const QString right = QString::fromStdString(kPassword);
        const QString log = QStringLiteral("games_mp.log");
        QTest::newRow("a wrong password over FTP")
            << Protocol::Ftp << false << "wrong-pass" << log << "530";
        QTest::newRow("a wrong password over HTTP")
            << Protocol::Http << false << "wrong-pass" << log << "401";
        QTest::newRow("a password the SFTP host refuses, without a key")
            << Protocol::Sftp << false << "wrong-pass" << log << "uthentication";
        QTest::newRow("a log that is not there over FTP")
            << Protocol::Ftp << false << right << "gone.log" << QString();
        QTest::newRow("a log that is not there over SFTP")
            << Protocol::Sftp << false << right << "gone.log" << QString();
        QTest::newRow("a log that is not there over HTTP")
            << Protocol::Http << false << right << "gone.log" << QString();
        QTest::newRow("a self-signed certificate over HTTPS")
            << Protocol::Http << true << right << log << "certificate";
        QTest::newRow("a self-signed certificate over FTPS")
            << Protocol::Ftp << true << right << log << "certificate";
    }
    void logTheHostWillNotServeIsAConfigError() {
        QFETCH(Protocol, protocol);
        QFETCH(bool, tls);
        QFETCH(QString, password);
        QFETCH(QString, file);
        QFETCH(QString, hostSays);
        RemoteBot r(protocol);
        SKIP_WITHOUT_SERVER(r);
        const QString certificate = r.keys.filePath(QStringLiteral("cert.pem"));
        const QString key = r.keys.filePath(QStringLiteral("key.pem"));
        if (tls && !MakeSelfSignedCertificate(certificate, key)) {
            QSKIP("no openssl to make a certificate with (openssl)");
        }
        if (tls && protocol == Protocol::Ftp && !FtpServer::Unavailable(true).isEmpty()) {
            QSKIP(qPrintable(FtpServer::Unavailable(true)));
        }
        if (tls && protocol == Protocol::Ftp) {
            QVERIFY(r.ftp.Start(r.served.path(), QString::fromStdString(kUser),
                                QString::fromStdString(kPassword), 0, certificate, key));
        } else if (tls) {
            QVERIFY(r.http.Start(r.served.path(), 0, certificate, key));
        } else {
            QVERIFY(r.StartServer());
        }
        WriteBytes(r.ServedPath(), SayLine("old"));
        std::string url = r.Url(password.toStdString(), file.toStdString());
        if (tls) {
            url.insert(url.find("://"), "s");
        }
        CapturedOutput output(r.keys.filePath(QStringLiteral("stdout.txt")));
        if (protocol == Protocol::Sftp && password != QString::fromStdString(kPassword)) {
            // Without sftp_key beside the settings, the password is all the bot has.
            r.h.PrepareFolder({{"cod_logfile", url}});
            r.h.bot.core.StartCore();
        } else {
            r.StartBot(url);
        }
        const std::string printed = output.Text();

        std::string shown = url;
        shown.erase(shown.find(':', shown.find("://") + 3), password.size() + 1);
        const Messages messages = r.h.Messages();
        const auto configError = std::find(messages.begin(), messages.end(),
                                           "> Config error - cannot find the logfile: " + shown);
        QVERIFY2(configError != messages.end(), shown.c_str());
        if (hostSays.isEmpty()) {
            QVERIFY(!(configError - 1)->starts_with("> Remote log: "));
        } else {
            QVERIFY2((configError - 1)->starts_with("> Remote log: ") &&
                         (configError - 1)->find(hostSays.toStdString()) != std::string::npos,
                     (configError - 1)->c_str());
        }
        QVERIFY(r.h.bot.switches.FatalError);
        QVERIFY(!r.h.bot.switches.CoreActive);
        QVERIFY(!r.PasswordShown());
        QVERIFY(printed.find(password.toStdString()) == std::string::npos);
        QVERIFY(printed.find("cannot find the logfile") != std::string::npos);
    }

    // The first connection records the host's key and shows its fingerprint. A changed key stops
    // the reading with one clear report until the admin removes the record; lines written
    // meanwhile arrive then. At a core start a changed key is a configuration error. Records
    // name the port, as OpenSSH's do for ports other than 22.
    void changedSftpHostKey_data() {
        QTest::addColumn<QString>("newType");
        QTest::addColumn<QString>("shownType");
        QTest::newRow("a new key of the recorded type") << "ed25519"
                                                        << "ssh-ed25519";
        QTest::newRow("a key of another type than the recorded one") << "ecdsa"
                                                                     << "ecdsa-sha2-nistp256";
    }
    void changedSftpHostKey() {
        QFETCH(QString, newType);
        QFETCH(QString, shownType);
        RemoteBot r(Protocol::Sftp);
        SKIP_WITHOUT_SERVER(r);
        QVERIFY(r.StartServer());
        const std::string knownHosts = r.h.Path("sftp_known_hosts");
        const auto recorded = [&](const QString& type, const QString& fingerprint) {
            return "Remote log: recorded the host key of 127.0.0.1:" +
                   std::to_string(r.ssh.port()) + ", " + type.toStdString() + " " +
                   fingerprint.toStdString() + ", in sftp_known_hosts";
        };
        const QString firstKey = r.ssh.HostKeyFingerprint();
        r.StartBotWithLog(Filler(500));
        QVERIFY(r.h.bot.switches.CoreActive);
        const Messages atStart = r.h.Messages();
        QCOMPARE(std::count(atStart.begin(), atStart.end(), recorded("ssh-ed25519", firstKey)), 1);
        const std::string record = ReadBytes(knownHosts);
        QVERIFY2(
            record.starts_with("[127.0.0.1]:" + std::to_string(r.ssh.port()) + " ssh-ed25519 "),
            record.c_str());
        QVERIFY(r.Follow());

        r.StopServer();
        QVERIFY(r.ssh.ReplaceHostKey(newType));
        QVERIFY(r.ssh.Restart());
        const QString secondKey = r.ssh.HostKeyFingerprint();
        const auto mark = r.h.Mark();
        r.Append(SayLine("meanwhile"));
        QVERIFY(r.Follow());
        QVERIFY(r.PollUntilRequestSent());
        QVERIFY(r.Poll());
        QVERIFY(r.chats.empty());
        // The dropped connection may be reported first, in the host's words.
        const Messages changed = r.h.MessagesSince(mark);
        const std::string changedReport =
            "> Remote log: the host key of 127.0.0.1:" + std::to_string(r.ssh.port()) +
            " has changed, it is now " + shownType.toStdString() + " " + secondKey.toStdString() +
            "; the log is not read from it until its line is removed from sftp_known_hosts";
        QVERIFY(!changed.empty() && changed.size() <= 2);
        QCOMPARE(changed.back(), changedReport);

        std::filesystem::remove(knownHosts);
        QVERIFY(QTest::qWaitFor(
            [&] {
                r.Poll();
                return !r.chats.empty();
            },
            20000));
        QCOMPARE(r.chats, Messages{"meanwhile"});
        Messages expected = changed;
        expected.push_back(recorded(shownType, secondKey));
        expected.push_back("Remote log: reachable again");
        QCOMPARE(r.h.MessagesSince(mark), expected);
        QVERIFY(!r.h.bot.switches.FatalError);

        r.StopServer();
        QVERIFY(r.ssh.ReplaceHostKey());
        QVERIFY(r.ssh.Restart());
        r.h.bot.core.StopCore();
        r.h.bot.core.StartCore();
        QVERIFY(r.h.bot.switches.FatalError);
        QVERIFY(!r.h.bot.switches.CoreActive);
        QVERIFY(!r.PasswordShown());
    }

    // A host that cannot be reached at the start is no configuration error: the bot starts,
    // reports it once, and reads from the end of the log as it is when the host answers.
    void hostUnreachableAtTheStartIsNoConfigError() {
        RemoteBot r(Protocol::Http);
        QVERIFY(r.StartServer());
        r.StopServer();
        WriteBytes(r.ServedPath(), SayLine("before"));
        const auto mark = r.h.Mark();
        r.StartBot(r.Url());
        QVERIFY(r.h.bot.switches.CoreActive);
        QVERIFY(!r.h.bot.switches.FatalError);
        QVERIFY(r.Follow());
        QVERIFY(r.http.Restart());
        QVERIFY(QTest::qWaitFor(
            [&] {
                r.Poll();
                return std::ranges::count(r.h.MessagesSince(mark),
                                          std::string("Remote log: reachable again")) == 1;
            },
            20000));
        r.Append(SayLine("after"));
        QVERIFY(r.Follow());
        QCOMPARE(r.chats, Messages{"after"});
        const Messages reports = r.h.MessagesSince(mark);
        QCOMPARE(std::ranges::count_if(
                     reports, [](const std::string& m) { return m.starts_with("> Remote log: "); }),
                 1);
    }

    // The tick never waits for the network: with the host holding its answer back, ticks return
    // at once and send nothing new; the held answer is taken up once it comes.
    // The master timer's own ticks, 2 s apart: a line whose end reaches the host between two
    // ticks is handled at the first tick after its end is there, also when its start came in an
    // earlier read.
    void aLineSplitAcrossReadsIsHandledAtTheFirstTickAfterItsEnd() {
        RemoteBot r(Protocol::Ftp);
        SKIP_WITHOUT_SERVER(r);
        QVERIFY(r.StartServer());
        WriteBytes(r.ServedPath(), SayLine("old"));
        r.h.PrepareFolder({{"cod_logfile", r.Url()}, {"log_interval", "2000"}});
        QElapsedTimer clock;
        clock.start();
        std::vector<std::pair<std::string, qint64>> handled;
        r.h.bot.parser.Handlers().OnChat = [&](const PlayerRef&, const std::string& m) {
            handled.emplace_back(m, clock.elapsed());
        };
        r.h.bot.core.StartCore();
        QVERIFY(r.h.bot.switches.CoreActive);
        // When each tick sent its request.
        std::vector<qint64> requestsSent;
        std::int64_t requests = r.remote().counters().requests;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (r.remote().counters().requests != requests) {
                requests = r.remote().counters().requests;
                requestsSent.push_back(clock.elapsed());
            }
        });
        watch.start(5);
        QTest::qWait(3000);
        const std::string line = SayLine("split");
        r.Append(line.substr(0, 15));
        QTest::qWait(2500);
        r.Append(line.substr(15));
        const qint64 endWritten = clock.elapsed();
        QTRY_COMPARE_WITH_TIMEOUT(handled.size(), std::size_t(1), 15000);
        QCOMPARE(handled[0].first, std::string("split"));
        // The first tick after the end was written asks for it; the line is handled as soon as
        // the answer comes, not at the next tick.
        const auto firstTickAfter = std::find_if(requestsSent.begin(), requestsSent.end(),
                                                 [&](qint64 at) { return at > endWritten; });
        QVERIFY(firstTickAfter != requestsSent.end());
        QVERIFY2(handled[0].second < *firstTickAfter + 1000,
                 qPrintable(QStringLiteral("end written at %1 ms, first tick after it at %2 ms, "
                                           "handled at %3 ms")
                                .arg(endWritten)
                                .arg(*firstTickAfter)
                                .arg(handled[0].second)));
    }

    void tickDoesNotWaitForASlowHost() {
        RemoteBot r(Protocol::Http);
        QVERIFY(r.StartServer());
        r.StartBotWithLog(Filler(100));
        QVERIFY(r.Follow());
        r.http.SetHold(true);
        r.Append(SayLine("held"));
        r.h.bot.masterTimer.Tick();
        const std::int64_t requests = r.remote().counters().requests;
        for (int i = 0; i < 5; ++i) {
            r.h.bot.masterTimer.Tick();
            QTest::qWait(20);
        }
        QVERIFY(r.remote().Busy());
        QCOMPARE(r.remote().counters().requests, requests);
        QVERIFY(r.chats.empty());
        r.http.SetHold(false);
        QVERIFY(QTest::qWaitFor([&] { return !r.remote().Busy(); }, 20000));
        QVERIFY(r.Follow());
        QCOMPARE(r.chats, Messages{"held"});
    }
};

QTEST_MAIN(TestRemoteLog)
#include "test_remote_log.moc"
