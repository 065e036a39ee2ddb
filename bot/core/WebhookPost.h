#pragma once
// One message posted to a chat channel's incoming webhook, with libcurl, as JSON
// {"content": "..."}. Runs on the notifier's own thread. What it says about a failure names the
// address's host only: the rest of the address is the channel's token.

#include <atomic>
#include <chrono>
#include <string>

namespace quorvane {

struct WebhookResult {
    enum class Outcome {
        Delivered,
        RetryLater,  // the host is down, slow, busy, or asks to wait (429)
        Rejected,    // the host refuses this message; sending it again would not help
    };
    Outcome outcome = Outcome::Delivered;
    // The HTTP status, 0 when no answer came.
    long status = 0;
    // 429: how long the host asks to wait; 0 when it did not say.
    std::chrono::seconds retryAfter{0};
    // What went wrong, in words that hold the host but not the rest of the address.
    std::string problem;
};

// The webhook's host, the only part of its address the bot ever shows.
std::string WebhookHost(const std::string& address);

// {"content": "<text>"} with the text escaped for JSON; text is UTF-8.
std::string WebhookJson(const std::string& text);

class WebhookPost {
  public:
    // A post running while cancel is set is abandoned as soon as the library lets it go.
    explicit WebhookPost(const std::atomic<bool>& cancel);
    ~WebhookPost();
    WebhookPost(const WebhookPost&) = delete;
    WebhookPost& operator=(const WebhookPost&) = delete;

    WebhookResult Send(const std::string& address, const std::string& json);

  private:
    const std::atomic<bool>& cancel_;
    void* curl_;  // the libcurl handle, kept so the connection stays open between posts
};

}  // namespace quorvane
