/*
 * Sends systemd notification datagrams to the socket named in NOTIFY_SOCKET, read once when the
 * object is made. Each Send opens a datagram socket, sends one message and closes it. Any failure
 * is silent, and elsewhere than on Linux Send does nothing.
 */
#include "bot/headless/SystemdNotify.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace quorvane {

SystemdNotify::SystemdNotify() {
    // An unset variable leaves the path empty, and Send then returns at once.
    if (const char* path = std::getenv("NOTIFY_SOCKET")) {
        socketPath_ = path;
    }
}

void SystemdNotify::Send(const std::string& state) const {
#if defined(__linux__)
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path, or "@name" for a name in the abstract namespace (a leading zero byte).
    if (socketPath_.size() < 2 || socketPath_.size() >= sizeof(address.sun_path) ||
        (socketPath_[0] != '/' && socketPath_[0] != '@')) {
        return;
    }
    std::memcpy(address.sun_path, socketPath_.data(), socketPath_.size());
    if (address.sun_path[0] == '@') {
        address.sun_path[0] = '\0';
    }
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return;
    }
    // The length stops at the path's last byte with no trailing zero, since an abstract name is
    // delimited by the length. MSG_NOSIGNAL keeps a failing send from raising SIGPIPE.
    const auto length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + socketPath_.size());
    (void)::sendto(fd, state.data(), state.size(), MSG_NOSIGNAL,
                   reinterpret_cast<const sockaddr*>(&address), length);
    ::close(fd);
#else
    (void)state;
#endif
}

}  // namespace quorvane
