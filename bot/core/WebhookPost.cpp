#include "bot/core/WebhookPost.h"

#include <curl/curl.h>

#include <QUrl>
#include <cstdio>
#include <mutex>

namespace quorvane {
namespace {

constexpr long kConnectTimeoutSeconds = 10;
// A chat service answers in well under a second; one that takes longer is tried again later.
constexpr long kPostTimeoutSeconds = 30;

std::size_t IgnoreBody(char*, std::size_t size, std::size_t count, void*) {
    return size * count;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

}  // namespace

std::string WebhookHost(const std::string& address) {
    const QString host = QUrl(QString::fromStdString(address)).host();
    return host.isEmpty() ? std::string("(no host)") : host.toStdString();
}

std::string WebhookJson(const std::string& text) {
    std::string json = "{\"content\": \"";
    for (const char c : text) {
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
    return json + "\"}";
}

WebhookPost::WebhookPost(const std::atomic<bool>& cancel) : cancel_(cancel) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    curl_ = curl_easy_init();
}

WebhookPost::~WebhookPost() {
    curl_easy_cleanup(static_cast<CURL*>(curl_));
}

WebhookResult WebhookPost::Send(const std::string& address, const std::string& json) {
    WebhookResult result;
    const std::string host = WebhookHost(address);
    auto* curl = static_cast<CURL*>(curl_);
    if (curl == nullptr) {
        result.outcome = WebhookResult::Outcome::RetryLater;
        result.problem = "the transfer library could not start";
        return result;
    }
    curl_easy_reset(curl);
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, kPostTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, json.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(json.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, IgnoreBody);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &cancel_);
    curl_easy_setopt(curl, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(headers);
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
        result.retryAfter = std::chrono::seconds(wait);
        result.outcome = WebhookResult::Outcome::RetryLater;
        result.problem = host + " asks to wait (" + status + ", too many messages)";
    } else if (result.status >= 400 && result.status < 500 && result.status != 408) {
        result.outcome = WebhookResult::Outcome::Rejected;
        result.problem = host + " refused the message (" + status +
                         "); check notify_webhook_url in settings.txt";
    } else {
        result.outcome = WebhookResult::Outcome::RetryLater;
        result.problem = host + " answered " + status;
    }
    return result;
}

}  // namespace quorvane
