#pragma once
// The UDP side of a Quake-3-protocol game server: a real socket on 127.0.0.1 (an ephemeral port
// unless one is asked for), in the owner's thread, so its datagrams are handled by whatever event
// loop runs there, including the nested loop of a waiting sendRcon. Answers come from a script per
// command text or from a responder; every datagram received is recorded with its arrival time.
// The game simulation (GameServer) answers through a responder; the tests use it bare as their
// fake game server.
//
//   quorvane::sim::RconServer server;
//   server.OnCommand("sv_hostname", RconServer::Reply("\"sv_hostname\" is:\"My Server^7\"\n"));
//   server.OnCommand("status", RconServer::Split({"map: mp_harbor\n...", "...\n\n"}));
//   server.OnCommand("quit", RconServer::Silence());
//   server.SetDefaultResponse(RconServer::Reply(""));   // unscripted commands: bare header
//   ... control.sendRcon(server.host(), server.port(), "pw", "sv_hostname") ...
//   server.received()[0].command == "sv_hostname"
//
// Without a script and without a default response the server stays silent.
//
// As the engine does, the server answers the out-of-band query "getinfo <challenge>" with
// "infoResponse" and an info string holding the challenge, after every datagram it still has to
// send for earlier requests from that peer (see SetInfoAnswers).

#include <QByteArray>
#include <QHostAddress>
#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/sim/ReplyText.h"

class QUdpSocket;

namespace quorvane::sim {

// One datagram the server receives, as it arrived.
struct ReceivedDatagram {
    std::string bytes;
    QHostAddress sender;
    quint16 senderPort = 0;
    std::chrono::steady_clock::time_point arrival;
    // For "\xFF\xFF\xFF\xFFrcon <password> <command>\r\n": true, with the password (up to the
    // first space after "rcon ") and the command (the rest, without the closing CR LF).
    bool isRcon = false;
    std::string password;
    std::string command;
};

// Where an outgoing datagram is sent from.
enum class Origin {
    Server,        // the server's own address and port: a genuine reply
    OtherPort,     // 127.0.0.1, another port
    OtherAddress,  // 127.0.0.2, the server's port number
};

// One datagram the server sends in answer, `delay` after the request arrived.
struct OutgoingDatagram {
    std::string bytes;  // sent as they are: add the header yourself, or use Reply / Split
    std::chrono::milliseconds delay{0};
    Origin origin = Origin::Server;
};

using Response = std::vector<OutgoingDatagram>;

class RconServer : public QObject {
    Q_OBJECT

  public:
    // 0xFF 0xFF 0xFF 0xFF "print" LF.
    static const std::string kHeader;
    static constexpr std::chrono::milliseconds kPieceSpacing{2};

    // `text` as the game sends it: the header followed by the text, a long text cut into several
    // datagrams as the engine cuts it (CutReply). The first goes out after `delay`, the others
    // kPieceSpacing apart, as they reach a client over a network: a reader that stops at the
    // first datagram misses the rest.
    static Response Reply(const std::string& text, std::chrono::milliseconds delay = {});
    // The same for a reply printed in these calls, flushed as the engine flushes them (CutPrints).
    static Response Prints(const sim::Prints& calls, std::chrono::milliseconds delay = {});
    // Several datagrams, each the header followed by its part, sent in order (each `gap` after
    // the one before it).
    static Response Split(const std::vector<std::string>& parts,
                          std::chrono::milliseconds gap = {});
    // No answer at all.
    static Response Silence() { return {}; }
    // The same response sent from somewhere else than the server (see Origin).
    static Response From(Origin origin, Response response);

    // Binds 127.0.0.1 at `port`, or at an ephemeral port for 0; throws std::runtime_error when the
    // port cannot be bound.
    explicit RconServer(QObject* parent = nullptr, quint16 port = 0);
    ~RconServer() override;

    // A UDP port on 127.0.0.1 that nobody listens on, for tests of an unreachable server.
    static std::int32_t ClosedPort();

    std::string host() const { return "127.0.0.1"; }
    std::int32_t port() const;

    // The response to an rcon request whose command is exactly `command`; replaces an earlier
    // script for it.
    void OnCommand(const std::string& command, Response response);
    // The response to rcon requests with no script of their own (initially silence).
    void SetDefaultResponse(Response response);
    // Consulted first for every rcon request; a response it returns wins over the scripts.
    void SetResponder(std::function<std::optional<Response>(const ReceivedDatagram&)> responder);
    // When set, an rcon request with another password gets "Bad rconpassword.\n" (with header)
    // as a real server answers, instead of its script.
    void RequirePassword(std::optional<std::string> password);

    // Which "getinfo" queries are answered.
    enum class InfoAnswers {
        AfterAnswers,  // all, except the one right behind an rcon request left unanswered: a
                       // server that is down, or drops both as over its limit (the default)
        Always,        // all: the server drops the unanswered rcon requests alone
        Never,         // none: a server that does not know the query
    };
    void SetInfoAnswers(InfoAnswers answers) { infoAnswers_ = answers; }
    // The info string after the challenge, "\\key\\value..." (initially a host name).
    void SetInfo(std::string info) { info_ = std::move(info); }
    // "getinfo" queries received (they are not in received()).
    std::size_t infoQueries() const { return infoQueries_; }
    // Drops requests from an address over an allowance as the engine does: `burst` at once, then
    // one more every `period`; rcon requests and "getinfo" queries count alike (initially off).
    void SetRequestLimit(int burst, std::chrono::milliseconds period);

    const std::vector<ReceivedDatagram>& received() const { return received_; }
    void ClearReceived() { received_.clear(); }
    // A server that runs for hours keeps no record (initially on).
    void SetRecording(bool on) { recording_ = on; }
    // Datagrams sent so far, every piece of a split reply counted.
    std::size_t sent() const { return sent_; }
    // Runs the event loop until at least `count` datagrams have been received in all, or
    // `timeout` has passed; true if they arrived.
    bool WaitForDatagrams(std::size_t count, std::chrono::milliseconds timeout);

  private:
    void OnReadyRead();
    // Whether the request limit lets this datagram through; counts it if so.
    bool WithinLimit(const ReceivedDatagram& datagram);
    void AnswerInfo(const ReceivedDatagram& query);
    void Answer(const ReceivedDatagram& request, const Response& response);
    void Send(const OutgoingDatagram& datagram, const QHostAddress& to, quint16 toPort);
    QUdpSocket* SocketFor(Origin origin);

    QUdpSocket* socket_;
    QUdpSocket* otherPort_ = nullptr;
    QUdpSocket* otherAddress_ = nullptr;
    std::map<std::string, Response> scripts_;
    Response default_;
    std::function<std::optional<Response>(const ReceivedDatagram&)> responder_;
    std::optional<std::string> password_;
    std::vector<ReceivedDatagram> received_;
    bool recording_ = true;
    std::size_t sent_ = 0;
    InfoAnswers infoAnswers_ = InfoAnswers::AfterAnswers;
    std::string info_ = "\\hostname\\Quorvane test server";
    std::size_t infoQueries_ = 0;
    // Per peer ("address:port"): when the last datagram still to be sent to it goes out, and
    // whether its last rcon request went unanswered.
    std::map<std::string, std::chrono::steady_clock::time_point> busyUntil_;
    std::map<std::string, bool> leftUnanswered_;
    struct Allowance {
        int used = 0;
        std::chrono::steady_clock::time_point last;
    };
    int limitBurst_ = 0;  // 0: no limit
    std::chrono::milliseconds limitPeriod_{1000};
    std::map<std::string, Allowance> allowances_;  // per address
};

}  // namespace quorvane::sim
