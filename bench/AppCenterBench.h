#pragma once

// What the app-center benchmarks share: a catalogue of `count` wrapped
// applications on system 12.0 whose even records are installed as plug-in
// hosts on the device (every fourth one a version behind the server), the
// timing loop of one monitor tick from the tick to the reloaded table, the
// list replies of a catalogue (whole or in pages of 50) fed to a list screen,
// and fixtures kept for a whole run.

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchDevice.h"
#include "bench/BenchMain.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/Value.h"
#include "platform/net/Reachability.h"
#include "platform/system/Workspace.h"
#include "platform/ui/Device.h"
#include "platform/ui/TableView.h"
#include "utility/network/QZRequest.h"

namespace bench {

// The server's records of the catalogue, as the list reply carries them.
inline foundation::Value::Array wrappedCatalogue(int count) {
    using foundation::Value;
    ui::Device::current().setSystemVersion("12.0");
    foundation::files::SyncScope durableOnce;  // one sync for all the installs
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
    (void)durableOnce.commit();
    return apps;
}

// One tick of `screen`'s monitor per iteration, its background halves landed;
// `before` runs untimed ahead of each tick.
template <class Screen>
void tickLoop(benchmark::State& state, Screen& screen, const std::function<void()>& before = {}) {
    for (auto _ : state) {
        if (before) {
            state.PauseTiming();
            before();
            state.ResumeTiming();
        }
        screen.refreshTimerMethond();
        BenchDevice::settle();
    }
    state.counters["installed"] = static_cast<double>(screen.appListInstalledArray().size());
}

// The list replies of `apps` in pages of `pageSize` (one page for all when 0),
// "hasMore" 1 on every page but the last.
inline std::vector<foundation::Value> listReplies(const foundation::Value::Array& apps, std::size_t pageSize = 0) {
    using foundation::Value;
    std::vector<Value> replies;
    const std::size_t size = pageSize == 0 ? apps.size() : pageSize;
    for (std::size_t start = 0; start < apps.size() || replies.empty(); start += size) {
        const std::size_t end = std::min(apps.size(), start + size);
        Value::Array page(apps.begin() + static_cast<std::ptrdiff_t>(start), apps.begin() + static_cast<std::ptrdiff_t>(end));
        replies.push_back(Value::dict({{"code", 10}, {"apps", Value(std::move(page))}, {"hasMore", end < apps.size() ? 1 : 0}}));
        if (size == 0) break;
    }
    return replies;
}

// A list screen on its own device with a catalogue of `count` records: the
// screen's own list request fails at once (no network), the replies are fed
// to it as the server's answers.
template <class Screen>
struct ListScreenBench {
    BenchDevice device;
    std::shared_ptr<Screen> screen;
    foundation::Value::Array apps;

    ListScreenBench(const std::string& name, int count) : device(name) {
        QZModelAppCommonInfo::tableCreate();
        apps = wrappedCatalogue(count);
        net::Reachability::shared().setNetworkStatus(net::ReachabilityStatus::NotReachable);
        // The device as launch leaves it before the list opens: its plug-ins
        // looked at once (the home screen's first refresh).
        QZDatabaseOperation::sharedInstance().refreshPluginArrayInQueue(false);
        screen = std::make_shared<Screen>();
        screen->loadViewIfNeeded();
        BenchDevice::settle();
        screen->tableView()->setFrame({0, 64, 375, 603});
    }
    ~ListScreenBench() {
        BenchDevice::settle();
        screen.reset();
    }
    ListScreenBench(const ListScreenBench&) = delete;
    ListScreenBench& operator=(const ListScreenBench&) = delete;

    // The reply to the request for `page`, taken and laid out, its background halves landed.
    void take(const foundation::Value& reply, int page) {
        using foundation::Value;
        auto request = QZRequest::requestWithName("AppCenterAppList");
        if (!request) return;
        request->setHttpBody({{"pageNo", Value(page)}, {"pageSize", Value("50")}});
        request->setResult(reply);
        screen->processRequestAppListResponseDataSucceed(*request);
        screen->tableView()->layoutIfNeeded();
        BenchDevice::settle();
    }
};

// A fixture made on first use and kept until another one is asked for or
// endKept() (before the program's exit, while the database and the main loop
// can still be used). One at a time: each has the device to itself.
inline std::function<void()>& keptEnder() {
    static std::function<void()> ender;
    return ender;
}
inline void endKept() {
    if (auto ender = std::exchange(keptEnder(), nullptr)) ender();
}
template <class Fixture, class... Args>
Fixture& kept(const std::string& key, Args&&... args) {
    static std::unique_ptr<Fixture> made;
    static std::string madeKey;
    if (made && madeKey == key) return *made;
    endKept();
    made = std::make_unique<Fixture>(std::forward<Args>(args)...);
    madeKey = key;
    // The next device starts as a new program's would, with no shared
    // instance of the last one.
    keptEnder() = [] {
        made.reset();
        foundation::SharedInstances::resetAll();
    };
    return *made;
}

// The kept fixture of a record count (the benchmark's first argument).
template <class Fixture>
Fixture& fixtureOf(int records) {
    return kept<Fixture>(std::to_string(records), records);
}
template <class Fixture>
Fixture& fixtureOf(benchmark::State& state) {
    return fixtureOf<Fixture>(static_cast<int>(state.range(0)));
}

// The kept list screen on device `device` with the benchmark's record count
// (its first argument).
template <class Screen>
ListScreenBench<Screen>& listScreenBench(benchmark::State& state, const std::string& device) {
    const int count = static_cast<int>(state.range(0));
    return kept<ListScreenBench<Screen>>(std::to_string(count), device, count);
}

// One reply of the whole catalogue per iteration.
template <class Screen>
void replyLoop(benchmark::State& state, const std::string& device) {
    auto& f = listScreenBench<Screen>(state, device);
    const auto replies = listReplies(f.apps);
    for (auto _ : state) f.take(replies.front(), 1);
    state.counters["records"] = static_cast<double>(f.apps.size());
}

// The whole catalogue paged through, pages of 50, per iteration.
template <class Screen>
void pagingLoop(benchmark::State& state, const std::string& device) {
    auto& f = listScreenBench<Screen>(state, device);
    const auto replies = listReplies(f.apps, 50);
    for (auto _ : state)
        for (std::size_t i = 0; i < replies.size(); ++i) f.take(replies[i], static_cast<int>(i) + 1);
    state.counters["pages"] = static_cast<double>(replies.size());
}

// main() of a benchmark program whose fixtures are kept.
inline int runKept(int argc, char** argv) { return runThenEnd(argc, argv, [] { endKept(); }); }

}  // namespace bench
