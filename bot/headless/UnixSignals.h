#pragma once
// SIGTERM, SIGINT and SIGHUP as Qt signals on the main thread. The handler only writes the
// signal's number into a socket pair; a socket notifier reads it in the event loop, where the bot
// may stop its core or read its settings again (nothing of that is safe inside a handler).

#include <QObject>

class QSocketNotifier;

namespace quorvane {

class UnixSignals : public QObject {
    Q_OBJECT
  public:
    // Installs the handlers. One instance per program.
    explicit UnixSignals(QObject* parent = nullptr);
    ~UnixSignals() override;

  Q_SIGNALS:
    // SIGTERM or SIGINT; name is "SIGTERM" or "SIGINT".
    void StopRequested(const QString& name);
    // SIGHUP.
    void ReloadRequested();

  private:
    void OnReadable();

    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace quorvane
