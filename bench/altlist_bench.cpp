// The alternative app center's 5-second tick with n records (200 and 2,000), from the
// detection by system band to the reloaded table (its visible rows' states
// decided and the rows filled): on 12.0, where half of them are wrapped
// applications installed with their plug-ins, a quarter of those behind the
// server's version; and on 10.3, where the same half is installed as plain
// applications and the clicked list holds all n (goals: under 20 ms each at
// 200, under 5 ms at 2,000 and at most 12 times the figure of 200).
// At 200, 2,000 and 10,000 records on 12.0: a reply of the whole catalogue
// taken (goal at 2,000: under 100 ms) and the catalogue paged through in
// pages of 50 (goal at 10,000: under 2 s), each growing at most 12x from 200
// to 2,000.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/AppCenterBench.h"
#include "bench/BenchDevice.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/net/Reachability.h"
#include "platform/system/Workspace.h"
#include "platform/ui/Device.h"
#include "platform/ui/TableView.h"
#include "veycontrollers/applist/controllers/QZAPPCenterVeyViewController.h"

using foundation::Value;

namespace {

struct Fixture {
    bench::BenchDevice device;
    std::shared_ptr<QZAPPCenterVeyViewController> screen;

    Fixture(const std::string& name, const std::string& system, bool wrapped, int records) : device(name) {
        ui::Device::current().setSystemVersion(system);
        QZModelAppCommonInfo::tableCreate();
        // No network: the list request of the screen's loading fails at once.
        net::Reachability::shared().setNetworkStatus(net::ReachabilityStatus::NotReachable);
        screen = std::make_shared<QZAPPCenterVeyViewController>();
        (void)screen->view();
        bench::BenchDevice::settle();
        screen->tableView()->setFrame({0, 64, 375, 603});
        auto& list = screen->appListDataArray();
        list.clear();
        for (int i = 0; i < records; ++i) {
            auto r = std::make_shared<QZModelAppCommonInfo>();
            r->pkgName = "com.corp.app" + std::to_string(i);
            r->appName = "Application " + std::to_string(i);
            r->versionName = "1." + std::to_string(i % 10);
            r->versionCode = r->versionName;
            r->engineVersion = wrapped ? std::optional<std::string>("2.1.2.512") : std::nullopt;
            r->appSort = wrapped ? "1" : "0";
            r->platform = "1";
            r->appSize = 5 << 20;
            list.push_back(r);
            if (i % 2 != 0) continue;
            const std::string version = i % 4 == 0 ? "0.9" : *r->versionName;
            if (wrapped)
                (void)sys::Workspace::defaultWorkspace().installApplication(
                    Value::dict({{"CFBundleIdentifier", *r->pkgName},
                                 {"CFBundleShortVersionString", version + "#qze2.1.2.512"}}),
                    {Value::dict({{"CFBundleIdentifier", *r->pkgName + ".qzex"}})});
            else
                (void)sys::Workspace::defaultWorkspace().installApplication(
                    Value::dict({{"CFBundleIdentifier", *r->pkgName}, {"CFBundleShortVersionString", version}}));
        }
        screen->appClickedStoreArray() = list;
        // Warm: the plug-in list found once, the installed table written once.
        for (int i = 0; i < 2; ++i) {
            screen->refreshTimerMethond();
            bench::BenchDevice::settle();
        }
    }
    ~Fixture() {
        bench::BenchDevice::settle();
        screen.reset();
    }
};

void tickAndReload(benchmark::State& state, Fixture& f) {
    for (auto _ : state) {
        f.screen->refreshTimerMethond();
        benchmark::DoNotOptimize(f.screen->tableView()->visibleCells().size());
    }
    state.counters["installed"] = static_cast<double>(f.screen->appListInstalledArray().size());
}

// The fixtures of either system band, one at a time.
struct On12 : Fixture {
    explicit On12(int records) : Fixture("altlist-bench-12", "12.0", true, records) {}
};
struct On10 : Fixture {
    explicit On10(int records) : Fixture("altlist-bench-10", "10.3", false, records) {}
};

void BM_AltListTickAndReloadOn12(benchmark::State& state) {
    tickAndReload(state, bench::fixtureOf<On12>(state));
}
BENCHMARK(BM_AltListTickAndReloadOn12)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_AltListTickAndReloadOn10(benchmark::State& state) {
    tickAndReload(state, bench::fixtureOf<On10>(state));
}
BENCHMARK(BM_AltListTickAndReloadOn10)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_AltListReply(benchmark::State& state) {
    bench::replyLoop<QZAPPCenterVeyViewController>(state, "altlist-list-bench");
}
BENCHMARK(BM_AltListReply)->Arg(200)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_AltListPaging(benchmark::State& state) {
    bench::pagingLoop<QZAPPCenterVeyViewController>(state, "altlist-list-bench");
}
BENCHMARK(BM_AltListPaging)->Arg(200)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runKept(argc, argv); }
