// The web page over real HTTP against a whole bot and the simulated game server: what a visitor
// without a session gets, the CSRF token, the login and its throttle, where the password may be
// found, the files it serves, the players and the live status log, TLS away from loopback.

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QWebSocket>
#include <cstdio>

#include "bot/core/ActionJournal.h"
#include "bot/core/SettingKeys.h"
#include "bot/core/SettingsStore.h"
#include "bot/rcon/ServerStatus.h"
#include "bot/web/LoginThrottle.h"
#include "bot/web/WebPasswordCommand.h"
#include "bot/web/WebSessions.h"
#include "tests/web/WebBot.h"

using namespace quorvane;
using namespace quorvane::test;

namespace {

// fromJson gives a null document when the body is not JSON, so object() and array() return empty
// values and the checks fail without a crash.
QJsonDocument Json(const HttpAnswer& answer) {
    return QJsonDocument::fromJson(answer.body);
}

// Every byte of every file below folder.
QByteArray AllFileBytes(const QString& folder) {
    // Gathers all the bytes into one array so that a single contains() can search the whole
    // folder.
    QByteArray all;
    // QDir::Hidden also takes in dot files, and Subdirectories walks every level below the folder.
    // A file that cannot be opened is skipped without a word.
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly)) {
            all += file.readAll();
        }
    }
    return all;
}

}  // namespace

