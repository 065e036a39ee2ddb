#pragma once
// An FTP server on 127.0.0.1 for the remote-log tests: Debian's pyftpdlib serving one folder to
// one user, read only; with a certificate it demands explicit TLS (AUTH TLS) as FTPS hosts do.

#include <QString>

#include "tests/remote/ServerProcess.h"

namespace quorvane::test {

class FtpServer {
  public:
    // Empty when the server can run here (with TLS when asked), else why not, for the test to
    // skip with.
    static QString Unavailable(bool tls = false);

    // Serves folder; port 0 picks a free one. certificate and key are PEM files, or empty.
    bool Start(const QString& folder, const QString& user, const QString& password,
               quint16 port = 0, const QString& certificate = {}, const QString& key = {});
    // Starts again as before, on the same port.
    bool Restart();
    void Stop() { process_.Stop(); }

    quint16 port() const { return port_; }
    QString ErrorOutput() { return process_.ErrorOutput(); }

  private:
    ServerProcess process_;
    QStringList arguments_;
    quint16 port_ = 0;
};

}  // namespace quorvane::test
