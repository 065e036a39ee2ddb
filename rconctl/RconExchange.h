#pragma once
// The rcon exchange of the control Varnholt, without its window: sends Quake 3 rcon commands over
// UDP (sendRcon, blocking with the host's events running), asks for the player list (getStatus,
// players reported through events) and ends a wait early (rconBreak). It needs Qt Core and
// Network only, so a host without widgets (the headless bot) can run the control's exchange.

#include <QHostAddress>
#include <QObject>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Dispatch.h"
#include "rconctl/RconProtocol.h"

class QEventLoop;
class QTimer;
class QUdpSocket;

namespace varnholt {

class RconExchange : public QObject {
    Q_OBJECT

  public:
    explicit RconExchange(QObject* parent = nullptr);
    ~RconExchange() override;

    // Sends one command and waits for its reply: the reply text (headers removed), or
    // "RCON_TIMEOUT", "RCON_ERROR", "RCON_BADPASS", "RCON_NOPASS", "RCON_LIMITED". The host's
    // events run during the wait.
    std::string sendRcon(const std::string& sckRemoteHost, std::int32_t sckRemotePort,
                         const std::string& RemotePass, const std::string& RconCommand,
                         std::int32_t sckTimeOut = 1500) noexcept;
    // Sends "status" and returns at once; the answer raises PlayerItem per player, failures
    // raise Error.
    void getStatus(const std::string& RemoteHost, std::int32_t RemotePort,
                   const std::string& RemotePass, std::int32_t sckTimeOut = 1500) noexcept;
    // Ends a waiting sendRcon at its next pass.
    void rconBreak() noexcept;

    // The one receiver of the events Error (1) and PlayerItem (2).
    void SetEventSink(platform::EventSink sink);

  private:
    struct Target {
        QHostAddress address;
        quint16 port = 0;
    };

    // Close, then aim the socket at (host, port): resolve the host and connect the UDP socket, so
    // that only that peer's datagrams arrive and its "port unreachable" reaches us as an error.
    bool Aim(QUdpSocket* sock, const std::string& host, std::int32_t port, Target& target);
    // Aims rSock at (host, port) for a command. The socket of the last command is kept when it
    // is still connected to that address and port and its exchange ended with the whole reply
    // (nothing of it can still be on its way); what waits in it is dropped unread. Otherwise a new
    // socket is opened, as Aim does.
    bool AimCommandSocket(const std::string& host, std::int32_t port);
    // Reads the next datagram; false when reading failed. `fromTarget` tells whether it came
    // from the address and port the request went to.
    bool ReadDatagram(QUdpSocket* sock, const Target& target, std::string& text, bool& fromTarget);

    void OnRSockReadyRead();
    void OnRSockError();
    void OnRconTimer();
    void OnQuietGapTimer();
    // Ends the wait of sendRcon: its result is what replyBuffer holds.
    void EndReply();
    // Ends it with the whole reply read: the socket may serve the next command.
    void EndWholeReply();
    // (Re)starts the quiet gap after a datagram of the reply, never past its deadline.
    void StartQuietGap();
    // The whole reply, or the word for a server's refusal of it.
    std::string RefusalOrReply(std::string reply) const;
    // The result of a command that got no answer at all.
    std::string_view NoReplyWord() const;
    void OnMSockReadyRead();
    void OnMSockError();
    void OnStatusSockTimer();
    void OnCleanUpTimer();
    void parseStatus(const std::string& answer);

    void Raise(platform::DispId event, std::vector<platform::Variant> args);
    void RaiseError(std::string_view word);
    // Ends the nested event loops of waiting sendRcon calls, so each looks at awaitingReply.
    void Wake();

    QUdpSocket* rSock;
    QUdpSocket* mSock;
    QTimer* Rcon_Timer;
    QTimer* StatusSock_Timer;
    QTimer* CleanUP_Timer;
    // Runs while a reply is being read and may go on: the reply ends when it fires.
    QTimer* QuietGap_Timer;

    std::string replyBuffer;
    bool awaitingReply = false;
    // Set by the first reply datagram of the waiting sendRcon: from then on the reply is read
    // until a quiet gap, and the 5000 ms limit ends the wait with what has come.
    bool replyStarted_ = false;
    // The time-out and the 5000 ms limit, whichever comes first: a quiet gap never runs past it.
    std::chrono::steady_clock::time_point replyDeadline_;
    // The last exchange on rSock ended with its whole reply: the socket may serve the next one.
    bool rSockReusable_ = false;
    // The challenge of the waiting command's end marker, and whether the server has answered it
    // (before any reply datagram: the command was dropped).
    std::string challenge_;
    std::uint64_t exchanges_ = 0;
    bool markerAnswered_ = false;
    // Our own requests to rTarget_'s address, counted as the server's limit counts them; the
    // waiting command went out over it.
    RequestAllowance allowance_;
    bool overAllowance_ = false;
    // The server at rTarget_'s address has answered a marker; and when it last answered a command
    // but not its marker (a sign of its limit at work). A command that gets no answer is taken as
    // dropped by the limit only with both that sign and our own count over the allowance.
    bool markersKnown_ = false;
    std::optional<std::chrono::steady_clock::time_point> markerDroppedAt_;

    Target rTarget_;
    // The host text of rTarget_ when it was an address rather than a name; empty otherwise.
    std::string rHostAddressText_;
    Target mTarget_;
    std::vector<char> datagram_;  // ReadDatagram's buffer
    std::vector<QEventLoop*> waits_;
    platform::EventSink sink_;
};

}  // namespace varnholt
