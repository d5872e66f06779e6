// The alternative side panel's policy refresh with n installed applications
// (200 and 2,000), each with a row in the user's policy table (app-permission
// documents and control forms, some texts escaped): the rows are read, every
// text decoded and classified, and the categories, titles and fold states
// rebuilt (goals: under 50 ms at 200, at most 12 times that figure at 2,000).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/AppCenterBench.h"
#include "bench/BenchDevice.h"
#include "library/Rowbase/Rowbase.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "view/home/leftSlideVey/QZMainVeySliderView.h"

namespace {

// The panel and its 200 or 2,000 records on one device, kept by fixtureOf for its record count.
struct Fixture {
    bench::BenchDevice device{"altpanel-bench"};
    std::shared_ptr<QZMainVeySliderView> panel;
    QZMainVeySliderView::Records installed;

    explicit Fixture(int count) {
        auto& store = QZLocalPersistenceUtil::sharedInstance();
        QZModelAppCommonInfo::tableCreate();
        // The policy table's name is set before it is read back as the second table filled below.
        store.setUserInstalledWithPolicyName(std::string("appPolicyListbench"));
        // The records cycle through three texts by i % 3: a permission document with numeric
        // controls, a config form with string controls, and a document whose quotes are escaped.
        static const char* const kPolicies[] = {
            R"({"content":{"app":{"pkg":"%s"},"permission":{"clipboard":{"ctl":2},"watermark":{"ctl":2},)"
            R"("window":{"ctl":2,"shots":2},"file":{"ctl":1},"third":{"open":2},"vpn":{"ctl":2}}}})",
            R"({"config":{"clipboard":{"ctl":"2"},"window":{"ctl":"2","shots":"2"},"data_protect":{"ctl":"2"},)"
            R"("file":{"ctl":"2"},"watermark":{"ctl":"1"},"applock":{"ctl":"2","gesture":"2"}},"pkg":"%s"})",
            R"({\"content\":{\"app\":{\"pkg\":\"%s\"},\"permission\":{\"file\":{\"ctl\":2}}}})",
        };
        std::vector<std::shared_ptr<QZModelAppCommonInfo>> rows;
        for (int i = 0; i < count; ++i) {
            auto r = std::make_shared<QZModelAppCommonInfo>();
            r->pkgName = "com.corp.app" + std::to_string(i);
            r->appName = "Application " + std::to_string(i);
            r->iconFid = "icon-" + std::to_string(i);
            std::string policy = kPolicies[i % 3];
            // Only the first "%s" is replaced, and each text holds exactly one.
            policy.replace(policy.find("%s"), 2, *r->pkgName);
            r->appPolicyConfig = policy;
            installed.push_back(r);
            rows.push_back(r);
        }
        auto db = Rowbase::shareDatabase();
        // Both tables are filled in one transaction, each created from the model's reflection if
        // missing and given the same rows.
        db->vt_inTransaction([&](bool&) {
            for (const auto& table : {*store.clientUserFileName(), *store.userInstalledWithPolicyName()}) {
                if (!db->vt_isExistTable(table)) db->vt_createTable(table, QZModelAppCommonInfo::reflection());
                db->vt_insertTable(table, rows);
            }
        });
        panel = QZMainVeySliderView::create({0, 0, 318.75, 667});
    }
};

void BM_AltPanelPolicyRefresh(benchmark::State& state) {
    auto& f = bench::fixtureOf<Fixture>(state);
    for (auto _ : state) f.panel->refreshTheDataOfViewWith(f.installed);
    // Checked once after the loop: unless five categories were built, the run is reported as an
    // error.
    if (f.panel->policyArray().size() != 5) state.SkipWithError("not every category was found");
    benchmark::DoNotOptimize(f.panel->headerTitleArray().size());
}
BENCHMARK(BM_AltPanelPolicyRefresh)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

// runKept ends the kept fixture, closing its device, before the benchmark library shuts down.
int main(int argc, char** argv) { return bench::runKept(argc, argv); }
