/*
 * Runs a pyftpdlib FTP server in a child Python process for tests. Python() finds, once per
 * process, an interpreter that can import pyftpdlib. Unavailable tells a test why it must skip,
 * including when TLS needs OpenSSL. Start fixes the port and the script's argument list, and
 * Restart hands both to ServerProcess, so every restart serves the same folder on the same port.
 */
#include "tests/remote/FtpServer.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace quorvane::test {
namespace {

// With "python -c", sys.argv[0] is "-c", so sys.argv[1:7] are the six values Start appends in this
// order. An empty certificate keeps plain FTP, while a certificate demands TLS on both control and
// data connections.
const char* const kScript = R"(
import logging, sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
folder, user, password, port, certificate, key = sys.argv[1:7]
logging.basicConfig(level=logging.WARNING)
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, folder, perm="elr")
handler = FTPHandler
if certificate:
    from pyftpdlib.handlers import TLS_FTPHandler
    handler = TLS_FTPHandler
    handler.certfile = certificate
    handler.keyfile = key
    handler.tls_control_required = True
    handler.tls_data_required = True
handler.authorizer = authorizer
FTPServer(("127.0.0.1", int(port)), handler).serve_forever()
)";

// Debian's own interpreter first: pyftpdlib is installed for it, not for one a user put first in
// the search path.
QString Python() {
    // The static lambda probes only once. A candidate counts only if "import pyftpdlib" exits
    // normally with code 0, and an empty string means none did.
    static const QString python = [] {
        for (const QString& candidate :
             {QStringLiteral("/usr/bin/python3"),
              QStandardPaths::findExecutable(QStringLiteral("python3"))}) {
            if (candidate.isEmpty() || !QFileInfo(candidate).isExecutable()) {
                continue;
            }
            QProcess probe;
            probe.start(candidate, {QStringLiteral("-c"), QStringLiteral("import pyftpdlib")});
            if (probe.waitForFinished() && probe.exitStatus() == QProcess::NormalExit &&
                probe.exitCode() == 0) {
                return candidate;
            }
        }
        return QString();
    }();
    return python;
}

}  // namespace

QString FtpServer::Unavailable(bool tls) {
    if (Python().isEmpty()) {
        return QStringLiteral("no python3 with pyftpdlib (python3-pyftpdlib)");
    }
    // TLS needs the OpenSSL module as well, checked by importing it with the same interpreter.
    if (tls) {
        QProcess probe;
        probe.start(Python(), {QStringLiteral("-c"), QStringLiteral("import OpenSSL")});
        if (!probe.waitForFinished() || probe.exitCode() != 0) {
            return QStringLiteral("no TLS for pyftpdlib (python3-openssl)");
        }
    }
    return {};
}

bool FtpServer::Start(const QString& folder, const QString& user, const QString& password,
                      quint16 port, const QString& certificate, const QString& key) {
    // The chosen port is kept so Restart binds the same one.
    port_ = port != 0 ? port : FreePort();
    // The order must match the script's unpacking of sys.argv.
    arguments_ = QStringList{QStringLiteral("-c"),
                             QString::fromUtf8(kScript),
                             folder,
                             user,
                             password,
                             QString::number(port_),
                             certificate,
                             key};
    return Restart();
}

bool FtpServer::Restart() {
    return process_.Start(Python(), arguments_, port_);
}

}  // namespace quorvane::test
