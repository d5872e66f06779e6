// What tables and collection views share: reloads asked from inside a data
// source call, touches on a view that allows no selection, and cells given
// back when the data source is gone.

#include <gtest/gtest.h>

#include "platform/ui/CollectionView.h"
#include "platform/ui/TableView.h"
#include "tests/support/UiTestHelpers.h"
#include "tests/ui/ShownScreenTest.h"

namespace {

// A cell that records every highlight it is given.
class HighlightCell : public ui::CollectionViewCell {
public:
    // Highlight changes in the order received: true when a touch goes down, false when it ends.
    std::vector<bool> highlights;
    void setHighlighted(bool h) override {
        highlights.push_back(h);
        ui::CollectionViewCell::setHighlighted(h);
    }
};

// Serves as both data source and delegate; onCell runs inside each cell request, letting a test
// reload the view from within a data source call.
class Tiles : public ui::CollectionViewDataSource, public ui::CollectionViewDelegate {
public:
    long count = 6;
    std::string label = "a";
    std::function<void(ui::CollectionView&)> onCell;
    std::vector<ui::IndexPath> selected;
    long numberOfItemsInSection(ui::CollectionView&, long) override { return count; }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& ip) override {
        auto cell = view.dequeueReusableCell("tile", ip);
        // The current label is stamped on each cell, so a test can tell which load produced the
        // cells now visible.
        cell->setAccessibilityIdentifier(label);
        if (onCell) onCell(view);
        return cell;
    }
    void didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& ip) override { selected.push_back(ip); }
};

class Rows : public ui::TableViewDataSource {
public:
    long numberOfRowsInSection(ui::TableView&, long) override { return 5; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath&) override {
        // Every row's cell comes from the "row" reuse queue; the index path passed is empty.
        return table.dequeueReusableCell("row", {});
    }
};

// Six tiles of 100 points, two lines of three, all in view.
class ItemListViewTest : public uitests::ShownScreenTest {
protected:
    void SetUp() override {
        uitests::ShownScreenTest::SetUp();
        ui::CollectionViewFlowLayout layout;
        layout.itemSize = {100, 100};
        // The grid is 320 points wide, and with 100 point items it holds three per line.
        grid = show(std::make_shared<ui::CollectionView>(ui::Rect{}, layout), {0, 0, 320, 400});
        grid->registerCell("tile", [] { return std::make_shared<HighlightCell>(); });
        grid->setDataSource(tiles);
        grid->setDelegate(tiles);
        // Settling lets the grid load and lay out its cells before any test begins.
        test::uitest::settle();
    }
    std::shared_ptr<Tiles> tiles = std::make_shared<Tiles>();
    std::shared_ptr<ui::CollectionView> grid;
};

TEST_F(ItemListViewTest, CollectionReloadFromInsideItsDataSourceLoadsAgainAfterwards) {
    // The first cell request flips the label to "b" and reloads; the reload runs after the current
    // pass, so two loads happen and every visible cell shows "b".
    tiles->onCell = [&](ui::CollectionView& view) {
        if (tiles->label == "a") {
            tiles->label = "b";
            view.reloadData();  // from inside cellForItem
        }
    };
    int loads = grid->loadCount();
    grid->reloadData();
    test::uitest::settle();
    EXPECT_EQ(grid->loadCount(), loads + 2);
    for (const auto& cell : grid->visibleCells()) EXPECT_EQ(cell->accessibilityIdentifier(), "b");

    // A source that reloads on every call is stopped, and the view still shows its items.
    tiles->onCell = [](ui::CollectionView& view) { view.reloadData(); };
    loads = grid->loadCount();
    grid->reloadData();
    test::uitest::settle();
    EXPECT_EQ(grid->loadCount(), loads + ui::ItemListView::kMaxReloadPasses);
    EXPECT_EQ(grid->visibleCells().size(), 6u);
}

TEST_F(ItemListViewTest, CollectionThatAllowsNoSelectionNeitherHighlightsNorSelects) {
    grid->setAllowsSelection(false);
    // Asking the view for the cell returns the one it shows, as the HighlightCell registered in
    // SetUp.
    auto cell = std::static_pointer_cast<HighlightCell>(grid->cellForItemAtIndexPath({0, 1}));
    ASSERT_TRUE(cell);
    cell->highlights.clear();
    ASSERT_TRUE(test::uitest::tap(cell));
    // With selection off, a tap neither highlights the cell nor selects it; only the un-highlight
    // arrives at the end of the touch.
    EXPECT_EQ(cell->highlights, std::vector<bool>{false}) << "only the un-highlight when the touch ends";
    EXPECT_TRUE(tiles->selected.empty());

    grid->setAllowsSelection(true);
    cell->highlights.clear();
    ASSERT_TRUE(test::uitest::tap(cell));
    // With selection back on, the same tap highlights, un-highlights and selects, and the delegate
    // records the one index path.
    EXPECT_EQ(cell->highlights, (std::vector<bool>{true, false}));
    EXPECT_EQ(tiles->selected, (std::vector<ui::IndexPath>{{0, 1}}));
}

TEST_F(ItemListViewTest, CellsGoBackWhenTheDataSourceIsGone) {
    auto rows = std::make_shared<Rows>();
    auto table = show(std::make_shared<ui::TableView>(), {0, 0, 320, 400});
    table->registerCell("row", [](const std::string& id) {
        return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, id);
    });
    table->setDataSource(rows);
    test::uitest::settle();
    ASSERT_EQ(table->visibleCells().size(), 5u);
    ASSERT_EQ(grid->visibleCells().size(), 6u);

    // Resetting these pointers leaves neither view with a data source; the next content offset
    // change then gives up every visible cell.
    rows.reset();
    tiles.reset();
    table->setContentOffset({0, 1});
    grid->setContentOffset({0, 1});
    EXPECT_TRUE(table->visibleCells().empty());
    EXPECT_TRUE(grid->visibleCells().empty());
    // Cells given up go to the reuse queue, so one can still be dequeued by its identifier.
    EXPECT_TRUE(table->dequeueReusableCell("row")) << "the cells wait for reuse";
}

}  // namespace
