#pragma once
// The HTTP side of the web page: Qt's HTTP server in the bot's own event loop, plain on loopback or
// over TLS. It turns each request into a WebRequest for its handler and writes the handler's answer
// with the headers every answer carries: a Content-Security-Policy that allows scripts, styles and
// connections from the program itself only (no inline script), no framing, no sniffing, no
// caching of what a session sees. WebSocket connections go to their own handler.

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QUrlQuery>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QWebSocket;

namespace quorvane {

struct WebRequest {
    QByteArray method;  // "GET", "POST", ...
    QString path;
    QUrlQuery query;
    QByteArray body;
    QHostAddress remoteAddress;
    // A header's value by its name, letter case ignored; empty when absent.
    std::function<QByteArray(const QByteArray&)> header;
};

struct WebResponse {
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    // Static files may be kept by the browser; everything else is not stored.
    bool cacheable = false;
};

class WebServer : public QAbstractHttpServer {
    Q_OBJECT

  public:
    using Handler = std::function<WebResponse(const WebRequest&)>;
    using SocketHandler = std::function<void(std::unique_ptr<QWebSocket>)>;

    WebServer(Handler handler, SocketHandler socketHandler, QObject* parent = nullptr);

    // The policy every answer carries.
    static const QByteArray kContentSecurityPolicy;

  protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

  private:
    Handler handler_;
};

}  // namespace quorvane
