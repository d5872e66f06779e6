// The tab button and its badge, the badge label, the divided-line cell, the
// loading line's timings and the plain navigation bar.

#include <gtest/gtest.h>

#include <chrono>

#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Device.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Screen.h"
#include "tests/support/LumenhallTest.h"
#include "view/QZSmallViews.h"

using namespace std::chrono_literals;

namespace {

// Each test gets the phone screen, the phone idiom and a fresh 375x200 parent view to add its
// buttons and lines to, so every layout pass runs inside a known width.
class SmallViewsTest : public test::LumenhallTest {
protected:
    void SetUp() override {
        test::LumenhallTest::SetUp();
        ui::Screen::main().usePhone();
        // The idiom sets the label font when a button is created. Phone buttons get the 10-point
        // system font, and the end of TabButtonLayoutsByPosition switches to Pad to see 14.
        ui::Device::current().setUserInterfaceIdiom(ui::UserInterfaceIdiom::Phone);
        parent = std::make_shared<ui::View>(ui::Rect{0, 0, 375, 200});
    }
    // Fixes the button at 100x60 with a 26x26 image, so the expected frames below are measured
    // inside that box.
    std::shared_ptr<QZTabBarButton> button(std::uint64_t position) {
        auto b = QZTabBarButton::buttonWithImagePosition(position);
        b->setFrame({0, 0, 100, 60});
        parent->addSubview(b);
        b->setImage(ui::Image::withColor(ui::Color::blue(), {26, 26}));
        b->setTitle("Apps");
        return b;
    }
    std::shared_ptr<ui::View> parent;
};

// For position 0 the image is centred above the label: x = (100 - 26) / 2 = 37. The label's top is
// 33, which is 2 below the image's bottom at 31. For position 1 the image is centred vertically: y
// = (60 - 26) / 2 = 17. The label then starts at 52 = 24 + 26 + 2.
TEST_F(SmallViewsTest, TabButtonLayoutsByPosition) {
    struct Case {
        std::uint64_t position;
        ui::TextAlignment alignment;
        ui::Rect image;  // x, y, width, height of qzImageView (width/height 26 where fixed)
    };
    const Case cases[] = {
        {0, ui::TextAlignment::Center, {37, 5, 26, 26}},
        {1, ui::TextAlignment::Left, {24, 17, 26, 26}},
    };
    for (const auto& c : cases) {
        auto b = button(c.position);
        // Frames are read only after a layout pass has applied the button's constraints.
        parent->layoutIfNeeded();
        EXPECT_EQ(b->qzLabel()->textAlignment(), c.alignment);
        EXPECT_EQ(b->qzImageView()->frame(), c.image) << c.position;
        auto label = b->qzLabel()->frame();
        if (c.position == 0) {
            EXPECT_EQ(label.minY(), 33);
            EXPECT_EQ(label.maxY(), 60);
            EXPECT_DOUBLE_EQ(label.midX(), 50);
        } else {
            EXPECT_EQ(label.minX(), 52);
            EXPECT_DOUBLE_EQ(label.midY(), 30);
        }
        // Removes each case's button so the next case lays out alone in the parent.
        b->removeFromSuperview();
    }
    // Position 2 puts the full-width label on top and the image at the bottom, again with a
    // 2-point gap between them.
    auto below = button(2);
    parent->layoutIfNeeded();
    EXPECT_EQ(below->qzLabel()->frame().minY(), 0);
    EXPECT_EQ(below->qzLabel()->frame().width(), 100);
    EXPECT_EQ(below->qzImageView()->frame().maxY(), 60);
    EXPECT_EQ(below->qzImageView()->frame().minY(), below->qzLabel()->frame().maxY() + 2);
    // Position 3 mirrors position 1. A right-aligned label starts at x 0, and the image sits
    // against the right edge, 2 points after the label.
    auto right = button(3);
    parent->layoutIfNeeded();
    EXPECT_EQ(right->qzLabel()->textAlignment(), ui::TextAlignment::Right);
    EXPECT_EQ(right->qzLabel()->frame().minX(), 0);
    EXPECT_EQ(right->qzImageView()->frame().maxX(), 100);
    EXPECT_EQ(right->qzImageView()->frame().minX(), right->qzLabel()->frame().maxX() + 2);
    // A position outside the four laid-out ones leaves the image view with no constraints at all.
    auto other = QZTabBarButton::buttonWithImagePosition(7);
    EXPECT_TRUE(other->qzImageView()->constraints().empty());

    // setPosition stores only.
    right->setPosition(0);
    parent->layoutIfNeeded();
    // The image keeps its position-3 place at the right edge rather than moving to position 0's
    // centred x of 37.
    EXPECT_EQ(right->qzImageView()->frame().maxX(), 100);

    // The title colour starts red, and setTitleColor passes straight through to the label.
    EXPECT_EQ(right->qzLabel()->textColor(), ui::Color::red());
    right->setTitleColor(ui::Color::black());
    EXPECT_EQ(right->qzLabel()->textColor(), ui::Color::black());
    EXPECT_EQ(right->qzLabel()->font(), ui::Font::systemFont(10));
    // Only buttons made after this change see the Pad idiom.
    ui::Device::current().setUserInterfaceIdiom(ui::UserInterfaceIdiom::Pad);
    EXPECT_EQ(QZTabBarButton::buttonWithImagePosition(1)->qzLabel()->font(), ui::Font::systemFont(14));
}

// The badge is not added to the button until the first setBadgeValue. Even an empty string adds
// it, but hidden, and nullopt hides it again. For position 0 the 15x15 badge overlaps the image's
// top-right corner by 3. With the image at {37, 5, 26, 26} that gives {60, 5, 15, 15}.
TEST_F(SmallViewsTest, BadgeAppearsOnTheFirstValueAndFollowsItsText) {
    auto above = button(0);
    EXPECT_FALSE(above->badgeLabel()->superview());
    above->setBadgeValue("");
    ASSERT_EQ(above->badgeLabel()->superview(), above);
    EXPECT_TRUE(above->badgeLabel()->isHidden());
    above->setBadgeValue("3");
    EXPECT_FALSE(above->badgeLabel()->isHidden());
    EXPECT_EQ(above->badgeLabel()->text(), "3");
    above->setBadgeValue(std::nullopt);
    EXPECT_TRUE(above->badgeLabel()->isHidden());
    parent->layoutIfNeeded();
    auto image = above->qzImageView()->frame();
    EXPECT_EQ(above->badgeLabel()->frame(), (ui::Rect{image.maxX() - 3, image.minY(), 15, 15}));
    EXPECT_EQ(above->badgeLabel()->font(), ui::Font::systemFont(8));

    // For position 1 the badge sits at the label's right end, raised by 7.5, which is half its own
    // 15-point height.
    auto left = button(1);
    left->setBadgeValue("12");
    parent->layoutIfNeeded();
    auto label = left->qzLabel()->frame();
    EXPECT_EQ(left->badgeLabel()->frame(), (ui::Rect{label.maxX(), label.minY() - 7.5, 15, 15}));
}

// A new badge is hidden, draws white centred text and has red as its disc colour. Setting text
// shows it, and clearing the colour stops the disc being drawn while the digit still is.
TEST_F(SmallViewsTest, BadgeLabelDrawsItsDiscOnlyWithAColour) {
    auto badge = std::make_shared<QZBadgeLabel>(ui::Rect{0, 0, 20, 20});
    EXPECT_TRUE(badge->isHidden());
    EXPECT_EQ(badge->textColor(), ui::Color::white());
    EXPECT_EQ(badge->textAlignment(), ui::TextAlignment::Center);
    EXPECT_EQ(badge->color(), ui::Color::red());
    badge->setText("5");
    EXPECT_FALSE(badge->isHidden());
    // Renders to PNG and decodes it back so single pixels can be checked.
    auto withDisc = ui::decodePng(ui::renderToPngData(*badge));
    ASSERT_TRUE(withDisc);
    EXPECT_EQ(withDisc->at(10, 2), 0xFFFF0000u);  // the disc, above the digit
    EXPECT_EQ(withDisc->at(0, 0), 0u);            // outside the disc
    badge->setColor(std::nullopt);
    auto textOnly = ui::decodePng(ui::renderToPngData(*badge));
    EXPECT_EQ(textOnly->at(10, 2), 0u);
    // Even without the disc, the glyph still leaves more than a few pixels that are not fully
    // clear.
    EXPECT_GT(textOnly->countDifferent(0, 0, 20, 20, 0), 5);  // the white digit
}

// Line type 1 draws a top line and a bottom line inset by 15. Type 2 draws only the inset bottom
// line, type 3 only a full-width bottom line, and type 4 both lines at full width. The unknown
// type 9 gives both lines zero height. The last row goes back to type 1 to show that switching
// restores the frames.
TEST_F(SmallViewsTest, DividedLineTypes) {
    auto cell = QZDividedLineTableViewCell::create(ui::TableViewCellStyle::Default, "cell");
    cell->setFrame({0, 0, 320, 44});
    EXPECT_EQ(cell->topLine()->superview(), cell);
    // Both lines hang on the cell itself. The colour is a grey of 229/255.
    EXPECT_EQ(cell->topLine()->backgroundColor(), ui::Color::white(229.0 / 255));
    // The bottom frame is derived as {inset, 44 - height, 320 - inset, height}. For type 1 that is
    // {15, 43.5, 305, 0.5}.
    const struct {
        std::uint64_t type;
        double topHeight, bottomInset, bottomHeight;
    } cases[] = {{1, 0.5, 15, 0.5}, {3, 0, 0, 0.5}, {2, 0, 15, 0.5}, {4, 0.5, 0, 0.5}, {9, 0, 0, 0}, {1, 0.5, 15, 0.5}};
    for (const auto& c : cases) {
        cell->setLineType(c.type);
        cell->layoutIfNeeded();
        EXPECT_EQ(cell->lineType(), c.type);
        EXPECT_EQ(cell->topLine()->frame(), (ui::Rect{0, 0, 320, c.topHeight})) << c.type;
        EXPECT_EQ(cell->bottomLine()->frame(),
                  (ui::Rect{c.bottomInset, 44 - c.bottomHeight, 320 - c.bottomInset, c.bottomHeight}))
            << c.type;
    }
}

// Starting the animation draws the line at 175 of the parent's 375 width. Ending it stretches the
// line to the full 375 and hides it 0.6 seconds later.
TEST_F(SmallViewsTest, ProgressLineTimings) {
    auto line = QZWebViewProgressLine::create();
    EXPECT_FALSE(line->isHidden());
    EXPECT_EQ(line->backgroundColor(), ui::Color::white());
    line->setLineColor(ui::Color::blue());
    EXPECT_EQ(line->backgroundColor(), ui::Color::blue());
    parent->addSubview(line);
    line->makeConstraints([&](ui::ConstraintMaker& make) {
        make.left().top().equalTo(parent);
        make.height().equalTo(2);
    });

    line->startLoadingAnimation();
    parent->layoutIfNeeded();
    EXPECT_EQ(line->frame().width(), 175);
    EXPECT_FALSE(line->isHidden());

    line->endLoadingAnimation();
    parent->layoutIfNeeded();
    EXPECT_EQ(line->frame().width(), 375);
    // At 599 ms the line still shows. Another 2 ms passes the 600 ms delay, and it hides.
    advance(599ms);
    EXPECT_FALSE(line->isHidden());
    advance(2ms);
    EXPECT_TRUE(line->isHidden());

    // A new start shows it again; an end without a start also hides 0.6 seconds later.
    line->startLoadingAnimation();
    // A start after the hide shows the line again at once.
    EXPECT_FALSE(line->isHidden());
    auto fresh = QZWebViewProgressLine::create();
    parent->addSubview(fresh);
    // A line that was never started still hides 0.6 seconds after an end. At 590 ms it shows; at
    // 610 ms it is hidden.
    fresh->endLoadingAnimation();
    advance(590ms);
    EXPECT_FALSE(fresh->isHidden());
    advance(20ms);
    EXPECT_TRUE(fresh->isHidden());
}

// The bar fills the phone width at 64 high with a clear background. Its title label is found by
// tag and spans {30, 20, 315, 44}, leaving 30 on each side of the 375 width.
TEST_F(SmallViewsTest, NavigationBar) {
    auto left = std::make_shared<ui::View>(ui::Rect{0, 20, 44, 44});
    auto bar = QRNavigationBar::initWithTitle(std::string("扫一扫"), left, nullptr);
    EXPECT_EQ(bar->frame(), (ui::Rect{0, 0, 375, 64}));
    EXPECT_EQ(bar->backgroundColor(), ui::Color::clear());
    auto title = std::dynamic_pointer_cast<ui::Label>(bar->viewWithTag(QRNavigationBar::kTitleTag));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->frame(), (ui::Rect{30, 20, 315, 44}));
    EXPECT_EQ(title->font(), ui::Font::systemFont(18));
    EXPECT_EQ(title->textColor(), ui::Color::white());
    EXPECT_EQ(title->textAlignment(), ui::TextAlignment::Center);
    EXPECT_EQ(title->numberOfLines(), 1);
    // The title label and the left view are the bar's only subviews, and the left view keeps the
    // frame it was given.
    EXPECT_EQ(bar->subviews().size(), 2u);
    EXPECT_EQ(left->frame(), (ui::Rect{0, 20, 44, 44}));
    // title() and titleColor() change the tagged label in place.
    bar->title("Scan");
    bar->titleColor(ui::Color::black());
    EXPECT_EQ(title->text(), "Scan");
    EXPECT_EQ(title->textColor(), ui::Color::black());

    auto centre = std::make_shared<ui::Label>(ui::Rect{100, 20, 100, 44});
    centre->setText("centre");
    // A bar built around a centre view has no title label, so title() leaves the centre view's
    // text as it was. The centre and right views are its two subviews.
    auto plain = QRNavigationBar::initWithCentreView(centre, nullptr, left);
    plain->title("ignored");
    EXPECT_EQ(centre->text(), "centre");
    EXPECT_EQ(plain->subviews().size(), 2u);
    EXPECT_FALSE(QRNavigationBar::initWithTitle(std::nullopt, nullptr, nullptr)->viewWithTag(998));
}

}  // namespace