// Every slot builds its own WebBot, so each test has a fresh folder, port, throttle and session
// table. Each _data slot feeds the slot of the same name one row at a time.
class TestWebFront : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // An empty cookie sends no Cookie header at all. The last row sends a well-formed but unknown
    // session.
    void everyPathWithoutASessionIsRefused_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("cookie");
        QTest::newRow("the overview") << QByteArray("GET") << "/" << QByteArray();
        QTest::newRow("the live log page") << QByteArray("GET") << "/log" << QByteArray();
        QTest::newRow("the journal page") << QByteArray("GET") << "/journal" << QByteArray();
        QTest::newRow("a page that does not exist") << QByteArray("GET") << "/nope" << QByteArray();
        QTest::newRow("the players") << QByteArray("GET") << "/api/players" << QByteArray();
        QTest::newRow("the overview's data")
            << QByteArray("GET") << "/api/overview" << QByteArray();
        QTest::newRow("the status log") << QByteArray("GET") << "/api/status" << QByteArray();
        QTest::newRow("the journal") << QByteArray("GET") << "/api/journal" << QByteArray();
        QTest::newRow("an API path that does not exist")
            << QByteArray("GET") << "/api/nope" << QByteArray();
        QTest::newRow("the connection test")
            << QByteArray("POST") << "/api/test-connection" << QByteArray();
        QTest::newRow("the logout") << QByteArray("POST") << "/logout" << QByteArray();
        // The value has 64 characters, the same length as the CSRF token that Session checks, so
        // it is refused for what it is and not for its shape.
        QTest::newRow("a made-up session")
            << QByteArray("GET") << "/api/players" << QByteArray(64, 'a');
    }
    void everyPathWithoutASessionIsRefused() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, cookie);
        WebBot web;
        QVERIFY(web.web.Start());
        std::vector<std::pair<QByteArray, QByteArray>> headers;
        // The cookie's name carries the port, as the real login cookie does, so the server reads
        // this value as a session id and must reject it.
        if (!cookie.isEmpty()) {
            headers.emplace_back(
                "Cookie", "quorvane_session_" + QByteArray::number(web.web.port()) + "=" + cookie);
        }
        const HttpAnswer answer = web.Request(method, path, headers);
        // Unknown paths are answered with 401 as well, not 404, so no route can be probed without
        // a session.
        QCOMPARE(answer.status, 401);
        // Callers of the API and POST requests get a JSON error object. A page request gets the
        // login form in its place.
        if (path.startsWith(QLatin1String("/api/")) || method == "POST") {
            QVERIFY(Json(answer).object().contains(QStringLiteral("error")));
        } else {
            QVERIFY(answer.body.contains("action=\"/login\""));
        }
        // A refused request must not carry a token that could then be used for a change.
        QVERIFY(!answer.body.contains("csrf-token"));
        // The Content-Security-Policy header is sent on refusals too, and it allows scripts only
        // from the page's own origin, with no inline scripts.
        QVERIFY(answer.Header("Content-Security-Policy").contains("script-src 'self'"));
        QVERIFY(!answer.Header("Content-Security-Policy").contains("unsafe-inline"));
    }

    // A token of "*" sends the session's own token (see the headers built below). A non-empty
    // origin adds an Origin header.
    void aChangeWithoutThePagesTokenIsRefused_data() {
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<QByteArray>("origin");
        QTest::addColumn<int>("status");
        QTest::newRow("no token") << QByteArray() << QByteArray() << 403;
        QTest::newRow("a wrong token") << QByteArray(64, '0') << QByteArray() << 403;
        // The right token with a foreign Origin is still refused, so the origin is checked on its
        // own.
        QTest::newRow("another site's page")
            << QByteArray("*") << QByteArray("http://evil.example") << 403;
        QTest::newRow("the page's token") << QByteArray("*") << QByteArray() << 200;
    }
    void aChangeWithoutThePagesTokenIsRefused() {
        QFETCH(QByteArray, token);
        QFETCH(QByteArray, origin);
        QFETCH(int, status);
        WebBot web;
        QVERIFY(web.web.Start());
        web.Session();
        std::vector<std::pair<QByteArray, QByteArray>> headers{{"Cookie", web.cookie}};
        if (!token.isEmpty()) {
            headers.emplace_back("X-CSRF-Token", token == "*" ? web.csrfToken : token);
        }
        if (!origin.isEmpty()) {
            headers.emplace_back("Origin", origin);
        }
        // Counts the rcon commands the simulated server has received so far, so that the
        // connection test's effect, or its absence, can be seen.
        const std::size_t before = web.sim.rcon().received().size();
        QCOMPARE(web.Request("POST", QStringLiteral("/api/test-connection"), headers).status,
                 status);
        if (status == 200) {
            // The connection test runs after the answer, so the count is polled, by default for up
            // to five seconds.
            QTRY_VERIFY(web.sim.rcon().received().size() > before);
        } else {
            // A refused change has no effect: the connection test never asks the server.
            QTest::qWait(300);
            QCOMPARE(web.sim.rcon().received().size(), before);
        }
        // The logout form carries its token as a field.
        QCOMPARE(web.Request("POST", QStringLiteral("/logout"), {{"Cookie", web.cookie}},
                             "csrf=" + QByteArray(64, '0'))
                     .status,
                 403);
        // With the right field the logout redirects with 303, after the wrong one left the session
        // alive.
        QCOMPARE(web.Request("POST", QStringLiteral("/logout"), {{"Cookie", web.cookie}},
                             "csrf=" + web.csrfToken)
                     .status,
                 303);
        // After the logout the same cookie no longer opens the API.
        QCOMPARE(web.Get(QStringLiteral("/api/players")).status, 401);
    }

    // The wrong password is what the right one would become if its '+' were read as a blank. A 401
    // here therefore also shows that the form's '+' and '%2B' are told apart.
    void theLoginGivesAStrictCookieAndWrongPasswordsAreSlowed() {
        WebBot web;
        QVERIFY(web.web.Start());
        for (int i = 0; i < LoginThrottle::kWrongPerMinute; ++i) {
            const HttpAnswer wrong = web.LogIn(QStringLiteral("pa ss w&rd=7"));
            QCOMPARE(wrong.status, 401);
            // A failed login sets no cookie.
            QVERIFY(wrong.Header("Set-Cookie").isEmpty());
        }
        // The sixth try within the minute is not even checked, the right password neither.
        const HttpAnswer refused = web.LogIn();
        // Retry-After gives a positive number of seconds to wait.
        QCOMPARE(refused.status, 429);
        QVERIFY(refused.Header("Retry-After").toInt() > 0);
        QVERIFY(refused.Header("Set-Cookie").isEmpty());

        // The second bot has its own WebFront and so its own throttle. Its login from the same
        // address as the refused one succeeds.
        WebBot other;
        QVERIFY(other.web.Start());
        const HttpAnswer login = other.LogIn();
        QCOMPARE(login.status, 303);
        const QByteArray cookie = login.Header("Set-Cookie");
        // The name ends in the port, so bots on different ports of one host set cookies with
        // different names.
        QVERIFY(
            cookie.startsWith("quorvane_session_" + QByteArray::number(other.web.port()) + "="));
        QVERIFY(cookie.contains("; HttpOnly"));
        QVERIFY(cookie.contains("; SameSite=Strict"));
        // 43200 seconds is twelve hours, the same span that aSessionEndsAfterTwelveHours checks on
        // WebSessions.
        QVERIFY(cookie.contains("; Max-Age=43200"));
        QVERIFY(!cookie.contains("Secure"));  // plain HTTP on loopback
    }

    void theThrottleForgetsAfterAMinute() {
        LoginThrottle throttle;
        auto now = LoginThrottle::Clock::now();
        // The lambda captures now by reference, so each step of now below moves the throttle's
        // clock.
        throttle.SetClockForTests([&now] { return now; });
        for (int i = 0; i < LoginThrottle::kWrongPerMinute; ++i) {
            // Before each wrong try no wait is due. The fifth is the limit, so it is still
            // checked.
            QCOMPARE(throttle.WaitFor("10.0.0.1").count(), 0);
            throttle.Wrong("10.0.0.1");
            // The tries are one second apart, so the loop ends kWrongPerMinute seconds after the
            // first one.
            now += std::chrono::seconds(1);
        }
        // The first wrong one is five seconds old: 55 to go.
        QCOMPARE(throttle.WaitFor("10.0.0.1").count(), 55);
        // The count is kept per address.
        QCOMPARE(throttle.WaitFor("10.0.0.2").count(), 0);  // another address
        now += std::chrono::seconds(55);
        // At exactly 60 seconds after the first wrong try it no longer counts. Only four remain in
        // the minute, below the limit, so the wait is 0.
        QCOMPARE(throttle.WaitFor("10.0.0.1").count(), 0);
    }

    void aSessionEndsAfterTwelveHours() {
        WebSessions sessions;
        auto now = WebSessions::Clock::now();
        sessions.SetClockForTests([&now] { return now; });
        const std::string id = sessions.Create().id;
        // Two sessions never share an id.
        QVERIFY(id != sessions.Create().id);
        now += std::chrono::hours(12) - std::chrono::seconds(1);
        // One second short of twelve hours the session is still found.
        QVERIFY(sessions.Find(id));
        now += std::chrono::seconds(1);
        // At exactly twelve hours the session has ended.
        QVERIFY(!sessions.Find(id));
    }

    void thePasswordIsKeptOnlyAsItsHashAndNeverSent() {
        WebBot web;
        const std::string password = "Tr0ub4dor&3 secret";
        // The password is fed as standard input through a temporary file ending in a newline, and
        // rewound so the command reads it from the start.
        std::FILE* in = std::tmpfile();
        std::fputs((password + "\n").c_str(), in);
        std::rewind(in);
        std::FILE* out = std::tmpfile();
        const std::optional<int> result =
            RunWebPasswordCommand({QStringLiteral("Quorvane"), QStringLiteral("--web-password"),
                                   QStringLiteral("--config"), web.folder.path()},
                                  "/nonexistent", in, out, out);
        std::fclose(in);
        std::fclose(out);
        QCOMPARE(result, std::optional<int>(0));

        QVERIFY(web.web.Start());
        // The fixture's password is gone; the new one counts at once.
        QCOMPARE(web.LogIn().status, 401);
        web.Session(QString::fromStdString(password));
        std::vector<HttpAnswer> answers;
        // Every page and API route the session can reach is fetched, then a right and a wrong
        // login, and each answer is searched below.
        for (const char* path : {"/", "/log", "/journal", "/api/overview", "/api/status",
                                 "/api/journal", "/api/players"}) {
            answers.push_back(web.Get(QString::fromLatin1(path)));
        }
        answers.push_back(web.LogIn(QString::fromStdString(password)));
        answers.push_back(web.LogIn(QStringLiteral("wrong")));

        const QByteArray secret = QByteArray::fromStdString(password);
        // Neither a body nor any header value may carry the password or the hash's algorithm name.
        for (const HttpAnswer& answer : answers) {
            QVERIFY(!answer.body.contains(secret));
            for (const auto& header : answer.headers) {
                QVERIFY(!header.second.contains(secret));
            }
            QVERIFY(!answer.body.contains("argon2id"));
        }
        // The plaintext must not turn up in any file of the folder, settings and logs included.
        QVERIFY(!AllFileBytes(web.folder.path()).contains(secret));
        // The settings hold the password only as an argon2id hash string.
        QVERIFY(ReadBytes(web.Path("settings.txt")).find("\"web_password_hash\",\"$argon2id$") !=
                std::string::npos);
    }

    // A status of 401 marks a path that climbs out with "..". The test below also accepts 404 for
    // it.
    void onlyTheProgramsOwnFilesAreServed_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::newRow("the script") << "/static/app.js" << 200;
        QTest::newRow("the style") << "/static/app.css" << 200;
        QTest::newRow("up and out of the files") << "/static/../settings.txt" << 401;
        // The escaped dots are not resolved by the client, so the server sees them itself and
        // answers 404.
        QTest::newRow("up, escaped") << "/static/%2e%2e/settings.txt" << 404;
        QTest::newRow("up from a file") << "/static/app.js/../../settings.txt" << 401;
        QTest::newRow("the settings by name") << "/static/settings.txt" << 404;
        QTest::newRow("a file beside the program") << "/settings.txt" << 404;
        QTest::newRow("the folder") << "/static/" << 404;
    }
    void onlyTheProgramsOwnFilesAreServed() {
        QFETCH(QString, path);
        QFETCH(int, status);
        WebBot web;
        QVERIFY(web.web.Start());
        web.Session();
        const HttpAnswer answer = web.Get(path);
        // A path that climbs out is taken as the client resolves it; either way no file of the
        // folder comes back.
        QVERIFY2(answer.status == status || (status == 401 && answer.status == 404),
                 QByteArray::number(answer.status));
        // settings.txt names the folder; nothing of it may come back.
        QVERIFY(!answer.body.contains(web.folder.path().toUtf8()));
        QVERIFY(!answer.body.contains("argon2id"));
        if (status == 200) {
            // The Content-Type follows the suffix. More than 1000 bytes rules out an empty or stub
            // file.
            QVERIFY(answer.Header("Content-Type")
                        .startsWith(path.endsWith(QLatin1String(".js")) ? "text/javascript"
                                                                        : "text/css"));
            QVERIFY(answer.body.size() > 1000);
        }
    }

    void thePlayersComeFromTheServersStatus() {
        WebBot web;
        QVERIFY(web.web.Start());
        web.bot.core.StartCore();
        // The core has to be running for the tick below to ask the server for its status.
        QVERIFY(web.bot.switches.CoreActive);
        // One name is HTML markup and the other has color codes. Both must come back exactly as
        // the server knows them.
        const int hostile = web.sim.Join("<img src=x onerror=alert(1)>");
        const int plain = web.sim.Join("^1Plain ^7Name");
        web.Session();
        // Before any tick the list is empty: a request does not fetch the status itself.
        QCOMPARE(web.Get(QStringLiteral("/api/players")).body, QByteArray("[]"));
        // Asked at the next tick, because a page looks.
        web.bot.masterTimer.Tick();
        const QJsonArray players = Json(web.Get(QStringLiteral("/api/players"))).array();
        QCOMPARE(players.size(), 2);
        // Each player is matched to the simulated one by slot. Name, guid, ping and score must be
        // equal, with the name left unchanged.
        for (const QJsonValue& value : players) {
            const QJsonObject player = value.toObject();
            const sim::Player* simPlayer = web.sim.PlayerAt(player[QStringLiteral("slot")].toInt());
            QVERIFY(simPlayer);
            QCOMPARE(player[QStringLiteral("name")].toString().toStdString(), simPlayer->name);
            QCOMPARE(player[QStringLiteral("guid")].toString().toStdString(), simPlayer->guid);
            QCOMPARE(player[QStringLiteral("ping")].toInt(), simPlayer->ping);
            QCOMPARE(player[QStringLiteral("score")].toInt(), simPlayer->score);
        }
        // The two joins got different slots, so both players were checked.
        QVERIFY(hostile != plain);
        // The overview repeats the server's hostname, its map, the core state and the same players
        // array.
        const QJsonObject overview = Json(web.Get(QStringLiteral("/api/overview"))).object();
        QCOMPARE(overview[QStringLiteral("server")].toString().toStdString(),
                 web.sim.options().hostname);
        QCOMPARE(overview[QStringLiteral("map")].toString().toStdString(), web.sim.mapName());
        QVERIFY(overview[QStringLiteral("core")].toObject()[QStringLiteral("running")].toBool());
        QCOMPARE(overview[QStringLiteral("players")].toArray(), players);
        // Within ten seconds of the last, a tick does not ask again.
        const std::size_t asked = web.sim.rcon().received().size();
        // A tick right after the last query sends nothing more to the server.
        web.bot.masterTimer.Tick();
        QCOMPARE(web.sim.rcon().received().size(), asked);
    }

    // The page's players carry the score too.
    void statusRepliesAreRead_data() {
        // Each row gives a raw rcon reply, whether it reads as a status, and the players expected
        // from it.
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("isStatus");
        QTest::addColumn<QStringList>("players");  // "slot|score|ping|name|guid|address"
        // "Hans^7" is read as "Hans" and "two  blanks^7" as "two  blanks": the trailing ^7 goes,
        // the double blank stays. A guid of 0 is kept as written.
        QTest::newRow("Call of Duty 2, guids listed")
            << "map: mp_toujane\n"
               "num score ping guid   name            lastmsg address               qport rate\n"
               "--- ----- ---- ------ --------------- ------- --------------------- ----- -----\n"
               "  0     5   48 123456 Hans^7                0 10.0.0.5:28960        4711 25000\n"
               "  3    -2  999 0 two  blanks^7              50 10.0.0.6:28960        17 5000\n\n"
            << true
            << QStringList{"0|5|48|Hans|123456|10.0.0.5:28960",
                           "3|-2|999|two  blanks|0|10.0.0.6:28960"};
        // Without a guid column the guid is empty. The ping "CNCT" is kept as text, and of
        // "^1Red^7 Baron^7" only the last ^7 goes.
        QTest::newRow("Call of Duty, no guids, a player connecting")
            << "map: mp_harbor\n"
               "num score ping name            lastmsg address               qport rate\n"
               "--- ----- ---- --------------- ------- --------------------- ----- -----\n"
               "  1     0 CNCT ^1Red^7 Baron^7         33 bot                   1 5000\n\n"
            << true << QStringList{"1|0|CNCT|^1Red^7 Baron||bot"};
        // A header with no player rows is still a status, with an empty list.
        QTest::newRow("an empty server")
            << "map: mp_harbor\nnum score ping name lastmsg address qport rate\n--- -----\n\n"
            << true << QStringList{};
        // A reply without the status layout gives no value at all, unlike the empty list of a
        // server with no players.
        QTest::newRow("no status at all") << "RCON_TIMEOUT" << false << QStringList{};
    }
    void statusRepliesAreRead() {
        QFETCH(QString, reply);
        QFETCH(bool, isStatus);
        QFETCH(QStringList, players);
        const std::optional<std::vector<StatusPlayer>> status =
            ParseStatusPlayers(reply.toStdString());
        QCOMPARE(status.has_value(), isStatus);
        if (!status) {
            return;
        }
        QStringList read;
        for (const StatusPlayer& p : *status) {
            // Writes each player in the column's slot|score|ping|name|guid|address form. Slot and
            // score are numbers, and the other four go through one multi-arg call.
            read << QStringLiteral("%1|%2|%3|%4|%5|%6")
                        .arg(p.slot)
                        .arg(p.score)
                        .arg(QString::fromStdString(p.ping), QString::fromStdString(p.name),
                             QString::fromStdString(p.guid), QString::fromStdString(p.address));
        }
        QCOMPARE(read, players);
    }

    void theLiveLogPushesNewLinesToPagesWithASession() {
        WebBot web;
        QVERIFY(web.web.Start());
        web.Session();
        const QString origin = web.Base();
        const auto open = [&](const QByteArray& cookie, const QString& pageOrigin) {
            // The QWebSocket's origin is sent as the Origin header of the handshake.
            auto socket = std::make_unique<QWebSocket>(pageOrigin);
            QNetworkRequest request(
                QUrl(QStringLiteral("ws://127.0.0.1:%1/api/live").arg(web.web.port())));
            if (!cookie.isEmpty()) {
                request.setRawHeader("Cookie", cookie);
            }
            socket->open(request);
            return socket;
        };
        // One socket has a session and the page's origin. The second has no cookie. The third has
        // a session but a foreign origin.
        auto live = open(web.cookie, origin);
        auto stranger = open({}, origin);
        auto otherSite = open(web.cookie, QStringLiteral("http://evil.example"));
        QStringList heard;
        QStringList heardByStrangers;
        QObject::connect(live.get(), &QWebSocket::textMessageReceived,
                         [&heard](const QString& message) { heard << message; });
        for (QWebSocket* s : {stranger.get(), otherSite.get()}) {
            QObject::connect(s, &QWebSocket::textMessageReceived,
                             [&heardByStrangers](const QString& m) { heardByStrangers << m; });
        }
        // Only the socket with a session and the right origin is waited for. The line is sent only
        // once it is connected, so it cannot be missed.
        QTRY_COMPARE(live->state(), QAbstractSocket::ConnectedState);
        web.feed.display("> Kicked <b>Name</b> for \"x\"");
        QTRY_COMPARE(heard.size(), 1);
        const QJsonObject line = QJsonDocument::fromJson(heard.first().toUtf8()).object();
        // The text arrives unchanged, markup and quotes included, in a JSON object that also
        // carries a time.
        QCOMPARE(line[QStringLiteral("text")].toString(),
                 QStringLiteral("> Kicked <b>Name</b> for \"x\""));
        QVERIFY(!line[QStringLiteral("time")].toString().isEmpty());
        // The server closes both other sockets, and neither of them heard the line before that.
        QTRY_COMPARE(stranger->state(), QAbstractSocket::UnconnectedState);
        QTRY_COMPARE(otherSite->state(), QAbstractSocket::UnconnectedState);
        QVERIFY(heardByStrangers.isEmpty());
        // The line is kept for a page opened later, and the overview shows it as the last error.
        const QJsonArray kept = Json(web.Get(QStringLiteral("/api/status"))).array();
        QCOMPARE(kept.last().toObject()[QStringLiteral("text")], line[QStringLiteral("text")]);
        const QJsonObject core = Json(web.Get(QStringLiteral("/api/overview")))
                                     .object()[QStringLiteral("core")]
                                     .toObject();
        QCOMPARE(core[QStringLiteral("lastError")].toObject()[QStringLiteral("text")],
                 line[QStringLiteral("text")]);
        // A logout closes the session's live pages.
        QCOMPARE(web.Request("POST", QStringLiteral("/logout"), {{"Cookie", web.cookie}},
                             "csrf=" + web.csrfToken)
                     .status,
                 303);
        // The session's socket closes after the logout's 303.
        QTRY_COMPARE(live->state(), QAbstractSocket::UnconnectedState);
    }

    void theConnectionTestAnswersAndTheLoginIsJournalledAsWeb() {
        WebBot web;
        QVERIFY(web.web.Start());
        web.Session();
        // The POST only starts the test. Its state is then polled through GET until it reads
        // "done".
        QCOMPARE(web.Post(QStringLiteral("/api/test-connection")).status, 200);
        QJsonObject state;
        QTRY_VERIFY((state = Json(web.Get(QStringLiteral("/api/test-connection")))
                                 .object())[QStringLiteral("state")] == QStringLiteral("done"));
        QVERIFY(state[QStringLiteral("result")].toString().contains(
            QString::fromStdString(web.sim.options().hostname)));
        // The result is also written to the status log through the feed.
        QVERIFY(web.feed.lines().back().text.startsWith(QLatin1String("Test connection: ")));

        // Only the login from Session is journalled under "web" at this point, with the client's
        // address.
        const QJsonObject journal = Json(web.Get(QStringLiteral("/api/journal?kind=web"))).object();
        QVERIFY(journal[QStringLiteral("kinds")].toArray().contains(QStringLiteral("web")));
        const QJsonArray entries = journal[QStringLiteral("entries")].toArray();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].toObject()[QStringLiteral("why")],
                 QStringLiteral("logged in from 127.0.0.1"));
        // Filtering by another kind gives no entries.
        QCOMPARE(Json(web.Get(QStringLiteral("/api/journal?kind=kicked")))
                     .object()[QStringLiteral("entries")]
                     .toArray()
                     .size(),
                 0);
        // A since far in the future leaves nothing, so entries are filtered by their time too.
        QCOMPARE(Json(web.Get(QStringLiteral("/api/journal?kind=web&since=2999-01-01T00:00")))
                     .object()[QStringLiteral("entries")]
                     .toArray()
                     .size(),
                 0);
    }

    void settingsAreCheckedSavedAndAppliedAsTheWindowDoes() {
        WebBot web;
        QVERIFY(web.web.Start());
        web.bot.core.StartCore();
        web.Session();
        const QJsonObject settings = Json(web.Get(QStringLiteral("/api/settings"))).object();
        QStringList keys;
        for (const QJsonValue& key : settings[QStringLiteral("keys")].toArray()) {
            keys << key.toObject()[QStringLiteral("key")].toString();
        }
        QVERIFY(keys.contains(QStringLiteral("chat_global_prefix")));
        // The password hash is not offered as a setting, and no trace of it appears in the whole
        // answer.
        QVERIFY(!keys.contains(QStringLiteral("web_password_hash")));
        QVERIFY(!Json(web.Get(QStringLiteral("/api/settings"))).toJson().contains("argon2id"));
        // The answer offers four list files.
        QCOMPARE(settings[QStringLiteral("lists")].toArray().size(), 4);

        const std::string before = ReadBytes(web.Path("settings.txt"));
        // Port 99999 lies above 65535. The whole post is refused with the field's name and a
        // readable message, and the valid prefix is not saved either.
        const HttpAnswer bad = web.Post(QStringLiteral("/api/settings"),
                                        "key.cod_serverport=99999&key.chat_global_prefix=x");
        QCOMPARE(bad.status, 422);
        QCOMPARE(Json(bad).object()[QStringLiteral("field")].toString(),
                 QStringLiteral("cod_serverport"));
        QVERIFY(Json(bad).object()[QStringLiteral("error")].toString().contains(
            QLatin1String("Server port")));
        QCOMPARE(ReadBytes(web.Path("settings.txt")), before);  // nothing saved

        // The prefix decodes to "^2Web^7: ", where '+' becomes the trailing blank. The %0D%0A in
        // the list becomes CRLF.
        const HttpAnswer good = web.Post(QStringLiteral("/api/settings"),
                                         "key.chat_global_prefix=%5E2Web%5E7%3A+&list.adverts.txt="
                                         "Play+fair%0D%0ANo+camping");
        QCOMPARE(good.status, 200);
        QVERIFY(ReadBytes(web.Path("settings.txt")).find("\"chat_global_prefix\",\"^2Web^7: \"") !=
                std::string::npos);
        // The list file gets no line break after its last line.
        QCOMPARE(ReadBytes(web.Path("adverts.txt")), std::string("Play fair\r\nNo camping"));
        // The core restarts with the saved files, as after the window's Apply.
        QTRY_VERIFY_WITH_TIMEOUT(
            web.bot.switches.CoreActive && web.bot.loaded.chat_global_prefix == "^2Web^7: ", 10000);
        // Entries come newest first, so the settings change is at index 0.
        const QJsonArray entries = Json(web.Get(QStringLiteral("/api/journal?kind=web")))
                                       .object()[QStringLiteral("entries")]
                                       .toArray();
        QVERIFY(entries[0].toObject()[QStringLiteral("why")].toString().startsWith(
            QLatin1String("applied the settings, changed: chat_global_prefix, adverts.txt")));
    }

    void bansAreListedLiftedAndAddedFromThePage() {
        WebBot web;
        QVERIFY(web.web.Start());
        web.bot.core.StartCore();
        web.Session();
        // The name is sent as escaped markup, with a guid, a duration of two hours and a reason.
        QCOMPARE(web.Post(QStringLiteral("/api/bans/add"),
                          "name=%3Cb%3ECheater%3C%2Fb%3E&guid=4711&duration=2h&reason=aimbot")
                     .status,
                 200);
        // "soon" is not a duration, so the ban is refused with 422 and not added.
        QCOMPARE(web.Post(QStringLiteral("/api/bans/add"), "name=Other&duration=soon").status, 422);
        const QJsonArray bans = Json(web.Get(QStringLiteral("/api/bans"))).array();
        QCOMPARE(bans.size(), 1);
        const QJsonObject ban = bans[0].toObject();
        // The name is stored exactly as sent, markup included.
        QCOMPARE(ban[QStringLiteral("name")].toString(), QStringLiteral("<b>Cheater</b>"));
        QCOMPARE(ban[QStringLiteral("reason")].toString(), QStringLiteral("aimbot"));
        QVERIFY(!ban[QStringLiteral("until")].toString().isEmpty());
        // The ban holds at the player's next join.
        QVERIFY(web.bot.badWords.Book().Find(PlayerRef(3, "<b>Cheater</b>", "4711"),
                                             "<b>cheater</b>", std::chrono::system_clock::now()));

        // The ban's id comes from the list and is sent as a form field.
        const QByteArray lift = "id=" + QByteArray::number(ban[QStringLiteral("id")].toInteger());
        QCOMPARE(web.Post(QStringLiteral("/api/bans/lift"), lift).status, 200);
        // The second lift finds no ban and answers 404.
        QCOMPARE(web.Post(QStringLiteral("/api/bans/lift"), lift).status, 404);
        QCOMPARE(Json(web.Get(QStringLiteral("/api/bans"))).array().size(), 0);
        const QJsonArray entries = Json(web.Get(QStringLiteral("/api/journal?kind=web")))
                                       .object()[QStringLiteral("entries")]
                                       .toArray();
        // Newest first: the lift comes before the ban it lifted.
        QCOMPARE(entries[0].toObject()[QStringLiteral("why")].toString(),
                 QStringLiteral("lifted the ban of <b>Cheater</b>"));
        QVERIFY(entries[1].toObject()[QStringLiteral("why")].toString().startsWith(
            QLatin1String("banned <b>Cheater</b> (guid 4711) for 2 hours")));
    }

    void journalLinesAreReadBackAsWritten() {
        // The name holds a tab, a backslash, CR and LF, and the reason a tab. All of them must
        // survive the line format unchanged.
        const JournalEntry entry{ActionKind::Kicked, 4, "Tab\there\\ and\r\nbreaks", "why\tnot"};
        const std::optional<JournalRecord> record =
            ReadJournalLine(JournalLine(entry, QDateTime::currentDateTime()));
        QVERIFY(record);
        // Kind and slot are read back as text: "kicked" and "4".
        QCOMPARE(record->kind, std::string("kicked"));
        QCOMPARE(record->slot, std::string("4"));
        QCOMPARE(record->name, entry.name);
        QCOMPARE(record->why, entry.why);
        // A line of another shape gives no record.
        QVERIFY(!ReadJournalLine("a line\tof another shape"));
    }

    // Away from loopback the page is served over TLS or not at all.
    void tlsIsRequiredAwayFromLoopback() {
        {
            // Bound to every address without a certificate, the page does not start and says so in
            // the status log. The scope ends here, which frees that bot's folder and port before
            // the next one.
            WebBot web({{"web_address", "0.0.0.0"}});
            QVERIFY(!web.web.Start());
            QVERIFY(web.feed.lines().back().text.contains(QLatin1String("only over TLS")));
        }
        WebBot web({{"web_address", "0.0.0.0"}});
        const std::string certificate = web.Path("web.crt");
        const std::string privateKey = web.Path("web.key");
        QProcess openssl;
        openssl.start(
            QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
             QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
             QString::fromStdString(privateKey), QStringLiteral("-out"),
             QString::fromStdString(certificate), QStringLiteral("-days"), QStringLiteral("1"),
             QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")});
        QVERIFY(openssl.waitForFinished(60000));
        QCOMPARE(openssl.exitCode(), 0);
        // The certificate and key paths are set on a SettingsStore reading the same settings.txt,
        // before Start.
        SettingsStore settings;
        settings.SetPath(web.Path("settings.txt"));
        settings.ReadSettingsFile();
        settings.Set(key::web_tls_certificate, certificate);
        settings.Set(key::web_tls_key, privateKey);
        QVERIFY(web.web.Start());

        // Plain HTTP gets no answer.
        QCOMPARE(web.LogIn().status, 0);
        // The same login over https, with redirects not followed, so the 303 and its cookie can be
        // read.
        QNetworkRequest request(
            QUrl(QStringLiteral("https://127.0.0.1:%1/login").arg(web.web.port())));
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-www-form-urlencoded"));
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        std::unique_ptr<QNetworkReply> reply(
            web.http.post(request, WebBot::PasswordForm(QString::fromUtf8(kWebPassword))));
        // The certificate is self-signed, so its errors are ignored on this reply.
        reply->ignoreSslErrors();  // the test's own certificate
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 20000);
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 303);
        // Over TLS the cookie gets Secure, unlike the plain-HTTP login above.
        QVERIFY(reply->rawHeader("Set-Cookie").contains("; Secure"));
    }
};

// QTEST_MAIN creates the application and runs every private slot in turn. The .moc include is
// needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestWebFront)
#include "test_web_front.moc"
