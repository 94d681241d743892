/*
 * Converts an interval into ticks of a counter and spins until that many ticks have passed.
 * WaitTicks is the shared conversion: PreciseWait loops on QueryPerfCounter, PreciseWaitOn runs
 * the same loop on a supplied counter and counts its reads, and CoarseWait compares elapsed
 * PerfClock time in seconds.
 */
#include "Timing.h"

#include "PerfClock.h"

#include <cmath>
#include <limits>

namespace zeltran {

int64_t WaitTicks(double seconds, int64_t frequency) {
    if (!(seconds > 0) || frequency <= 0)
        return 0;
    // A nanosecond clock passes 2^31 ticks in 2.1 s, inside the longest
    // exposure, hence 64 bits; beyond them (years) the wait is merely endless.
    const double ticks = std::nearbyint(seconds * double(frequency));
    // The limit sits just below the int64 maximum, so the cast below cannot overflow; 0.5 s at 1e9
    // ticks a second gives 5e8.
    if (ticks >= 9.2e18)
        return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(ticks);
}

int64_t PreciseWaitOn(double seconds, int64_t frequency, const std::function<int64_t()>& counter) {
    if (seconds == 0)
        return 0;
    const int64_t ticks = WaitTicks(seconds, frequency);
    int64_t reads = 1;
    const int64_t start = counter();
    int64_t now;
    do {
        now = counter();
        ++reads;
    } while (now - start < ticks);
    return reads;
}

void PreciseWait(double seconds, int64_t frequency) {
    if (seconds == 0)
        return;
    const int64_t ticks = WaitTicks(seconds, frequency);
    const int64_t start = QueryPerfCounter();
    while (QueryPerfCounter() - start < ticks) {
    }
}

void CoarseWait(double seconds) {
    const auto start = PerfClock::now();
    while (std::chrono::duration<double>(PerfClock::now() - start).count() < seconds) {
    }
}

} // namespace zeltran
