/*
 * Serves the bot's web page. Start reads the settings and opens a WebServer that sends plain
 * requests to Handle and WebSocket upgrades to AcceptLivePage. Handle serves static files first,
 * then checks the origin of posts, the session cookie and, for posts, the CSRF token, before
 * passing on to the login, logout, API or page handlers. New status lines reach open live pages
 * from StatusFeed's LineAdded signal through PushLine. Each log poll of the master timer also
 * advances ControlTurns and the player watch. Sessions, the login throttle and the list of live
 * pages are state shared by these paths.
 */
#include "bot/web/WebFront.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QWebSocket>

#include "bot/app/ApplySequence.h"
#include "bot/app/Bot.h"
#include "bot/core/BotError.h"
#include "bot/core/Conversions.h"
#include "bot/core/SettingKeys.h"
#include "bot/core/TextFiles.h"
#include "bot/rcon/MessageVariables.h"
#include "bot/web/PasswordHash.h"
#include "bot/web/StatusFeed.h"
#include "bot/web/WebPages.h"
#include "bot/web/WebRecords.h"
#include "bot/web/WebResponses.h"
#include "bot/web/WebSettings.h"

namespace quorvane {
namespace {

// Limits the entries JournalEntries returns, counted after filtering, from the newest line
// backward.
constexpr int kNewestJournalEntries = 500;

// Status defaults to 200. Only ServeStatic's successful responses set the last WebResponse field
// to true; every response built here passes false.
WebResponse HtmlResponse(QByteArray html, int status = 200) {
    return {status, "text/html; charset=utf-8", std::move(html), {}, false};
}

// A 303 makes the browser follow with a GET to location; it is used after the login and logout
// posts.
WebResponse SeeOther(const char* location) {
    return {303, {}, {}, {{"Location", location}}, false};
}

// The value of one cookie of a Cookie header.
QByteArray CookieValue(const QByteArray& header, const QByteArray& name) {
    // Example: header "a=1; quorvane_session_8080=xyz" splits on ';', trims to
    // "quorvane_session_8080=xyz" and returns "xyz". A pair with no '=', or one that starts with
    // '=', is skipped. The first matching name wins, and no match gives an empty array.
    for (const QByteArray& pair : header.split(';')) {
        const QByteArray trimmed = pair.trimmed();
        const qsizetype equals = trimmed.indexOf('=');
        if (equals > 0 && trimmed.left(equals) == name) {
            return trimmed.mid(equals + 1);
        }
    }
    return {};
}

// An IPv4 address is one address however the socket names it.
std::string AddressKey(const QHostAddress& address) {
    bool isIpv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIpv4);
    return (isIpv4 ? QHostAddress(ipv4) : address).toString().toStdString();
}

struct StaticFile {
    const char* path;
    const char* resource;
    const char* type;
};
// Only these two paths are served from the Qt resources; any other path under /static/ gets 404.
constexpr StaticFile kStaticFiles[] = {
    {"/static/app.js", ":/web/app.js", "text/javascript; charset=utf-8"},
    {"/static/app.css", ":/web/app.css", "text/css; charset=utf-8"},
};

WebResponse ServeStatic(const QString& path) {
    for (const StaticFile& file : kStaticFiles) {
        if (path == QLatin1String(file.path)) {
            QFile resource(QString::fromLatin1(file.resource));
            // A listed file that cannot be opened also falls through to 404.
            if (resource.open(QIODevice::ReadOnly)) {
                return {200, file.type, resource.readAll(), {}, true};
            }
        }
    }
    return {404, "text/plain; charset=utf-8", "Not found\n", {}, false};
}

// Closes a live page's socket without hearing from it again. The close waits for the event loop:
// the socket may be in the middle of its own signal.
void ClosePage(std::unique_ptr<QWebSocket>& socket,
               QWebSocketProtocol::CloseCode code = QWebSocketProtocol::CloseCodeNormal) {
    // Released first, so the unique_ptr (often in an entry of livePages_ about to be erased) does
    // not delete the socket. disconnect() cuts every connection from it, including
    // AcceptLivePage's disconnected handler, so nothing looks the socket up again.
    QWebSocket* raw = socket.release();
    raw->disconnect();
    // Queued, so the close and deleteLater run after the current signal handler has returned.
    QMetaObject::invokeMethod(
        raw,
        [raw, code] {
            raw->close(code);
            raw->deleteLater();
        },
        Qt::QueuedConnection);
}

QJsonObject LineJson(const StatusLine& line) {
    return {{QStringLiteral("time"), line.time}, {QStringLiteral("text"), line.text}};
}

QJsonValue PingJson(const std::string& ping) {
    bool number = false;
    // A ping like "45" becomes the number 45. Anything that does not parse as an int stays a
    // string.
    const int value = QString::fromStdString(ping).toInt(&number);
    return number ? QJsonValue(value) : QJsonValue(QString::fromStdString(ping));
}

QJsonArray PlayersJson(const std::vector<StatusPlayer>& players) {
    QJsonArray array;
    for (const StatusPlayer& player : players) {
        array.append(QJsonObject{
            {QStringLiteral("slot"), player.slot},
            {QStringLiteral("name"), QString::fromStdString(player.name)},
            {QStringLiteral("guid"), QString::fromStdString(player.guid)},
            // A number, or the server's word while the player connects ("CNCT").
            {QStringLiteral("ping"), PingJson(player.ping)},
            {QStringLiteral("score"), player.score},
        });
    }
    return array;
}

}  // namespace

