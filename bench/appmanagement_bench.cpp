// The signed-in user's application lists: the four per-user tables of 200
// rows each loaded into the data manager's lists (goal: under 10 ms), and one
// changes reply of 200 applications end to end against the loopback HTTPS
// server: the changes request, the reply's 200 policies handed to the
// framework, the tables written, until the server has the installed-
// application report that follows (goal: under 300 ms).
//
// The device folder is made in the temporary folder (TMPDIR). The reply's
// framework writes (valid-time settings, policies) are durable: each file is
// replaced whole and all of them are synced together, once per file system,
// before the reply is answered. On a busy disk that one sync still weighs on
// the second figure; with TMPDIR on a memory file system it is the work itself.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/BenchMain.h"
#include "common/DataManager/QZDataManager.h"
#include "library/Rowbase/Rowbase.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "model/base/QZModel.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Device.h"
#include "tests/support/HttpsTestServer.h"
#include "tests/support/TempDir.h"
#include "utility/getAppChanges/QZGetAppChangesRequest.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "veskit/QZSandboxSDK.h"

namespace {

using foundation::Value;

constexpr int kApps = 200;
constexpr const char* kChanges = "/tavrix/ryn/app/rest/v1/changes";
constexpr const char* kList = "/tavrix/ryn/app/rest/list";
constexpr const char* kReport = "/tavrix/ryn/base/rest/report";

std::string pkgOf(int i) { return "com.bench.app" + std::to_string(i); }

std::string policyOf(const std::string& pkg) {
    return R"({"content":{"app":{"pkg":")" + pkg + R"("},"copy":"0","screenshot":"0","watermark":"1"}})";
}

Value recordOf(int i, int status) {
    const std::string pkg = pkgOf(i);
    return Value::dict({{"appId", i},
                        {"appName", "App " + std::to_string(i)},
                        {"pkgName", pkg},
                        {"iconFid", "icon-" + std::to_string(i)},
                        {"versionName", "1.0." + std::to_string(i)},
                        {"versionCode", "1.0." + std::to_string(i)},
                        {"engineVersion", "2.1.2.512"},
                        {"urlScheme", "bench" + std::to_string(i)},
                        {"appSort", "1"},
                        {"platform", "1"},
                        {"appStatus", status},
                        {"appPolicyConfig", policyOf(pkg)}});
}

// A signed-in user with the table names of a sign-in, on a device folder of
// its own, against the loopback server.
struct World {
    test::TempDir root{"appmanagement-bench"};
    std::unique_ptr<test::HttpsTestServer> server;
    std::atomic<int> reports{0};

