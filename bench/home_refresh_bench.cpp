// The home screen's 5-second refresh on system 12.0 with 200 candidate
// applications, all 200 reported installed: a tick that finds nothing
// changed (goal: under 5 ms), and a tick that finds the installed
// applications in another order, so that the installed table is rewritten,
// the pages are rebuilt and the report is started (goal: under 60 ms).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>

#include "bench/BenchDevice.h"
#include "controllers/home/QZHomeViewController.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/ui/Device.h"
#include "utility/getAppChanges/QZGetAppChangesRequest.h"

using foundation::Value;

namespace {

struct Fixture {
    bench::BenchDevice device{"home-refresh-bench"};
    std::shared_ptr<QZHomeViewController> home = std::make_shared<QZHomeViewController>();

    Fixture() {
        ui::Device::current().setSystemVersion("12.0");
        QZModelAppCommonInfo::tableCreate();
        Value::Array installed;
        for (int i = 0; i < 200; ++i) {
            auto r = std::make_shared<QZModelAppCommonInfo>();
            r->pkgName = "com.corp.app" + std::to_string(i);
            r->appName = "Application " + std::to_string(i);
            r->versionName = "1.0." + std::to_string(i);
            home->appListArray().push_back(r);
            installed.push_back(Value(Value::Dictionary{{"pkgName", Value(*r->pkgName)}}));
        }
        home->view();  // the springboard the rebuild lays out (its start-up sync runs too)
        settle();
        QZGetAppChangesRequest::sharedInstance()->setIOS11InstalledArray(
            std::make_shared<const Value::Array>(std::move(installed)));
        home->refreshTimerMethond();
        settle();
    }
    ~Fixture() {
        settle();
        home.reset();
    }
    static void settle() { bench::BenchDevice::settle(); }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_TickNothingChanged(benchmark::State& state) {
    auto& f = fixture();
    int n = 0;
    for (auto _ : state) {
        f.home->refreshTimerMethond();
        if (++n % 64 == 0) {
            state.PauseTiming();
            Fixture::settle();
            state.ResumeTiming();
        }
    }
    benchmark::DoNotOptimize(f.home->installedArray().size());
}
BENCHMARK(BM_TickNothingChanged)->Unit(benchmark::kMillisecond);

void BM_TickInstalledOrderChanged(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        auto& list = f.home->appListArray();
        std::swap(list.front(), list.back());
        state.ResumeTiming();
        f.home->refreshTimerMethond();
        state.PauseTiming();
        Fixture::settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TickInstalledOrderChanged)->Unit(benchmark::kMillisecond);


}  // namespace

BENCHMARK_MAIN();
