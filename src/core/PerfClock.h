#pragma once
// The steady clock behind every timed wait.

#include <chrono>
#include <cstdint>

namespace zeltran {

using PerfClock = std::chrono::steady_clock;

// Ticks a second of the clock, or 0 when it is coarser than a microsecond
// (too coarse to time a stimulus).
inline int64_t QueryPerfFrequency() {
    using P = PerfClock::period;
    if (P::num != 1 || P::den < 1000000)
        return 0;
    return static_cast<int64_t>(P::den);
}

inline int64_t QueryPerfCounter() { return PerfClock::now().time_since_epoch().count(); }

} // namespace zeltran
