// The app center's views: the tab bar's place and its buttons on a phone and
// a pad, the update tip and the badge, swipes between the tabs with their
// push transition, and the taps on rows that open the detail.

#include <gtest/gtest.h>

#include "controllers/applist/controllers/QZAppDetailController2010.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Transition.h"
#include "tests/applist/AppCenterFixture.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"

namespace applist_test {
namespace {

// This fixture adds nothing and uses the app-center fixture as it is.
class AppCenterViewsTest : public AppCenterTest {};

// A screen whose rows all show one install state.
// A detail that keeps the install state its creator gave it, before its own first tick.
class GivenStateDetail : public QZAppDetailController2010 {
public:
    // The value 99 stays only if viewDidLoad never ran.
    std::uint64_t given = 99;
    void viewDidLoad() override {
        // appState is read before the base viewDidLoad, so it captures the value set by whoever
        // created the detail, not the value set by the detail's own first tick.
        given = appState();
        QZAppDetailController2010::viewDidLoad();
    }
};

class StatedScreen : public QZAppCenterViewController2010 {
public:
    std::uint64_t state = 1;
    // Every row reports the same state, so the state passed to the detail can be chosen per case.
    std::uint64_t appStateOfRecord(const Record&) override { return state; }
};

TEST_F(AppCenterViewsTest, TheTabBarIs49HighOnTheSafeAreaBottomAndLiftedForTheNotchFlag) {
    for (bool lifted : {false, true}) {
        store().setIsNavgationChanged(lifted);
        open();
        const auto bar = screen_->tabBarView()->frame();
        const double bottom = screen_->view()->bounds().height();
        EXPECT_EQ(bar.height(), 49);
        // When the flag is set, the bar's bottom edge sits 20 points above the bottom of the view.
        EXPECT_EQ(bar.maxY(), bottom - (lifted ? 20 : 0)) << lifted;
        EXPECT_EQ(screen_->contentView()->frame().maxY(), bar.y());
        // Three buttons share the width.
        for (long i = 0; i < 3; ++i) {
            auto button = screen_->tabButton(QZAppCenterViewController2010::kTabAll + i);
            ASSERT_TRUE(button);
            // On the 375-point-wide phone each button is 125 wide, at x = 0, 125 and 250.
            EXPECT_DOUBLE_EQ(button->frame().width(), 375.0 / 3);
            EXPECT_DOUBLE_EQ(button->frame().x(), 125.0 * static_cast<double>(i));
        }
    }
}

TEST_F(AppCenterViewsTest, PhoneAndPadDifferInTipHeightMarginAndImagePlace) {
    const struct {
        ui::UserInterfaceIdiom idiom;
        double tip, margin;
        std::uint64_t position;
    } cases[] = {{ui::UserInterfaceIdiom::Phone, 48, 8, QZTabBarButton::ImageAbove},
                 {ui::UserInterfaceIdiom::Unspecified, 48, 8, QZTabBarButton::ImageAbove},
                 {ui::UserInterfaceIdiom::Pad, 62, 15, QZTabBarButton::ImageLeft}};
    for (const auto& c : cases) {
        ui::Device::current().setUserInterfaceIdiom(c.idiom);
        open();
        EXPECT_EQ(screen_->tabButton(QZAppCenterViewController2010::kTabAll)->position(), c.position);
        auto& updates = QZDataManager::shareInstance().appUpdateArray();
        updates = {app("u1"), app("u2"), app("u3")};
        // Showing the tip shifts the table down by the tip's height, and the badge counts the
        // three updates.
        screen_->adjustTheTableViewInUnauthorizedView(true, 2);
        uit::settle();
        EXPECT_EQ(screen_->topTipView()->frame().height(), c.tip);
        EXPECT_EQ(screen_->tipImageView()->frame(), (ui::Rect{c.margin, c.margin, 32, 32}));
        EXPECT_EQ(screen_->tipLabel()->text(),
                  "You have 3 applications with a new version. Update them for the best experience");
        EXPECT_EQ(screen_->tableView()->frame().y(), c.tip);
        EXPECT_EQ(screen_->tabButton(QZAppCenterViewController2010::kTabUpdate)->badgeValue(), "3");
        // Other kinds, or no updates, fold the tip away.
        screen_->adjustTheTableViewInUnauthorizedView(false, 0);
        uit::settle();
        EXPECT_EQ(screen_->topTipView()->frame().height(), 0);
        updates.clear();
    }
}

TEST_F(AppCenterViewsTest, TheBadgeHidesBelowOneAndTheHomeScreensNumberShowsFirst) {
    auto& registry = ui::ClassRegistry::shared();
    // The screen is created by class name, and updateNum is set by key before its view loads, so
    // the badge shows 12 when the view first loads.
    auto center = std::dynamic_pointer_cast<QZAppCenterViewController2010>(registry.create("QZAppCenterViewController2010"));
    ASSERT_TRUE(center);
    ASSERT_TRUE(registry.setValue(*center, "updateNum", std::any(12L)));
    EXPECT_EQ(std::any_cast<long>(registry.valueForKey(*center, "updateNum")), 12);
    center->loadViewIfNeeded();
    auto badge = center->tabButton(QZAppCenterViewController2010::kTabUpdate)->badgeLabel();
    EXPECT_EQ(badge->text(), "12");
    EXPECT_FALSE(badge->isHidden());
    // Zero and negative counts both hide the badge.
    center->setUpdateNumber(0);
    EXPECT_TRUE(badge->isHidden());
    center->setUpdateNumber(-3);
    EXPECT_TRUE(badge->isHidden());
}

TEST_F(AppCenterViewsTest, SwipesMoveBetweenTabsWithAPushAndStopAtTheEnds) {
    open();
    auto layer = screen_->contentView()->layer();
    const struct {
        uit::Direction direction;
        long tag;
        const char* subtype;  // nothing: no transition
    } steps[] = {
        {uit::Direction::Right, 10000, nullptr},    {uit::Direction::Left, 10001, "fromRight"},
        {uit::Direction::Left, 10002, "fromRight"}, {uit::Direction::Left, 10002, nullptr},
        {uit::Direction::Right, 10001, "fromLeft"},
    };
    for (const auto& s : steps) {
        // Clearing old animations means a swipe that stays put cannot be credited with the
        // transition from the previous step.
        layer->removeAllAnimations();
        ASSERT_TRUE(uit::swipe(screen_->view(), s.direction));
        EXPECT_EQ(screen_->selectBtnTag(), s.tag);
        auto transition = std::dynamic_pointer_cast<ui::Transition>(layer->animationForKey("transition"));
        EXPECT_EQ(static_cast<bool>(transition), s.subtype != nullptr) << s.tag;
        if (!transition || !s.subtype) continue;
        EXPECT_EQ(transition->type, "push");
        EXPECT_EQ(transition->subtype, s.subtype);
        EXPECT_EQ(transition->duration, 0.5);
        EXPECT_EQ(transition->timingFunction, "easeOut");
    }
    EXPECT_TRUE(screen_->tabButton(10001)->isSelected());
    EXPECT_FALSE(screen_->tabButton(10000)->isSelected());
}

TEST_F(AppCenterViewsTest, TwoQuickTapsOpenOneDetailWhichGetsTheStateOnlyFromZeroToFour) {
    const struct {
        std::uint64_t state;
        bool passed;
    } cases[] = {{0, true}, {2, true}, {4, true}, {6, false}, {9, false}};
    auto& registry = ui::ClassRegistry::shared();
    // Registering the subclass under the detail's name makes the screen create a GivenStateDetail.
    // The last line of the test restores the original class.
    registry.registerClass<GivenStateDetail>("QZAppDetailController2010", "QZViewController");
    for (const auto& c : cases) {
        auto root = std::make_shared<ui::ViewController>();
        navigation_ = std::make_shared<ui::NavigationController>(root);
        window_ = uit::showInWindow(navigation_);
        auto stated = std::make_shared<StatedScreen>();
        stated->state = c.state;
        screen_ = stated;
        // Requests are counted before the push so that waitForList waits for this screen's first
        // reply.
        const auto asked = server_->requests(kListPath).size();
        navigation_->pushViewController(screen_, false);
        uit::settle();
        waitForList(asked + 1);
        auto table = screen_->tableView();
        table->userSelectRowAtIndexPath({0, 0});
        table->userSelectRowAtIndexPath({0, 0});
        uit::advance(1.0);
        // Three entries means the root, the list and exactly one detail, despite the two taps.
        ASSERT_EQ(navigation_->viewControllers().size(), 3u) << c.state;
        auto detail = navigation_->topViewController();
        EXPECT_TRUE(registry.isKindOf(*detail, "QZAppDetailController2010"));
        auto model = std::any_cast<std::shared_ptr<QZModelAppCommonInfo>>(registry.valueForKey(*detail, "appInfoModel"));
        EXPECT_EQ(model->pkgName, "p1");
        // A state that does not go along leaves the detail's own start (0, loading).
        auto given = std::dynamic_pointer_cast<GivenStateDetail>(detail);
        ASSERT_TRUE(given);
        EXPECT_EQ(given->given, c.passed ? c.state : 0u) << c.state;
        // Back on the list, a row opens again.
        (void)navigation_->popViewControllerAnimated(false);
        uit::advance(1.0);
        // After the pop, the flag that blocks a second tap has been cleared.
        EXPECT_FALSE(screen_->avoidClikCell());
    }
    // On the mine tab an off-shelf row opens nothing.
    auto stated = std::static_pointer_cast<StatedScreen>(screen_);
    stated->state = QZAppCenterTableViewCell::kStateOffShelf;
    // The monitor's last tick has landed; what it found installed is replaced by hand.
    ASSERT_TRUE(dispatch::waitForBackgroundWork());
    dispatch::mainloop::drain();
    auto& installed = screen_->appListInstalledArray();
    installed = {app("mine")};
    ASSERT_TRUE(uit::tap(screen_->tabButton(QZAppCenterViewController2010::kTabMine)));
    ASSERT_EQ(screen_->tableViewDateArray().size(), 1u);
    screen_->tableView()->userSelectRowAtIndexPath({0, 0});
    uit::advance(1.0);
    // An off-shelf row on the mine tab pushes nothing, so the stack still holds the root and the
    // screen.
    EXPECT_EQ(navigation_->viewControllers().size(), 2u);
    QZAppDetailController2010::registerClass();
}

}  // namespace
}  // namespace applist_test