WebFront::WebFront(Bot& bot, StatusFeed& feed)
    : bot_(bot),
      feed_(feed),
      turns_(bot),
      players_(bot),
      connectionTest_(bot, turns_, [this](const StatusText& msg) { display(msg); }) {
    // From now on the feed converts message texts with the bot's own code page instead of the
    // default.
    feed_.SetCodePage(&bot_.codePage);
    auto& afterPoll = bot_.masterTimer.AfterLogPoll;
    // Chains onto whatever AfterLogPoll held. The earlier handler runs first with the same grew
    // flag, then ControlTurns and the player watch get their turn after each log poll. The old
    // value is captured by copy, so it stays callable after the member is replaced.
    afterPoll = [this, next = afterPoll](bool grew) {
        if (next) {
            next(grew);
        }
        turns_.AfterPoll();
        players_.AfterPoll();
    };
    // Every line the feed stores is also pushed to the open live pages.
    connect(&feed_, &StatusFeed::LineAdded, this, &WebFront::PushLine);
}

WebFront::~WebFront() {
    // A live page's socket belongs to the server's WebSocket side, which deletes it with itself;
    // deleting it here first broke the heap in Qt 6.4.
    for (LivePage& page : livePages_) {
        // Only this object's connections are cut, so the disconnected lambda, which captures this,
        // cannot run after destruction. release keeps the unique_ptr from deleting the socket.
        page.socket->disconnect(this);
        page.socket.release();
    }
}

void WebFront::display(const StatusText& msg) {
    feed_.display(msg);
}

void WebFront::Journal(const std::string& what) {
    // Web actions carry no slot (-1) and no player name.
    bot_.actions.journal().Append(JournalEntry{ActionKind::Web, -1, {}, what});
}

