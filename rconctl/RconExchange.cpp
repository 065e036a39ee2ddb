#include "rconctl/RconExchange.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostInfo>
#include <QPointer>
#include <QTimer>
#include <QUdpSocket>

#include <algorithm>
#include <chrono>
#include <utility>

#include "rconctl/RconProtocol.h"
#include "rconctl/VarnholtIds.h"
#include "rconctl/basWSock32.h"

namespace varnholt {

namespace {

using Clock = std::chrono::steady_clock;

// How an answer to an end marker begins.
constexpr std::string_view kInfoResponseStart{
    "\xFF\xFF\xFF\xFF"
    "infoResponse"};

// A server seen dropping a marker for its allowance is taken to be limiting for this long.
constexpr std::chrono::seconds kLimitingSeenFor{10};

// The largest UDP datagram over IPv4.
constexpr qint64 kMaxDatagram = 65507;

// A failure inside sendRcon or getStatus; caught there and turned into "RCON_ERROR".
struct ExchangeFailed {};

QByteArray ToBytes(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

QHostAddress Resolve(const std::string& host) {
    const QString name = QString::fromLatin1(host.data(), static_cast<qsizetype>(host.size()));
    QHostAddress address;
    if (address.setAddress(name)) {
        return address;
    }
    if (name.trimmed().isEmpty()) {
        return {};
    }
    const QHostInfo info = QHostInfo::fromName(name);
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
        return {};
    }
    // Game servers listen on IPv4; take an IPv4 address when the name has one.
    for (const QHostAddress& candidate : info.addresses()) {
        if (candidate.protocol() == QAbstractSocket::IPv4Protocol) {
            return candidate;
        }
    }
    return info.addresses().front();
}

}  // namespace

RconExchange::RconExchange(QObject* parent)
    : QObject(parent),
      rSock(new QUdpSocket(this)),
      mSock(new QUdpSocket(this)),
      Rcon_Timer(new QTimer(this)),
      StatusSock_Timer(new QTimer(this)),
      CleanUP_Timer(new QTimer(this)),
      QuietGap_Timer(new QTimer(this)) {
    setObjectName(QStringLiteral("exchange"));
    rSock->setObjectName(QStringLiteral("rSock"));
    mSock->setObjectName(QStringLiteral("mSock"));
    Rcon_Timer->setObjectName(QStringLiteral("Rcon_Timer"));
    StatusSock_Timer->setObjectName(QStringLiteral("StatusSock_Timer"));
    CleanUP_Timer->setObjectName(QStringLiteral("CleanUP_Timer"));

    // Timers, disabled until an exchange enables them. The two time-outs must
    // not fire early, so they are precise timers.
    Rcon_Timer->setInterval(1000);
    Rcon_Timer->setTimerType(Qt::PreciseTimer);
    StatusSock_Timer->setInterval(1500);
    StatusSock_Timer->setTimerType(Qt::PreciseTimer);
    CleanUP_Timer->setInterval(10000);
    QuietGap_Timer->setSingleShot(true);
    QuietGap_Timer->setTimerType(Qt::PreciseTimer);

    connect(rSock, &QUdpSocket::readyRead, this, &RconExchange::OnRSockReadyRead);
    connect(rSock, &QUdpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error != QAbstractSocket::TemporaryError) {
            OnRSockError();
        }
    });
    connect(mSock, &QUdpSocket::readyRead, this, &RconExchange::OnMSockReadyRead);
    connect(mSock, &QUdpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error != QAbstractSocket::TemporaryError) {
            OnMSockError();
        }
    });
    connect(Rcon_Timer, &QTimer::timeout, this, &RconExchange::OnRconTimer);
    connect(StatusSock_Timer, &QTimer::timeout, this, &RconExchange::OnStatusSockTimer);
    connect(CleanUP_Timer, &QTimer::timeout, this, &RconExchange::OnCleanUpTimer);
    connect(QuietGap_Timer, &QTimer::timeout, this, &RconExchange::OnQuietGapTimer);

    sockStartup();
}

RconExchange::~RconExchange() {
    // A sendRcon still waiting on the stack (the host destroyed the control from an event inside
    // the wait) finds the control gone when its loop ends, and returns without touching it.
    for (QEventLoop* loop : waits_) {
        loop->quit();
    }
    sockCleanup();
}

void RconExchange::SetEventSink(platform::EventSink sink) {
    sink_ = std::move(sink);
}

bool RconExchange::Aim(QUdpSocket* sock, const std::string& host, std::int32_t port,
                       Target& target) {
    sock->close();
    target = {};
    if (port < 1 || port > 65535) {
        return false;
    }
    const QHostAddress address = Resolve(host);
    if (address.isNull()) {
        return false;
    }
    target = {address, static_cast<quint16>(port)};
    sock->connectToHost(address, target.port);
    return sock->state() == QAbstractSocket::ConnectedState;
}

