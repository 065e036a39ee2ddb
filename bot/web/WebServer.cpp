/*
 * Fits Qt's abstract HTTP server to one handler function: each request is copied into a
 * WebRequest, handled at once, and written back with fixed security and caching headers. WebSocket
 * upgrade requests skip that handler; once the server accepts them they are passed one by one to
 * the socket handler.
 */
#include "bot/web/WebServer.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QWebSocket>

namespace quorvane {
namespace {

// Methods outside this list reach the handler as "OTHER".
QByteArray MethodName(QHttpServerRequest::Method method) {
    switch (method) {
        case QHttpServerRequest::Method::Get:
            return "GET";
        case QHttpServerRequest::Method::Head:
            return "HEAD";
        case QHttpServerRequest::Method::Post:
            return "POST";
        case QHttpServerRequest::Method::Put:
            return "PUT";
        case QHttpServerRequest::Method::Delete:
            return "DELETE";
        case QHttpServerRequest::Method::Patch:
            return "PATCH";
        case QHttpServerRequest::Method::Options:
            return "OPTIONS";
        default:
            return "OTHER";
    }
}

}  // namespace

const QByteArray WebServer::kContentSecurityPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; "
    "connect-src 'self'; form-action 'self'; frame-ancestors 'none'; base-uri 'none'";

WebServer::WebServer(Handler handler, SocketHandler socketHandler, QObject* parent)
    : QAbstractHttpServer(parent), handler_(std::move(handler)) {
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this,
            [this, socketHandler = std::move(socketHandler)] {
                // Drains every waiting connection, since one signal may stand for several; each
                // goes over as a unique_ptr, so the socket handler owns it.
                while (hasPendingWebSocketConnections()) {
                    socketHandler(nextPendingWebSocketConnection());
                }
            });
}

bool WebServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    // A request for a WebSocket is taken over, once it counts as handled, by the server's WebSocket
    // side, which answers the handshake and hands the connection to socketHandler.
    if (request.value("Upgrade").compare("websocket", Qt::CaseInsensitive) == 0) {
        return true;
    }
    WebRequest in;
    in.method = MethodName(request.method());
    in.path = request.url().path();
    in.query = request.query();
    in.body = request.body();
    in.remoteAddress = request.remoteAddress();
    // The lambda holds a reference to request, so it may be called only while handler_ runs, not
    // kept for later.
    in.header = [&request](const QByteArray& name) {
        for (const auto& [key, value] : request.headers()) {
            if (key.compare(name, Qt::CaseInsensitive) == 0) {
                return value;
            }
        }
        return QByteArray();
    };
    // The handler runs synchronously here, before anything is written to the socket.
    const WebResponse out = handler_(in);

    QHttpServerResponder responder = makeResponder(request, socket);
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(out.status));
    if (!out.contentType.isEmpty()) {
        responder.writeHeader("Content-Type", out.contentType);
    }
    // Content-Length counts the full body even for HEAD, whose body is left out below.
    responder.writeHeader("Content-Length", QByteArray::number(out.body.size()));
    responder.writeHeader("Content-Security-Policy", kContentSecurityPolicy);
    responder.writeHeader("X-Content-Type-Options", "nosniff");
    responder.writeHeader("X-Frame-Options", "DENY");
    // "no-referrer" would make the browser send "Origin: null" with the page's own forms.
    responder.writeHeader("Referrer-Policy", "same-origin");
    // A cacheable answer may be kept for an hour; any other is no-store.
    responder.writeHeader("Cache-Control", out.cacheable ? "max-age=3600" : "no-store");
    // The handler's own headers follow the fixed ones.
    for (const auto& [name, value] : out.headers) {
        responder.writeHeader(name, value);
    }
    responder.writeBody(in.method == "HEAD" ? QByteArray() : out.body);
    // True on every path, including the WebSocket one above.
    return true;
}

void WebServer::missingHandler(const QHttpServerRequest&, QTcpSocket*) {}

}  // namespace quorvane
