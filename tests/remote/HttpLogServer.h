#pragma once
// An HTTP/1.1 server on 127.0.0.1 for the remote-log tests, in the test's own thread: serves the
// files of one folder with HEAD and GET, keeps connections open, answers byte ranges (or, when
// told to, ignores them as some servers do and sends the whole file), asks for a user and password
// when given one, can hold its answers back, can misbehave on purpose as a hostile host would, and
// with a certificate speaks HTTPS. It also takes POSTs as a chat service's webhook does: it keeps
// each one, answers 204 or what it is told to answer next (429 with Retry-After, 500, ...), and can
// take its time with every answer.

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <chrono>
#include <memory>

namespace quorvane::test {

class HttpLogServer {
  public:
    HttpLogServer() = default;
    ~HttpLogServer() { Stop(); }
    HttpLogServer(const HttpLogServer&) = delete;
    HttpLogServer& operator=(const HttpLogServer&) = delete;

    // Listens on port (0 picks a free one). certificate and key are PEM files for HTTPS, or empty.
    bool Start(const QString& folder, quint16 port = 0, const QString& certificate = {},
               const QString& key = {});
    // Starts again on the same port.
    bool Restart();
    // Stops listening and drops every connection.
    void Stop();

    void SetCredentials(const QString& user, const QString& password);
    void SetHonourRanges(bool honour) { honourRanges_ = honour; }

    // How a hostile host answers a byte range.
    enum class Misbehaviour {
        None,
        // A part of the log from its beginning, said to be so, whatever was asked.
        PartFromTheStart,
        // The part asked for, and lines after it that go past the log's size.
        BytesPastTheSize,
        // The log said to be 10 GB longer than it is, and a part of it streamed until the client
        // stops reading (or, at most, kEndlessLimit bytes have gone out).
        EndlessLog,
    };
    static constexpr qint64 kEndlessLimit = 512LL * 1024 * 1024;
    void SetMisbehaviour(Misbehaviour misbehaviour) { misbehaviour_ = misbehaviour; }
    // While held, requests are read but not answered.
    void SetHold(bool hold);

    // One POST received, with what it was answered.
    struct Post {
        QByteArray path;
        QByteArray body;
        int status = 0;
        std::chrono::system_clock::time_point at;  // when its request had arrived whole
    };
    // Each POST takes the first of these answers ("429 Too Many Requests", headers), then 204.
    // announcedBody: the length of a body the answer announces and never sends.
    void QueuePostAnswer(const QByteArray& status, const QByteArray& headers = {},
                         qint64 announcedBody = 0);
    // Every answer leaves this many milliseconds after its request arrived.
    void SetAnswerDelay(int milliseconds) { answerDelayMs_ = milliseconds; }
    const QList<Post>& posts() const { return posts_; }
    // The bodies of the POSTs answered with success, in order.
    QList<QByteArray> DeliveredBodies() const;

    quint16 port() const { return port_; }
    int connections() const { return connections_; }
    int requests() const { return requests_; }

  private:
    struct Client {
        QPointer<QTcpSocket> socket;
        QByteArray received;
        // Bytes of an endless answer still to be sent.
        qint64 streaming = 0;
    };

    void Serve(Client& client);
    QByteArray Answer(Client& client, const QByteArray& request, const QByteArray& requestBody);
    QByteArray AnswerPost(const QByteArray& path, const QByteArray& body);
    // Sends the next bytes of an endless answer while few are waiting to go out.
    static void Stream(Client& client);

    std::unique_ptr<QTcpServer> server_;
    QList<std::shared_ptr<Client>> clients_;
    QString folder_;
    QString certificate_;
    QString key_;
    quint16 port_ = 0;
    QByteArray credentials_;
    bool honourRanges_ = true;
    bool hold_ = false;
    Misbehaviour misbehaviour_ = Misbehaviour::None;
    int connections_ = 0;
    int requests_ = 0;
    int answerDelayMs_ = 0;
    struct PostAnswer {
        QByteArray status;
        QByteArray headers;
        qint64 announcedBody = 0;
    };
    QList<PostAnswer> postAnswers_;
    QList<Post> posts_;
};

}  // namespace quorvane::test
