#include "bot/web/ControlTurns.h"

#include "bot/app/Bot.h"

namespace quorvane {

ControlTurns::ControlTurns(Bot& bot) : bot_(bot) {
    retry_.setSingleShot(true);
    retry_.setInterval(200);
    QObject::connect(&retry_, &QTimer::timeout, [this] {
        if (!bot_.switches.CoreActive) {
            RunWaiting();
        }
    });
}

void ControlTurns::RunWhenFree(std::function<void()> job) {
    waiting_.push_back(std::move(job));
    if (!bot_.switches.CoreActive) {
        retry_.start(0);
    }
}

void ControlTurns::AfterPoll() {
    RunWaiting();
}

void ControlTurns::RunWaiting() {
    if (bot_.gateway.Exchanging()) {
        retry_.start();
        return;
    }
    // A job's exchange runs events; jobs asked for meanwhile wait for the next turn.
    std::vector<std::function<void()>> jobs;
    jobs.swap(waiting_);
    for (const auto& job : jobs) {
        job();
    }
}

}  // namespace quorvane
