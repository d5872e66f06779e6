// The gesture set and unlock screen: configuration by unlock mark status, the
// Touch ID offer and prompt, the next step by status, the two-stage reset,
// the unlock window's show and the right pattern in it.

#include <gtest/gtest.h>

#include "QZLoginDelegate.h"
#include "common/QZAppStatus.h"
#include "controllers/setting/gesture/QZGesUnLockWindow.h"
#include "controllers/setting/gesture/QZGraphUnlockViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/NavigationController.h"
#include "tests/gesture/GestureFixture.h"
#include "utility/time/QZTimeCalculate.h"
#include "veskit/QZAppUtil.h"

namespace {

using namespace gesturetest;

// Binds the screen fixture to QZGraphUnlockViewController, with QZGestureCodeViewController
// registered as the settings screen below it when a test asks for one.
class GraphUnlockScreenTest : public GestureScreenTest {
protected:
    GraphUnlockScreenTest() : GestureScreenTest("QZGraphUnlockViewController", "QZGestureCodeViewController") {}

    // The screen, made by class name, on top of `below` (if any) in a navigation controller.
    std::shared_ptr<QZGraphUnlockViewController> open(std::int64_t mark, bool withDelegate = true,
                                                      bool settingsBelow = false) {
        // openAs stores the mark before creating the screen, so the screen reads its step while it
        // is built.
        return openAs<QZGraphUnlockViewController>(mark, withDelegate, settingsBelow);
    }
};

// Every row of kStepDressings opened by its mark must dress the pattern view as listed, and the
// navigation bar stays hidden.
TEST_F(GraphUnlockScreenTest, EachStatusConfiguresItsTextsAndButtons) {
    for (const auto& row : kStepDressings) {
        auto gc = open(row.mark)->gc();
        ASSERT_TRUE(gc);
        expectDressed(*gc, row);
        EXPECT_TRUE(nav_->isNavigationBarHidden()) << row.mark;
    }
    // Forcing the lock hides the not-now button at step 6 even though the step 6 row shows it.
    store().setForceSettingGestureLock(true);
    EXPECT_TRUE(open(6)->gc()->switchBtn()->isHidden());  // the lock cannot be postponed
}

// With the lock on, 301 seconds since the lock time record gives the pattern titled Unlock; 10
// seconds gives the panel with an empty prompt; with the lock off the panel shows even after 301
// seconds.
TEST_F(GraphUnlockScreenTest, UnlockShowsThePatternWhenDueAndThePanelOtherwise) {
    store().setGestureLockOpen(true);
    leftSecondsAgo(301);
    auto due = open(1)->gc();
    EXPECT_EQ(due->titleLoginLabel()->text(), "Unlock");
    EXPECT_EQ(due->labelTip()->text(), "Draw your unlock pattern");
    EXPECT_FALSE(due->isShowFingerView());
    EXPECT_TRUE(due->switchBtn()->isHidden());
    leftSecondsAgo(10);
    auto notDue = open(1)->gc();
    EXPECT_EQ(notDue->labelTip()->text(), "");
    EXPECT_TRUE(notDue->isShowFingerView());
    store().setGestureLockOpen(false);  // Touch ID alone: always the panel
    leftSecondsAgo(301);
    EXPECT_TRUE(open(1)->gc()->isShowFingerView());
}

TEST_F(GraphUnlockScreenTest, TouchIDAtUnlockPromptsUnlessHeldBackInTheWindow) {
    auto& device = sys::LocalAuthentication::shared();
    device.setBiometryState(sys::BiometryState::Available);
    store().setGestureLockOpen(true);
    store().setIsSetFingerVerification(true);
    leftSecondsAgo(301);
    // Raised on return from the background, while the application is not active yet: no prompt.
    op().setIsNeedDelayTouchID(true);
    store().setUnlockMarkStatus(1);
    QZGesUnLockWindow::sharedInstance()->show();
    test::uitest::settle();
    EXPECT_EQ(device.evaluationCount(), 0u);
    auto gc = std::dynamic_pointer_cast<QZGraphUnlockViewController>(
                  QZGesUnLockWindow::sharedInstance()->navigationController()->viewControllers().front())->gc();
    EXPECT_FALSE(gc->touchIDBtn()->isHidden());
    // Active again: the fresh screen prompts with the password fallback.
    op().setIsNeedDelayTouchID(false);
    // Each show builds a new screen; with the flag cleared that screen starts an evaluation at
    // once.
    QZGesUnLockWindow::sharedInstance()->show();
    test::uitest::settle();
    ASSERT_TRUE(device.pendingEvaluation());
    EXPECT_EQ(device.pendingEvaluation()->fallbackTitle, "验证登录密码");
    // The fallback ends the session locally.
    auto toLogin = count("tokenInvalid");
    ASSERT_TRUE(device.answerPending(sys::EvaluationAnswer::failed(sys::laerror::UserFallback)));
    ASSERT_TRUE(dispatch::waitForBackgroundWork());
    test::uitest::settle();
    EXPECT_EQ(*toLogin, 1);
    EXPECT_FALSE(store().gestureLockOpen());
    EXPECT_FALSE(store().isSetFingerVerification());
    EXPECT_FALSE(store().clientPassword());
    EXPECT_FALSE(QZGesUnLockWindow::sharedInstance()->isKeyWindow());
}

// Finger verification is set while the device offers no biometry, so after half a second an alert
// controller appears; its login-password button posts tokenInvalid once and clears the stored
// password.
TEST_F(GraphUnlockScreenTest, AChangedFingerprintOffersOnlyTheLoginPassword) {
    store().setIsSetFingerVerification(true);  // biometry gone, gesture lock off
    leftSecondsAgo(301);
    auto gc = open(1)->gc();
    // Passes when the Touch ID button is visible or the finger panel is shown.
    EXPECT_FALSE(gc->touchIDBtn()->isHidden() && !gc->isShowFingerView());
    test::uitest::advance(0.5);
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(nav_->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle(), std::optional<std::string>("您的指纹信息发生变更,请在手机中重新添加指纹后返回解锁或直接使用密码登录"));
    auto toLogin = count("tokenInvalid");
    ASSERT_TRUE(test::uitest::tapText("验证登录密码"));
    test::uitest::advance(1.0);
    EXPECT_EQ(*toLogin, 1);
    EXPECT_FALSE(store().clientPassword());
}

// Step 0 with biometry available starts one evaluation with an empty fallback title; success sets
// the first-login flag at once, but finger verification and the framework flag only after two
// seconds.
TEST_F(GraphUnlockScreenTest, TheFirstLoginOffersTouchIDOnce) {
    auto& device = sys::LocalAuthentication::shared();
    device.setBiometryState(sys::BiometryState::Available);
    open(0);
    ASSERT_TRUE(device.pendingEvaluation());
    EXPECT_EQ(device.pendingEvaluation()->fallbackTitle, "");
    ASSERT_TRUE(device.answerPending(sys::EvaluationAnswer::succeeded()));
    ASSERT_TRUE(dispatch::waitForBackgroundWork());
    test::uitest::settle();
    EXPECT_TRUE(store().isSetTouchIDInFirstLogin());
    EXPECT_FALSE(store().isSetFingerVerification());
    test::uitest::advance(2.0);
    EXPECT_TRUE(store().isSetFingerVerification());
    EXPECT_TRUE(veskit::QZAppUtil::touchIDEnable());
    open(0);
    EXPECT_FALSE(device.pendingEvaluation());  // made once per login
}

TEST_F(GraphUnlockScreenTest, SettingAtFirstLoginStoresTheLockAndGoesToTheMainScreen) {
    store().setGestureLockOpen(false);
    auto gc = open(0)->gc();
    // Set after the screen opened as step 0, so the dressing stays that of a lock that is off.
    store().setGestureLockOpen(true);  // the start of a drawing is tested only with the flag on
    drawDots(*gc, {1, 2, 3, 6, 9});
    // The same pattern drawn twice, one second apart, confirms it; the root's delegate is asked
    // for the main screen once and the step becomes 1.
    test::uitest::advance(1.0);
    drawDots(*gc, {1, 2, 3, 6, 9});
    EXPECT_EQ(root_->mains, 1);
    EXPECT_EQ(store().unlockMarkStatus(), 1);
    EXPECT_TRUE(store().gestureLockOpen());
    ASSERT_TRUE(store().gesturePassword());
    EXPECT_EQ(numbers(*store().gesturePassword()), (std::vector<long>{1, 2, 3, 6, 9}));
    ASSERT_TRUE(dispatch::waitForBackgroundWork());
    EXPECT_TRUE(veskit::QZAppUtil::appLockPasscode());  // the joined digits, sealed by the framework
}

// Row fields in order: mark, delegate, settings below, delegate calls, push_to_main_vc posts, step
// after, lock state, popped, animation. For example, step 4 with the settings screen below pops
// without animation to step 1, while without it the notification is posted once.
TEST_F(GraphUnlockScreenTest, TheNextStepDependsOnTheStatus) {
    store().setGesturePassword(pattern({1, 2, 3, 6}));
    expectNextSteps<QZGraphUnlockViewController>({
        {0, true, false, 1, 0, 1, std::nullopt, false, std::nullopt},
        {1, true, false, 1, 0, 1, std::nullopt, false, std::nullopt},
        {1, false, false, 0, 0, 1, std::nullopt, false, std::nullopt},
        {3, true, false, 0, 0, 3, std::nullopt, false, std::nullopt},
        {5, true, false, 0, 0, 5, std::nullopt, false, std::nullopt},
        {4, false, true, 0, 0, 1, std::nullopt, true, false},
        {4, false, false, 0, 1, 1, std::nullopt, false, std::nullopt},
        {6, true, false, 1, 0, 6, std::nullopt, false, std::nullopt},
        {6, false, true, 0, 0, 6, false, true, false},
        {6, false, false, 0, 1, 6, false, false, std::nullopt},
        {7, false, true, 0, 0, 7, false, true, true},
        {8, false, true, 0, 0, 8, true, true, true},
    });
    EXPECT_TRUE(store().gesturePassword());  // turning the lock off keeps the pattern
}

TEST_F(GraphUnlockScreenTest, AResetVerifiesTheOldPatternThenSetsTheNewOne) {
    store().setGestureLockOpen(true);
    store().setGesturePassword(pattern({1, 2, 3, 6}));
    // Step 2 without a delegate, on top of the settings screen; the right old pattern moves to
    // step 3 and the screen builds a new pattern view.
    auto screen = open(2, false, true);
    drawDots(*screen->gc(), {1, 2, 3, 6});
    EXPECT_EQ(store().unlockMarkStatus(), 3);
    auto fresh = screen->gc();
    EXPECT_EQ(fresh->titleLoginLabel()->text(), "Set gesture password");
    EXPECT_TRUE(fresh->switchBtn()->isHidden());
    // Settling and laying out give the new view's dots their frames before centreOf reads them.
    test::uitest::settle();
    window_->layoutIfNeeded();
    drawDots(*fresh, {7, 8, 9, 6});
    test::uitest::advance(1.0);
    drawDots(*fresh, {7, 8, 9, 6});
    EXPECT_EQ(store().unlockMarkStatus(), 1);
    EXPECT_TRUE(store().gestureLockOpen());
    EXPECT_EQ(numbers(*store().gesturePassword()), (std::vector<long>{7, 8, 9, 6}));
    // After the second confirmation the screen pops back to the settings screen and shows the
    // success message.
    EXPECT_EQ(nav_->topViewController()->className(), "QZGestureCodeViewController");
    EXPECT_TRUE(test::uitest::findByText("手势密码设置成功"));
}

TEST_F(GraphUnlockScreenTest, TheRightPatternInTheRaisedWindowRestoresTheOldStatus) {
    store().setGestureLockOpen(true);
    store().setGesturePassword(pattern({1, 2, 3, 6}));
    store().setGesWrongTimes(2);
    // Raised over a running session, as on return from the background.
    store().setOldUnlockStatus(4);
    store().setUnlockMarkStatus(1);
    store().setIsFromBackToForeground(true);
    leftSecondsAgo(301);
    auto unlock = QZGesUnLockWindow::sharedInstance();
    unlock->show();
    test::uitest::settle();
    unlock->layoutIfNeeded();
    // Strokes go through window_, so it must point at the unlock window for the touches to reach
    // its pattern view.
    window_ = unlock;
    auto screen = std::dynamic_pointer_cast<QZGraphUnlockViewController>(
        unlock->navigationController()->viewControllers().front());
    drawDots(*screen->gc(), {1, 2, 3, 6});
    EXPECT_EQ(store().unlockMarkStatus(), 4);
    EXPECT_FALSE(store().isFromBackToForeground());
    EXPECT_FALSE(unlock->isKeyWindow());
    EXPECT_FALSE(store().isInGestureLockView());
    EXPECT_EQ(store().gesWrongTimes(), 0);
    // On the root screen the same pattern asks the delegate for the main screen.
    auto rooted = open(1);
    drawDots(*rooted->gc(), {1, 2, 3, 6});
    EXPECT_EQ(root_->mains, 1);
}

TEST_F(GraphUnlockScreenTest, TwoShowsLeaveOneUnlockScreen) {
    auto unlock = QZGesUnLockWindow::sharedInstance();
    store().setUnlockMarkStatus(1);
    unlock->show();
    auto first = unlock->navigationController();
    unlock->show();
    auto second = unlock->navigationController();
    // A second show makes a new navigation controller and leaves only its view in the holder, so
    // the first screen's view is removed.
    EXPECT_NE(first, second);
    auto holder = unlock->rootViewController()->view();
    ASSERT_EQ(holder->subviews().size(), 1u);
    EXPECT_EQ(holder->subviews()[0], second->view());
    EXPECT_TRUE(unlock->isKeyWindow());
    EXPECT_TRUE(store().isInGestureLockView());
}

}  // namespace
