// The alternative gesture settings screen and its switch row.

#include <gtest/gtest.h>

#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "tests/gesture/GestureFixture.h"
#include "veycontrollers/setting/Controller/gestureCode/QZGestureCodeVeyView.h"

namespace {

using namespace gesturetest;

class AltGestureSettingsTest : public GestureTest {};

TEST_F(AltGestureSettingsTest, SwitchRowIsMadeOnceAndPlacedByFramesOnEveryDraw) {
    auto cell = QZGestureCodeVeyTableViewCell::create("identifier");
    EXPECT_EQ(cell->reuseIdentifier(), "identifier");
    EXPECT_FALSE(cell->gesView());
    EXPECT_TRUE(cell->contentView()->subviews().empty());
    EXPECT_FALSE(cell->topLine()->superview());  // a plain cell: no divider lines

    cell->setFrame({0, 0, 375, 44});
    cell->cellConfig({0, 0, 375, 44});
    auto row = std::dynamic_pointer_cast<QZGestureCodeVeyView>(cell->gesView());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->superview(), cell->contentView());
    EXPECT_EQ(row->backgroundColor(), ui::Color::white());
    cell->layoutIfNeeded();
    EXPECT_EQ(row->labelGes()->superview(), row);
    EXPECT_EQ(row->switchBtn()->superview(), row);
    EXPECT_EQ(row->labelGes()->frame(), (ui::Rect{15, 44 * 0.15, 190, 44 * 0.85}));
    // A switch keeps its own size; only its origin follows the row.
    EXPECT_EQ(row->switchBtn()->frame().origin, (ui::Point{320, 44 * 0.15}));
    EXPECT_TRUE(row->switchBtn()->isUserInteractionEnabled());

    // A second configuration keeps the row view and draws it again for its new size.
    row->setFrame({0, 0, 414, 60});
    cell->cellConfig({0, 0, 414, 60});
    EXPECT_EQ(cell->gesView(), row);
    EXPECT_EQ(cell->contentView()->subviews().size(), 1u);
    cell->layoutIfNeeded();
    EXPECT_EQ(row->switchBtn()->frame().origin, (ui::Point{359, 9}));
    EXPECT_EQ(row->labelGes()->frame(), (ui::Rect{15, 9, 190, 51}));
    EXPECT_EQ(row->subviews().size(), 2u);
}

}  // namespace