    World() {
        foundation::sandbox::setRoot(root.path());
        foundation::bundle::setMainBundlePath(std::filesystem::path(LUMENHALL_SOURCE_DIR) / "lumenhall" / "resources");
        foundation::SharedInstances::resetAll();
        ui::Device::current().setSystemVersion("12.0");
        veskit::QZSandboxSDK::setAppGroupIdentifier("group.com.lumenhall.bench");
        auto& store = QZLocalPersistenceUtil::sharedInstance();
        store.setClientUserId("42");
        store.setLoginCompanyCode("bench");
        store.setSessionToken(std::string("bench-token"));
        store.setClientUserFileName("user42");
        store.setUserAppListName("appList42");
        store.setUserClickedAppListName("appListClicked42");
        store.setDeleteAppsName("allUserDeleteApps42");

        Value::Array apps;
        for (int i = 0; i < kApps; ++i) apps.push_back(recordOf(i, 1));
        server = std::make_unique<test::HttpsTestServer>();
        test::ScriptedReply changes;
        changes.body = *Value::dict({{"code", 10}, {"global", "{}"}, {"apps", Value(apps)},
                                     {"userInfo", Value::dict({{"userType", "4"}, {"userName", "Bench"}})}})
                            .toJson();
        server->on("POST", kChanges, changes);
        test::ScriptedReply list;
        list.body = *Value::dict({{"code", 10}, {"apps", Value(apps)}}).toJson();
        server->on("POST", kList, list);
        server->on("POST", kReport, [this](const test::RecordedRequest&) {
            ++reports;
            test::ScriptedReply reply;
            reply.body = R"({"code":"10"})";
            return reply;
        });
        net::HttpClient::shared().setSystemCaFile(server->caCertPath());
        QZLocalPersistenceUtil::setObject(Value(server->baseUrl()), QZSettingsKey::IPTextField);
    }
};

// Made on first use and ended before the program's exit, while the server and
// the database can still be used; its folders go with it.
std::unique_ptr<World> made;
World& world() {
    if (!made) made = std::make_unique<World>();
    return *made;
}

void BM_LoadFourTables200Rows(benchmark::State& state) {
    world();
    auto db = Rowbase::shareDatabase();
    if (!db) {
        state.SkipWithError("no database");
        return;
    }
    for (const char* table : {"user42", "appList42", "appListClicked42", "allUserDeleteApps42"}) {
        if (db->vt_isExistTable(table)) (void)db->vt_deleteTable(table);
        (void)db->vt_createTable(table, QZModelAppCommonInfo::reflection());
        QZDataManager::Records rows;
        for (int i = 0; i < kApps; ++i) {
            std::string error;
            rows.push_back(QZModel::modelWithDictionary<QZModelAppCommonInfo>(recordOf(i, 1), &error));
        }
        if (!db->vt_insertTable(table, rows).empty()) {
            state.SkipWithError("cannot fill the tables");
            return;
        }
    }
    auto& manager = QZDataManager::shareInstance();
    for (auto _ : state) {
        manager.dataFromDatabase();
        benchmark::DoNotOptimize(manager.appListArray().data());
    }
    if (manager.appListArray().size() != kApps || manager.appClickedStoreArray().size() != kApps ||
        manager.appListInstalledArray().size() != kApps || manager.appDeleteArray().size() != kApps)
        state.SkipWithError("the lists were not loaded");
    state.counters["rows"] = 4 * kApps;
}
BENCHMARK(BM_LoadFourTables200Rows)->Unit(benchmark::kMillisecond);

void BM_ChangesReply200AppsEndToEnd(benchmark::State& state) {
    auto& w = world();
    auto& manager = QZDataManager::shareInstance();
    Value::Array params;
    for (int i = 0; i < kApps; ++i)
        params.push_back(Value::dict({{"pkgName", pkgOf(i)}, {"versionName", "1.0." + std::to_string(i)},
                                      {"versionCode", "1.0." + std::to_string(i)}, {"engineVersion", "2.1.2.512"},
                                      {"timestamp", 0}}));
    // When the reply's policies were handed over ("updatePolicyCompleted"):
    // what comes after it is the tables and the report.
    auto owner = std::make_shared<int>();
    std::chrono::steady_clock::time_point started, handedOver;
    foundation::NotificationCenter::defaultCenter().addObserver(
        owner, "updatePolicyCompleted", [&](const auto&) { handedOver = std::chrono::steady_clock::now(); });
    double handedOverMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        manager.setAppDicArray(params);
        started = std::chrono::steady_clock::now();
        const int before = w.reports.load();
        state.ResumeTiming();

        QZGetAppChangesRequest::sharedInstance()->requestTheChangeOfApp();
        // a reply that never comes is caught by the check below
        (void)dispatch::mainloop::runUntil([&] { return w.reports.load() > before; }, std::chrono::seconds(30));

        state.PauseTiming();
        handedOverMs += std::chrono::duration<double, std::milli>(handedOver - started).count();
        if (w.reports.load() != before + 1) state.SkipWithError("no report followed the changes reply");
        if (!dispatch::waitForBackgroundWork()) state.SkipWithError("background work did not finish");
        dispatch::mainloop::drain();
        state.ResumeTiming();
    }
    auto normal = manager.appStatusNormalArray();
    if (!normal || normal->size() != kApps) state.SkipWithError("the reply's applications were not taken");
    state.counters["apps"] = kApps;
    state.counters["handed_over_ms"] = benchmark::Counter(handedOverMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ChangesReply200AppsEndToEnd)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    return bench::runThenEnd(argc, argv, [] { made.reset(); });
}
