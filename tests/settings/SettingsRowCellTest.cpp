// The settings row cell at 375 points: where the icon, the title, the detail
// and the arrow stand for each image and accessory, a switch that comes and
// goes on a reused cell, and the system accessory never set.

#include <gtest/gtest.h>

#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "tests/support/LumenhallTest.h"
#include "view/QZSettingTableViewCell.h"

namespace {

// Each test gets one cell from cellWithTableView on the fixture's table, with the title "Language"
// and the detail "English", already laid out at 375 by 50.
class SettingsRowCellTest : public test::LumenhallTest {
protected:
    void SetUp() override {
        LumenhallTest::SetUp();
        // table_ gets its value in its member initializer before SetUp runs, so dereferencing it
        // here never meets a null pointer.
        cell_ = QZSettingTableViewCell::cellWithTableView(*table_);
        cell_->titleLabel()->setText("Language");
        cell_->detailLabel()->setText("English");
        layout();
    }
    // The frame is the same every time, so any change between two layouts can only come from the
    // image, the accessory type or the accessory view set in between.
    void layout() {
        cell_->setFrame({0, 0, 375, 50});
        cell_->layoutIfNeeded();
    }
    // A subview's frame in the cell's coordinates.
    ui::Rect inCell(const std::shared_ptr<ui::View>& view) {
        // A frame is relative to its own superview. The icon, the labels, the arrow inside the
        // indicator and the switch inside accView sit in different containers, so converting each
        // one into the cell lets their x positions be compared on one axis.
        return view->superview()->convertRectTo(view->frame(), cell_.get());
    }

    std::shared_ptr<ui::TableView> table_ = std::make_shared<ui::TableView>();
    std::shared_ptr<QZSettingTableViewCell> cell_;
};

// The cases run in order on one cell, so the last one checks that taking the image away undoes the
// layout of the image cases. With an image the icon is at x 15 and the title starts at 54 = 15 +
// 24 + 15. Without one the icon moves to -24, so its 24 points end at 0, and the title starts at
// 15. Type 1 shows the 23-wide indicator, whose arrow ends at 360, and the detail ends at 337 =
// 360 - 23. Types 0 and 3 hide it, and the detail ends at 360 = 375 - 15.
TEST_F(SettingsRowCellTest, IconTitleDetailAndArrowStandWhereTheTypeSays) {
    const struct {
        const char* name;
        bool image;
        std::uint64_t type;
        double iconX, titleX, detailRight;
        bool arrow;
    } cases[] = {
        {"no image, no accessory", false, 0, -24, 15, 360, false},
        {"image, disclosure", true, 1, 15, 54, 337, true},
        {"image, other type", true, 3, 15, 54, 360, false},
        {"image taken away", false, 1, -24, 15, 337, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case sets the image: a 24 by 24 image or nullptr. Because of that, no case
        // inherits an image from the case before it.
        cell_->setImage(c.image ? ui::Image::withColor(ui::Color::red(), {24, 24}) : nullptr);
        cell_->setAccessoryType(c.type);
        layout();
        // The icon stays 24 by 24 and vertically centred in every case, y 13 = (50 - 24) / 2, even
        // while it is pushed off the left edge.
        EXPECT_EQ(inCell(cell_->icon()), (ui::Rect{c.iconX, 13, 24, 24}));
        EXPECT_EQ(inCell(cell_->titleLabel()).origin.x, c.titleX);
        EXPECT_EQ(inCell(cell_->titleLabel()).size.height, 50);
        EXPECT_EQ(inCell(cell_->detailLabel()).maxX(), c.detailRight);
        // The detail starts exactly where the title ends, so the two labels share the row with no
        // gap and no overlap.
        EXPECT_EQ(inCell(cell_->detailLabel()).origin.x, inCell(cell_->titleLabel()).maxX());
        EXPECT_EQ(cell_->indicator()->isHidden(), !c.arrow);
        // A hidden indicator also collapses to width 0. That is what lets the detail reach 360
        // when there is no arrow.
        EXPECT_EQ(cell_->indicator()->frame().size.width, c.arrow ? 23 : 0);
        const auto arrow = cell_->indicator()->subviews().front();
        // The arrow keeps its 8 by 13 size even inside a 0-wide indicator. Its position is only
        // checked when it is shown.
        EXPECT_EQ(arrow->frame().size, (ui::Size{8, 13}));
        if (c.arrow) {
            EXPECT_EQ(inCell(arrow).maxX(), 360);
        }
    }
    // These are checked after the loop: the right alignment and the 14-point font survive every
    // image and accessory change above.
    EXPECT_EQ(cell_->detailLabel()->textAlignment(), ui::TextAlignment::Right);
    EXPECT_EQ(cell_->detailLabel()->font().size, 14);
}

// A switch given as the accessory view goes into accView. At 51 by 31 with its right edge at 360,
// it starts at 309 = 360 - 51 and its y is 9.5 = (50 - 31) / 2. The detail then ends at the
// switch's left edge.
TEST_F(SettingsRowCellTest, ASwitchTakesItsWidthAndGivesItBackOnTheReusedCell) {
    cell_->setAccessoryType(0);
    auto sw = std::make_shared<ui::Switch>();
    cell_->setAccessoryView(sw);
    layout();
    EXPECT_EQ(sw->superview(), cell_->accView());
    EXPECT_EQ(inCell(cell_->accView()), (ui::Rect{309, 9.5, 51, 31}));
    EXPECT_EQ(inCell(sw), (ui::Rect{309, 9.5, 51, 31}));
    EXPECT_EQ(inCell(cell_->detailLabel()).maxX(), 309);

    // The cell comes back for a row without a switch.
    cell_->setAccessoryView(nullptr);
    layout();
    // Setting the view to nullptr removes the earlier switch from the hierarchy, so a reused cell
    // does not keep showing it.
    EXPECT_FALSE(sw->superview());
    EXPECT_TRUE(cell_->accView()->subviews().empty());
    // accView shrinks to width 0, which gives the detail back its right edge of 360, the same as
    // type 0 with no view.
    EXPECT_EQ(cell_->accView()->frame().size.width, 0);
    EXPECT_EQ(inCell(cell_->detailLabel()).maxX(), 360);
}

// The qualified ui::TableViewCell:: calls skip virtual dispatch and read the base class's own
// accessory state. After type 1 and a switch are both set, that state is still None and null. The
// content view stays the full 375 wide, so no system accessory takes room from it.
TEST_F(SettingsRowCellTest, TheSystemAccessoryIsNeverSet) {
    cell_->setAccessoryType(1);
    cell_->setAccessoryView(std::make_shared<ui::Switch>());
    EXPECT_EQ(cell_->ui::TableViewCell::accessoryType(), ui::TableViewCellAccessoryType::None);
    EXPECT_EQ(cell_->ui::TableViewCell::accessoryView(), nullptr);
    EXPECT_EQ(cell_->contentView()->frame().size.width, 375);
}

}  // namespace
