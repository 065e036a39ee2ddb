/*
 * Queues jobs for moments when the gateway is not inside an exchange. RunWhenFree jobs run at
 * AfterPoll while the core runs, or from the retry timer while it is stopped; RunSoon jobs run
 * from their own timer whether or not the core runs. Both kinds retry after 200 ms while an
 * exchange is under way, and each run takes the whole queued batch, so jobs added during a run
 * wait for the next turn.
 */
#include "bot/web/ControlTurns.h"

#include "bot/app/Bot.h"

namespace quorvane {

ControlTurns::ControlTurns(Bot& bot) : bot_(bot) {
    retry_.setSingleShot(true);
    retry_.setInterval(200);
    QObject::connect(&retry_, &QTimer::timeout, [this] {
        // While the core runs, the tick's AfterPoll runs the waiting jobs, so this timer only
        // drives them for a stopped core.
        if (!bot_.switches.CoreActive) {
            RunWaiting();
        }
    });
    soonRetry_.setSingleShot(true);
    QObject::connect(&soonRetry_, &QTimer::timeout, [this] { RunSoonJobs(); });
}

void ControlTurns::RunSoon(std::function<void()> job) {
    soon_.push_back(std::move(job));
    soonRetry_.start(0);
}

void ControlTurns::RunSoonJobs() {
    if (bot_.gateway.Exchanging()) {
        soonRetry_.start(200);
        return;
    }
    std::vector<std::function<void()>> jobs;
    jobs.swap(soon_);
    for (const auto& job : jobs) {
        job();
    }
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
