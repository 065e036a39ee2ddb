#include "tests/remote/ServerProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <csignal>
#include <map>
#include <vector>

namespace quorvane::test {
namespace {

// The parent of each running process, from /proc.
std::map<qint64, std::vector<qint64>> ChildrenByParent() {
    std::map<qint64, std::vector<qint64>> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid) {
            continue;
        }
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        const QByteArray line = stat.readAll();
        // The last ')' closes the name even when the name holds one, and +2 skips ") ". So "42 (a
        // (b) c) S 7 ..." gives fields "S", "7", and 42 is filed under parent 7.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1) {
            children[fields[1].toLongLong()].push_back(pid);
        }
    }
    return children;
}

void KillDescendants(qint64 root) {
    // One snapshot for the whole walk: killing a parent cannot hide its children, who stay listed
    // under it. The root itself is not killed here.
    const auto children = ChildrenByParent();
    std::vector<qint64> pending{root};
    while (!pending.empty()) {
        const qint64 pid = pending.back();
        pending.pop_back();
        const auto it = children.find(pid);
        if (it == children.end()) {
            continue;
        }
        for (const qint64 child : it->second) {
            pending.push_back(child);
            ::kill(static_cast<pid_t>(child), SIGKILL);
        }
    }
}

}  // namespace

quint16 FreePort() {
    QTcpServer probe;
    // Port 0 lets the system pick. The listener closes when probe goes out of scope, leaving the
    // port free. A failed listen gives 0.
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

ServerProcess::~ServerProcess() {
    Stop();
}

bool ServerProcess::Start(const QString& program, const QStringList& arguments, quint16 port) {
    // A process from an earlier Start is killed, with its descendants, before the new one runs.
    Stop();
    process_.start(program, arguments);
    if (!process_.waitForStarted()) {
        return false;
    }
    const QDeadlineTimer deadline(10000);
    // A refused connection fails at once, so the 20 ms pause keeps the loop from spinning. A
    // program that exits ends the loop early.
    while (!deadline.hasExpired() && process_.state() == QProcess::Running) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        if (probe.waitForConnected(200)) {
            return true;
        }
        QThread::msleep(20);
    }
    return false;
}

void ServerProcess::Stop() {
    if (process_.state() == QProcess::NotRunning) {
        return;
    }
    // Descendants first: once the program is dead, its children are reparented and no longer found
    // under its pid.
    KillDescendants(process_.processId());
    process_.kill();
    process_.waitForFinished();
    errors_ += QString::fromLocal8Bit(process_.readAllStandardError());
}

QString ServerProcess::ErrorOutput() {
    // Reads what is pending now, so output from a still-running program is included.
    errors_ += QString::fromLocal8Bit(process_.readAllStandardError());
    return errors_;
}

}  // namespace quorvane::test