bool WebFront::Start() {
    // Start returns false without a message when settings.txt is missing or web serving is
    // switched off. Every other failure reports why in the status log and resets port_ to 0.
    SettingsStore settings;
    settings.SetPath(bot_.core.SettingsPath());
    QString address;
    QHostAddress host;
    std::string certificatePath;
    std::string keyPath;
    try {
        if (!FileExists(settings.path())) {
            return false;
        }
        settings.ReadSettingsFile();
        if (!ToSwitch(settings.Get(key::web_enabled))) {
            return false;
        }
        address = QString::fromStdString(settings.Get(key::web_address));
        // A port that is not a number throws a BotError and lands in the catch below, like a
        // failed read. A web_port of 0 reaches listen, which picks a free port.
        port_ = static_cast<quint16>(ToPortNumber(settings.Get(key::web_port)));
        certificatePath = settings.Get(key::web_tls_certificate);
        keyPath = settings.Get(key::web_tls_key);
        passwordHash_ = settings.Get(key::web_password_hash);
    } catch (const BotError& error) {
        display("> The web page is not served: " + StatusText::FromSystem(settings.path()) + ": " +
                error.description());
        port_ = 0;
        return false;
    }
    if (!host.setAddress(address)) {
        display("> The web page is not served: web_address \"" + address.toStdString() +
                "\" is no IP address");
        port_ = 0;
        return false;
    }
    // Setting either TLS path asks for TLS. Away from loopback both paths must be set, or nothing
    // is served.
    tls_ = !certificatePath.empty() || !keyPath.empty();
    if (!host.isLoopback() && (certificatePath.empty() || keyPath.empty())) {
        display("> The web page is not served: on " + address.toStdString() +
                ", which is not this machine's loopback, it is served only over TLS; set "
                "web_tls_certificate and web_tls_key");
        port_ = 0;
        return false;
    }
    auto server = std::make_unique<WebServer>(
        [this](const WebRequest& request) { return Handle(request); },
        [this](std::unique_ptr<QWebSocket> socket) { AcceptLivePage(std::move(socket)); }, this);
    if (tls_) {
        QFile certificateFile(QFile::decodeName(QByteArray::fromStdString(certificatePath)));
        QFile keyFile(QFile::decodeName(QByteArray::fromStdString(keyPath)));
        if (!certificateFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
            display("> The web page is not served: cannot read " +
                    StatusText::FromSystem(certificateFile.isOpen() ? keyPath : certificatePath));
            port_ = 0;
            return false;
        }
        const QSslCertificate certificate(certificateFile.readAll(), QSsl::Pem);
        const QByteArray keyText = keyFile.readAll();
        // The key's algorithm is not stated, so RSA is tried first and EC only when that gives a
        // null key.
        QSslKey key(keyText, QSsl::Rsa, QSsl::Pem);
        if (key.isNull()) {
            key = QSslKey(keyText, QSsl::Ec, QSsl::Pem);
        }
        if (certificate.isNull() || key.isNull()) {
            display("> The web page is not served: " +
                    StatusText::FromSystem(certificate.isNull() ? certificatePath : keyPath) +
                    " holds no PEM " + (certificate.isNull() ? "certificate" : "RSA or EC key"));
            port_ = 0;
            return false;
        }
        server->sslSetup(certificate, key);
    }
    // listen returns the port actually bound, or 0 on failure.
    const quint16 listening = server->listen(host, port_);
    if (listening == 0) {
        display("> The web page is not served: cannot listen on " + address.toStdString() +
                " port " + std::to_string(port_));
        port_ = 0;
        return false;
    }
    // Example: web_port 0 with listen binding 50123 makes port_ 50123, which then goes into the
    // URL below and into CookieName.
    port_ = listening;
    server_ = std::move(server);
    const std::string hostText = host.protocol() == QAbstractSocket::IPv6Protocol
                                     ? "[" + address.toStdString() + "]"
                                     : address.toStdString();
    display(std::string("Web page at ") + (tls_ ? "https://" : "http://") + hostText + ":" +
            std::to_string(port_) + "/");
    // Serving goes on without a hash. PasswordMatches refuses an empty hash, so no login succeeds
    // until a password is set.
    if (passwordHash_.empty()) {
        display("> The web page has no password yet: set one with --web-password");
    }
    return true;
}

QByteArray WebFront::CookieName() const {
    // Browsers keep cookies per host, not per port: two bots on one machine keep one each.
    return "quorvane_session_" + QByteArray::number(port_);
}

const WebSession* WebFront::SessionOf(const QByteArray& cookieHeader) {
    const QByteArray id = CookieValue(cookieHeader, CookieName());
    // A missing cookie and an unknown id both mean not logged in.
    return id.isEmpty() ? nullptr : sessions_.Find(id.toStdString());
}

