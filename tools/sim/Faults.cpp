/*
 * Parses fault specs from text and decides, for each rcon request, whether it is lost or late.
 * ParseFault splits "kind@start+length:value" from the right: everything after the first colon is
 * the value, then everything after the first plus is the length, and what is left is the start.
 * Times are seconds rounded to whole milliseconds. RequestFaults keeps Silence, Delay and Drop
 * faults as windows, each with its own count of dropped requests. Decide combines every open
 * window's effect on one request, and the delays of overlapping Delay windows add up.
 */
#include "tools/sim/Faults.h"

#include <cmath>
#include <cstdlib>

namespace quorvane::sim {
namespace {

bool ReadSeconds(const std::string& text, std::chrono::milliseconds& out) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    // The whole text must be read, so "5s" fails; negative, infinite and NaN values are refused.
    if (end != text.c_str() + text.size() || !std::isfinite(seconds) || seconds < 0) {
        return false;
    }
    // Example: "1.5" gives 1500 ms, and "0.0004" rounds to 0 ms.
    out = std::chrono::milliseconds(static_cast<std::int64_t>(std::llround(seconds * 1000.0)));
    return true;
}

bool ReadWhole(const std::string& text, int& out) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The range of 0 to 1000000 keeps the cast to int below in range.
    if (end != text.c_str() + text.size() || value < 0 || value > 1000000) {
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

std::optional<Fault> Fail(std::string* error, std::string reason) {
    if (error != nullptr) {
        *error = std::move(reason);
    }
    return std::nullopt;
}

}  // namespace

std::optional<Fault> ParseFault(const std::string& text, std::string* error) {
    const std::size_t atSign = text.find('@');
    if (atSign == std::string::npos) {
        return Fail(error, "no @ before the start time in \"" + text + "\"");
    }
    const std::string kind = text.substr(0, atSign);
    Fault fault;
    if (kind == "silence") {
        fault.kind = FaultKind::Silence;
    } else if (kind == "delay") {
        fault.kind = FaultKind::Delay;
    } else if (kind == "drop") {
        fault.kind = FaultKind::Drop;
    } else if (kind == "truncate") {
        fault.kind = FaultKind::Truncate;
    } else if (kind == "rotate") {
        fault.kind = FaultKind::Rotate;
    } else if (kind == "restart") {
        fault.kind = FaultKind::Restart;
    } else if (kind == "quiet") {
        fault.kind = FaultKind::Quiet;
    } else {
        return Fail(error, "unknown fault \"" + kind + "\"");
    }
    std::string rest = text.substr(atSign + 1);
    std::string value;
    // The colon is cut off first, so "delay@30+10:800" gives value "800" and leaves "30+10"; a
    // plus after the colon stays in the value.
    if (const std::size_t colon = rest.find(':'); colon != std::string::npos) {
        value = rest.substr(colon + 1);
        rest.resize(colon);
    }
    std::string length;
    if (const std::size_t plus = rest.find('+'); plus != std::string::npos) {
        length = rest.substr(plus + 1);
        rest.resize(plus);
    }
    if (!ReadSeconds(rest, fault.at)) {
        return Fail(error, "bad start time in \"" + text + "\"");
    }
    // With no plus the length stays 0, which IsOpen reads as a window without end.
    if (!length.empty() && !ReadSeconds(length, fault.length)) {
        return Fail(error, "bad length in \"" + text + "\"");
    }
    const bool needsValue = fault.kind == FaultKind::Delay || fault.kind == FaultKind::Drop;
    // Delay and Drop must carry a value and no other kind may; an empty value after the colon, as
    // in "drop@0:", counts as none.
    if (needsValue != !value.empty()) {
        return Fail(error, needsValue ? "delay and drop need a :value in \"" + text + "\""
                                      : "no :value for this fault in \"" + text + "\"");
    }
    if (needsValue && !ReadWhole(value, fault.value)) {
        return Fail(error, "bad value in \"" + text + "\"");
    }
    if (fault.kind == FaultKind::Drop && fault.value > 100) {
        return Fail(error, "a drop is at most 100 percent in \"" + text + "\"");
    }
    return fault;
}

RequestFaults::RequestFaults(std::uint32_t seed) : random_(seed) {}

void RequestFaults::Add(const Fault& fault) {
    if (fault.kind == FaultKind::Silence || fault.kind == FaultKind::Delay ||
        fault.kind == FaultKind::Drop) {
        // Every window starts with no dropped requests; other kinds have no effect on requests and
        // are not kept.
        windows_.push_back({fault, 0});
    }
}

bool IsOpen(const Fault& fault, std::int64_t nowMs) {
    const std::int64_t start = fault.at.count();
    // Example: at 60000 and length 20000 is open for 60000 <= now < 80000; length 0 keeps it open
    // from 60000 on.
    return nowMs >= start && (fault.length.count() == 0 || nowMs < start + fault.length.count());
}

RequestFate RequestFaults::Decide(std::int64_t nowMs) {
    RequestFate fate;
    for (Window& window : windows_) {
        const Fault& fault = window.fault;
        if (!IsOpen(fault, nowMs)) {
            continue;
        }
        switch (fault.kind) {
            case FaultKind::Silence:
                // Silence loses the request, but later windows still add their delay and Drop
                // windows still draw.
                fate.lost = true;
                break;
            case FaultKind::Delay:
                fate.delay += std::chrono::milliseconds(fault.value);
                break;
            case FaultKind::Drop:
                // A window with a count that has dropped that many requests loses no more and
                // draws no number.
                if (fault.count > 0 && window.used >= fault.count) {
                    break;
                }
                // One draw per request and window, whatever the other windows decide, so the
                // same requests are lost in every run.
                if (static_cast<int>(random_() % 100) < fault.value) {
                    fate.lost = true;
                    ++window.used;
                }
                break;
            default:
                break;
        }
    }
    return fate;
}

}  // namespace quorvane::sim
