// The gesture lock settings list and its settings row cell: the rows by the
// forced and open flags, the reset, the switch's three ways (verify then on,
// set after a moment, the closing alert) and the alert's answers.

#include <gtest/gtest.h>

#include "common/QZAppStatus.h"
#include "controllers/setting/gesture/QZGestureCodeView.h"
#include "controllers/setting/gesture/QZGestureCodeViewController.h"
#include "controllers/setting/gesture/QZGraphUnlockViewController.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "tests/gesture/GestureFixture.h"
#include "veskit/QZAppUtil.h"
#include "view/QZSettingTableViewCell.h"

namespace {

using namespace gesturetest;

class LockSettingsScreenTest : public GestureTest {
protected:
    // Creates the screen by its registered class name, not by constructing it, so the list is
    // built the way the app builds it. It then shows it inside a navigation controller that the
    // test keeps in nav_ for checking pushes and pops.
    std::shared_ptr<QZGestureCodeViewController> open() {
        screen_ = std::dynamic_pointer_cast<QZGestureCodeViewController>(
            ui::ClassRegistry::shared().create("QZGestureCodeViewController"));
        EXPECT_TRUE(screen_);
        window_ = test::uitest::showInNavigation(screen_, nav_);
        return screen_;
    }
    // Asks the table for the cell at a row of section 0. The cast yields null if the row is absent
    // or is not a settings cell, so callers must check before use.
    std::shared_ptr<QZSettingTableViewCell> row(long index) {
        return std::dynamic_pointer_cast<QZSettingTableViewCell>(
            screen_->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(index, 0)));
    }
    // The switch is only looked for on row 0, which holds it only when the list is not forced. On
    // a forced list row 0 is the reset row, its accessory view is empty, and this returns null.
    std::shared_ptr<ui::Switch> lockSwitch() {
        auto cell = row(0);
        return cell ? std::dynamic_pointer_cast<ui::Switch>(cell->accessoryView()) : nullptr;
    }
    // Null unless the gesture screen is on top of the navigation stack. Tests use that null as the
    // check that nothing was pushed.
    std::shared_ptr<QZGraphUnlockViewController> gestureScreenOnTop() {
        return std::dynamic_pointer_cast<QZGraphUnlockViewController>(nav_->topViewController());
    }
    // The closing alert is presented by the list screen itself, so it is read from the screen's
    // presented controller rather than from the window.
    std::shared_ptr<ui::AlertController> alert() {
        return std::dynamic_pointer_cast<ui::AlertController>(screen_->presentedViewController());
    }
    // The ASSERTs here only leave this helper, not the calling test. A missing alert or an
    // out-of-range index therefore shows up as a failure and the caller goes on. The action index
    // follows the alert's order: 0 is Cancel and 1 is OK.
    void answer(std::size_t action) {
        auto shown = alert();
        ASSERT_TRUE(shown);
        ASSERT_GT(shown->actions().size(), action);
        shown->tapAction(shown->actions()[action]);
        test::uitest::advance(0.5);  // the alert's dismissal, then the handler
    }
    // Stores the five-dot pattern 1-2-3-6-9 and turns the open flag on, the state a user who
    // already set a lock would have.
    void withPattern() {
        store().setGesturePassword(pattern({1, 2, 3, 6, 9}));
        store().setGestureLockOpen(true);
    }

    std::shared_ptr<QZGestureCodeViewController> screen_;
    std::shared_ptr<ui::NavigationController> nav_;
};

TEST_F(LockSettingsScreenTest, SettingsCellShowsItsIndicatorOnlyForTypeOneAndSwapsItsAccessory) {
    auto table = std::make_shared<ui::TableView>();
    auto cell = QZSettingTableViewCell::cellWithTableView(*table);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), "QZSettingTableViewCell");
    EXPECT_EQ(cell->selectionStyle(), ui::TableViewCellSelectionStyle::None);
    EXPECT_EQ(cell->titleLabel()->font().size, 14);
    // Type 1 is listed twice, with other types in between. This proves the indicator comes back
    // after being hidden, not just that it starts visible. Types 0, 2 and 3 must all collapse it
    // to width 0.
    const struct { std::uint64_t type; bool shown; } cases[] = {{1, true}, {0, false}, {2, false}, {1, true}, {3, false}};
    for (const auto& c : cases) {
        cell->setAccessoryType(c.type);
        // The frame and layout pass are redone each round because the indicator's width is only
        // applied during layout.
        cell->setFrame({0, 0, 375, 44});
        cell->layoutIfNeeded();
        EXPECT_EQ(!cell->indicator()->isHidden(), c.shown) << c.type;
        EXPECT_EQ(cell->indicator()->frame().size.width, c.shown ? 23 : 0) << c.type;
    }
    auto first = std::make_shared<ui::Switch>();
    auto second = std::make_shared<ui::Switch>();
    cell->setAccessoryView(first);
    // Setting a second accessory must take the first out of the accessory container, so at most
    // one accessory view is ever inside it.
    cell->setAccessoryView(second);
    EXPECT_FALSE(first->superview());
    EXPECT_EQ(second->superview(), cell->accView());
    // A null accessory empties the container rather than leaving the old switch behind.
    cell->setAccessoryView(nullptr);
    EXPECT_TRUE(cell->accView()->subviews().empty());
}

