// The settings lists' row views on their own: the hexadecimal colour scan,
// the circular avatar's pixels, the version button's chain, a cell configured
// for a section outside its table, and the basic set-up row's constraints.

#include <gtest/gtest.h>

#include "controllers/setting/settingMainVC/QZBasicSetUpView.h"
#include "controllers/setting/settingMainVC/QZSettingMainModel.h"
#include "controllers/setting/settingMainVC/QZSettingMainRowViews.h"
#include "controllers/setting/settingMainVC/QZSettingMainTableViewCell.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/UiTestHelpers.h"

namespace {

namespace uit = test::uitest;

// Adds nothing to LumenhallTest; the row views are built directly, without a screen.
class SettingMainRowViewsTest : public test::LumenhallTest {};

// Worked cases: "4ea1ff" gives 0x4e = 78, 0xa1 = 161, 0xff = 255, and a "0x" or "0X" prefix is
// accepted. "ff" fills only blue, so short text counts from the blue end. "12zz34" stops at the
// first z, leaving 0x12 = 18 in blue. Empty, nothing and "zz" all give black.
TEST_F(SettingMainRowViewsTest, ColorFromHexRGB) {
    const struct {
        std::optional<std::string> text;
        int r, g, b;
    } cases[] = {
        {"0xbbbbbb", 187, 187, 187}, {"4ea1ff", 78, 161, 255}, {"0X4EA1FF", 78, 161, 255}, {"ff", 0, 0, 255},
        {"12zz34", 0, 0, 0x12},      {"zz", 0, 0, 0},          {"", 0, 0, 0},             {std::nullopt, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("(nothing)"));
        const auto colour = QZEditionCellView::colorFromHexRGB(c.text);
        // Components are in 0..1, so they are scaled back to 0..255 with a 1e-3 tolerance.
        EXPECT_NEAR(colour.r * 255, c.r, 1e-3);
        EXPECT_NEAR(colour.g * 255, c.g, 1e-3);
        EXPECT_NEAR(colour.b * 255, c.b, 1e-3);
        EXPECT_EQ(colour.a, 1);
    }
}

// A red 40x40 square is cut with an inset of one point.
TEST_F(SettingMainRowViewsTest, AvatarIsCutToACircle) {
    const auto square = ui::Image::withColor(ui::Color::rgb(255, 0, 0), {40, 40});
    const auto round = QZsettingHeaderView::circleImage(square, 1);
    ASSERT_TRUE(round);
    EXPECT_EQ(round->size(), (ui::Size{40, 40}));
    // Pixels are read by a round trip through PNG. 0xFFFF0000 is opaque red, and shifting right by
    // 24 leaves the alpha byte.
    const auto bitmap = ui::decodePng(ui::pngData(*round));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->at(20, 20), 0xFFFF0000u) << "the middle is the image";
    EXPECT_EQ(bitmap->at(0, 0) >> 24, 0u) << "the corners are clear";
    EXPECT_EQ(bitmap->at(39, 39) >> 24, 0u);
    // The top edge's middle is clear because of the one-point inset, while two pixels down is
    // inside the circle.
    EXPECT_EQ(bitmap->at(20, 0) >> 24, 0u) << "inset by one point";
    EXPECT_EQ(bitmap->at(20, 2), 0xFFFF0000u);
    // A null image gives no result.
    EXPECT_FALSE(QZsettingHeaderView::circleImage(nullptr, 1));
}

