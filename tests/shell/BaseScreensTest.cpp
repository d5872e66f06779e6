// Base screen, navigation controller with its tab bar, and the base views.
#include "ShellTestSupport.h"
#include "common/QZNavigationController.h"
#include "controllers/base/QZViewController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "tests/support/UiTestHelpers.h"
#include "view/base/QZRYNBaseView.h"
#include "view/base/QZView.h"
#include "view/widgets/QZButton.h"

using namespace shelltest;

namespace {

// Each test builds its own navigation controller and tab bar through showNav, which overwrites
// these fields, so every pass of a loop starts from a fresh stack.
class BaseScreensTest : public ShellTest {
protected:
    // hidesBar sets hidesBottomBarWhenPushed, the flag the navigation controller reads from the
    // screens on its stack to decide whether the tab bar hides.
    std::shared_ptr<QZViewController> screen(bool hidesBar = false) {
        auto s = std::make_shared<QZViewController>();
        s->setHidesBottomBarWhenPushed(hidesBar);
        return s;
    }
    // A navigation controller on screen with an assigned tab bar at the bottom.
    void showNav(std::shared_ptr<ui::ViewController> root) {
        nav_ = std::make_shared<QZNavigationController>(std::move(root));
        window_ = test::uitest::showInWindow(nav_);
        tabs_ = std::make_shared<ui::TabBarController>();
        tabs_->loadViewIfNeeded();
        bar_ = tabs_->tabBar();
        // The height is read only after the controller is in the window, so H_ holds its laid-out
        // size; for a height of 568 the bar sits shown at y=519 and hidden at y=568.
        H_ = nav_->view()->frame().size.height;
        bar_->setFrame({0, H_ - 49, nav_->view()->frame().size.width, 49});
        // Without this assignment the controller has no bar to move, which
        // WithoutTabBarControllerNothingMoves relies on.
        nav_->setQzTabBarController(tabs_);
    }
    // Exact comparisons work because advance runs the bar's animations to their end before these
    // are read.
    bool barHidden() const { return bar_->frame().origin.y == H_; }
    bool barShown() const { return bar_->frame().origin.y == H_ - 49; }

