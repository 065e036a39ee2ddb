#pragma once
// Notifications to a chat channel: each message is queued and posted to the channel's webhook by
// a thread of its own, so a tick never waits for a host that is slow or down. At most 100 wait
// (the oldest go beyond that), at most 30 posts go out a minute, a host's request to wait is
// honoured (up to an hour), and a host that fails is tried again after a pause that grows.
// Failures are reported at most once a minute, naming the host only. An address the host
// redirects is wrong: said once, and nothing more is posted until the address is set again.

#include <QObject>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "bot/core/StatusText.h"

namespace quorvane {

class WebhookNotifier {
  public:
    explicit WebhookNotifier(std::function<void(const StatusText&)> display);
    ~WebhookNotifier();
    WebhookNotifier(const WebhookNotifier&) = delete;
    WebhookNotifier& operator=(const WebhookNotifier&) = delete;

    // The webhook's address; empty switches notifications off and forgets what waits. Set at each
    // start, which also gives an address found wrong another try.
    void SetAddress(std::string address);

    // Queues one message (UTF-8) and returns at once.
    void Notify(std::string text);

    // Messages waiting, the one being posted included.
    std::size_t Waiting() const;

    struct Limits {
        std::size_t queueSize = 100;
        int postsPerWindow = 30;
        std::chrono::milliseconds window{60000};
        std::chrono::milliseconds firstRetryPause{2000};
        std::chrono::milliseconds longestRetryPause{300000};
        std::chrono::milliseconds reportInterval{60000};
        std::chrono::milliseconds longestRetryAfter{3600000};
        // A chat service answers in well under a second; one that takes longer is tried again.
        std::chrono::milliseconds postTimeout{30000};
    };
    void SetLimitsForTests(const Limits& limits);

  private:
    using Clock = std::chrono::steady_clock;
    struct Message {
        std::uint64_t number = 0;
        std::string text;
    };

    void Run();
    // Called with the lock held; the report goes to the window's thread.
    void Report(const std::string& problem, Clock::time_point now);

    std::function<void(const StatusText&)> display_;
    // Reports reach display_ through the user-interface thread's event queue.
    QObject uiContext_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::string address_;
    std::deque<Message> queue_;
    std::uint64_t lastNumber_ = 0;
    bool overflowSaid_ = false;
    Limits limits_;
    std::deque<Clock::time_point> recentPosts_;
    Clock::time_point nextAttempt_{};
    int failures_ = 0;
    // The address was found wrong: nothing is posted until SetAddress.
    bool misconfigured_ = false;
    bool reportedOnce_ = false;
    Clock::time_point lastReport_{};

    std::atomic<bool> stopping_{false};
    std::thread worker_;
};

}  // namespace quorvane