TEST_F(LockSettingsScreenTest, RowsFollowTheForcedAndOpenFlags) {
    // The forced flag drops the switch row and the open flag adds the reset row. So forced and
    // closed still leaves one reset row, and not forced and closed leaves only the switch.
    const struct {
        bool forced, open;
        std::vector<std::string> titles;
    } cases[] = {
        {true, true, {"Reset gesture password"}},
        {true, false, {"Reset gesture password"}},
        {false, true, {"Gesture unlock", "Reset gesture password"}},
        {false, false, {"Gesture unlock"}},
    };
    for (const auto& c : cases) {
        store().setForceSettingGestureLock(c.forced);
        store().setGestureLockOpen(c.open);
        open();
        const auto rows = screen_->tableView()->numberOfRowsInSection(0);
        ASSERT_EQ(rows, static_cast<long>(c.titles.size())) << c.forced << c.open;
        for (long i = 0; i < rows; ++i) {
            auto cell = row(i);
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->titleLabel()->text(), c.titles[static_cast<std::size_t>(i)]);
            const bool reset = c.titles[static_cast<std::size_t>(i)] == "Reset gesture password";
            // The reset row is the only one with accessory type 1, the type the cell test above
            // shows with an indicator. It also has line type 3 against 1, and it has no accessory
            // view, while the switch row carries its switch as the accessory view.
            EXPECT_EQ(cell->accessoryType(), reset ? 1u : 0u);
            EXPECT_EQ(cell->lineType(), reset ? 3u : 1u);
            EXPECT_EQ(cell->accessoryView() != nullptr, !reset);
        }
        // Skipped on forced lists because there row 0 is the reset row and lockSwitch would return
        // null.
        if (!c.forced) {
            EXPECT_EQ(lockSwitch()->isOn(), c.open);
        }
    }
}

TEST_F(LockSettingsScreenTest, AForcedListResetsFromItsOnlyRow) {
    withPattern();
    store().setForceSettingGestureLock(true);
    // The app status is set to Home first so that its change to GestureUnlock afterwards proves
    // the reset path set it.
    QZAppStatusStore::set(QZAppStatus::Home);
    open();
    screen_->tableView()->userSelectRowAtIndexPath(ui::IndexPath::forRow(0, 0));
    test::uitest::settle();
    ASSERT_TRUE(gestureScreenOnTop());
    // Selecting the reset row both sets the unlock mark to 2 and pushes the gesture screen.
    // Settling first lets the push finish before topViewController is read.
    EXPECT_EQ(store().unlockMarkStatus(), 2);
    EXPECT_EQ(QZAppStatusStore::current(), QZAppStatus::GestureUnlock);
    // The pushed screen was configured for verifying before the reset.
    EXPECT_TRUE(gestureScreenOnTop()->gc()->titleLoginLabel()->isHidden());
}

TEST_F(LockSettingsScreenTest, TheSwitchRowOfAnOpenListStartsNoReset) {
    withPattern();
    open();
    // On an open, unforced list row 0 is the switch row. Selecting it must push nothing, and only
    // row 1, the reset row, starts a reset with the same mark 2.
    screen_->tableView()->userSelectRowAtIndexPath(ui::IndexPath::forRow(0, 0));
    test::uitest::settle();
    EXPECT_EQ(nav_->topViewController(), screen_);
    screen_->tableView()->userSelectRowAtIndexPath(ui::IndexPath::forRow(1, 0));
    test::uitest::settle();
    EXPECT_TRUE(gestureScreenOnTop());
    EXPECT_EQ(store().unlockMarkStatus(), 2);
}

