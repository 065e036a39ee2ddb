#pragma once
// One message posted to a chat channel's incoming webhook, with libcurl, as JSON
// {"content": "...", "allowed_mentions": {"parse": []}}, so no text in it pings anybody. Runs on
// the notifier's own thread. What it says about a failure names the address's host only: the rest
// of the address is the channel's token.

#include <atomic>
#include <chrono>
#include <string>

namespace quorvane {

struct WebhookResult {
    enum class Outcome {
        Delivered,
        RetryLater,     // the host is down, slow, busy, or asks to wait (429)
        Rejected,       // the host refuses this message; sending it again would not help
        Misconfigured,  // the address is wrong (the host redirects it): no post can succeed
    };
    Outcome outcome = Outcome::Delivered;
    // The HTTP status, 0 when no answer came.
    long status = 0;
    // 429: how long the host asks to wait, at most kLongestRetryAfter; 0 when it did not say.
    std::chrono::seconds retryAfter{0};
    // What went wrong, in words that hold the host but not the rest of the address.
    std::string problem;
};

// A host's request to wait is honoured up to an hour: a longer one would silence notifications
// for good, and one past the clock's range would wrap into the past.
inline constexpr std::chrono::seconds kLongestRetryAfter{3600};

// The webhook's host, the only part of its address the bot ever shows.
std::string WebhookHost(const std::string& address);

// An address the bot posts to: https://, or http:// to this machine's own (loopback) address,
// where the token does not cross a network unencrypted.
bool IsAcceptedWebhookAddress(const std::string& address);

// The text as a chat service shows it without acting on it: mentions (@everyone, @here, <@id>,
// <@&id>, <#id>) and masked links ([text](address)) broken by a zero-width space. Players choose
// names and chat lines, and the channel must not ping everyone or hide a link behind a word for
// them. Text is UTF-8.
std::string InertChatText(const std::string& text);

// {"content": "<text>", "allowed_mentions": {"parse": []}} with the text made inert and escaped
// for JSON; text is UTF-8.
std::string WebhookJson(const std::string& text);

class WebhookPost {
  public:
    // A post running while cancel is set is abandoned as soon as the library lets it go.
    explicit WebhookPost(const std::atomic<bool>& cancel);
    ~WebhookPost();
    WebhookPost(const WebhookPost&) = delete;
    WebhookPost& operator=(const WebhookPost&) = delete;

    // Gives up on a post that has not ended within timeout (a slow host is tried again later).
    WebhookResult Send(const std::string& address, const std::string& json,
                       std::chrono::milliseconds timeout);

  private:
    const std::atomic<bool>& cancel_;
    void* curl_;  // the libcurl handle, kept so the connection stays open between posts
};

}  // namespace quorvane
