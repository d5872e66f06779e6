// The plain app center on system 12.0 with 200 records (the tick also with
// 2,000), half of them installed as wrapped applications (plug-in hosts on
// the device), a quarter of those behind the server's version:
//   - a reply of 200 records for page 1 taken whole: the models, the data
//     manager's lists, the off-shelf and update lists, the clicked table
//     written, the rows of the all tab rebuilt and laid out (goal: under 100 ms);
//   - one tick of the monitor that finds nothing changed, from the tick to
//     the rebuilt rows and the reloaded table on the main thread (goals: under
//     10 ms at 200, under 5 ms at 2,000 and at most 12 times the figure of 200).
// At 200, 2,000 and 10,000 records: a reply of the whole catalogue taken
// (goal at 2,000: under 100 ms) and the catalogue paged through in pages of
// 50 (goal at 10,000: under 2 s), each growing at most 12x from 200 to 2,000.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/AppCenterBench.h"
#include "bench/BenchDevice.h"
#include "bench/BenchMain.h"
#include "common/DataManager/QZDataManager.h"
#include "controllers/applist/controllers/QZAPPCenterViewController.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/ui/TableView.h"
#include "utility/network/QZRequest.h"

using foundation::Value;

namespace {

struct Fixture {
    bench::BenchDevice device{"plain-appcenter-bench"};
    std::shared_ptr<QZAPPCenterViewController> screen;
    Value reply;

    explicit Fixture(int records) {
        QZModelAppCommonInfo::tableCreate();
        reply = Value::dict({{"code", 10}, {"apps", Value(bench::wrappedCatalogue(records))}, {"hasMore", 0}});
        screen = std::make_shared<QZAPPCenterViewController>();
        screen->loadViewIfNeeded();
        bench::BenchDevice::settle();
        // Warm caches: the plug-in hosts found and stored by earlier ticks.
        takeReply();
        for (int i = 0; i < 3; ++i) {
            screen->refreshTimerMethond();
            bench::BenchDevice::settle();
        }
    }
    ~Fixture() {
        bench::BenchDevice::settle();
        screen.reset();
    }

    void takeReply() {
        auto request = QZRequest::requestWithName("AppCenterAppList");
        if (!request) return;
        request->setHttpBody({{"pageNo", Value(1)}, {"pageSize", Value("50")}});
        request->setResult(reply);
        screen->processRequestAppListResponseDataSucceed(*request);
        screen->tableView()->layoutIfNeeded();
    }
};

void BM_PlainAppCenterReply200(benchmark::State& state) {
    auto& f = bench::fixtureOf<Fixture>(200);
    for (auto _ : state) {
        f.takeReply();
        benchmark::DoNotOptimize(f.screen->tableViewDateArray().size());
    }
    state.counters["rows"] = static_cast<double>(f.screen->tableViewDateArray().size());
    state.counters["clicked"] = static_cast<double>(QZDataManager::shareInstance().appClickedStoreArray().size());
}
BENCHMARK(BM_PlainAppCenterReply200)->Unit(benchmark::kMillisecond);

void BM_PlainAppCenterTickUnchanged(benchmark::State& state) {
    bench::tickLoop(state, *bench::fixtureOf<Fixture>(state).screen);
}
BENCHMARK(BM_PlainAppCenterTickUnchanged)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_PlainAppCenterReply(benchmark::State& state) {
    bench::replyLoop<QZAPPCenterViewController>(state, "plain-appcenter-list-bench");
}
BENCHMARK(BM_PlainAppCenterReply)->Arg(200)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PlainAppCenterPaging(benchmark::State& state) {
    bench::pagingLoop<QZAPPCenterViewController>(state, "plain-appcenter-list-bench");
}
BENCHMARK(BM_PlainAppCenterPaging)->Arg(200)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runKept(argc, argv); }
