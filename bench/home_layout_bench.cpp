// The home screen's springboard on a 375 × 667 phone: 200 application
// records placed on pages (10 pages of 20) with their icon views made and
// one layout pass, first on a new springboard, then again on the same one
// (the dock's views kept, the pages' views made afresh).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/BenchDevice.h"
#include "bench/BenchMain.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/ui/Screen.h"
#include "view/home/QZLinkList.h"
#include "view/home/QZSpringBoardView.h"


namespace {

using Records = QZSpringBoardView::Records;

Records makeRecords() {
    Records records;
    for (int i = 0; i < 200; ++i) {
        auto r = std::make_shared<QZModelAppCommonInfo>();
        r->pkgName = "com.corp.app" + std::to_string(i);
        r->appName = "Application " + std::to_string(i);
        r->isRecommend = i % 17 == 0 ? "YES" : "NO";
        records.push_back(r);
    }
    return records;
}

struct Fixture {
    bench::BenchDevice device{"home-layout-bench"};
    Records records = makeRecords();

    std::shared_ptr<QZSpringBoardView> board() const {
        auto b = QZSpringBoardView::create(4, false);
        b->setFrame(ui::Screen::main().bounds());
        b->setRowIconCount(4);
        b->setCurrentPage(1);
        return b;
    }
};

// Made on first use and ended before the program's exit, while the main loop
// it settles can still be used.
std::unique_ptr<Fixture> made;
Fixture& fixture() {
    if (!made) made = std::make_unique<Fixture>();
    return *made;
}

long countPages(const QZSpringBoardView& b) {
    long pages = 0;
    for (auto node = b.firstNode(); node; node = node->next) ++pages;
    return pages;
}

void BM_HomeLayout200AppsNewSpringboard(benchmark::State& state) {
    auto& f = fixture();
    long pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto b = f.board();
        state.ResumeTiming();
        b->setModels(f.records, {});
        b->layoutIfNeeded();
        state.PauseTiming();
        pages = countPages(*b);
        b.reset();
        state.ResumeTiming();
    }
    state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(BM_HomeLayout200AppsNewSpringboard)->Unit(benchmark::kMillisecond);

void BM_HomeLayout200AppsAgain(benchmark::State& state) {
    auto& f = fixture();
    auto b = f.board();
    b->setModels(f.records, {});
    b->layoutIfNeeded();
    for (auto _ : state) {
        b->setModels(f.records, {});
        b->layoutIfNeeded();
    }
    state.counters["pages"] = static_cast<double>(countPages(*b));
}
BENCHMARK(BM_HomeLayout200AppsAgain)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runThenEnd(argc, argv, [] { made.reset(); });
}
