#pragma once

// Two ways of doing the same work measured in turn in one process, so that
// both share its load, heap and caches: blocks of one, then of the other, the
// order turning from block to block, each side's time summed apart. The
// counters give each side's time per unit of work and "ratio", the first's
// over the second's.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace bench {

// `first` and `second` each run one block of `unitsPerBlock` units of work;
// `blocks` blocks of each run in every iteration, after one unmeasured block
// each (first-use costs, the heap's first growth). The counters are named
// `firstCounter` and `secondCounter` (milliseconds a unit).
template <class First, class Second>
void interleave(benchmark::State& state, int blocks, int unitsPerBlock, First first, Second second,
                const std::string& firstCounter, const std::string& secondCounter) {
    using Clock = std::chrono::steady_clock;
    Clock::duration firstTime{}, secondTime{};
    auto timed = [](auto& block, Clock::duration& sum) {
        const auto start = Clock::now();
        block();
        sum += Clock::now() - start;
    };
    timed(first, firstTime);
    timed(second, secondTime);
    firstTime = secondTime = {};

    for (auto _ : state) {
        for (int block = 0; block < blocks; ++block) {
            if (block % 2 == 0) {
                timed(first, firstTime);
                timed(second, secondTime);
            } else {
                timed(second, secondTime);
                timed(first, firstTime);
            }
        }
    }
    const double units = static_cast<double>(state.iterations()) * blocks * unitsPerBlock;
    const double firstMs = std::chrono::duration<double, std::milli>(firstTime).count() / units;
    const double secondMs = std::chrono::duration<double, std::milli>(secondTime).count() / units;
    state.counters[firstCounter] = firstMs;
    state.counters[secondCounter] = secondMs;
    state.counters["ratio"] = secondMs > 0 ? firstMs / secondMs : 0;
}

}  // namespace bench
