#pragma once
// A server program that a test starts on 127.0.0.1 and stops again, with every process it started
// for its connections, so the connections drop as they would when the host goes away.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace quorvane::test {

// A port on 127.0.0.1 that nothing listens on at this moment.
quint16 FreePort();

class ServerProcess {
  public:
    ServerProcess() = default;
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Runs program and waits until it accepts connections on port; false when it ended or did not
    // listen within ten seconds.
    bool Start(const QString& program, const QStringList& arguments, quint16 port);
    void Stop();

    // What the program wrote to its error output, for a failing test's message.
    QString ErrorOutput();

  private:
    QProcess process_;
    QString errors_;
};

}  // namespace quorvane::test
