// The app-center list open for an hour of device time, half of its records
// installed as wrapped applications: the manual clock moves one second at a
// time through 3,600 seconds, the list's monitor ticking as its timer says
// (every 5 s), each tick's background halves landed before the next second.
// Resident memory is read once the list has opened (with the tick of its
// appearing, before its timer's first) and again at the end of the hour, as
// the system sees it (no trim gives freed heap back in between); the
// counters give both, the growth, the CPU time of the process over the hour
// (user and system), the ticks and the canOpenURL questions they asked.
//   2,000 records on system 12 (the band of the app-center benchmarks): its
//     ticks find the plug-in hosts in the background.
//   200 and 2,000 records on system 11: its ticks ask canOpenURL of each
//     installed record on the main thread and hand each to the group records
//     and their backups.
// Goals: less than 4 MB of growth over the hour at 2,000 records, less than
// 1 MB at 200 (memory that grows with the session, not with the catalogue);
// on system 11 the hour's CPU time at 2,000 records at most 12 times that at
// 200 (it grows with the records, no faster).

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench/AppCenterBench.h"
#include "bench/BenchDevice.h"
#include "bench/PeakMemory.h"
#include "common/DataManager/QZDataManager.h"
#include "controllers/applist/controllers/QZAppCenterViewController2010.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/dispatch/Clock.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

using foundation::Value;
using namespace std::chrono_literals;

namespace {

// The resident size in MB.
double residentMb() { return static_cast<double>(bench::statusKb("VmRSS:")) / 1024.0; }

// The CPU time of the process so far, user and system, in seconds.
double cpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The list's monitor, its ticks counted.
class CountingScreen : public QZAppCenterViewController2010 {
public:
    void refreshTimerMethond() override {
        ++ticks;
        QZAppCenterViewController2010::refreshTimerMethond();
    }
    long ticks = 0;
};

// The list shown in a window, on its own device with the manual clock.
struct Fixture {
    std::shared_ptr<dispatch::ManualClock> clock = [] {
        auto manual = std::make_shared<dispatch::ManualClock>();
        dispatch::Clock::install(manual);
        return manual;
    }();
    bench::BenchDevice device{"appcenter-memory-bench"};
    std::shared_ptr<CountingScreen> screen;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();

    Fixture(int records, int system) {
        QZModelAppCommonInfo::tableCreate();
        QZDataManager::shareInstance().setAppListArray(
            QZModelAppCommonInfo::recordsOfList(Value(bench::wrappedCatalogue(records))));
        ui::Device::current().setSystemVersion(std::to_string(system) + ".0");
        net::Reachability::shared().setNetworkStatus(net::ReachabilityStatus::NotReachable);
        navigation = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        bench::BenchDevice::settle();
    }
    ~Fixture() {
        bench::BenchDevice::settle();
        window->setRootViewController(nullptr);
        navigation.reset();
        screen.reset();
        dispatch::Clock::install(nullptr);
    }

    // The list pushed: it ticks as it appears, then every 5 s.
    void open() {
        screen = std::make_shared<CountingScreen>();
        navigation->pushViewController(screen, false);
        bench::BenchDevice::settle();
    }

    // `seconds` of device time, one second a step.
    void pass(int seconds) {
        for (int i = 0; i < seconds; ++i) {
            clock->advance(1s);
            bench::BenchDevice::settle();
        }
    }
};

void BM_AppCenterOpenForAnHour(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0)), system = static_cast<int>(state.range(1));
    // A device of its own for each run, as a new program's.
    static int runs = 0;
    auto& f = bench::kept<Fixture>(std::to_string(++runs), records, system);
    double startMb = 0, endMb = 0, questions = 0, cpu = 0;
    for (auto _ : state) {
        f.open();
        const std::size_t asked = ui::Application::shared().canOpenQueries().size();
        startMb = residentMb();
        const double cpuAtOpening = cpuSeconds();
        f.pass(3600);
        cpu = cpuSeconds() - cpuAtOpening;
        endMb = residentMb();
        questions = static_cast<double>(ui::Application::shared().canOpenQueries().size() - asked);
    }
    state.counters["start_mb"] = startMb;
    state.counters["end_mb"] = endMb;
    state.counters["growth_mb"] = endMb - startMb;
    state.counters["cpu_s"] = cpu;
    state.counters["ticks"] = static_cast<double>(f.screen->ticks);
    state.counters["can_open_questions"] = questions;
    state.counters["rows"] = static_cast<double>(f.screen->tableViewDateArray().size());
}
BENCHMARK(BM_AppCenterOpenForAnHour)
    ->ArgNames({"records", "system"})
    ->Args({2000, 12})
    ->Args({200, 11})
    ->Args({2000, 11})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) { return bench::runKept(argc, argv); }
