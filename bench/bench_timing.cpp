// How exactly the busy wait keeps a duration, and what one clock read costs.
// Error = measured wait − asked wait, in microseconds (median and maximum
// over the runs; the maximum shows preemption by the system, which a busy
// wait cannot prevent).
#include "PerfClock.h"
#include "Timing.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace zeltran;

namespace {

void BM_PreciseWaitError(benchmark::State& state) {
    const double seconds = double(state.range(0)) / 1e6;
    const int64_t frequency = QueryPerfFrequency();
    std::vector<double> errors;
    errors.reserve(size_t(state.max_iterations));
    for (auto _ : state) {
        const auto start = PerfClock::now();
        PreciseWait(seconds, frequency);
        const auto end = PerfClock::now();
        errors.push_back(std::chrono::duration<double, std::micro>(end - start).count() -
                         seconds * 1e6);
    }
    std::sort(errors.begin(), errors.end());
    state.counters["median_us"] = errors[errors.size() / 2];
    state.counters["p99_us"] = errors[std::min(errors.size() - 1, errors.size() * 99 / 100)];
    state.counters["max_us"] = errors.back();
    state.counters["min_us"] = errors.front();
    state.counters["runs"] = double(errors.size());
}
BENCHMARK(BM_PreciseWaitError)->Arg(1000)->Iterations(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreciseWaitError)->Arg(16700)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreciseWaitError)->Arg(250000)->Iterations(40)->Unit(benchmark::kMillisecond);

void BM_ClockRead(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(QueryPerfCounter());
}
BENCHMARK(BM_ClockRead);

} // namespace

BENCHMARK_MAIN();
