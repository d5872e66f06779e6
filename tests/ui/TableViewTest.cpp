// Tables: sections, rows, headers, cell reuse, reloads from inside
// callbacks, selection by tap and by scrolling.

#include <gtest/gtest.h>

#include <set>

#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextMeasure.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/UiTestHelpers.h"

namespace {

// Serves as both data source and delegate. `rows` holds one vector of strings per section.
// `cellsMade` counts new cells and `cellsAsked` counts every request, so a gap between them means
// cells were reused. `onCell`, `redirect` and `byClass` let a test reload from inside a callback,
// send a selection to another row, or have the table make cells from a registered class.
class Source : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    std::vector<std::vector<std::string>> rows{{"a", "b"}, {"c"}};
    int cellsMade = 0, cellsAsked = 0;
    std::vector<ui::IndexPath> selected;
    std::function<void(ui::TableView&, const ui::IndexPath&)> onCell;
    std::optional<ui::IndexPath> redirect;
    bool byClass = false;
    std::set<const ui::TableViewCell*> distinct;

    long numberOfSectionsInTableView(ui::TableView&) override { return static_cast<long>(rows.size()); }
    long numberOfRowsInSection(ui::TableView&, long s) override { return static_cast<long>(rows[s].size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override {
        ++cellsAsked;
        // Asking with an index path makes the table produce a cell of the registered class when
        // none waits for reuse, so `cellsMade` is not touched here. `distinct` keeps the address
        // of each cell handed out, to count how many different cells there were.
        if (byClass) {  // made by the table from the registered class
            auto cell = table.dequeueReusableCell("byClass", ip);
            if (cell) distinct.insert(cell.get());
            return cell;
        }
        // Without an index path, dequeue gives nothing when no cell waits for reuse. A new cell is
        // then made under the same identifier, so it can come back later.
        auto cell = table.dequeueReusableCell("cell");
        if (!cell) {
            ++cellsMade;
            cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "cell");
        }
        cell->textLabel()->setText(rows[ip.section][ip.row]);
        // The hook runs after the text is set, so it can change `rows` and call reloadData from
        // inside this call.
        if (onCell) onCell(table, ip);
        return cell;
    }
    std::optional<std::string> titleForHeaderInSection(ui::TableView&, long s) override {
        return "Section " + std::to_string(s);
    }
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override {
        // Section 1 rows are 80 points; returning no value leaves the table's default of 44.
        return ip.section == 1 ? std::optional<double>(80) : std::nullopt;
    }
    std::optional<ui::IndexPath> willSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override {
        // The table selects whatever path this returns, so with `redirect` set, didSelect gets the
        // redirected path instead of the tapped one.
        return redirect ? redirect : std::optional<ui::IndexPath>(ip);
    }
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override { selected.push_back(ip); }
};

class TableViewTest : public test::LumenhallTest {
protected:
    // The table is added to a shown screen and settled, so rows are laid out and cells exist
    // before each test starts.
    void SetUp() override {
        test::LumenhallTest::SetUp();
        screen = std::make_shared<ui::ViewController>();
        window = test::uitest::showInWindow(screen);
        table = std::make_shared<ui::TableView>(ui::Rect{0, 0, 320, 400});
        table->setDataSource(source);
        table->setDelegate(source);
        screen->view()->addSubview(table);
        test::uitest::settle();
    }
    std::shared_ptr<Source> source = std::make_shared<Source>();
    std::shared_ptr<ui::ViewController> screen;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::TableView> table;
};

// Section 1 gets a header from titleForHeaderInSection. Row (0, 0) spans 28 to 72 and row (0, 1)
// 72 to 116; the second header spans 116 to 144, and row (1, 0) 144 to 224, which gives the
// content height. All three rows fit in 400 points. Asking for section 5 gives no cell.
TEST_F(TableViewTest, LaysOutSectionsHeadersAndRows) {
    EXPECT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
    // Header 28, two rows of 44, header 28, one row of 80.
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 1}), (ui::Rect{0, 72, 320, 44}));
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}), (ui::Rect{0, 144, 320, 80}));
    EXPECT_EQ(table->contentSize(), (ui::Size{320, 224}));
    EXPECT_EQ(table->visibleCells().size(), 3u);
    EXPECT_EQ(table->cellForRowAtIndexPath({1, 0})->textLabel()->text(), "c");
    EXPECT_TRUE(test::uitest::findByText(table, "Section 1"));
    EXPECT_EQ(table->cellForRowAtIndexPath({5, 0}), nullptr);
}

// One section of 40 rows under a 28-point header. At first rows 0 to 8 begin within 400 points, so
// nine cells are made. At offset 880, rows 19 to 28 are in view: ten cells, nine of them reused
// and one new.
TEST_F(TableViewTest, ScrollingReusesCellsThatLeftTheView) {
    source->rows = {std::vector<std::string>(40, "row")};
    table->reloadData();
    test::uitest::settle();
    int made = source->cellsMade;
    EXPECT_LE(made, 11) << "only rows in view get cells";
    table->setContentOffset({0, 44 * 20});
    test::uitest::settle();
    EXPECT_EQ(source->cellsMade, static_cast<int>(table->visibleCells().size()))
        << "cells that left the view are reused; only the extra row in view needs a new one";
    EXPECT_GT(source->cellsAsked, source->cellsMade);
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 20}));
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 0}));
}

