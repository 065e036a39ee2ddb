#pragma once
// Faults of a game server, in the simulator's time: a server that answers nothing for a while,
// answers late, loses some requests, has its log truncated, rotated or started anew by a
// restart, or stops writing its log while the game goes on.

#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace quorvane::sim {

enum class FaultKind {
    Silence,   // requests get no answer and have no effect
    Delay,     // answers leave `value` milliseconds late
    Drop,      // `value` percent of the requests are lost, as in Silence
    Truncate,  // the log is cut to nothing
    Rotate,    // the log is renamed and a new one started
    Restart,   // the server restarts: players gone, a new log, no answers for `length`
    Quiet,     // the log is not written for `length`; the game and its players go on
};

struct Fault {
    FaultKind kind = FaultKind::Silence;
    // When it begins, on the simulator's clock (from its start).
    std::chrono::milliseconds at{0};
    // How long Silence, Delay, Drop and Quiet last (0: for good); how long a restart takes.
    std::chrono::milliseconds length{0};
    // Delay: milliseconds; Drop: percent (0 to 100).
    int value = 0;
    // Drop: loses at most this many requests (0: no limit).
    int count = 0;
};

// "kind@start[+length][:value]" with kind one of silence, delay, drop, truncate, rotate, restart,
// quiet and times in seconds (fractions allowed): "silence@60+20", "delay@30+10:800", "drop@0:25",
// "rotate@90", "restart@120+5". Nothing on a text it cannot read, with the reason in `error`.
std::optional<Fault> ParseFault(const std::string& text, std::string* error = nullptr);

// The fault's window is open at `nowMs`: from its start up to, not including, its end.
bool IsOpen(const Fault& fault, std::int64_t nowMs);

// What becomes of one request.
struct RequestFate {
    bool lost = false;
    std::chrono::milliseconds delay{0};
};

// The faults that act on requests. A window is open from its start up to, not including, its end.
class RequestFaults {
  public:
    explicit RequestFaults(std::uint32_t seed);

    // Silence, Delay and Drop; other kinds are ignored.
    void Add(const Fault& fault);
    // The fate of a request that arrives at `nowMs`. Drops draw from the simulator's seed, so a
    // run with the same requests loses the same ones.
    RequestFate Decide(std::int64_t nowMs);

  private:
    struct Window {
        Fault fault;
        int used = 0;
    };
    std::vector<Window> windows_;
    std::mt19937 random_;
};

}  // namespace quorvane::sim