bool WebFront::SameOrigin(const QByteArray& origin, const QByteArray& host) const {
    // Browsers send Origin with every POST and WebSocket; a script of another site cannot forge it.
    return origin.isEmpty() || origin == (tls_ ? "https://" : "http://") + host;
}

WebResponse WebFront::Handle(const WebRequest& request) {
    // Static files come before any session check, so the login page can load its script and style.
    if (request.path.startsWith(QLatin1String("/static/"))) {
        return ServeStatic(request.path);
    }
    const bool post = request.method == "POST";
    // Cross-site posts are refused even to /login, before any password is checked or counted.
    if (post && !SameOrigin(request.header("Origin"), request.header("Host"))) {
        return JsonError(403, QStringLiteral("This request comes from another site"));
    }
    if (request.path == QLatin1String("/login")) {
        if (post) {
            return Login(request);
        }
        return HtmlResponse(LoginPageHtml({}));
    }
    const bool api = request.path.startsWith(QLatin1String("/api/"));
    const WebSession* session = SessionOf(request.header("Cookie"));
    if (!session) {
        // API calls and posts get a JSON 401 that a script can read; a browser GET gets the login
        // page itself.
        if (api || post) {
            return JsonError(401, QStringLiteral("Log in first"));
        }
        return HtmlResponse(LoginPageHtml({}), 401);
    }
    if (post) {
        // Scripts send the token in a header; plain form posts carry it in a csrf field instead.
        // Either way it must equal the session's token.
        QByteArray token = request.header("X-CSRF-Token");
        if (token.isEmpty()) {
            token = FormField(request.body, QStringLiteral("csrf")).toLatin1();
        }
        if (!SameSecret(token.toStdString(), session->csrfToken)) {
            return JsonError(403, QStringLiteral("The page's token is missing or wrong: reload "
                                                 "the page"));
        }
    } else if (request.method != "GET" && request.method != "HEAD") {
        return JsonError(405, QStringLiteral("Not allowed"));
    }
    // Logout passes the same token check as every other post.
    if (request.path == QLatin1String("/logout") && post) {
        return Logout(request, *session);
    }
    if (api) {
        return Api(request);
    }
    // A known page asked for by POST falls through to 404.
    if (const WebPage* page = FindWebPage(request.path); page && !post) {
        return HtmlResponse(PageHtml(*page, QByteArray::fromStdString(session->csrfToken)));
    }
    return {404, "text/plain; charset=utf-8", "Not found\n", {}, false};
}

WebResponse WebFront::Login(const WebRequest& request) {
    const std::string address = AddressKey(request.remoteAddress);
    // A throttled address is refused before settings are read or any hash is computed.
    const std::chrono::seconds wait = throttle_.WaitFor(address);
    if (wait.count() > 0) {
        WebResponse refused = HtmlResponse(
            LoginPageHtml(
                QStringLiteral("Too many wrong passwords: try again in %1 s").arg(wait.count())),
            429);
        // Example: a wait of 40 s gives status 429 with Retry-After: 40.
        refused.headers.emplace_back("Retry-After", QByteArray::number(wait.count()));
        return refused;
    }
    // Read afresh, so a password set while the bot runs counts at once.
    SettingsStore settings;
    settings.SetPath(bot_.core.SettingsPath());
    try {
        // A read error is not reported; the password check below then decides.
        settings.ReadSettingsFile();
    } catch (const BotError&) {
    }
    QByteArray password = FormField(request.body, QStringLiteral("password")).toUtf8();
    const bool right = PasswordMatches(settings.Get(key::web_password_hash),
                                       std::string_view(password.constData(), password.size()));
    // The plain password is overwritten in this buffer as soon as it has been checked.
    password.fill('\0');
    if (!right) {
        // Only wrong passwords count toward the throttle, and a right one clears the address's
        // count.
        throttle_.Wrong(address);
        return HtmlResponse(LoginPageHtml(QStringLiteral("Wrong password")), 401);
    }
    throttle_.Right(address);
    const WebSession& session = sessions_.Create();
    Journal("logged in from " + address);
    WebResponse response = SeeOther("/");
    // HttpOnly hides the cookie from scripts, SameSite=Strict keeps it off requests started by
    // other sites, and Max-Age matches the session lifetime. Secure is added only under TLS, since
    // browsers would not send a Secure cookie over plain HTTP.
    QByteArray cookie = CookieName() + '=' + QByteArray::fromStdString(session.id) +
                        "; Path=/; HttpOnly; SameSite=Strict; Max-Age=" +
                        QByteArray::number(static_cast<qint64>(
                            std::chrono::seconds(WebSessions::kLifetime).count()));
    if (tls_) {
        cookie += "; Secure";
    }
    response.headers.emplace_back("Set-Cookie", cookie);
    return response;
}

