// Collection views: the flow layout's grid, cell reuse and selection by tap.

#include <gtest/gtest.h>

#include "platform/ui/CollectionView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/UiTestHelpers.h"

namespace {

// Data source and delegate in one object. count is the item count, chosen is the ticked item,
// marked on its cell by tag 1, and made counts calls to the cell factory.
class Grid : public ui::CollectionViewDataSource, public ui::CollectionViewDelegate {
public:
    long count = 12;
    long chosen = 5;
    int made = 0;
    long numberOfItemsInSection(ui::CollectionView&, long) override { return count; }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& ip) override {
        auto cell = view.dequeueReusableCell("thumb", ip);
        cell->setTag(ip.item() == chosen ? 1 : 0);
        return cell;
    }
    void didSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& ip) override {
        // A tap on the already chosen item does nothing; any other item becomes chosen and all
        // cells are reloaded to move the tag.
        if (ip.item() == chosen) return;
        chosen = ip.item();
        view.reloadData();  // moves the tick, from inside the delegate call
    }
};

class CollectionViewTest : public test::LumenhallTest {};

TEST_F(CollectionViewTest, ThreeColumnGridJustifiesItsLinesAndMovesTheTickOnTap) {
    auto screen = std::make_shared<ui::ViewController>();
    auto window = test::uitest::showInWindow(screen);
    // Three thumbnails a line on a 375-point screen, as the wallpaper chooser lays them out.
    ui::CollectionViewFlowLayout layout;
    // (375 − 30 − 24) / 3 = 107 points wide, and the height is floor(107 × 1334 / 750) =
    // floor(190.3) = 190.
    double w = std::floor((375 - 30 - 24) / 3.0);
    layout.itemSize = {w, std::floor(w * 1334 / 750)};
    layout.minimumLineSpacing = 15;
    layout.minimumInteritemSpacing = 0;
    layout.sectionInset = {10, 15, 10, 15};
    auto grid = std::make_shared<ui::CollectionView>(ui::Rect{0, 10, 375, 557}, layout);
    auto source = std::make_shared<Grid>();
    grid->registerCell("thumb", [&] {
        ++source->made;
        return std::make_shared<ui::CollectionViewCell>();
    });
    grid->setDataSource(source);
    grid->setDelegate(source);
    screen->view()->addSubview(grid);
    test::uitest::settle();
    EXPECT_EQ(grid->frameForItemAtIndexPath({0, 0}), (ui::Rect{15, 10, 107, 190}));
    // Three 107-wide items fill 321 of the 345 points between the insets; the 24 left over becomes
    // two 12-point gaps, so the third item starts at 15 + 107 + 12 + 107 + 12 = 253.
    EXPECT_EQ(grid->frameForItemAtIndexPath({0, 2}), (ui::Rect{253, 10, 107, 190})) << "justified to the right inset";
    // The second line starts at 10 + 190 + 15 = 215.
    EXPECT_EQ(grid->frameForItemAtIndexPath({0, 3}), (ui::Rect{15, 215, 107, 190}));
    // Twelve items make four lines: 10 + 4 × 190 + 3 × 15 + 10 = 825 points tall.
    EXPECT_EQ(grid->contentSize(), (ui::Size{375, 10 + 4 * 190 + 3 * 15 + 10}));
    auto cell = grid->cellForItemAtIndexPath({0, 1});
    ASSERT_TRUE(cell);
    // The tap goes through the window's touch path to the delegate, which moves the tick to item 1
    // and reloads. Item 1 is then both tagged and reported as the selection.
    ASSERT_TRUE(test::uitest::tap(cell));
    EXPECT_EQ(source->chosen, 1);
    EXPECT_EQ(grid->cellForItemAtIndexPath({0, 1})->tag(), 1);
    EXPECT_EQ(grid->indexPathsForSelectedItems(), (std::vector<ui::IndexPath>{{0, 1}}));
    int made = source->made;
    // Scrolling 400 points down may bring in one new line, at most three new cells; any other
    // cells must come from reuse.
    grid->setContentOffset({0, 400});
    test::uitest::settle();
    EXPECT_LE(source->made, made + 3) << "cells are reused";
}

}  // namespace
