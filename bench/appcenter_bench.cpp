// The app-center list's install states with n records (200 and 2,000), half
// of them installed as wrapped applications (plug-in hosts on the device), a
// quarter of those behind the server's version.
// On system 12.0: the states of the n rows of tab 10000 and the update list
// rebuilt, and one tick of the monitor with warm caches, from the tick to the
// rebuilt rows and the reloaded table on the main thread. Goals: under 5 ms
// each at 2,000 records, and at most 12 times the figure of 200 records.
// On system 11.0, where a tick asks canOpenURL of each installed record and
// hands it to the group records and their backups: one tick in which nothing
// changed (goal at 2,000: under 5 ms), and the first tick after every
// record's version changed on the server (goal at 2,000: under 1 s), each
// with its background work landed.
// At 200, 2,000 and 10,000 records: a reply of the whole catalogue taken
// (goal at 2,000: under 100 ms) and the catalogue paged through in pages of
// 50 (goal at 10,000: under 2 s), each growing at most 12x from 200 to 2,000.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "bench/AppCenterBench.h"
#include "bench/BenchDevice.h"
#include "common/DataManager/QZDataManager.h"
#include "controllers/applist/QZAppStateRules.h"
#include "controllers/applist/controllers/QZAppCenterViewController2010.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/ui/Device.h"

using foundation::Value;

namespace {

struct Fixture {
    bench::BenchDevice device{"appcenter-bench"};
    std::shared_ptr<QZAppCenterViewController2010> screen;
    // The catalogue as the server lists it, and the same with every version changed.
    QZAppCenterViewController2010::Records listed, changed;

    Fixture(int records, int system) {
        QZModelAppCommonInfo::tableCreate();
        const Value::Array apps = bench::wrappedCatalogue(records);
        ui::Device::current().setSystemVersion(std::to_string(system) + ".0");
        listed = QZModelAppCommonInfo::recordsOfList(Value(apps));
        Value::Array bumped = apps;
        for (auto& app : bumped) {
            const std::string version = app["versionName"].stringValue() + ".1";
            app.set("versionName", version);
            app.set("versionCode", version);
        }
        changed = QZModelAppCommonInfo::recordsOfList(Value(std::move(bumped)));
        QZDataManager::shareInstance().setAppListArray(listed);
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

// The kept fixture of the benchmark's record count (its first argument) on `system`.
Fixture& fixture(benchmark::State& state, int system = 12) {
    const int records = static_cast<int>(state.range(0));
    return bench::kept<Fixture>(std::to_string(records) + "/" + std::to_string(system), records, system);
}

void BM_AppCenterRowStatesAndUpdateList(benchmark::State& state) {
    auto& f = fixture(state);
    const auto& list = QZDataManager::shareInstance().appListArray();
    std::size_t threes = 0;
    for (auto _ : state) {
        const auto in = f.screen->stateInputs();
        const auto updates = QZAppStateRules::upDateTheArrayOfUpdateArrayWith(list, in);
        const auto states = QZAppStateRules::appStatesOfRecords(list, in);
        threes = static_cast<std::size_t>(std::count(states.begin(), states.end(), 3u));
        benchmark::DoNotOptimize(updates.size());
    }
    state.counters["updates"] = static_cast<double>(threes);
    state.counters["installed"] = static_cast<double>(f.screen->appListInstalledArray().size());
}
BENCHMARK(BM_AppCenterRowStatesAndUpdateList)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

// The update list again with the answers kept from the pass before, nothing changed.
void BM_AppCenterUpdateListKept(benchmark::State& state) {
    auto& f = fixture(state);
    const auto& list = QZDataManager::shareInstance().appListArray();
    QZUpdateListKept kept;
    std::size_t updates = 0;
    for (auto _ : state) updates = QZAppStateRules::upDateTheArrayOfUpdateArrayWith(list, f.screen->stateInputs(), &kept).size();
    state.counters["updates"] = static_cast<double>(updates);
}
BENCHMARK(BM_AppCenterUpdateListKept)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_AppCenterTick12WarmCaches(benchmark::State& state) { bench::tickLoop(state, *fixture(state).screen); }
BENCHMARK(BM_AppCenterTick12WarmCaches)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_AppCenterTick11Unchanged(benchmark::State& state) { bench::tickLoop(state, *fixture(state, 11).screen); }
BENCHMARK(BM_AppCenterTick11Unchanged)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

// Each timed tick follows a list whose every version differs from the last tick's.
void BM_AppCenterTick11AllChanged(benchmark::State& state) {
    auto& f = fixture(state, 11);
    auto& list = QZDataManager::shareInstance();
    bool bumped = false;
    bench::tickLoop(state, *f.screen, [&] {
        bumped = !bumped;
        list.setAppListArray(bumped ? f.changed : f.listed);
    });
}
BENCHMARK(BM_AppCenterTick11AllChanged)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_AppCenterReply(benchmark::State& state) {
    bench::replyLoop<QZAppCenterViewController2010>(state, "appcenter-list-bench");
}
BENCHMARK(BM_AppCenterReply)->Arg(200)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_AppCenterPaging(benchmark::State& state) {
    bench::pagingLoop<QZAppCenterViewController2010>(state, "appcenter-list-bench");
}
BENCHMARK(BM_AppCenterPaging)->Arg(200)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runKept(argc, argv); }
