/*
 * Routes SIGTERM, SIGINT and SIGHUP through a socket pair. The handler writes the signal number as
 * one byte into one end. A QSocketNotifier on the other end calls OnReadable in the event loop,
 * which emits the matching Qt signal. The pair is one file-scope array shared by all instances.
 */
#include "bot/headless/UnixSignals.h"

#include <QSocketNotifier>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#endif

namespace quorvane {

#if defined(Q_OS_UNIX)
namespace {

// [0] is written by the handler, [1] read by the notifier.
int signalPair[2] = {-1, -1};

extern "C" void OnUnixSignal(int number) {
    // errno is saved and put back so a failed write cannot disturb the code the signal
    // interrupted.
    const int saved = errno;
    const char byte = static_cast<char>(number);
    (void)!::write(signalPair[0], &byte, 1);
    errno = saved;
}

}  // namespace

UnixSignals::UnixSignals(QObject* parent) : QObject(parent) {
    // When the pair cannot be made, no notifier or handler is installed and the signals keep their
    // previous action.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPair) != 0) {
        return;
    }
    // A burst of signals that fills the pair must not block the handler.
    ::fcntl(signalPair[0], F_SETFL, ::fcntl(signalPair[0], F_GETFL) | O_NONBLOCK);
    notifier_ = new QSocketNotifier(signalPair[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &UnixSignals::OnReadable);
    struct sigaction action {};
    action.sa_handler = OnUnixSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        ::sigaction(number, &action, nullptr);
    }
}

UnixSignals::~UnixSignals() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        ::sigaction(number, &action, nullptr);
    }
}

void UnixSignals::OnReadable() {
    char byte = 0;
    if (::read(signalPair[1], &byte, 1) != 1) {
        return;
    }
    // Any byte other than SIGHUP or SIGINT is reported as SIGTERM.
    if (byte == SIGHUP) {
        Q_EMIT ReloadRequested();
    } else {
        Q_EMIT StopRequested(byte == SIGINT ? QStringLiteral("SIGINT") : QStringLiteral("SIGTERM"));
    }
}
#else
UnixSignals::UnixSignals(QObject* parent) : QObject(parent) {}
UnixSignals::~UnixSignals() = default;
void UnixSignals::OnReadable() {}
#endif

}  // namespace quorvane