    std::shared_ptr<QZNavigationController> nav_;
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<ui::TabBarController> tabs_;
    std::shared_ptr<ui::TabBar> bar_;
    double H_ = 0;
};

TEST_F(BaseScreensTest, TabBarFollowsTheStack) {
    showNav(screen());
    nav_->pushViewController(screen(true), true);
    test::uitest::advance(1);
    EXPECT_TRUE(barHidden());
    nav_->pushViewController(screen(false), true);  // a screen below still hides the bar
    test::uitest::advance(1);
    EXPECT_TRUE(nav_->isHiddenTabBar());
    EXPECT_TRUE(barHidden());
    // Two pops bring back the root screen, which hides nothing, so the bar returns to H_ - 49.
    nav_->popViewControllerAnimated(true);
    nav_->popViewControllerAnimated(true);
    test::uitest::advance(1);
    EXPECT_FALSE(nav_->isHiddenTabBar());
    EXPECT_TRUE(barShown());

    // The hide and show animations take 0.215 and 0.28 seconds.
    ui::View::resetAnimationHistory();
    // Called directly, each call records one animation; the history is reset just before, and the
    // last two entries are the hide and then the show.
    nav_->hidden(true, bar_);
    nav_->hidden(false, bar_);
    const auto& history = ui::View::animationHistory();
    ASSERT_GE(history.size(), 2u);
    EXPECT_DOUBLE_EQ(history[history.size() - 2].duration, 0.215);
    EXPECT_DOUBLE_EQ(history.back().duration, 0.28);
}

// With no tab bar controller, push, pop and hidden(true, nullptr) must run without a bar to move;
// the accessor stays empty.
TEST_F(BaseScreensTest, WithoutTabBarControllerNothingMoves) {
    auto nav = std::make_shared<QZNavigationController>(screen());
    auto window = test::uitest::showInWindow(nav);
    nav->pushViewController(screen(true), false);
    nav->popViewControllerAnimated(false);
    nav->hidden(true, nullptr);
    EXPECT_FALSE(nav->qzTabBarController());
}

TEST_F(BaseScreensTest, BackSwipeReleasePositionDecidesTheBar) {
    for (double fraction : {0.4, 0.6}) {
        showNav(screen());
        nav_->pushViewController(screen(), false);
        test::uitest::advance(1);
        ASSERT_TRUE(barShown());
        const double w = nav_->view()->frame().size.width;
        // The drag starts at x=2, at the left edge, and ends at the given fraction of the width in
        // 8 steps; a width of 320 gives releases at x=128 and x=192, either side of the half.
        ASSERT_TRUE(test::uitest::drag(nav_->view(), {2, 300}, {w * fraction, 300}, 8));
        test::uitest::advance(1);
        if (fraction < 0.5) {
            EXPECT_TRUE(barHidden()) << fraction;
        } else {
            EXPECT_TRUE(barShown()) << fraction;  // follows the stack, which hides nothing
        }
    }
}

// The left button is set before the view loads and shows up once it has loaded, as the custom view
// of the left item.
TEST_F(BaseScreensTest, ScreenSetsBarButtonsLayoutAndStatusBar) {
    auto s = screen();
    auto left = std::make_shared<QZButton>();
    s->setNavigationBarLeftButton(left);
    s->loadViewIfNeeded();
    ASSERT_TRUE(s->navigationItem()->leftBarButtonItem());
    EXPECT_EQ(s->navigationItem()->leftBarButtonItem()->customView(), left);
    EXPECT_FALSE(s->navigationItem()->rightBarButtonItem());
    EXPECT_EQ(s->edgesForExtendedLayout(), 0u);
    EXPECT_EQ(s->preferredStatusBarStyle(), ui::StatusBarStyle::LightContent);
}

TEST_F(BaseScreensTest, ViewBorderNeedsWidthAndColourAndCornerClips) {
    auto v = std::make_shared<QZView>();
    v->setBorderWidth(2);
    v->setCornerRadius(5);
    // Width and radius alone: the border stays at width 0 until a colour is set, while the corner
    // radius already applies and clips the layer.
    v->awakeFromNib();
    EXPECT_EQ(v->layer()->borderWidth(), 0);
    EXPECT_TRUE(v->layer()->masksToBounds());
    EXPECT_EQ(v->layer()->cornerRadius(), 5);
    v->setBorderColor(ui::Color::red());
    // With the colour set, a second awakeFromNib applies the stored width of 2.
    v->awakeFromNib();
    EXPECT_EQ(v->layer()->borderWidth(), 2);
    EXPECT_EQ(v->layer()->borderColor(), ui::Color::red());
}

TEST_F(BaseScreensTest, CardViewLaysOutARoundedCard) {
    // For a 320 by 200 view, the card is inset 10 on each side, so its width is 320 - 2 × 10 =
    // 300, and it keeps the full height of 200.
    auto v = std::make_shared<QZRYNBaseView>(ui::Rect(0, 0, 320, 200));
    v->layoutIfNeeded();
    v->layoutSubviews();
    auto card = v->backgroudView();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->superview(), v);
    EXPECT_EQ(card->frame().origin.x, 10);
    EXPECT_EQ(card->frame().size.width, 300);
    EXPECT_EQ(card->frame().size.height, 200);
    EXPECT_EQ(card->backgroundColor(), ui::Color::white(1, 0.1));
    // The cast yields null unless the mask is a shape layer, so the ASSERT stops the test before
    // the path is read.
    auto mask = std::dynamic_pointer_cast<ui::ShapeLayer>(card->layer()->mask());
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->path().roundedCorners(), unsigned(ui::CornerBottomLeft | ui::CornerBottomRight));
    EXPECT_EQ(mask->path().cornerRadii().width, 10);
}

}  // namespace

TEST(LogScreen, TitledOnceLoaded) {
    // Registration lets the class registry create the screen from its name alone; reading view()
    // loads it, which sets the title.
    ioc::registerClasses();
    auto screen = std::dynamic_pointer_cast<ui::ViewController>(ui::ClassRegistry::shared().create("QZLogViewController"));
    ASSERT_TRUE(screen);
    screen->view();
    EXPECT_EQ(screen->navigationItem()->title(), "实时日志");
}
