/*
 * Keeps the pause between automatic starts and arms the single-shot timer for the next one. The
 * restarting_ flag tells the schedule's own try from a start made by hand.
 */
#include "bot/core/RestartSchedule.h"

#include <algorithm>

namespace quorvane {

RestartSchedule::RestartSchedule(std::function<void(const std::string&)> display,
                                 std::function<void()> restart, std::chrono::milliseconds second)
    : display_(std::move(display)), restart_(std::move(restart)), second_(second) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        // The flag is set around restart_ so that a StartBegins reached from inside it keeps the
        // doubled pause instead of going back to 10 s.
        restarting_ = true;
        restart_();
        restarting_ = false;
    });
}

void RestartSchedule::StartBegins() {
    timer_.stop();
    runningSince_.reset();
    if (!restarting_) {
        pauseSeconds_ = kFirstPauseSeconds;
    }
}

void RestartSchedule::StartSucceeded() {
    runningSince_ = std::chrono::steady_clock::now();
}

void RestartSchedule::Failed() {
    // A failure reported while a try waits neither reschedules it nor doubles the pause.
    if (timer_.isActive()) {
        return;
    }
    // A core that ran longer than the longest pause failed anew, not again: start with the
    // shortest pause.
    if (runningSince_ && std::chrono::steady_clock::now() - *runningSince_ >=
                             std::chrono::seconds(kLongestPauseSeconds)) {
        pauseSeconds_ = kFirstPauseSeconds;
    }
    runningSince_.reset();
    display_("> Starting again in " + std::to_string(pauseSeconds_) + " s");
    timer_.start(second_ * pauseSeconds_);
    // The pauses run 10, 20, 40, 80 and 160 s, then 300 s from then on.
    pauseSeconds_ = std::min(pauseSeconds_ * 2, kLongestPauseSeconds);
}

void RestartSchedule::Cancel() {
    timer_.stop();
}

}  // namespace quorvane
