#pragma once
// Notices a log that has stopped growing while players are on the server: the server then writes
// another file, or none. Said once, and again only after the log has grown and gone quiet again.
// The players are counted from the server's status, asked only once the log has been quiet long
// enough, and then at most once a minute.

#include <chrono>
#include <functional>
#include <string>

#include "bot/core/StatusText.h"

namespace quorvane {

class RconGateway;
struct LoadedSettings;

// The players a status reply lists: the lines after its row of dashes that are not empty.
int CountStatusPlayers(const std::string& reply);

class QuietLogWatch {
  public:
    QuietLogWatch(RconGateway& gateway, const LoadedSettings& loaded,
                  std::function<void(const StatusText&)> display);

    // The core starts following the log: quiet from now on.
    void Start();

    // After each poll of the log; grew is true when it brought something to read.
    void AfterPoll(bool grew);

    static constexpr std::chrono::minutes kQuietPeriod{10};
    void SetQuietPeriodForTests(std::chrono::milliseconds period) { quietPeriod_ = period; }

  private:
    using Clock = std::chrono::steady_clock;

    // The players the server lists now; -1 when it did not tell.
    int CountPlayers();

    RconGateway& gateway_;
    const LoadedSettings& loaded_;
    std::function<void(const StatusText&)> display_;
    std::chrono::milliseconds quietPeriod_ = kQuietPeriod;
    Clock::time_point lastGrowth_ = Clock::now();
    Clock::time_point lastAsked_{};
    bool asked_ = false;
    bool reported_ = false;
};

}  // namespace quorvane
