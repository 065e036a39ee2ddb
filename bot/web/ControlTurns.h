#pragma once
// Runs the web page's own commands to the game server (the player list, the connection test) only
// where no other command can be under way: at a tick of the master timer while the core runs
// (ticks never nest), and while it does not, as soon as the gateway is not inside an exchange.
// A request handler never waits on the server itself.

#include <QTimer>
#include <functional>
#include <vector>

namespace quorvane {

class Bot;

class ControlTurns {
  public:
    explicit ControlTurns(Bot& bot);

    void RunWhenFree(std::function<void()> job);
    // Runs job from the event loop as soon as no exchange is under way, also while the core runs:
    // for Apply's restart, which stops the master timer and must not run inside its tick.
    void RunSoon(std::function<void()> job);
    // At a tick, after the log's poll.
    void AfterPoll();

  private:
    void RunWaiting();
    void RunSoonJobs();

    Bot& bot_;
    std::vector<std::function<void()>> waiting_;
    QTimer retry_;
    std::vector<std::function<void()>> soon_;
    QTimer soonRetry_;
};

}  // namespace quorvane