WebResponse WebFront::Logout(const WebRequest& request, const WebSession& session) {
    // The id is copied before the session is ended, so the comparisons below do not read through
    // session.
    const std::string id = session.id;
    sessions_.End(id);
    // Live pages of this session close now instead of at the next status line.
    std::erase_if(livePages_, [&id](LivePage& page) {
        if (page.sessionId != id) {
            return false;
        }
        ClosePage(page.socket);
        return true;
    });
    Journal("logged out from " + AddressKey(request.remoteAddress));
    WebResponse response = SeeOther("/login");
    response.headers.emplace_back("Set-Cookie",
                                  CookieName() + "=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0" +
                                      (tls_ ? QByteArray("; Secure") : QByteArray()));
    return response;
}

WebResponse WebFront::Api(const WebRequest& request) {
    const QString& path = request.path;
    // All POST actions are listed here; a POST to any other path, read-only ones included, gets
    // 404.
    if (request.method == "POST") {
        if (path == QLatin1String("/api/test-connection")) {
            return RequestConnectionTest(request);
        }
        const auto journal = [this](const std::string& what) { Journal(what); };
        if (path == QLatin1String("/api/bans/lift")) {
            return LiftBan(bot_, request, journal);
        }
        if (path == QLatin1String("/api/bans/add")) {
            return AddBan(bot_, request, journal);
        }
        if (path == QLatin1String("/api/settings")) {
            // The callback given to ApplySettings only queues the restart with ControlTurns'
            // RunSoon, so the restart does not run inside this request.
            return ApplySettings(bot_, request, journal, [this] {
                turns_.RunSoon([this] {
                    RestartWithNewSettings(bot_, [this](const StatusText& msg) { display(msg); });
                });
            });
        }
        return JsonError(404, QStringLiteral("No such action"));
    }
    if (path == QLatin1String("/api/overview")) {
        return Overview();
    }
    if (path == QLatin1String("/api/players")) {
        return Players();
    }
    if (path == QLatin1String("/api/status")) {
        return StatusLines();
    }
    if (path == QLatin1String("/api/journal")) {
        return JournalEntries(request);
    }
    if (path == QLatin1String("/api/test-connection")) {
        return TestConnectionState();
    }
    if (path == QLatin1String("/api/records")) {
        return RecordsJson(bot_, request);
    }
    if (path == QLatin1String("/api/bans")) {
        return BansJson(bot_);
    }
    if (path == QLatin1String("/api/settings")) {
        return SettingsJson(bot_);
    }
    return JsonError(404, QStringLiteral("No such path"));
}