bool RconExchange::AimCommandSocket(const std::string& host, std::int32_t port) {
    const bool reusable = std::exchange(rSockReusable_, false);
    if (reusable && rSock->state() == QAbstractSocket::ConnectedState && port == rTarget_.port) {
        // A host given as an address needs no resolving when it is the one of the last command.
        const QHostAddress address = !rHostAddressText_.empty() && host == rHostAddressText_
                                         ? rTarget_.address
                                         : Resolve(host);
        if (!address.isNull() && address == rTarget_.address) {
            // Left over from an earlier exchange (a server that answered twice): never a reply
            // to this one.
            while (rSock->hasPendingDatagrams()) {
                rSock->readDatagram(nullptr, 0);
            }
            return true;
        }
    }
    const QHostAddress before = rTarget_.address;
    const bool aimed = Aim(rSock, host, port, rTarget_);
    if (rTarget_.address != before) {
        allowance_.Reset();  // another server counts its own requests
        markersKnown_ = false;
        markerDroppedAt_.reset();
    }
    rHostAddressText_ =
        aimed && QHostAddress(QString::fromLatin1(host)) == rTarget_.address ? host : std::string();
    return aimed;
}

bool RconExchange::ReadDatagram(QUdpSocket* sock, const Target& target, std::string& text,
                                bool& fromTarget) {
    // Room for the largest datagram, so that reading needs no question about its size first.
    datagram_.resize(kMaxDatagram);
    QHostAddress sender;
    quint16 senderPort = 0;
    const qint64 read = sock->readDatagram(datagram_.data(), kMaxDatagram, &sender, &senderPort);
    if (read < 0) {
        return false;
    }
    std::string data(datagram_.data(), static_cast<std::size_t>(read));
    fromTarget = senderPort == target.port &&
                 sender.isEqual(target.address, QHostAddress::ConvertV4MappedToIPv4);
    text = std::move(data);
    return true;
}

void RconExchange::Wake() {
    for (QEventLoop* loop : waits_) {
        loop->quit();
    }
}

// ---- sendRcon ----

std::string RconExchange::sendRcon(const std::string& sckRemoteHost, std::int32_t sckRemotePort,
                                   const std::string& RemotePass, const std::string& RconCommand,
                                   std::int32_t sckTimeOut) noexcept {
    QPointer<RconExchange> self(this);
    try {
        const Clock::time_point start = Clock::now();  // 1
        replyBuffer.clear();                           // 2
        awaitingReply = true;
        replyStarted_ = false;
        markerAnswered_ = false;
        replyDeadline_ = start + kWaitCap;
        // A time-out or quiet gap still running from an earlier exchange (one that ended by
        // rconBreak, the 5000 ms limit, or a reply before its timer started) must not fire in the
        // pump below.
        Rcon_Timer->stop();
        QuietGap_Timer->stop();
        sockStartup();  // 3
        // 4
        if (!AimCommandSocket(sckRemoteHost, sckRemotePort)) {
            throw ExchangeFailed{};
        }
        const QByteArray request = ToBytes(BuildRequest(RemotePass, RconCommand));
        if (rSock->write(request) != request.size()) {
            throw ExchangeFailed{};
        }
        // Right behind the command, the query whose answer marks the end of its reply. A server
        // that does not answer it (or not with our challenge) leaves the end to the quiet gap.
        challenge_ = "qv" + std::to_string(++exchanges_);
        const QByteArray marker = ToBytes(BuildEndMarkerQuery(challenge_));
        if (rSock->write(marker) < 0 && rSock->error() != QAbstractSocket::TemporaryError) {
            // The server's "port unreachable" for the command, reported to this send.
            OnRSockError();
        }
        const Clock::time_point sent = Clock::now();
        overAllowance_ = !allowance_.Take(sent);
        allowance_.Take(sent);
        // A server on this machine has often answered by now: its reply is read at once, and a
        // whole one needs no pass of the event loop.
        if (awaitingReply) {
            OnRSockReadyRead();
        }
        if (awaitingReply) {
            QCoreApplication::processEvents();  // 5
            if (!self) {
                return std::string(kRconError);
            }
        }
        const std::int32_t timeOut = SelectTimeOut(sckTimeOut);  // 6
        replyDeadline_ =
            std::min(replyDeadline_, Clock::now() + std::chrono::milliseconds(timeOut));
        Rcon_Timer->setInterval(timeOut);
        if (awaitingReply && !replyStarted_ && !markerAnswered_) {  // nor when the server answered
            Rcon_Timer->start();
        }
        // 7: wait in a nested event loop. It sleeps until an event comes; the handlers that end
        // the wait (the reply's quiet gap, time-out, socket error, rconBreak, a call that took
        // the exchange over) quit it, and its own deadline wakes it for the 5000 ms limit.
        while (awaitingReply) {
            const Clock::duration elapsed = Clock::now() - start;
            if (elapsed > kWaitCap) {
                if (replyStarted_) {
                    replyBuffer = RefusalOrReply(std::move(replyBuffer));
                } else {
                    replyBuffer = std::string(NoReplyWord());
                }
                QuietGap_Timer->stop();
                awaitingReply = false;
                break;
            }
            const auto remaining =
                std::chrono::ceil<std::chrono::milliseconds>(kWaitCap - elapsed) +
                std::chrono::milliseconds(1);
            QEventLoop loop;
            QTimer deadline;
            deadline.setSingleShot(true);
            deadline.setTimerType(Qt::PreciseTimer);
            QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
            deadline.start(static_cast<int>(remaining.count()));
            waits_.push_back(&loop);
            loop.exec();
            if (!self) {
                return std::string(kRconError);
            }
            waits_.erase(std::find(waits_.begin(), waits_.end(), &loop));
        }
        std::string result = replyBuffer;  // 8
        if (!CleanUP_Timer->isActive()) {  // 9: a running clean-up keeps its ten seconds
            CleanUP_Timer->start();
        }
        return result;
    } catch (...) {
        if (self) {
            rSock->close();
            EndReply();
        }
        return std::string(kRconError);
    }
}