TEST_F(LockSettingsScreenTest, SwitchingOnWithAStoredPatternVerifiesAtOnce) {
    store().setGesturePassword(pattern({1, 2, 3, 6, 9}));
    store().setGestureLockOpen(false);
    open();
    ASSERT_TRUE(test::uitest::tap(lockSwitch()));
    test::uitest::settle();
    // With a pattern already stored, turning the switch on sets mark 8 and pushes the gesture
    // screen within one settle, with no delay.
    EXPECT_EQ(store().unlockMarkStatus(), 8);
    ASSERT_TRUE(gestureScreenOnTop());
}

TEST_F(LockSettingsScreenTest, SwitchingOnWithoutAPatternOpensTheSetScreenAfterAMoment) {
    store().setGestureLockOpen(false);
    open();
    ASSERT_TRUE(test::uitest::tap(lockSwitch()));
    test::uitest::settle();
    // Without a stored pattern the mark becomes 4 at once, but the push waits. At 0.29 seconds the
    // list is still on top, and at 0.31 seconds the set screen is, so the delay falls between the
    // two.
    EXPECT_EQ(store().unlockMarkStatus(), 4);
    EXPECT_EQ(nav_->topViewController(), screen_);
    test::uitest::advance(0.29);
    EXPECT_EQ(nav_->topViewController(), screen_);
    test::uitest::advance(0.02);
    ASSERT_TRUE(gestureScreenOnTop());
    // Left with its return button, the list shows the lock off again.
    store().setLastTimeUnlockStatus(1);
    ASSERT_TRUE(test::uitest::tap(test::uitest::findById(window_, "returnBtn")));
    test::uitest::settle();
    EXPECT_EQ(nav_->topViewController(), screen_);
    // Leaving the set screen unfinished must leave the switch off, since no pattern was saved.
    EXPECT_FALSE(lockSwitch()->isOn());
}

TEST_F(LockSettingsScreenTest, CancellingTheClosingAlertKeepsTheLockAndMirrorsThePatternAgain) {
    withPattern();
    open();
    // The framework copy went missing meanwhile; the cancel writes it again.
    op().setSandBoxGestureLockWith(std::nullopt);
    ASSERT_TRUE(dispatch::waitForBackgroundWork());
    ASSERT_FALSE(veskit::QZAppUtil::appLockPasscode());
    ASSERT_TRUE(test::uitest::tap(lockSwitch()));
    test::uitest::settle();
    ASSERT_TRUE(alert());
    // The alert must have exactly two actions in the order Cancel then OK, which is the order
    // answer() relies on.
    EXPECT_EQ(alert()->alertTitle(), "Turn off the gesture lock?");
    ASSERT_EQ(alert()->actions().size(), 2u);
    EXPECT_EQ(alert()->actions()[0]->title(), "Cancel");
    EXPECT_EQ(alert()->actions()[1]->title(), "OK");
    answer(0);
    ASSERT_TRUE(dispatch::waitForBackgroundWork());
    EXPECT_TRUE(store().gestureLockOpen());
    // Cancel keeps the store's open flag, rewrites the framework copy from the stored pattern, and
    // leaves the switch on with no screen pushed.
    EXPECT_TRUE(veskit::QZAppUtil::appLockPasscode());
    EXPECT_TRUE(lockSwitch()->isOn());
    EXPECT_EQ(nav_->topViewController(), screen_);
}

TEST_F(LockSettingsScreenTest, ConfirmingVerifiesBeforeTheLockGoesOffAndReturningKeepsIt) {
    withPattern();
    // Mark 1 is set before the tap so the test can see it saved and then restored.
    store().setUnlockMarkStatus(1);
    open();
    ASSERT_TRUE(test::uitest::tap(lockSwitch()));
    test::uitest::settle();
    answer(1);
    // OK copies the current mark 1 into the last status and sets the mark to 7 before pushing the
    // verify screen.
    EXPECT_EQ(store().lastTimeUnlockStatus(), 1);
    EXPECT_EQ(store().unlockMarkStatus(), 7);
    ASSERT_TRUE(gestureScreenOnTop());
    ASSERT_TRUE(test::uitest::tap(test::uitest::findById(window_, "returnBtn")));
    test::uitest::settle();
    EXPECT_EQ(nav_->topViewController(), screen_);
    // Returning without drawing puts the saved mark 1 back and leaves the lock and switch on.
    EXPECT_EQ(store().unlockMarkStatus(), 1);
    EXPECT_TRUE(store().gestureLockOpen());
    EXPECT_TRUE(lockSwitch()->isOn());
}