WebResponse WebFront::Overview() {
    // Overview and Players both mark the player list as watched before they read it.
    players_.Watched();
    const ServerInfoCache& info = bot_.serverInfoCache;
    const NextMap next = NextRotationEntry(info);
    QJsonObject core{
        {QStringLiteral("running"), bot_.switches.CoreActive},
        {QStringLiteral("fatalError"), bot_.switches.FatalError},
    };
    // lastError is left out until a problem line has been seen.
    if (!feed_.lastProblem().text.isEmpty()) {
        core.insert(QStringLiteral("lastError"), LineJson(feed_.lastProblem()));
    }
    if (const auto due = bot_.restarts.TimeToNextTry()) {
        // Rounded up, so 0.2 s left shows as 1.
        core.insert(QStringLiteral("nextRestartSeconds"),
                    static_cast<qint64>(std::chrono::ceil<std::chrono::seconds>(*due).count()));
    }
    const QJsonObject overview{
        {QStringLiteral("server"),
         QString::fromStdString(bot_.codePage.ToUtf8(info.ServerHostName))},
        {QStringLiteral("map"), QString::fromStdString(players_.map())},
        {QStringLiteral("nextMap"),
         QString::fromStdString(bot_.codePage.ToUtf8(
             next.map == "unknown" ? next.map : next.map + " (" + next.gameType + ")"))},
        {QStringLiteral("core"), core},
        {QStringLiteral("players"), PlayersJson(players_.players())},
    };
    return JsonResponse(QJsonDocument(overview));
}

WebResponse WebFront::Players() {
    players_.Watched();
    return JsonResponse(QJsonDocument(PlayersJson(players_.players())));
}

WebResponse WebFront::StatusLines() {
    QJsonArray lines;
    for (const StatusLine& line : feed_.lines()) {
        lines.append(LineJson(line));
    }
    return JsonResponse(QJsonDocument(lines));
}

WebResponse WebFront::JournalEntries(const WebRequest& request) {
    // An empty filter is not applied. since and until values that do not parse as ISO dates are
    // invalid, and so they are not applied either.
    const QString player =
        request.query.queryItemValue(QStringLiteral("player"), QUrl::FullyDecoded);
    const QString kind = request.query.queryItemValue(QStringLiteral("kind"), QUrl::FullyDecoded);
    const QDateTime since = QDateTime::fromString(
        request.query.queryItemValue(QStringLiteral("since"), QUrl::FullyDecoded), Qt::ISODate);
    const QDateTime until = QDateTime::fromString(
        request.query.queryItemValue(QStringLiteral("until"), QUrl::FullyDecoded), Qt::ISODate);

    QJsonArray kinds;
    // Lists the text of every ActionKind from value 0 up to Web, for the page's filter.
    for (int k = 0; k <= static_cast<int>(ActionKind::Web); ++k) {
        kinds.append(QString::fromLatin1(ActionKindText(static_cast<ActionKind>(k))));
    }
    std::vector<QJsonObject> found;
    QFile file(QFile::decodeName(QByteArray::fromStdString(bot_.actions.journal().path())));
    if (file.open(QIODevice::ReadOnly)) {
        // The whole file is read and walked from its end, so the newest entries come first and the
        // scan stops at kNewestJournalEntries matches.
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (auto line = lines.rbegin();
             line != lines.rend() && found.size() < static_cast<std::size_t>(kNewestJournalEntries);
             ++line) {
            // Lines that ReadJournalLine rejects are skipped and not counted.
            const std::optional<JournalRecord> record = ReadJournalLine(line->toStdString());
            if (!record) {
                continue;
            }
            const QString name = QString::fromStdString(record->name);
            const QDateTime time =
                QDateTime::fromString(QString::fromStdString(record->time), Qt::ISODate);
            // The player filter matches any part of the name, ignoring case. The kind must match
            // exactly, and since and until bound the entry's parsed time.
            if ((!player.isEmpty() && !name.contains(player, Qt::CaseInsensitive)) ||
                (!kind.isEmpty() && kind != QString::fromStdString(record->kind)) ||
                (since.isValid() && time < since) || (until.isValid() && time > until)) {
                continue;
            }
            found.push_back(QJsonObject{
                {QStringLiteral("time"), QString::fromStdString(record->time)},
                {QStringLiteral("kind"), QString::fromStdString(record->kind)},
                {QStringLiteral("slot"), QString::fromStdString(record->slot)},
                {QStringLiteral("name"), name},
                {QStringLiteral("why"), QString::fromStdString(record->why)},
            });
        }
    }
    QJsonArray entries;
    for (const QJsonObject& entry : found) {
        entries.append(entry);
    }
    return JsonResponse(QJsonDocument(
        QJsonObject{{QStringLiteral("kinds"), kinds}, {QStringLiteral("entries"), entries}}));
}