void RconExchange::OnRSockReadyRead() {
    // One datagram after another while a reply is awaited. Between exchanges one is read per
    // signal, and Qt signals again while more wait.
    do {
        std::string text;
        bool fromTarget = false;
        if (!ReadDatagram(rSock, rTarget_, text, fromTarget)) {
            if (rSock->error() == QAbstractSocket::TemporaryError) {
                return;  // nothing to read after all
            }
            // A connected UDP socket reports the server's "port unreachable" by failing the read,
            // as any other socket error.
            Rcon_Timer->stop();
            replyBuffer = std::string(kRconError);
            rSock->close();
            EndReply();
            return;
        }
        if (!fromTarget) {
            continue;  // not from the server the request went to: dropped unread
        }
        if (!awaitingReply) {
            // Late, or behind a reply that has ended (the wait may not have taken its result
            // yet): part of no reply, and the status answer that shares the buffer must not see it.
            continue;
        }
        if (IsEndMarker(text, challenge_)) {
            Rcon_Timer->stop();
            markersKnown_ = true;
            if (replyStarted_ && !markerAnswered_) {
                // Every datagram of the reply came before it: the reply is whole.
                replyBuffer = RefusalOrReply(std::move(replyBuffer));
                EndWholeReply();
                return;
            }
            // The server is there but sent nothing for the command: it dropped it. A reply that
            // the network put behind the marker still has the quiet gap to come.
            markerAnswered_ = true;
            StartQuietGap();
            continue;
        }
        if (text.starts_with(kInfoResponseStart)) {
            continue;  // the answer to an earlier exchange's marker
        }
        text = StripReplyHeaders(text);
        // A reply datagram of the waiting exchange: the time-out is over, and the reply is read
        // until the marker's answer comes or it has been quiet for the gap.
        Rcon_Timer->stop();
        replyStarted_ = true;
        replyBuffer += text;
        StartQuietGap();
    } while (awaitingReply && rSock->hasPendingDatagrams());
}

void RconExchange::StartQuietGap() {
    const Clock::duration left = replyDeadline_ - Clock::now();
    if (left <= Clock::duration::zero()) {
        OnQuietGapTimer();
        return;
    }
    const auto gap = std::min<Clock::duration>(kQuietGap, left);
    QuietGap_Timer->start(
        static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(gap).count()));
}

std::string RconExchange::RefusalOrReply(std::string reply) const {
    if (IsBadPassword(reply)) {
        return std::string(kRconBadPass);
    }
    if (IsNoPassword(reply)) {
        return std::string(kRconNoPass);
    }
    return reply;
}

std::string_view RconExchange::NoReplyWord() const {
    const bool limiting = markerDroppedAt_ && Clock::now() - *markerDroppedAt_ < kLimitingSeenFor;
    return markerAnswered_ || (overAllowance_ && limiting) ? kRconLimited : kRconTimeout;
}

void RconExchange::EndReply() {
    QuietGap_Timer->stop();
    awaitingReply = false;
    Wake();
}

void RconExchange::EndWholeReply() {
    rSockReusable_ = true;
    EndReply();
}

