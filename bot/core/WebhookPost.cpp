/*
 * Posts one message to a webhook with libcurl and sorts the answer into delivered, retry later,
 * rejected or misconfigured for WebhookNotifier. WebhookJson builds the body from the text after
 * InertChatText breaks up mention and link sequences. Send checks the address, reuses one curl
 * handle reset per call, counts a 2xx as delivered as soon as its header ends, and aborts when the
 * shared cancel flag is set. Problem texts name only the host.
 */
#include "bot/core/WebhookPost.h"

#include <curl/curl.h>

#include <QByteArray>
#include <QHostAddress>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <mutex>

namespace quorvane {
namespace {

constexpr long kConnectTimeoutSeconds = 10;
constexpr const char* kZeroWidthSpace = "\xE2\x80\x8B";

std::size_t IgnoreBody(char*, std::size_t size, std::size_t count, void*) {
    // Returning the full size keeps curl from taking the discarded body as a write error.
    return size * count;
}

// What the answer's header says, as it arrives.
struct AnswerHead {
    long status = 0;
    bool bodyAnnounced = false;
    // The host answered 2xx: the message is delivered, whatever becomes of the body after.
    bool delivered = false;
};

// Ends the transfer at the end of a 2xx answer's header when a body is announced: the post is
// delivered, and a body that never ends must not make it fail and be sent again.
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& head = *static_cast<AnswerHead*>(user);
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(size * count)).trimmed();
    if (line.startsWith("HTTP/")) {
        // A new status line starts a fresh answer, so fields of an interim answer such as 100 do
        // not carry into the final one.
        head = {};
        // "HTTP/1.1 204 No Content" gives 204; a missing second word gives 0.
        head.status = line.split(' ').value(1).toLong();
    } else if (line.toLower().startsWith("content-length:")) {
        // 15 is the length of "content-length:"; "Content-Length: 0" announces no body.
        head.bodyAnnounced = line.mid(15).trimmed().toLongLong() > 0;
    } else if (line.toLower().startsWith("transfer-encoding:")) {
        head.bodyAnnounced = true;
    } else if (line.isEmpty() && head.status >= 200 && head.status < 300) {
        head.delivered = true;
        if (head.bodyAnnounced) {
            // Returning 0 makes curl stop with an error; Send checks delivered before that error,
            // so the post still counts as delivered.
            return 0;
        }
    }
    return size * count;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A non-zero return aborts the transfer, so setting the flag ends a send at the next progress
    // call.
    return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

}  // namespace

std::string WebhookHost(const std::string& address) {
    const QString host = QUrl(QString::fromStdString(address)).host();
    return host.isEmpty() ? std::string("(no host)") : host.toStdString();
}

bool IsAcceptedWebhookAddress(const std::string& address) {
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    // StrictMode rejects an address that is not well formed instead of repairing it.
    if (!url.isValid() || url.host().isEmpty()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) {
        return true;
    }
    const QString host = url.host().toLower();
    return scheme == QLatin1String("http") &&
           (host == QLatin1String("localhost") || QHostAddress(host).isLoopback());
}

std::string InertChatText(const std::string& text) {
    std::string inert;
    inert.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        inert += text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        // Inserts kZeroWidthSpace after every '@', and after the first character of "<#" and "]("
        // pairs.
        if (text[i] == '@' || (text[i] == '<' && next == '#') || (text[i] == ']' && next == '(')) {
            inert += kZeroWidthSpace;
        }
    }
    return inert;
}

std::string WebhookJson(const std::string& text) {
    std::string json = "{\"content\": \"";
    for (const char c : InertChatText(text)) {
        switch (c) {
            case '"':
                json += "\\\"";
                break;
            case '\\':
                json += "\\\\";
                break;
            case '\n':
                json += "\\n";
                break;
            case '\r':
                json += "\\r";
                break;
            case '\t':
                json += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                    json += escaped;
                } else {
                    json += c;
                }
        }
    }
    // The body also sets allowed_mentions.parse to an empty list.
    return json + "\", \"allowed_mentions\": {\"parse\": []}}";
}

WebhookPost::WebhookPost(const std::atomic<bool>& cancel) : cancel_(cancel) {
    static std::once_flag once;
    // Runs once per process, whichever WebhookPost is made first.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    // May be null; Send then answers RetryLater instead of crashing.
    curl_ = curl_easy_init();
}

WebhookPost::~WebhookPost() {
    curl_easy_cleanup(static_cast<CURL*>(curl_));
}

WebhookResult WebhookPost::Send(const std::string& address, const std::string& json,
                                std::chrono::milliseconds timeout) {
    WebhookResult result;
    const std::string host = WebhookHost(address);
    auto* curl = static_cast<CURL*>(curl_);
    if (!IsAcceptedWebhookAddress(address)) {
        // Checked at the start already; never send the token in the clear to another machine.
        result.outcome = WebhookResult::Outcome::Misconfigured;
        result.problem = "notify_webhook_url is neither https:// nor http:// to this machine";
        return result;
    }
    if (curl == nullptr) {
        result.outcome = WebhookResult::Outcome::RetryLater;
        result.problem = "the transfer library could not start";
        return result;
    }
    // Clears the previous send's options so each call sets all its own.
    curl_easy_reset(curl);
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    // No option to follow redirects is set, so a 3xx comes back as an answer to classify.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps curl from using signals for its timeouts on this worker thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, json.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(json.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, IgnoreBody);
    AnswerHead head;
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &head);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &cancel_);
    curl_easy_setopt(curl, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
    const CURLcode code = curl_easy_perform(curl);
    // Freed only after perform, since curl reads the list during the transfer.
    curl_slist_free_all(headers);
    // Checked before the code: a transfer stopped by OnHeader has an error code but was delivered.
    if (head.delivered) {
        result.status = head.status;
        return result;
    }
    if (code != CURLE_OK) {
        result.outcome = WebhookResult::Outcome::RetryLater;
        // The library's words for the code, not its error buffer: that may quote the address.
        result.problem = host + ": " + curl_easy_strerror(code);
        return result;
    }
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    const std::string status = "HTTP " + std::to_string(result.status);
    if (result.status >= 200 && result.status < 300) {
        return result;
    }
    if (result.status == 429) {
        curl_off_t wait = 0;
        curl_easy_getinfo(curl, CURLINFO_RETRY_AFTER, &wait);
        result.retryAfter =
            std::chrono::seconds(std::clamp<curl_off_t>(wait, 0, kLongestRetryAfter.count()));
        result.outcome = WebhookResult::Outcome::RetryLater;
        result.problem = host + " asks to wait (" + status + ", too many messages)";
    } else if (result.status >= 300 && result.status < 400) {
        // Following it would send the token on to wherever the host points.
        result.outcome = WebhookResult::Outcome::Misconfigured;
        result.problem = host + " answered " + status +
                         " (a redirect); check notify_webhook_url in settings.txt. No more "
                         "notifications are posted until Apply or a restart";
    } else if (result.status >= 400 && result.status < 500 && result.status != 408) {
        result.outcome = WebhookResult::Outcome::Rejected;
        result.problem = host + " refused the message (" + status +
                         "); check notify_webhook_url in settings.txt";
    } else {
        // 5xx and any other status are tried again later.
        result.outcome = WebhookResult::Outcome::RetryLater;
        result.problem = host + " answered " + status;
    }
    return result;
}

}  // namespace quorvane