WebResponse WebFront::RequestConnectionTest(const WebRequest& request) {
    // The settings page tests what it shows; without fields, settings.txt counts.
    std::optional<ServerAddress> server;
    const QString host = FormField(request.body, QString::fromLatin1(key::cod_serverip.name));
    // Only a filled host field counts as a given server. With an empty host, the port and password
    // fields are ignored and settings.txt's values are tested.
    if (!host.isEmpty()) {
        const QString port = FormField(request.body, QString::fromLatin1(key::cod_serverport.name));
        try {
            // Host and password are converted from UTF-8 into the bot's code page. A port that
            // fails ToPortNumber throws BotError and returns 422 before any test is queued.
            server = ServerAddress{
                bot_.codePage.FromUtf8(host.toStdString()), ToPortNumber(port.toStdString()),
                bot_.codePage.FromUtf8(
                    FormField(request.body, QString::fromLatin1(key::cod_rconpassword.name))
                        .toStdString())};
        } catch (const BotError&) {
            return JsonError(422, QStringLiteral("Server port: \"%1\" is no port number (0 to "
                                                 "65535)")
                                      .arg(port));
        }
    }
    // Replies with the state as it stands after Request; GET /api/test-connection returns the same
    // state later.
    connectionTest_.Request(std::move(server));
    return TestConnectionState();
}

WebResponse WebFront::TestConnectionState() {
    // Indexed by the State enum: Idle 0, Waiting 1, Done 2.
    static const char* const kStates[] = {"idle", "waiting", "done"};
    return JsonResponse(QJsonDocument(QJsonObject{
        {QStringLiteral("state"),
         QString::fromLatin1(kStates[static_cast<int>(connectionTest_.state())])},
        {QStringLiteral("result"), QString::fromStdString(connectionTest_.result())},
    }));
}

void WebFront::AcceptLivePage(std::unique_ptr<QWebSocket> socket) {
    const QNetworkRequest& handshake = socket->request();
    const WebSession* session = SessionOf(handshake.rawHeader("Cookie"));
    // Closed as a policy violation when there is no session, the path is not /api/live, the origin
    // is another site, or kMostLivePages pages are already open.
    if (!session || handshake.url().path() != QLatin1String("/api/live") ||
        !SameOrigin(socket->origin().toUtf8(), handshake.rawHeader("Host")) ||
        livePages_.size() >= kMostLivePages) {
        ClosePage(socket, QWebSocketProtocol::CloseCodePolicyViolated);
        return;
    }
    QWebSocket* raw = socket.get();
    // When a page goes away, its entry is found by raw pointer and dropped. deleteLater is used
    // rather than delete, since this runs inside the socket's own signal.
    connect(raw, &QWebSocket::disconnected, this, [this, raw] {
        const auto page = std::find_if(livePages_.begin(), livePages_.end(),
                                       [raw](const LivePage& p) { return p.socket.get() == raw; });
        if (page != livePages_.end()) {
            page->socket.release()->deleteLater();
            livePages_.erase(page);
        }
    });
    // Keeps the session id rather than a pointer, so PushLine can ask sessions_ whether the
    // session still exists.
    livePages_.push_back({std::move(socket), session->id});
}

void WebFront::PushLine(const StatusLine& line) {
    if (livePages_.empty()) {
        return;
    }
    // A page whose session has ended (logged out, 12 hours past) hears no more.
    std::erase_if(livePages_, [this](LivePage& page) {
        // Pages of ended sessions are closed only here, when a line arrives, or at logout.
        if (sessions_.Find(page.sessionId)) {
            return false;
        }
        ClosePage(page.socket);
        return true;
    });
    // Each line is serialized once and sent as the same compact JSON text to every open page.
    const QString message =
        QString::fromUtf8(QJsonDocument(LineJson(line)).toJson(QJsonDocument::Compact));
    for (const LivePage& page : livePages_) {
        page.socket->sendTextMessage(message);
    }
}

}  // namespace quorvane
