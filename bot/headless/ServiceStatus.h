#pragma once
// What systemctl status shows of a headless bot: READY once the first start has been tried, and a
// STATUS line that follows the bot: what it watches while it runs, the problem and the next try
// while it does not.

#include <QTimer>
#include <string>

#include "bot/headless/SystemdNotify.h"

namespace quorvane {

class Bot;

class ServiceStatus {
  public:
    ServiceStatus(const Bot& bot, const SystemdNotify& notify);

    // Every status log message, without its time.
    void OnMessage(const std::string& message);
    // The first start has been tried: the service is up, whatever its core does.
    void Ready();
    void Reloading();
    void Stopping();

    // The STATUS text now ("watching mp_toujane, 12 players", "the core does not run: ...").
    std::string Text() const;

  private:
    void Publish();

    const Bot& bot_;
    const SystemdNotify& notify_;
    QTimer refresh_;
    std::string problem_;
    std::string retry_;
    std::string lastSent_;
    bool ready_ = false;
};

}  // namespace quorvane
