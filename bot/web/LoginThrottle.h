#pragma once
// Slows down guessing of the web page's password: after five wrong passwords from one address
// within a minute, that address's logins are refused until the oldest of them is a minute old.
// A refused login is not even checked, so a flood costs no hashing either.

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <string>

namespace quorvane {

class LoginThrottle {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kWrongPerMinute = 5;
    static constexpr std::chrono::seconds kWindow{60};

    // Zero when a login from address may be checked now, else how long it must wait.
    std::chrono::seconds WaitFor(const std::string& address);
    void Wrong(const std::string& address);
    // A right password forgets the address's wrong ones.
    void Right(const std::string& address);

    void SetClockForTests(std::function<Clock::time_point()> now) { now_ = std::move(now); }

  private:
    // Drops what is older than the window, everywhere, so the map holds only recent addresses.
    void Forget();

    std::function<Clock::time_point()> now_ = [] { return Clock::now(); };
    std::map<std::string, std::deque<Clock::time_point>> wrong_;
};

}  // namespace quorvane
