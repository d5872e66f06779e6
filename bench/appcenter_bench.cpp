// The app-center list's install states on system 12.0 with 200 records, half
// of them installed as wrapped applications (plug-in hosts on the device), a
// quarter of those behind the server's version: the states of the 200 rows of
// tab 10000 and the update list rebuilt (goal: under 10 ms), and one tick of
// the monitor with warm caches, from the tick to the rebuilt rows and the
// reloaded table on the main thread (goal: under 20 ms).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/AppCenterBench.h"
#include "bench/BenchDevice.h"
#include "common/DataManager/QZDataManager.h"
#include "controllers/applist/QZAppStateRules.h"
#include "controllers/applist/controllers/QZAppCenterViewController2010.h"
#include "model/app/QZModelAppCommonInfo.h"

using foundation::Value;

namespace {

constexpr int kRecords = 200;

struct Fixture {
    bench::BenchDevice device{"appcenter-bench"};
    std::shared_ptr<QZAppCenterViewController2010> screen;

    Fixture() {
        QZModelAppCommonInfo::tableCreate();
        QZDataManager::shareInstance().setAppListArray(
            QZModelAppCommonInfo::recordsOfList(Value(bench::wrappedCatalogue(kRecords))));
        screen = std::make_shared<QZAppCenterViewController2010>();
        // Warm caches: the plug-in hosts found and stored by earlier ticks.
        for (int i = 0; i < 3; ++i) {
            screen->refreshTimerMethond();
            bench::BenchDevice::settle();
        }
    }
    ~Fixture() {
        bench::BenchDevice::settle();
        screen.reset();
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_AppCenterRowStatesAndUpdateList200(benchmark::State& state) {
    auto& f = fixture();
    const auto& list = QZDataManager::shareInstance().appListArray();
    std::size_t threes = 0;
    for (auto _ : state) {
        const auto in = f.screen->stateInputs();
        const auto updates = QZAppStateRules::upDateTheArrayOfUpdateArrayWith(list, in);
        threes = 0;
        for (const auto& r : list) threes += QZAppStateRules::appStateOfRecord(r, in) == 3;
        benchmark::DoNotOptimize(updates.size());
    }
    state.counters["updates"] = static_cast<double>(threes);
    state.counters["installed"] = static_cast<double>(f.screen->appListInstalledArray().size());
}
BENCHMARK(BM_AppCenterRowStatesAndUpdateList200)->Unit(benchmark::kMillisecond);

void BM_AppCenterTick12WarmCaches(benchmark::State& state) { bench::tickLoop(state, *fixture().screen); }
BENCHMARK(BM_AppCenterTick12WarmCaches)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