void RconExchange::OnQuietGapTimer() {
    if (!awaitingReply) {
        return;
    }
    QuietGap_Timer->stop();
    if (!replyStarted_) {
        // Only the marker was answered.
        replyBuffer = std::string(NoReplyWord());
        EndWholeReply();
        return;
    }
    replyBuffer = RefusalOrReply(std::move(replyBuffer));
    if (markersKnown_ && !markerAnswered_) {
        // The command answered, its marker not: the server's allowance ran out in between.
        markerDroppedAt_ = Clock::now();
    }
    // A gap cut short by the time-out may leave the rest of the reply on its way.
    if (Clock::now() < replyDeadline_ && !markerAnswered_) {
        EndWholeReply();
    } else {
        EndReply();
    }
}

void RconExchange::OnRSockError() {
    Rcon_Timer->stop();
    replyBuffer = std::string(kRconError);
    rSock->close();
    EndReply();
}

void RconExchange::OnRconTimer() {
    Rcon_Timer->stop();
    if (!awaitingReply) {
        // The exchange it was started for has ended: the reply buffer may hold a status answer
        // by now.
        return;
    }
    replyBuffer = std::string(NoReplyWord());
    EndReply();
}

void RconExchange::rconBreak() noexcept {
    EndReply();
}

void RconExchange::OnCleanUpTimer() {
    CleanUP_Timer->stop();
    sockCleanup();
}

// ---- getStatus ----

void RconExchange::getStatus(const std::string& RemoteHost, std::int32_t RemotePort,
                             const std::string& RemotePass, std::int32_t sckTimeOut) noexcept {
    QPointer<RconExchange> self(this);
    try {
        replyBuffer.clear();  // 1
        // The time-out of an earlier request (left running by a socket error) belongs to it,
        // even when this one fails before starting its own.
        StatusSock_Timer->stop();
        sockStartup();  // 2
        // 3
        if (!Aim(mSock, RemoteHost, RemotePort, mTarget_)) {
            throw ExchangeFailed{};
        }
        const QByteArray request = ToBytes(BuildRequest(RemotePass, "status"));
        if (mSock->write(request) != request.size()) {
            throw ExchangeFailed{};
        }
        StatusSock_Timer->setInterval(SelectTimeOut(sckTimeOut));  // 4
        StatusSock_Timer->start();
        CleanUP_Timer->start();  // 5
    } catch (...) {
        if (self) {
            RaiseError(kRconError);
        }
        if (self) {
            mSock->close();
        }
    }
}

void RconExchange::OnMSockReadyRead() {
    QPointer<RconExchange> self(this);
    if (!mSock->hasPendingDatagrams()) {
        OnMSockError();  // see OnRSockReadyRead
        return;
    }
    while (self && mSock->state() != QAbstractSocket::UnconnectedState &&
           mSock->hasPendingDatagrams()) {
        try {
            std::string text;
            bool fromTarget = false;
            if (!ReadDatagram(mSock, mTarget_, text, fromTarget)) {
                throw ExchangeFailed{};
            }
            if (!fromTarget) {
                continue;  // dropped unread
            }
            StatusSock_Timer->stop();        // 1
            text = StripReplyHeaders(text);  // 2, 3
            replyBuffer += text;             // 4
            if (IsBadPassword(text)) {       // 5: the whole datagram, not a name in the table
                RaiseError(kRconBadPass);
                continue;
            }
            if (IsNoPassword(text)) {
                RaiseError(kRconNoPass);
                continue;
            }
            if (!EndsStatusAnswer(text)) {  // 6
                continue;
            }
            replyBuffer.resize(replyBuffer.size() - 2);  // 7
            const std::string answer = replyBuffer;
            parseStatus(answer);
        } catch (...) {
            if (self) {
                RaiseError(kRconError);
            }
            if (self) {
                mSock->close();
            }
            return;
        }
    }
}

void RconExchange::OnMSockError() {
    QPointer<RconExchange> self(this);
    RaiseError(kRconError);
    if (self) {
        mSock->close();
    }
}

void RconExchange::OnStatusSockTimer() {
    QPointer<RconExchange> self(this);
    StatusSock_Timer->stop();
    RaiseError(kRconTimeout);
    if (self) {
        mSock->close();
    }
}

void RconExchange::parseStatus(const std::string& answer) {
    QPointer<RconExchange> self(this);
    std::vector<std::string> lines;
    const int count = splitLimited(answer, "\n", lines, kStatusLineLimit);
    for (int i = 4; i <= count; ++i) {
        const nPlayerStruct player = parsePlayerLine(lines[static_cast<std::size_t>(i - 1)]);
        Raise(ids::kEventPlayerItem, {platform::Variant(ToRecord(player))});
        if (!self) {
            return;
        }
    }
}

void RconExchange::Raise(platform::DispId event, std::vector<platform::Variant> args) {
    // A copy: the host may replace the sink, or destroy the control, from inside its handler.
    const platform::EventSink sink = sink_;
    if (sink) {
        sink(event, args);
    }
}

void RconExchange::RaiseError(std::string_view word) {
    Raise(ids::kEventError, {platform::Variant(std::string(word))});
}

}  // namespace varnholt