// The name must be in the class registry before the table can make cells from it under "byClass".
TEST_F(TableViewTest, CellsRegisteredByClassCarryTheirIdentifierAndAreReused) {
    ui::ClassRegistry::shared().registerClass<ui::TableViewCell>("ReusedTestCell");
    table->registerCellClass("ReusedTestCell", "byClass");
    source->byClass = true;
    source->rows = {std::vector<std::string>(40, "row")};
    table->reloadData();
    test::uitest::settle();
    ASSERT_TRUE(table->cellForRowAtIndexPath({0, 0}));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0})->reuseIdentifier(), "byClass");
    const auto inView = table->visibleCells().size();
    // Each step scrolls nine rows of 44 points. If at most one more distinct cell than the first
    // screenful ever appears, cells that left the view came back for the new rows.
    for (int page = 1; page <= 3; ++page) {
        table->setContentOffset({0, 44.0 * 9 * page});
        test::uitest::settle();
    }
    EXPECT_LE(source->distinct.size(), inView + 1) << "cells that left the view came back for the new rows";
}

TEST_F(TableViewTest, ReloadFromInsideACallbackLoadsAgainAfterwards) {
    // The check on "a" makes the reload happen only once: the second load sees "changed" and
    // leaves the hook alone. The load asked from inside cellForRow runs after the current one, so
    // the count rises by 2: the outer reload and the inner one.
    source->onCell = [&](ui::TableView& t, const ui::IndexPath& ip) {
        if (source->rows[0][0] == "a") {
            source->rows[0][0] = "changed";
            t.reloadData();  // from inside cellForRow
        }
    };
    int loads = table->loadCount();
    table->reloadData();
    test::uitest::settle();
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0})->textLabel()->text(), "changed");
    EXPECT_EQ(table->loadCount(), loads + 2);

    // A source that reloads on every call does not loop forever.
    source->onCell = [](ui::TableView& t, const ui::IndexPath&) { t.reloadData(); };
    table->reloadData();
    test::uitest::settle();
    EXPECT_EQ(table->visibleCells().size(), 3u);
}

// A tap goes through willSelect and then didSelect, and the table marks both the path and the cell
// as selected.
TEST_F(TableViewTest, TapSelectsThroughTheDelegateAndScrollingDoesNot) {
    ASSERT_TRUE(test::uitest::tap(table->cellForRowAtIndexPath({0, 1})));
    EXPECT_EQ(source->selected, (std::vector<ui::IndexPath>{{0, 1}}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (ui::IndexPath{0, 1}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 1})->isSelected());

    source->redirect = ui::IndexPath{1, 0};
    // The tap on (0, 0) is redirected to (1, 0), and (0, 1), selected before, no longer counts, so
    // only one row stays selected.
    ASSERT_TRUE(test::uitest::tap(table->cellForRowAtIndexPath({0, 0})));
    EXPECT_EQ(source->selected.back(), (ui::IndexPath{1, 0}));
    EXPECT_EQ(table->indexPathsForSelectedRows(), (std::vector<ui::IndexPath>{{1, 0}}));

    source->rows = {std::vector<std::string>(40, "row")};
    table->reloadData();
    test::uitest::settle();
    source->selected.clear();
    auto cell = table->cellForRowAtIndexPath({0, 3});
    // A drag of 150 points upward from inside the cell scrolls the content and selects nothing.
    ASSERT_TRUE(test::uitest::drag(cell, {100, 30}, {100, -120}));
    EXPECT_TRUE(source->selected.empty()) << "a drag scrolls instead of selecting";
    EXPECT_GT(table->contentOffset().y, 0);
}

// The label is inset 10 points top and bottom and 15 on each side, so in the 320-point table it is
// 290 wide and each row is the label's height plus 20.
TEST_F(TableViewTest, SelfSizingRowsTakeTheHeightOfTheirConstraints) {
    struct Notes : ui::TableViewDataSource, ui::TableViewDelegate {
        std::vector<std::string> texts{"short", std::string(100, 'x')};
        long numberOfRowsInSection(ui::TableView&, long) override { return static_cast<long>(texts.size()); }
        std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override {
            auto cell = t.dequeueReusableCell("note");
            if (!cell) {
                cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "note");
                auto label = std::make_shared<ui::Label>();
                label->setNumberOfLines(0);
                label->setFont(ui::Font::systemFont(14));
                label->setTag(5);
                cell->contentView()->addSubview(label);
                label->makeConstraints([&](ui::ConstraintMaker& make) {
                    make.edges().equalTo(cell->contentView()).insets({10, 15, 10, 15});
                });
            }
            // Tag 5 finds the label again in a reused cell, where the constraints are already in
            // place.
            std::static_pointer_cast<ui::Label>(cell->contentView()->viewWithTag(5))->setText(texts[ip.row]);
            return cell;
        }
        std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
            // Asks the table to size each row from its constraints rather than from a fixed
            // height.
            return ui::TableView::kAutomaticDimension;
        }
    };
    auto notes = std::make_shared<Notes>();
    table->setDataSource(notes);
    table->setDelegate(notes);
    test::uitest::settle();
    double line = ui::TextMeasure::lineHeight(ui::Font::systemFont(14));
    // The short text fits on one line, so the row is one line height plus the 20 points of inset.
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).height(), line + 20);
    // 100 characters wrapped in 290 points: three lines.
    const double lines = ui::TextMeasure::measure(std::string(100, 'x'), ui::Font::systemFont(14), 290).height;
    EXPECT_GT(lines, 2 * line);
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 1}).height(), lines + 20);
    auto label = table->cellForRowAtIndexPath({0, 1})->contentView()->viewWithTag(5);
    EXPECT_EQ(label->frame(), (ui::Rect{15, 10, 290, lines}));
}

}  // namespace
