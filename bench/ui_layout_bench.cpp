// Constraint layout of list-like screens: rows pinned one below the other,
// each with a title and a detail label that share the line.

#include <benchmark/benchmark.h>

#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace {

// The root is 375 by 667. Each row is pinned below the previous one at 44 high, so 10 rows need
// 440 and 150 rows need 6,600. The detail must start at least 8 after the title's right edge, with
// 15 of margin on each side.
std::shared_ptr<ui::View> buildScreen(int rows) {
    auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 375, 667});
    auto content = std::make_shared<ui::View>();
    root->addSubview(content);
    content->makeConstraints([&](ui::ConstraintMaker& make) { make.edges().equalTo(root); });
    std::shared_ptr<ui::View> previous;
    for (int i = 0; i < rows; ++i) {
        auto row = std::make_shared<ui::View>();
        content->addSubview(row);
        row->makeConstraints([&](ui::ConstraintMaker& make) {
            make.left().right().equalTo(content);
            // The first row has no previous row, so it is pinned to the content's top.
            if (previous) make.top().equalTo(previous->bottomAnchor());
            else make.top().equalTo(content);
            make.height().equalTo(44);
        });
        auto title = std::make_shared<ui::Label>();
        title->setText("Application " + std::to_string(i));
        auto detail = std::make_shared<ui::Label>();
        detail->setText("1.0." + std::to_string(i));
        row->addSubview(title);
        row->addSubview(detail);
        title->makeConstraints([&](ui::ConstraintMaker& make) {
            make.left().equalTo(row).offset(15);
            make.centerY().equalTo(row);
        });
        detail->makeConstraints([&](ui::ConstraintMaker& make) {
            make.right().equalTo(row).offset(-15);
            make.centerY().equalTo(row);
            make.left().greaterThanOrEqualTo(title->rightAnchor()).offset(8);
        });
        // Set after the row's constraints are made, so the next row attaches below this one.
        previous = row;
    }
    return root;
}

void BM_LayoutRows(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        // Building the views and constraints is left out of the timing. Only the layout pass is
        // measured.
        auto root = buildScreen(static_cast<int>(state.range(0)));
        state.ResumeTiming();
        root->layoutIfNeeded();
        // front() is the content view; reading its frame keeps the layout from being optimized
        // away.
        benchmark::DoNotOptimize(root->subviews().front()->frame());
    }
}
BENCHMARK(BM_LayoutRows)->Arg(10)->Arg(40)->Arg(150)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
