/*
 * Serves log files from a folder over HTTP/1.1 on localhost, with optional TLS, Basic credentials,
 * byte ranges and chosen misbehaviours, and records each POST. Restart builds the listener, and
 * each connection becomes a Client whose received bytes Serve cuts into whole requests. Answer
 * builds each reply, and Stream keeps an endless body flowing as the socket drains. While hold_ is
 * set, requests pile up in the clients until SetHold(false) serves them.
 */
#include "tests/remote/HttpLogServer.h"

#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTimer>

namespace quorvane::test {
namespace {

// contentLength is only announced and may exceed the body. HEAD replies send none, and the endless
// log's bytes follow later through Stream.
QByteArray Response(const QByteArray& status, const QByteArray& headers, const QByteArray& body,
                    qint64 contentLength) {
    return "HTTP/1.1 " + status + "\r\n" + headers +
           "Content-Length: " + QByteArray::number(contentLength) + "\r\n\r\n" + body;
}

// The name is compared lowercased, so callers pass it lowercase, and the first match wins. Lines
// still end in '\r' from splitting on '\n', which trimmed() removes. An absent header gives an
// empty value, which makes Serve read a body size of 0.
QByteArray HeaderValue(const QList<QByteArray>& lines, const QByteArray& name) {
    for (const QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name) {
            return line.mid(colon + 1).trimmed();
        }
    }
    return {};
}

}  // namespace

bool HttpLogServer::Start(const QString& folder, quint16 port, const QString& certificate,
                          const QString& key) {
    folder_ = folder;
    port_ = port;
    certificate_ = certificate;
    key_ = key;
    return Restart();
}

bool HttpLogServer::Restart() {
    // Stop first drops the old clients and listener, so a restart never leaves two listeners.
    Stop();
    if (certificate_.isEmpty()) {
        server_ = std::make_unique<QTcpServer>();
    } else {
        QFile certificate(certificate_);
        QFile key(key_);
        // Fails if either PEM file cannot be read; the key is read as RSA.
        if (!certificate.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly)) {
            return false;
        }
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate(&certificate));
        tls.setPrivateKey(QSslKey(&key, QSsl::Rsa));
        auto server = std::make_unique<QSslServer>();
        server->setSslConfiguration(tls);
        server_ = std::move(server);
    }
    QObject::connect(server_.get(), &QTcpServer::pendingConnectionAvailable, [this] {
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            ++connections_;
            // Each Client is shared by clients_ and both socket handlers.
            auto client = std::make_shared<Client>();
            client->socket = socket;
            clients_.append(client);
            // Each drained write lets Stream add more of an endless body.
            QObject::connect(socket, &QTcpSocket::bytesWritten, [client] { Stream(*client); });
            QObject::connect(socket, &QTcpSocket::readyRead, [this, client] {
                if (client->socket) {
                    client->received += client->socket->readAll();
                    Serve(*client);
                }
            });
        }
    });
    if (!server_->listen(QHostAddress::LocalHost, port_)) {
        return false;
    }
    // With port 0, listen picks a free port. Storing it makes the next Restart bind that same
    // port.
    port_ = server_->serverPort();
    return true;
}

void HttpLogServer::Stop() {
    // Aborting drops connections at once instead of waiting for pending writes.
    for (const auto& client : clients_) {
        if (client->socket) {
            client->socket->abort();
        }
    }
    clients_.clear();
    if (server_) {
        server_->close();
        server_.reset();
    }
}

void HttpLogServer::SetCredentials(const QString& user, const QString& password) {
    // The header value is compared verbatim. For user "u" and password "p" it is "Basic dTpw", the
    // Base64 of "u:p".
    credentials_ = "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64();
}

void HttpLogServer::SetHold(bool hold) {
    hold_ = hold;
    // Releasing the hold serves everything that arrived meanwhile.
    if (!hold_) {
        for (const auto& client : clients_) {
            Serve(*client);
        }
    }
}

void HttpLogServer::Serve(Client& client) {
    // The loop answers pipelined requests in turn. For example, with headers ending at index 40
    // and Content-Length 5, it needs 49 bytes, then removes those 49 and looks again.
    while (!hold_ && client.socket) {
        const qsizetype end = client.received.indexOf("\r\n\r\n");
        if (end < 0) {
            return;
        }
        const QByteArray request = client.received.left(end);
        const qsizetype bodySize = HeaderValue(request.split('\n'), "content-length").toLongLong();
        if (client.received.size() < end + 4 + bodySize) {
            return;
        }
        const QByteArray body = client.received.mid(end + 4, bodySize);
        client.received.remove(0, end + 4 + bodySize);
        ++requests_;
        const QByteArray answer = Answer(client, request, body);
        if (answerDelayMs_ > 0) {
            // A delayed answer is written by a timer tied to the socket. Stream then starts from
            // the following bytesWritten signal.
            QTimer::singleShot(answerDelayMs_, client.socket, [socket = client.socket, answer] {
                if (socket) {
                    socket->write(answer);
                }
            });
        } else {
            client.socket->write(answer);
            Stream(client);
        }
    }
}

void HttpLogServer::QueuePostAnswer(const QByteArray& status, const QByteArray& headers,
                                    qint64 announcedBody) {
    // Queued answers are used in order, one per POST.
    postAnswers_.append({status, headers, announcedBody});
}

