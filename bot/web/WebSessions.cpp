/*
 * Keeps login sessions in a map keyed by their random identifier. Create first drops ended
 * sessions, then evicts the one ending soonest when the cap is reached, before adding a new one.
 * Find removes an expired session as it looks it up, so callers only get live ones. All times come
 * from the replaceable now_ clock.
 */
#include "bot/web/WebSessions.h"

#include <sodium.h>

#include <algorithm>

namespace quorvane {

std::string RandomToken() {
    unsigned char bytes[32];
    if (sodium_init() < 0) {
        std::abort();  // no random source: a guessable session would be worse than none
    }
    randombytes_buf(bytes, sizeof bytes);
    char hex[2 * sizeof bytes + 1];
    // sodium_bin2hex writes two digits per byte plus a terminating zero, which is why hex holds 2
    // * 32 + 1 chars.
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return hex;
}

bool SameSecret(const std::string& a, const std::string& b) {
    // An empty string never matches, even another empty one, and unequal sizes return early.
    return a.size() == b.size() && !a.empty() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

const WebSession& WebSessions::Create() {
    DropEnded();
    // DropEnded has just run, so this only fires when 64 live sessions remain; the one with the
    // earliest end is removed.
    if (sessions_.size() >= kMostSessions) {
        const auto first = std::min_element(
            sessions_.begin(), sessions_.end(),
            [](const auto& a, const auto& b) { return a.second.ends < b.second.ends; });
        sessions_.erase(first);
    }
    WebSession session{RandomToken(), RandomToken(), now_() + kLifetime};
    // The key is copied before session is moved into the map, because the move may leave
    // session.id empty.
    const std::string id = session.id;
    return sessions_.emplace(id, std::move(session)).first->second;
}

const WebSession* WebSessions::Find(const std::string& id) {
    const auto found = sessions_.find(id);
    if (found == sessions_.end()) {
        return nullptr;
    }
    // An end equal to now already counts as ended, as in DropEnded.
    if (found->second.ends <= now_()) {
        sessions_.erase(found);
        return nullptr;
    }
    return &found->second;
}

void WebSessions::End(const std::string& id) {
    sessions_.erase(id);
}

void WebSessions::DropEnded() {
    const Clock::time_point now = now_();
    std::erase_if(sessions_, [now](const auto& entry) { return entry.second.ends <= now; });
}

}  // namespace quorvane
