#pragma once
// A datagram socket in place of systemd's notification socket, for tests of what a service tells
// systemd: its path goes into NOTIFY_SOCKET.

#include <QString>
#include <QStringList>

#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace quorvane::test {

class NotifySocket {
  public:
    explicit NotifySocket(const QString& path) : path_(path.toStdString()) {
        fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path_.copy(address.sun_path, sizeof(address.sun_path) - 1);
        ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    }
    ~NotifySocket() { ::close(fd_); }
    const std::string& path() const { return path_; }

    // Every notification received so far, one per element.
    const QStringList& Received() {
        char buffer[4096];
        ssize_t size = 0;
        while ((size = ::recv(fd_, buffer, sizeof(buffer), 0)) > 0) {
            received_ << QString::fromUtf8(buffer, size);
        }
        return received_;
    }

  private:
    std::string path_;
    int fd_ = -1;
    QStringList received_;
};

}  // namespace quorvane::test
