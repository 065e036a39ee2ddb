#pragma once
// Moves this test program's clocks as a machine's clocks move: the wall clock set back by a time
// server or an admin, the monotonic clock only ever forward. Every clock_gettime of the process
// (the standard library's clocks, Qt's timers) passes through here; the shifts start at 0.
// Defined once per program: include it in one source file only. glibc on Linux only, where
// SHIFTED_CLOCKS is then 1.

#include <ctime>  // defines __GLIBC__ where the C library is glibc

#if defined(__linux__) && defined(__GLIBC__)
#define SHIFTED_CLOCKS 1

#include <dlfcn.h>
#include <time.h>

#include <atomic>
#include <chrono>

namespace quorvane::test {

inline std::atomic<long long> wallClockShiftNs{0};
inline std::atomic<long long> monotonicShiftNs{0};

// The wall clock jumps by `by` (negative: back).
inline void ShiftWallClock(std::chrono::nanoseconds by) {
    wallClockShiftNs += by.count();
}
// Time passes on the monotonic clock without the test waiting for it.
inline void PassMonotonicTime(std::chrono::nanoseconds by) {
    monotonicShiftNs += by.count();
}

}  // namespace quorvane::test

extern "C" int clock_gettime(clockid_t clock, timespec* time) noexcept {
    using Real = int (*)(clockid_t, timespec*);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "clock_gettime"));
    const int result = real(clock, time);
    long long shift = 0;
    if (clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE) {
        shift = quorvane::test::wallClockShiftNs.load();
    } else if (clock == CLOCK_MONOTONIC || clock == CLOCK_MONOTONIC_COARSE ||
               clock == CLOCK_MONOTONIC_RAW || clock == CLOCK_BOOTTIME) {
        shift = quorvane::test::monotonicShiftNs.load();
    }
    if (result == 0 && shift != 0) {
        constexpr long long kSecond = 1'000'000'000;
        long long ns = static_cast<long long>(time->tv_nsec) + shift % kSecond;
        long long s = static_cast<long long>(time->tv_sec) + shift / kSecond;
        if (ns < 0) {
            ns += kSecond;
            --s;
        } else if (ns >= kSecond) {
            ns -= kSecond;
            ++s;
        }
        time->tv_sec = static_cast<time_t>(s);
        time->tv_nsec = static_cast<long>(ns);
    }
    return result;
}

#else
#define SHIFTED_CLOCKS 0
#endif
