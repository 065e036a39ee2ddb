#pragma once
// The web page for the admin of a server without a desktop: one bot's overview, live status log,
// journal and connection test, served from the bot's own event loop. It reads its keys from
// settings.txt when it starts; nothing is served while web_enabled is off. Every path but the login
// and the program's own scripts and styles asks for a session, every change is a POST carrying the
// session's CSRF token, and every change made here is journalled as "web".

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

#include "bot/web/ControlTurns.h"
#include "bot/web/LoginThrottle.h"
#include "bot/web/WebConnectionTest.h"
#include "bot/web/WebPlayers.h"
#include "bot/web/WebServer.h"
#include "bot/web/WebSessions.h"

class QWebSocket;

namespace quorvane {

class Bot;
class StatusFeed;
struct StatusLine;

class WebFront : public QObject {
    Q_OBJECT

  public:
    // feed is the bot's Frontend (it passes everything on to the window or the program's output).
    WebFront(Bot& bot, StatusFeed& feed);
    ~WebFront() override;

    // Reads the web keys from settings.txt and, when web_enabled is on, listens. Reports in the
    // status log what it serves or why it serves nothing; true when it listens.
    bool Start();
    // The port it listens on; 0 when it does not.
    quint16 port() const { return port_; }

    // One request, as the server hands it over (also for benchmarks).
    WebResponse Handle(const WebRequest& request);

    static constexpr std::size_t kMostLivePages = 200;

  private:
    struct Session;
    void display(const StatusText& msg);
    void Journal(const std::string& what);
    QByteArray CookieName() const;
    const WebSession* SessionOf(const QByteArray& cookieHeader);
    bool SameOrigin(const QByteArray& origin, const QByteArray& host) const;

    WebResponse Login(const WebRequest& request);
    WebResponse Logout(const WebRequest& request, const WebSession& session);
    WebResponse Api(const WebRequest& request);
    WebResponse Overview();
    WebResponse Players();
    WebResponse StatusLines();
    WebResponse JournalEntries(const WebRequest& request);
    WebResponse TestConnectionState();
    WebResponse RequestConnectionTest(const WebRequest& request);

    void AcceptLivePage(std::unique_ptr<QWebSocket> socket);
    void PushLine(const StatusLine& line);

    Bot& bot_;
    StatusFeed& feed_;
    ControlTurns turns_;
    WebPlayers players_;
    WebConnectionTest connectionTest_;
    WebSessions sessions_;
    LoginThrottle throttle_;
    std::unique_ptr<WebServer> server_;
    bool tls_ = false;
    quint16 port_ = 0;
    std::string passwordHash_;
    struct LivePage {
        std::unique_ptr<QWebSocket> socket;
        std::string sessionId;
    };
    std::vector<LivePage> livePages_;
};

}  // namespace quorvane