TEST_F(SettingMainRowViewsTest, CheckUpdateFiresOnTouchDownThroughTheCell) {
    QZSettingMainModel withButton;
    // Any non-empty labelCheckUpdate makes the cell give the button a title and an action.
    withButton.labelCheckUpdate = "x";
    int runs = 0;
    auto cell = std::make_shared<QZSettingMainTableViewCell>();
    // Section 5 is the version row, which carries the edition view.
    cell->cellConfig({0, 0, 375, 44}, withButton, {5, 0});
    auto button = cell->editionView()->btnCheckUpdate();
    button->sendActionsForControlEvents(ui::ControlEventTouchDown);  // no blockCell yet: nothing
    cell->setBlockCell([&] { ++runs; });
    button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(runs, 0) << "not on touch-up";
    // Only touch-down runs blockCell, and it runs it once.
    button->sendActionsForControlEvents(ui::ControlEventTouchDown);
    EXPECT_EQ(runs, 1);
    // The title is fixed text, not the model's "x".
    EXPECT_EQ(button->title(ui::ControlStateNormal), std::optional<std::string>("Check for updates"));

    // Without labelCheckUpdate the button is there, framed, without title or action.
    auto plain = std::make_shared<QZSettingMainTableViewCell>();
    plain->cellConfig({0, 0, 375, 44}, QZSettingMainModel{}, {5, 0});
    plain->setBlockCell([&] { ++runs; });
    auto bare = plain->editionView()->btnCheckUpdate();
    plain->editionView()->layoutIfNeeded();
    // The bare button is still laid out with a non-zero width.
    EXPECT_GT(bare->frame().width(), 0);
    EXPECT_FALSE(bare->title(ui::ControlStateNormal));
    // No action was attached, so runs stays at 1.
    bare->sendActionsForControlEvents(ui::ControlEventTouchDown);
    EXPECT_EQ(runs, 1);

    // A section outside the table adds nothing; the version text is "V" and the version, in grey 187.
    auto outside = std::make_shared<QZSettingMainTableViewCell>();
    outside->cellConfig({0, 0, 375, 44}, withButton, {7, 0});
    EXPECT_TRUE(outside->contentView()->subviews().empty());
    QZSettingMainModel version;
    version.labelCurEdition = "x";
    QZEditionCellView row({0, 0, 375, 44}, version);
    EXPECT_EQ(row.labelCurEdition()->text().substr(0, 1), "V");
    // Grey 187 is 0xbb, the same grey as the "0xbbbbbb" scan case.
    EXPECT_NEAR(row.labelCurEdition()->textColor().r * 255, 187, 1e-3);
}

TEST_F(SettingMainRowViewsTest, BasicSetUpViewConstraintsAndLines) {
    auto row = QZBasicSetUpView::initWithFrame({0, 0, 320, 44});
    // Both separator lines start with empty frames until a line setter is called.
    EXPECT_EQ(row->lineViewA()->frame(), ui::Rect{});
    EXPECT_EQ(row->lineViewB()->frame(), ui::Rect{});
    const auto arrow = ui::Image::withColor(ui::Color::gray(), {9, 16});
    row->configWidgetIcon(ui::Image::withColor(ui::Color::blue(), {24, 24}), "Notifications", "On", arrow,
                          ui::Color::black(), ui::Color::gray());
    row->layoutIfNeeded();
    // The icon sits 15 from the left and is centred vertically: (44 - 24) / 2 = 10. The arrow is
    // 15 from the right, at 320 - 15 - 9 = 296 and (44 - 16) / 2 = 14. The explanation ends at
    // 289, 7 points before the arrow, and the title starts at 15 + 24 + 10 = 49.
    EXPECT_EQ(row->leftIconImage()->frame(), (ui::Rect{15, 10, 24, 24}));
    EXPECT_EQ(row->arrowImageView()->frame(), (ui::Rect{296, 14, 9, 16}));
    EXPECT_EQ(row->labelExplain()->frame().maxX(), 320 - 31);
    EXPECT_EQ(row->labelTitle()->frame().minX(), 49);

    auto noArrow = QZBasicSetUpView::initWithFrame({0, 0, 320, 44});
    noArrow->configWidgetIcon(nullptr, "Title", "Explained", nullptr, std::nullopt, std::nullopt);
    noArrow->layoutIfNeeded();
    // Without an arrow, the explanation runs to 15 from the right edge.
    EXPECT_EQ(noArrow->labelExplain()->frame().maxX(), 320 - 15);

    row->bottomLineHide(false, 15);
    // The bottom line sits at 44 - 0.5 = 43.5 and starts at the inset of 15, while keeping the
    // full width of 320.
    EXPECT_EQ(row->lineViewB()->frame(), (ui::Rect{15, 43.5, 320, 0.5}));
    row->topLineHide(true, 0);
    EXPECT_TRUE(row->lineViewA()->isHidden());

    row->centerLabelSetUp();
    row->layoutIfNeeded();
    EXPECT_TRUE(row->leftIconImage()->isHidden());
    EXPECT_EQ(row->labelTitle()->font().size, 16);
    EXPECT_EQ(row->labelTitle()->textAlignment(), ui::TextAlignment::Center);
    // The centred title has a margin of 10 on each side and is centred vertically: (44 - 20) / 2 =
    // 12.
    EXPECT_EQ(row->labelTitle()->frame(), (ui::Rect{10, 12, 300, 20}));

    // Drawn, as a screen would show it.
    EXPECT_FALSE(ui::renderToPngData(*row).empty());
}

}  // namespace