QList<QByteArray> HttpLogServer::DeliveredBodies() const {
    QList<QByteArray> bodies;
    for (const Post& post : posts_) {
        // Only 2xx statuses count as delivered: 204 / 100 is 2.
        if (post.status / 100 == 2) {
            bodies.append(post.body);
        }
    }
    return bodies;
}

QByteArray HttpLogServer::AnswerPost(const QByteArray& path, const QByteArray& body) {
    // An empty queue answers "204 No Content". The code is read from the first three characters of
    // the status, so "204 No Content" gives 204.
    const PostAnswer answer =
        postAnswers_.isEmpty() ? PostAnswer{"204 No Content", {}, 0} : postAnswers_.takeFirst();
    posts_.append({path, body, answer.status.left(3).toInt(), std::chrono::system_clock::now()});
    return Response(answer.status, answer.headers, {}, answer.announcedBody);
}

void HttpLogServer::Stream(Client& client) {
    // The filler is exactly 65536 bytes of log-like lines. Writing stops once 4 pieces, 262144
    // bytes, wait in the socket, which keeps memory bounded. For example, 100000 remaining bytes
    // go out as 65536 and then 34464, after which the connection closes.
    constexpr qint64 kPiece = 64 * 1024;
    static const QByteArray piece = [] {
        QByteArray filler;
        while (filler.size() < kPiece) {
            filler += "  0:01 ------------------------------------------------------------\n";
        }
        return filler.left(kPiece);
    }();
    while (client.socket && client.streaming > 0 && client.socket->bytesToWrite() < 4 * kPiece) {
        const qint64 size = std::min(client.streaming, kPiece);
        client.socket->write(piece.left(size));
        client.streaming -= size;
        if (client.streaming == 0) {
            client.socket->disconnectFromHost();
        }
    }
}

QByteArray HttpLogServer::Answer(Client& client, const QByteArray& request,
                                 const QByteArray& requestBody) {
    const QList<QByteArray> lines = request.split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    const QByteArray method = requestLine.value(0);
    const QByteArray path = requestLine.value(1);
    if (method == "POST") {
        return AnswerPost(path, requestBody);
    }
    if (!credentials_.isEmpty() && HeaderValue(lines, "authorization") != credentials_) {
        return Response("401 Unauthorized", "WWW-Authenticate: Basic realm=\"log\"\r\n",
                        "who are you?", 12);
    }
    // The leading '/' of the path is dropped to name a file in the folder.
    QFile file(QDir(folder_).filePath(QString::fromUtf8(path.mid(1))));
    if (path.contains("..") || !file.open(QIODevice::ReadOnly)) {
        return Response("404 Not Found", {}, "no such log", 11);
    }
    constexpr qint64 kAnnounced = 10'000'000'000;
    const bool endless = misbehaviour_ == Misbehaviour::EndlessLog;
    // An endless log announces its file size plus ten billion bytes.
    const qint64 size = file.size() + (endless ? kAnnounced : 0);
    const QByteArray ranges = honourRanges_ ? QByteArray("Accept-Ranges: bytes\r\n") : QByteArray();
    if (method == "HEAD") {
        return Response("200 OK", ranges, {}, size);
    }
    const QByteArray range = HeaderValue(lines, "range");
    if (!honourRanges_ || !range.startsWith("bytes=")) {
        return Response("200 OK", ranges, file.readAll(), size);
    }
    // "bytes=100-" gives first 100 and last size - 1, while "bytes=100-199" gives last 199.
    const QList<QByteArray> bounds = range.mid(6).split('-');
    const qint64 first = bounds.value(0).toLongLong();
    const qint64 last = bounds.value(1).isEmpty() ? size - 1 : bounds.value(1).toLongLong();
    if (first >= size) {
        return Response("416 Range Not Satisfiable",
                        "Content-Range: bytes */" + QByteArray::number(size) + "\r\n", {}, 0);
    }
    const auto part = [&](qint64 from, const QByteArray& body, qint64 length) {
        return Response("206 Partial Content",
                        ranges + "Content-Range: bytes " + QByteArray::number(from) + "-" +
                            QByteArray::number(from + length - 1) + "/" + QByteArray::number(size) +
                            "\r\n",
                        body, length);
    };
    switch (misbehaviour_) {
        case Misbehaviour::None:
            break;
        case Misbehaviour::PartFromTheStart:
            // Ignores the requested start and returns the whole file labelled as starting at 0.
            return part(0, file.readAll(), file.size());
        case Misbehaviour::BytesPastTheSize: {
            file.seek(first);
            // The requested bytes plus one extra line, so the Content-Range end passes size - 1.
            const QByteArray body = file.read(std::min(last, size - 1) - first + 1) +
                                    "  1:05 say;123;2;Bob;past-the-size\n";
            return part(first, body, body.size());
        }
        case Misbehaviour::EndlessLog:
            // Headers announce size - first bytes with an empty body. Stream then sends the
            // smaller of that and kEndlessLimit, and closes the connection.
            client.streaming = std::min(size - first, kEndlessLimit);
            return part(first, {}, size - first);
    }
    // The end is clamped to the file. With size 1000 and "bytes=990-1999", 10 bytes are read and
    // the range reads 990-999/1000.
    file.seek(first);
    const QByteArray body = file.read(std::min(last, size - 1) - first + 1);
    return Response("206 Partial Content",
                    ranges + "Content-Range: bytes " + QByteArray::number(first) + "-" +
                        QByteArray::number(first + body.size() - 1) + "/" +
                        QByteArray::number(size) + "\r\n",
                    body, body.size());
}

}  // namespace quorvane::test
