#pragma once
// Tells systemd how the service is doing (Type=notify): one datagram to the socket that
// NOTIFY_SOCKET names, as "READY=1", "STATUS=...", "STOPPING=1". Without that variable (not a
// service, or not Type=notify) nothing is sent.

#include <string>

namespace quorvane {

class SystemdNotify {
  public:
    // Reads NOTIFY_SOCKET once.
    SystemdNotify();

    bool Active() const { return !socketPath_.empty(); }
    // Sends the lines of `state` ("KEY=value" joined by line feeds); a failed send is dropped.
    void Send(const std::string& state) const;

  private:
    std::string socketPath_;
};

}  // namespace quorvane