TEST_F(LockSettingsScreenTest, ConfirmingThenDrawingThePatternTurnsTheLockOff) {
    withPattern();
    open();
    ASSERT_TRUE(test::uitest::tap(lockSwitch()));
    test::uitest::settle();
    answer(1);
    auto gesture = gestureScreenOnTop();
    ASSERT_TRUE(gesture);
    // Layout is forced before drawing so the dots have their final frames and the drawn touches
    // land on them.
    window_->layoutIfNeeded();
    drawDots(*gesture->gc(), {1, 2, 3, 6, 9});
    // One second lets the verify screen's result handling and pop run, and the background wait
    // lets the framework copy be cleared.
    test::uitest::advance(1.0);
    ASSERT_TRUE(dispatch::waitForBackgroundWork());
    EXPECT_EQ(nav_->topViewController(), screen_);
    EXPECT_FALSE(store().gestureLockOpen());
    EXPECT_FALSE(veskit::QZAppUtil::appLockPasscode());
    // With the lock off the list drops its reset row, leaving only the switch row, which is shown
    // off.
    EXPECT_EQ(screen_->tableView()->numberOfRowsInSection(0), 1);
    EXPECT_FALSE(lockSwitch()->isOn());
}

TEST_F(LockSettingsScreenTest, AnAlertAnsweredAfterItsScreenLeftChangesNothing) {
    withPattern();
    auto below = std::make_shared<ui::ViewController>();
    nav_ = std::make_shared<ui::NavigationController>(below);
    window_ = test::uitest::showInWindow(nav_);
    // Both answers run on a fresh screen each round, so a Cancel in the first round cannot leave
    // state behind for the OK round.
    for (std::size_t action : {0u, 1u}) {
        screen_ = std::make_shared<QZGestureCodeViewController>();
        // The screen is pushed above a plain controller so that popping it leaves a known
        // controller on top to compare with.
        nav_->pushViewController(screen_, false);
        test::uitest::settle();
        store().setGestureLockOpen(false);  // what the switch's tap would show next
        screen_->popAlertViewControllerGesCode(false);
        test::uitest::settle();
        auto shown = alert();
        ASSERT_TRUE(shown);
        // The mark is set after the alert appears and before the pop. An answer that still acted
        // would change it to 7, or rewrite the open flag.
        store().setUnlockMarkStatus(1);
        nav_->popViewControllerAnimated(false);
        test::uitest::settle();
        // The alert outlives its screen because the test holds it in shown. Tapping it after the
        // pop checks that the handlers do nothing once their screen is gone.
        shown->tapAction(shown->actions()[action]);
        test::uitest::advance(0.5);
        EXPECT_FALSE(store().gestureLockOpen()) << action;
        EXPECT_EQ(store().unlockMarkStatus(), 1) << action;
        EXPECT_EQ(nav_->topViewController(), below) << action;
    }
}

TEST_F(LockSettingsScreenTest, TheTouchIDSwitchOfTheListSetsBothFlags) {
    open();
    auto fingerSwitch = std::make_shared<ui::Switch>();
    fingerSwitch->setOn(true);
    // The handler reads the switch's on state. Each call must set both the store's finger flag and
    // the framework's Touch ID flag to match, in both directions.
    screen_->fingerUnlockBtnClicked(*fingerSwitch);
    EXPECT_TRUE(store().isSetFingerVerification());
    EXPECT_TRUE(veskit::QZAppUtil::touchIDEnable());
    fingerSwitch->setOn(false);
    screen_->fingerUnlockBtnClicked(*fingerSwitch);
    EXPECT_FALSE(store().isSetFingerVerification());
    EXPECT_FALSE(veskit::QZAppUtil::touchIDEnable());
}

TEST_F(LockSettingsScreenTest, TheRowViewCellMakesItsViewOnce) {
    auto cell = QZGestureCodeTableViewCell::create("gesCell");
    cell->cellConfig({0, 0, 375, 45});
    auto first = cell->gesView();
    ASSERT_TRUE(first);
    // A second config with a narrower frame must reuse the first view and keep its 375-point
    // width. Only the first call creates and sizes the view.
    cell->cellConfig({0, 0, 320, 45});
    EXPECT_EQ(cell->gesView(), first);
    EXPECT_EQ(first->superview(), cell->contentView());
    EXPECT_EQ(first->frame().size.width, 375);
    EXPECT_TRUE(first->switchBtn()->isUserInteractionEnabled());
}

}  // namespace
