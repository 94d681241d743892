#pragma once
// Busy waits: no sleep and no event processing inside, so nothing the
// program does can interrupt a stimulus exposure.

#include <cstdint>
#include <functional>

namespace zeltran {

// Counter ticks for a wait: seconds × frequency, rounded half to even, held
// in 64 bits so that no wait in use can overflow.
int64_t WaitTicks(double seconds, int64_t frequency);

// Waits on the steady clock until the interval has passed. frequency is the
// session's PerfFrequency (ticks a second of that clock).
void PreciseWait(double seconds, int64_t frequency);

// As PreciseWait, on a given counter (for tests): returns the number of
// counter reads made.
int64_t PreciseWaitOn(double seconds, int64_t frequency, const std::function<int64_t()>& counter);

// A pause measured on a clock that never wraps (unlike the time of day).
void CoarseWait(double seconds);

} // namespace zeltran
