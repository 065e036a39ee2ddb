#pragma once
// The logged-in admins of the web page: a session is a random identifier (the cookie) with its own
// random CSRF token, ending 12 hours after the login or at the logout. Kept in memory only: a
// restart of the program logs everybody out.

#include <chrono>
#include <functional>
#include <map>
#include <string>

namespace quorvane {

struct WebSession {
    std::string id;
    std::string csrfToken;
    std::chrono::steady_clock::time_point ends;
};

// 32 random bytes as 64 hexadecimal digits, from the system's random source.
std::string RandomToken();

class WebSessions {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::hours kLifetime{12};
    // More logins than this drop the session that ends first, so memory stays bounded.
    static constexpr std::size_t kMostSessions = 64;

    const WebSession& Create();
    // The session of a cookie's value that has not ended; nullptr otherwise.
    const WebSession* Find(const std::string& id);
    void End(const std::string& id);

    void SetClockForTests(std::function<Clock::time_point()> now) { now_ = std::move(now); }

  private:
    void DropEnded();

    std::function<Clock::time_point()> now_ = [] { return Clock::now(); };
    std::map<std::string, WebSession> sessions_;
};

// Compares two texts in a time that does not depend on where they differ.
bool SameSecret(const std::string& a, const std::string& b);

}  // namespace quorvane
