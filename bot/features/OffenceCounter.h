#pragma once
// The offences of each player within the last minutes, so that warnings add up to a kick: an
// offence older than the forget time no longer counts.

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace quorvane {

class OffenceCounter {
  public:
    using Clock = std::chrono::system_clock;

    // Counts an offence of the player (by key) at now and returns how many offences of the player
    // fall within the last forgetAfter, this one included.
    int Record(const std::string& player, Clock::time_point now, std::chrono::minutes forgetAfter);

    // The player starts again from none (after a kick).
    void Forget(const std::string& player) { offences_.erase(player); }

  private:
    std::map<std::string, std::vector<Clock::time_point>> offences_;
};

}  // namespace quorvane
