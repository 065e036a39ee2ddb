#pragma once
// Brings the core back by itself after a start that failed or a stop by FatalError: the game
// server restarting, a machine that started the bot before the server, a full disk. Each try
// comes after a pause that doubles from 10 s up to 5 minutes and is reported in the status log.
// A start made by hand (program start, Apply) cancels a pending try and begins the pauses anew.
// The wait is a single-shot timer: nothing runs while it waits.

#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace quorvane {

class RestartSchedule {
  public:
    static constexpr int kFirstPauseSeconds = 10;
    static constexpr int kLongestPauseSeconds = 300;

    // restart stops the core when it runs and starts it again. second is how long one second
    // of pause lasts: tests shorten it; the reports still count whole seconds.
    RestartSchedule(std::function<void(const std::string&)> display, std::function<void()> restart,
                    std::chrono::milliseconds second = std::chrono::seconds(1));

    // A start begins: a pending try is void. One not made by the schedule begins the pauses anew.
    void StartBegins();
    // The start ended with the core running.
    void StartSucceeded();
    // A start failed, or the running core was stopped by FatalError: the next try is scheduled and
    // reported, unless one is pending already.
    void Failed();
    // A stop by hand: a pending try is void.
    void Cancel();

    bool Pending() const { return timer_.isActive(); }
    // True while the schedule's own try runs (not a start by hand).
    bool Restarting() const { return restarting_; }
    // The pause before the next try, in seconds.
    int NextPauseSeconds() const { return pauseSeconds_; }
    // How long until the pending try; nothing when none is pending.
    std::optional<std::chrono::milliseconds> TimeToNextTry() const {
        if (!timer_.isActive()) {
            return std::nullopt;
        }
        return std::chrono::milliseconds(timer_.remainingTime());
    }

    void SetSecondForTests(std::chrono::milliseconds second) { second_ = second; }

  private:
    std::function<void(const std::string&)> display_;
    std::function<void()> restart_;
    std::chrono::milliseconds second_;
    QTimer timer_;
    int pauseSeconds_ = kFirstPauseSeconds;
    bool restarting_ = false;
    std::optional<std::chrono::steady_clock::time_point> runningSince_;
};

}  // namespace quorvane
