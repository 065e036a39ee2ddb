#pragma once
// An SSH server with SFTP on 127.0.0.1 for the remote-log tests: Debian's sshd, run by the test as
// its own user with a configuration, host key and user key made for the test in a folder of its
// own. The system's sshd and its configuration are not touched.

#include <QString>

#include "tests/remote/ServerProcess.h"

namespace quorvane::test {

class SshServer {
  public:
    // Empty when the server can run here, else why not, for the test to skip with.
    static QString Unavailable();

    // Makes the keys and the configuration in folder (which must exist) and starts the server on
    // a free port.
    bool Start(const QString& folder);
    // Starts again on the same port with the same keys.
    bool Restart();
    void Stop() { process_.Stop(); }

    // A new host key of the given type (ssh-keygen's -t), as when the host is reinstalled; it is
    // used from the next Restart.
    bool ReplaceHostKey(const QString& type = QStringLiteral("ed25519"));
    // The host key's fingerprint as ssh-keygen shows it ("SHA256:...").
    QString HostKeyFingerprint() const;

    // The private key whose public half the server accepts for userName.
    QString userKeyPath() const;
    static QString userName();
    quint16 port() const { return port_; }
    QString ErrorOutput() { return process_.ErrorOutput(); }

  private:
    QString Path(const QString& name) const;
    bool MakeKey(const QString& name, const QString& type = QStringLiteral("ed25519")) const;

    ServerProcess process_;
    QString folder_;
    quint16 port_ = 0;
};

}  // namespace quorvane::test
