/*
 * Runs the system's sshd as the test's own user on a free port, with its configuration, host key
 * and authorized key all written into the test's folder. Start makes both keys with ssh-keygen,
 * copies the user's public key to be the authorized keys file, writes sshd_config pointing at
 * these files, and then calls Restart. Restart launches sshd through ServerProcess and waits for
 * the port, reusing port_ and the files, so Start must have run first. ReplaceHostKey overwrites
 * host_key in place, and the next Restart loads it.
 */
#include "tests/remote/SshServer.h"

#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace quorvane::test {
namespace {

const QString kSshd = QStringLiteral("/usr/sbin/sshd");
const QString kKeygen = QStringLiteral("/usr/bin/ssh-keygen");

}  // namespace

QString SshServer::Unavailable() {
    if (!QFileInfo(kSshd).isExecutable() || !QFileInfo(kKeygen).isExecutable()) {
        return QStringLiteral("no sshd or ssh-keygen (openssh-server)");
    }
    return {};
}

QString SshServer::userName() {
    // The effective user is the one sshd runs as. With no passwd entry for it, the name is empty.
    const passwd* user = getpwuid(geteuid());
    return user != nullptr ? QString::fromLocal8Bit(user->pw_name) : QString();
}

QString SshServer::Path(const QString& name) const {
    return QDir(folder_).filePath(name);
}

QString SshServer::userKeyPath() const {
    return Path(QStringLiteral("user_key"));
}

bool SshServer::MakeKey(const QString& name, const QString& type) const {
    // Old files are removed first; otherwise ssh-keygen would stop to ask about overwriting them
    // and fail.
    QFile::remove(Path(name));
    QFile::remove(Path(name + QStringLiteral(".pub")));
    QProcess keygen;
    // -N with an empty string makes the key unencrypted, so it can be used with no passphrase.
    // Success needs both a finished run and exit code 0.
    keygen.start(kKeygen, {QStringLiteral("-q"), QStringLiteral("-t"), type, QStringLiteral("-N"),
                           QString(), QStringLiteral("-f"), Path(name)});
    return keygen.waitForFinished() && keygen.exitCode() == 0;
}

bool SshServer::ReplaceHostKey(const QString& type) {
    return MakeKey(QStringLiteral("host_key"), type);
}

QString SshServer::HostKeyFingerprint() const {
    QProcess keygen;
    keygen.start(kKeygen, {QStringLiteral("-l"), QStringLiteral("-f"),
                           Path(QStringLiteral("host_key.pub"))});
    keygen.waitForFinished();
    // "256 SHA256:... comment (ED25519)"
    return QString::fromLatin1(keygen.readAllStandardOutput()).section(QLatin1Char(' '), 1, 1);
}

bool SshServer::Start(const QString& folder) {
    folder_ = folder;
    // Chosen once here and kept, so Restart comes back on the same port.
    port_ = FreePort();
    if (!MakeKey(QStringLiteral("host_key")) || !MakeKey(QStringLiteral("user_key")) ||
        !QFile::copy(Path(QStringLiteral("user_key.pub")), Path(QStringLiteral("authorized")))) {
        return false;
    }
    QFile config(Path(QStringLiteral("sshd_config")));
    if (!config.open(QIODevice::WriteOnly)) {
        return false;
    }
    // StrictModes no keeps sshd from refusing these files over the folder's ownership or
    // permissions. PAM, password and keyboard-interactive logins are off, leaving key logins only.
    // PidFile none writes nothing outside the folder. internal-sftp serves SFTP within sshd
    // itself.
    config.write(QStringLiteral("Port %1\n"
                                "ListenAddress 127.0.0.1\n"
                                "HostKey %2\n"
                                "AuthorizedKeysFile %3\n"
                                "PidFile none\n"
                                "StrictModes no\n"
                                "UsePAM no\n"
                                "PasswordAuthentication no\n"
                                "KbdInteractiveAuthentication no\n"
                                "PermitRootLogin prohibit-password\n"
                                "Subsystem sftp internal-sftp\n"
                                "LogLevel ERROR\n")
                     .arg(port_)
                     .arg(Path(QStringLiteral("host_key")), Path(QStringLiteral("authorized")))
                     .toLocal8Bit());
    // Closed, and so flushed, before sshd reads it.
    config.close();
    // Run by root, sshd separates its privileges into this empty folder, which the system's own
    // service makes at boot; it holds nothing and changes nothing of that service.
    if (geteuid() == 0 && !QFileInfo::exists(QStringLiteral("/run/sshd"))) {
        QDir().mkpath(QStringLiteral("/run/sshd"));
        // 0755: the owner may write, and everyone may read and enter.
        QFile::setPermissions(QStringLiteral("/run/sshd"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                  QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                  QFileDevice::ExeOther);
    }
    // The first launch goes through Restart, so first and later runs start sshd the same way.
    return Restart();
}

bool SshServer::Restart() {
    // -D stays in the foreground, -e logs to the error output, -f reads this configuration only.
    return process_.Start(kSshd,
                          {QStringLiteral("-D"), QStringLiteral("-e"), QStringLiteral("-f"),
                           Path(QStringLiteral("sshd_config"))},
                          port_);
}

}  // namespace quorvane::test
