// The alternative home screen's 5-second refresh on system 12.0 with 200
// installed applications (known sandbox installs): a tick that leaves the
// grid as it is (goal: under 5 ms), and a tick whose installed list changes
// (one application leaves or comes back), so that the tiles are laid out
// again, the installed table is rewritten and the report is started (goal:
// under 40 ms).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "library/Rowbase/Rowbase.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"
#include "utility/getAppChanges/QZGetAppChangesRequest.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "veycontrollers/home/QZHomeVeyViewController.h"

namespace fs = std::filesystem;
using foundation::Value;

namespace {

struct Fixture {
    fs::path root;
    std::shared_ptr<QZHomeVeyViewController> home;
    // Both lists hold only "pkgName" entries; fewer is all without its last record
    // (com.corp.app199), so a switch between them changes the installed list by exactly one
    // application.
    std::shared_ptr<const Value::Array> all, fewer;

    Fixture() {
        std::string tmpl = (fs::temp_directory_path() / "althome-bench-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place; when it fails, the fixed name under the temporary
        // directory is used instead.
        root = ::mkdtemp(tmpl.data()) ? fs::path(tmpl) : fs::temp_directory_path() / "althome-bench";
        foundation::sandbox::setRoot(root);
        foundation::bundle::setMainBundlePath(fs::path(LUMENHALL_SOURCE_DIR) / "lumenhall" / "resources");
        ui::Screen::main().usePhone();
        ui::Device::current().setSystemVersion("12.0");
        auto& store = QZLocalPersistenceUtil::sharedInstance();
        store.setClientUserId("bench");
        store.setUserLanguageResource("en");
        QZModelAppCommonInfo::tableCreate();
        QZHomeVeyViewController::registerClass();
        home = std::make_shared<QZHomeVeyViewController>(QZHomeVeyViewController::kLayoutName);
        Value::Array installed;
        std::vector<std::shared_ptr<QZModelAppCommonInfo>> clicked;
        // Each of the 200 records is both a clicked row and an installed entry, so every installed
        // application has a record to show.
        for (int i = 0; i < 200; ++i) {
            auto r = std::make_shared<QZModelAppCommonInfo>();
            r->pkgName = "com.corp.app" + std::to_string(i);
            r->appName = "Application " + std::to_string(i);
            r->versionName = "1.0." + std::to_string(i);
            r->iconFid = "icon-" + std::to_string(i);
            clicked.push_back(r);
            installed.push_back(Value(Value::Dictionary{{"pkgName", Value(*r->pkgName)}}));
        }
        // The clicked table: the applications whose install the user started.
        auto db = Rowbase::shareDatabase();
        const std::string table = *store.userClickedAppListName();
        // The clicked table is created from the model's reflection only when it does not exist
        // yet, then the 200 rows are added to it.
        if (!db->vt_isExistTable(table)) db->vt_createTable(table, QZModelAppCommonInfo::reflection());
        db->vt_insertTable(table, clicked);
        all = std::make_shared<const Value::Array>(installed);
        installed.pop_back();
        fewer = std::make_shared<const Value::Array>(std::move(installed));
        home->view();
        // Each step is settled before the first tick with the full list, so the timed ticks start
        // from a grid laid out for 200 tiles.
        home->viewWillAppear(false);  // the grid and its fixed views (its start-up sync runs too)
        settle();
        QZGetAppChangesRequest::sharedInstance()->setIOS11InstalledArray(all);
        home->refreshTimerMethond();
        settle();
    }
    ~Fixture() {
        settle();
        home.reset();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // Waits for the background queues, then drains the main loop, so that results posted back from
    // the background are applied too.
    static void settle() {
        (void)dispatch::waitForBackgroundWork();
        dispatch::mainloop::drain();
    }
};

// A function-local static: built on the first benchmark's first call and destroyed during static
// destruction after main returns.
Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_AltHomeTickGridUnchanged(benchmark::State& state) {
    auto& f = fixture();
    // The full list is set again and one untimed tick is taken, so every timed tick sees the same
    // list as the tick before it.
    QZGetAppChangesRequest::sharedInstance()->setIOS11InstalledArray(f.all);
    f.home->refreshTimerMethond();
    Fixture::settle();
    int n = 0;
    for (auto _ : state) {
        f.home->refreshTimerMethond();
        // Background work from the ticks is settled untimed once every 64 ticks (10 times in 640
        // iterations), so the figure is mostly the main-thread part of a tick.
        if (++n % 64 == 0) {
            state.PauseTiming();
            Fixture::settle();
            state.ResumeTiming();
        }
    }
    benchmark::DoNotOptimize(f.home->selectedbtnArray().size());
}
BENCHMARK(BM_AltHomeTickGridUnchanged)->Unit(benchmark::kMillisecond);

void BM_AltHomeTickGridChanged(benchmark::State& state) {
    auto& f = fixture();
    bool full = true;
    for (auto _ : state) {
        state.PauseTiming();
        // full starts true and is flipped first, so the first iteration sets fewer, the second
        // all, and so on: each tick sees one application leave or come back.
        full = !full;
        QZGetAppChangesRequest::sharedInstance()->setIOS11InstalledArray(full ? f.all : f.fewer);
        state.ResumeTiming();
        f.home->refreshTimerMethond();
        state.PauseTiming();
        Fixture::settle();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(f.home->selectedbtnArray().size());
    state.counters["tiles"] = static_cast<double>(f.home->selectedbtnArray().size());
}
BENCHMARK(BM_AltHomeTickGridChanged)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
