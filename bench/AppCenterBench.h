#pragma once

// What the app-center benchmarks share: a catalogue of `count` wrapped
// applications on system 12.0 whose even records are installed as plug-in
// hosts on the device (every fourth one a version behind the server), and
// the timing loop of one monitor tick from the tick to the reloaded table.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "bench/BenchDevice.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/Value.h"
#include "platform/system/Workspace.h"
#include "platform/ui/Device.h"

namespace bench {

// The server's records of the catalogue, as the list reply carries them.
inline foundation::Value::Array wrappedCatalogue(int count) {
    using foundation::Value;
    ui::Device::current().setSystemVersion("12.0");
    Value::Array apps;
    for (int i = 0; i < count; ++i) {
        const std::string pkg = "com.corp.app" + std::to_string(i);
        const std::string version = "1." + std::to_string(i % 10);
        apps.push_back(Value::dict({{"pkgName", pkg},
                                    {"appName", "Application " + std::to_string(i)},
                                    {"versionName", version},
                                    {"versionCode", version},
                                    {"engineVersion", "2.1.2.512"},
                                    {"appSort", "1"},
                                    {"platform", "1"},
                                    {"iconFid", "icon" + std::to_string(i)},
                                    {"urlScheme", "corpapp" + std::to_string(i)},
                                    {"appSize", 1048576 + i}}));
        if (i % 2 != 0) continue;
        const std::string installed = (i % 4 == 0 ? "0.9" : version) + "#qze2.1.2.512";
        (void)sys::Workspace::defaultWorkspace().installApplication(
            Value::dict({{"CFBundleIdentifier", pkg},
                         {"CFBundleShortVersionString", installed},
                         {"CFBundleURLTypes", Value::array({Value::dict({{"CFBundleURLSchemes",
                                                                          Value::array({"corpapp" + std::to_string(i)})}})})}}),
            {Value::dict({{"CFBundleIdentifier", pkg + ".qzex"}})});
    }
    return apps;
}

// One tick of `screen`'s monitor per iteration, its background halves landed.
template <class Screen>
void tickLoop(benchmark::State& state, Screen& screen) {
    for (auto _ : state) {
        screen.refreshTimerMethond();
        BenchDevice::settle();
    }
    state.counters["installed"] = static_cast<double>(screen.appListInstalledArray().size());
}

// The fixture of the benchmark's record count (its first argument): one at
// a time, since they share the device; made on first use.
template <class Fixture>
std::unique_ptr<Fixture>& madeFixture() {
    static std::unique_ptr<Fixture> made;
    return made;
}
// Ends the fixture when there is one; the next device then starts as a new
// program's would, with no shared instance of the last one.
template <class Fixture>
void dropFixture() {
    if (!madeFixture<Fixture>()) return;
    madeFixture<Fixture>().reset();
    foundation::SharedInstances::resetAll();
}
template <class Fixture>
Fixture& fixtureOf(int records) {
    static int count = -1;
    auto& made = madeFixture<Fixture>();
    if (!made || count != records) {
        dropFixture<Fixture>();
        made = std::make_unique<Fixture>(records);
        count = records;
    }
    return *made;
}
template <class Fixture>
Fixture& fixtureOf(benchmark::State& state) {
    return fixtureOf<Fixture>(static_cast<int>(state.range(0)));
}

// Runs the benchmarks, then ends the fixtures before the program's exit,
// while the database and the main loop can still be used.
template <class... Fixtures>
int runBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    (madeFixture<Fixtures>().reset(), ...);
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
