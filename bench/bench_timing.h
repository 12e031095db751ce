#pragma once
// Timing and memory figures shared by the benchmark programs.

#include <sys/resource.h>

#include <chrono>

namespace folia::bench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// The process's peak resident set size in KiB.
inline long PeakRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

}  // namespace folia::bench
