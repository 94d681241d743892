// The busy waits: how many counter ticks a wait lasts, when it reads the
// counter, and that the real waits last at least their duration.
#include "Timing.h"
#include "PerfClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

using namespace zeltran;

namespace {

// A counter that advances by step at every read and remembers what it gave.
struct FakeCounter {
    int64_t value = 1'000'000; // any start: only differences count
    int64_t step = 1;
    std::vector<int64_t> given;
    int64_t operator()() {
        given.push_back(value);
        value += step;
        return given.back();
    }
};

} // namespace

TEST(PreciseWait, ZeroSecondsReadsNothing) {
    int reads = 0;
    EXPECT_EQ(PreciseWaitOn(0.0, 10'000'000, [&] { return int64_t(++reads); }), 0);
    EXPECT_EQ(reads, 0);
}

TEST(PreciseWait, WaitsUntilTheTicksHavePassed) {
    struct Case {
        double seconds;
        int64_t frequency;
        int64_t step;
        int64_t reads; // start read included
    };
    const Case cases[] = {
        {0.25, 10'000'000, 1, 1 + 2'500'000}, // every count seen
        {0.25, 10'000'000, 1000, 1 + 2'500},
        {0.25, 10'000'000, 999, 1 + 2'503}, // overshoots by less than one read
        {1e-9, 10'000'000, 1, 2},           // under a tick: start and one more read
        {5.0, 1'000'000'000, 1'000'000, 1 + 5'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.seconds << " s at " << c.frequency << " Hz, step " << c.step);
        FakeCounter counter;
        counter.step = c.step;
        const int64_t reads = PreciseWaitOn(c.seconds, c.frequency, [&] { return counter(); });
        EXPECT_EQ(reads, c.reads);
        ASSERT_EQ(int64_t(counter.given.size()), c.reads);
        const int64_t ticks = WaitTicks(c.seconds, c.frequency);
        EXPECT_GE(counter.given.back() - counter.given.front(), ticks);
        if (counter.given.size() > 2) {
            EXPECT_LT(counter.given[counter.given.size() - 2] - counter.given.front(), ticks);
        }
    }
}

TEST(PreciseWait, QuarterSecondAtTenMegahertzIsTwoAndAHalfMillionCounts) {
    EXPECT_EQ(WaitTicks(0.25, 10'000'000), 2'500'000);
}

TEST(PreciseWait, TicksRoundHalfToEven) {
    EXPECT_EQ(WaitTicks(1.25, 2), 2); // 2.5
    EXPECT_EQ(WaitTicks(1.75, 2), 4); // 3.5
    EXPECT_EQ(WaitTicks(0.25, 2), 0); // 0.5
    EXPECT_EQ(WaitTicks(0.3, 10), 3);
}

TEST(PreciseWait, LongWaitsOnAFastClockDoNotOverflow) {
    // Five seconds on a nanosecond clock is past 2^31 ticks.
    EXPECT_EQ(WaitTicks(5.0, 1'000'000'000), 5'000'000'000);
    EXPECT_GT(WaitTicks(5.0, 1'000'000'000), int64_t(std::numeric_limits<int32_t>::max()));
    // Absurd durations saturate instead of converting out of range.
    EXPECT_EQ(WaitTicks(1e300, 1'000'000'000), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(WaitTicks(HUGE_VAL, 1'000'000'000), std::numeric_limits<int64_t>::max());
}

TEST(PreciseWait, NegativeOrUndefinedDurationsDoNotWait) {
    EXPECT_EQ(WaitTicks(-1.0, 1'000'000'000), 0);
    EXPECT_EQ(WaitTicks(std::nan(""), 1'000'000'000), 0);
    EXPECT_EQ(WaitTicks(1.0, 0), 0);
    FakeCounter counter;
    EXPECT_EQ(PreciseWaitOn(-1.0, 10'000'000, [&] { return counter(); }), 2);
}

// Lower bounds only: a wait may be late on a busy machine, never early.
TEST(PreciseWait, RealWaitLastsAtLeastItsDuration) {
    const int64_t frequency = QueryPerfFrequency();
    ASSERT_GT(frequency, 0);
    const auto start = PerfClock::now();
    PreciseWait(0.002, frequency);
    EXPECT_GE(PerfClock::now() - start, std::chrono::microseconds(2000));
}

TEST(CoarseWait, LastsAtLeastItsDuration) {
    const auto start = PerfClock::now();
    CoarseWait(0.002);
    EXPECT_GE(PerfClock::now() - start, std::chrono::microseconds(2000));
    CoarseWait(0.0); // returns
    CoarseWait(-1.0);
}
