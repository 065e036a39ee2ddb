/*
 * Queues notification texts under one mutex and posts them from one worker thread that the first
 * Notify starts. Run paces posts by a sliding window of recent send times and by a next-attempt
 * time that retries push back. It releases the lock only around the network send, so the queue may
 * change meanwhile, and each message's number tells Run whether the one it sent is still at the
 * front. Failure reports reach display_ queued through uiContext_, and the destructor sets
 * stopping_, wakes the worker and joins it.
 */
#include "bot/core/WebhookNotifier.h"

#include <algorithm>

#include "bot/core/WebhookPost.h"

namespace quorvane {

WebhookNotifier::WebhookNotifier(std::function<void(const StatusText&)> display)
    : display_(std::move(display)) {}

WebhookNotifier::~WebhookNotifier() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so the worker cannot check it and then start waiting after the wake;
        // stopping_ also aborts a transfer in progress through WebhookPost.
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) {
        worker_.join();
    }
}

void WebhookNotifier::SetAddress(std::string address) {
    std::lock_guard lock(mutex_);
    // Only a different address resets the backoff; setting the same one still clears
    // misconfigured_, giving it another try.
    if (address != address_) {
        failures_ = 0;
        nextAttempt_ = {};
    }
    misconfigured_ = false;
    address_ = std::move(address);
    if (address_.empty()) {
        queue_.clear();
    }
}

void WebhookNotifier::SetLimitsForTests(const Limits& limits) {
    std::lock_guard lock(mutex_);
    limits_ = limits;
}

std::size_t WebhookNotifier::Waiting() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void WebhookNotifier::Notify(std::string text) {
    bool overflowed = false;
    {
        std::lock_guard lock(mutex_);
        if (address_.empty() || misconfigured_) {
            return;
        }
        queue_.push_back({++lastNumber_, std::move(text)});
        // With queueSize 100, the 101st message drops the oldest; the notice is given once until
        // the worker finds nothing to post and clears overflowSaid_.
        if (queue_.size() > limits_.queueSize) {
            queue_.pop_front();
            overflowed = !overflowSaid_;
            overflowSaid_ = true;
        }
        if (!worker_.joinable()) {
            // Started under the lock, so at most one worker exists.
            worker_ = std::thread([this] { Run(); });
        }
    }
    wake_.notify_all();
    if (overflowed) {
        display_("> Notifications: more than " + std::to_string(limits_.queueSize) +
                 " are waiting for the chat service; the oldest are dropped");
    }
}

void WebhookNotifier::Report(const std::string& problem, Clock::time_point now) {
    // With a 60 s interval, a failure 10 s after the last report is not shown.
    if (reportedOnce_ && now - lastReport_ < limits_.reportInterval) {
        return;
    }
    reportedOnce_ = true;
    lastReport_ = now;
    // problem is captured by value because the call runs later on uiContext_'s thread.
    QMetaObject::invokeMethod(
        &uiContext_, [this, problem] { display_("> Notification failed: " + problem); },
        Qt::QueuedConnection);
}

void WebhookNotifier::Run() {
    WebhookPost post(stopping_);
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        const Clock::time_point now = Clock::now();
        while (!recentPosts_.empty() && recentPosts_.front() <= now - limits_.window) {
            recentPosts_.pop_front();
        }
        if (queue_.empty() || address_.empty() || misconfigured_) {
            overflowSaid_ = false;
            // The loop checks everything again after any wake.
            wake_.wait(lock);
            continue;
        }
        Clock::time_point due = nextAttempt_;
        if (recentPosts_.size() >= static_cast<std::size_t>(limits_.postsPerWindow)) {
            // With 30 posts per 60 s window, the 31st waits until the oldest of the 30 is 60 s
            // old.
            due = std::max(due, recentPosts_.front() + limits_.window);
        }
        if (now < due) {
            wake_.wait_until(lock, due);
            continue;
        }
        // Copied so the send works on values no other thread can change while the lock is
        // released.
        const Message message = queue_.front();
        const std::string address = address_;
        const auto timeout = limits_.postTimeout;
        // Counted when sent, failures too, so retries also count against the rate.
        recentPosts_.push_back(now);
        lock.unlock();
        const WebhookResult result = post.Send(address, WebhookJson(message.text), timeout);
        lock.lock();
        const auto done = [this, &message] {
            // The message may have been dropped for a newer one meanwhile.
            if (!queue_.empty() && queue_.front().number == message.number) {
                queue_.pop_front();
            }
        };
        switch (result.outcome) {
            case WebhookResult::Outcome::Delivered:
                done();
                failures_ = 0;
                nextAttempt_ = {};
                break;
            case WebhookResult::Outcome::Rejected:
                done();
                Report(result.problem + "; the message is dropped", Clock::now());
                break;
            case WebhookResult::Outcome::Misconfigured:
                misconfigured_ = true;
                queue_.clear();
                // Cleared so this report is shown even inside the report interval.
                reportedOnce_ = false;
                Report(result.problem, Clock::now());
                break;
            case WebhookResult::Outcome::RetryLater:
                if (result.retryAfter.count() > 0) {
                    nextAttempt_ = Clock::now() + std::min<Clock::duration>(
                                                      result.retryAfter, limits_.longestRetryAfter);
                } else {
                    ++failures_;
                    // With a 2 s first pause, failures 1, 2 and 3 wait 2, 4 and 8 s; the 300 s cap
                    // is reached at the 9th; the cap of 16 keeps the shift within an int.
                    const int doublings = std::min(failures_ - 1, 16);
                    nextAttempt_ =
                        Clock::now() + std::min(limits_.longestRetryPause,
                                                limits_.firstRetryPause * (1 << doublings));
                }
                // A failure while stopping is most likely the cancel itself, so it is not
                // reported.
                if (!stopping_) {
                    Report(result.problem, Clock::now());
                }
                break;
        }
    }
}

}  // namespace quorvane
