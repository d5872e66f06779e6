// The alternative gesture lock: the pattern view's frames and its fifth wrong
// drawing, the screen's dressing and next steps, Touch ID on the unlock step,
// and the alternative unlock window.

#include <gtest/gtest.h>

#include <cmath>

#include "QZLoginDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "shell/QZShellServices.h"
#include "tests/gesture/GestureFixture.h"
#include "utility/time/QZTimeCalculate.h"
#include "veskit/QZAppUtil.h"
#include "veycontrollers/setting/Controller/graphUnlockVC/QZGesUnLockVeyWindow.h"
#include "veycontrollers/setting/Controller/graphUnlockVC/QZGraphUnlockVeyViewController.h"
#include "veycontrollers/setting/view/graphUnlock/QZGULoginGestureCodeVeyView.h"

namespace {

using namespace gesturetest;

// Fixture for the alternative pattern screen. It gives the base class the registered names of that
// screen and of the settings screen, and the helpers below narrow what the base returns to the
// alternative types.
class AltGestureLockTest : public GestureScreenTest {
protected:
    AltGestureLockTest() : GestureScreenTest("QZGraphUnlockVeyViewController", "QZGestureCodeVeyViewController") {}

    // Opens the screen at the given step number and forwards the delegate and settings-below flags
    // to openAs, which returns the screen already typed.
    std::shared_ptr<QZGraphUnlockVeyViewController> open(std::int64_t mark, bool withDelegate = false,
                                                         bool settingsBelow = false) {
        return openAs<QZGraphUnlockVeyViewController>(mark, withDelegate, settingsBelow);
    }
    // The cast yields null when the screen's gc() is not the alternative view, which is why
    // callers assert on the result before using it.
    static std::shared_ptr<QZGULoginGestureCodeVeyView> veyView(const QZGraphUnlockVeyViewController& screen) {
        return std::dynamic_pointer_cast<QZGULoginGestureCodeVeyView>(screen.gc());
    }
};

TEST_F(AltGestureLockTest, FramesFollowTheScreenHeightAndDotsSitOnTheQuarterLines) {
    // Expected values for one screen size: the view's top, the return button's width, the gesture
    // area's top and the result preview's width. All but the top are compared to within 0.01.
    struct Row {
        ui::Size screen;
        double viewTop, s, A, r;
    };
    // In each row the preview width is 0.12 of the height: 0.12 × 667 = 80.04 and 0.12 × 812 =
    // 97.44. The tip label's top uses the same share.
    const Row rows[] = {{{375, 667}, 20, 32.69, 213.47, 80.04}, {{375, 812}, 40, 42.84, 272.92, 97.44}};
    for (const auto& row : rows) {
        // The main screen size is set before opening, so the new screen lays out for that height.
        ui::Screen::main().setSize(row.screen);
        auto view = veyView(*open(6));
        ASSERT_TRUE(view);
        const double W = row.screen.width, H = row.screen.height;
        EXPECT_EQ(view->frame(), (ui::Rect{0, row.viewTop, W, H}));
        EXPECT_NEAR(view->returnBtn()->frame().size.width, row.s, 0.01) << H;
        EXPECT_EQ(view->returnBtn()->frame().origin, (ui::Point{20, 7}));
        EXPECT_NEAR(view->viewGestureAreaFrame().origin.y, row.A, 0.01) << H;
        EXPECT_EQ(view->viewGestureArea()->frame(), view->viewGestureAreaFrame());
        // The gesture area is a square as wide as the screen, so every dot position below is a
        // fraction of W.
        EXPECT_EQ(view->viewGestureAreaFrame().size, (ui::Size{W, W}));
        ASSERT_TRUE(view->viewResult());
        EXPECT_NEAR(view->viewResult()->frame().size.width, row.r, 0.01) << H;
        EXPECT_FALSE(view->viewResult()->superview());  // fed, never shown
        EXPECT_NEAR(view->labelTip()->frame().origin.y, 0.12 * H, 1e-9);
        const auto forget = view->forgetPasswordBtn()->frame();
        // The forget button is 140 wide and centred: (375 − 140) / 2 = 117.5 on the shorter
        // screen.
        EXPECT_EQ(forget.origin.x, (W - 140) / 2);
        // Its top sits 10 points above the bottom of the gesture area. For 375×667 that is 213.47
        // + 375 − 10 = 578.47.
        EXPECT_NEAR(forget.origin.y, row.A + W - 10, 0.01);
        // Its height is 0.05 × H, for example 33.35 for a height of 667.
        EXPECT_EQ(forget.size, (ui::Size{140, 0.05 * H}));
        EXPECT_EQ(view->switchBtn()->frame().origin.x, W - 100);
        // Dot tags run row by row, with the column at tag % 3 and the row at tag / 3. Centres
        // therefore lie on the quarter lines of the square: on a 375-wide screen, tag 4 is centred
        // at (187.5, 187.5).
        for (const auto& dot : view->circleViews()) {
            const auto f = dot->frame();
            EXPECT_EQ(f.size, (ui::Size{60, 60}));
            EXPECT_DOUBLE_EQ(f.midX(), W * static_cast<double>(dot->tag() % 3 + 1) / 4) << dot->tag();
            EXPECT_DOUBLE_EQ(f.midY(), W * static_cast<double>(dot->tag() / 3 + 1) / 4) << dot->tag();
        }
    }
}

// Dots are 60×60, so a sample 60 points below a centre falls outside that dot. Only the samples
// pick up dots, not the line drawn between them.
TEST_F(AltGestureLockTest, AStrokeJoinsOnlyTheDotsItsSamplesFallIn) {
    store().setGestureLockOpen(true);
    auto view = veyView(*open(6));
    const auto one = centreOf(*view, 1), two = centreOf(*view, 2), three = centreOf(*view, 3);
    // Around dot 2 (60 points below its centre), then across it.
    stroke({one, {one.x + 40, one.y + 60}, {two.x, two.y + 60}, {three.x - 40, three.y + 60}, three});
    // The first stroke passes below dot 2, so it records only 1 and 3.
    EXPECT_EQ(numbers(view->arrTemp()), (std::vector<long>{1, 3}));
    // resetView clears arrTemp, so the second stroke is judged on its own.
    view->resetView();
    stroke({one, {one.x + 40, one.y}, two, {three.x - 40, three.y}, three});
    EXPECT_EQ(numbers(view->arrTemp()), (std::vector<long>{1, 2, 3}));
}

TEST_F(AltGestureLockTest, TheFifthWrongDrawingEndsTheSessionWithoutAnAlert) {
    store().setGestureLockOpen(true);
    store().setGesturePassword(pattern({1, 2, 3, 6}));
    store().setIsTemporaryNotSetClicked(true);
    // Writing the pattern to the sandbox lock sets the app lock passcode once background work has
    // run, and the assertion after the wait relies on that.
    op().setSandBoxGestureLockWith(pattern({1, 2, 3, 6}));
    ASSERT_TRUE(dispatch::waitForBackgroundWork());
    ASSERT_TRUE(veskit::QZAppUtil::appLockPasscode());
    // count returns a live counter of the named notification, read through the pointer after each
    // step.
    auto toLogin = count("notigicationPushToLogin");
    store().setUnlockMarkStatus(1);
    // 301 seconds since leaving is past the 300-second default, so the lock is due.
    leftSecondsAgo(301);
    auto unlock = QZGesUnLockVeyWindow::sharedInstance();
    unlock->show();
    test::uitest::settle();
    unlock->layoutIfNeeded();
    window_ = unlock;
    // The window's navigation stack holds the alternative pattern screen at its root, and the test
    // draws on it directly.
    auto screen = std::dynamic_pointer_cast<QZGraphUnlockVeyViewController>(
        unlock->navigationController()->viewControllers().front());
    ASSERT_TRUE(screen);
    // Each of the first four wrong drawings leaves a count of tries left in labelInAgain: 4, 3, 2,
    // then 1.
    for (int attempt = 1; attempt <= 4; ++attempt) {
        drawDots(*screen->gc(), {1, 5, 9, 8});
        EXPECT_EQ(screen->gc()->labelInAgain()->text().find(std::to_string(5 - attempt)) != std::string::npos, true);
        // One second passes between drawings, so the timed work after a drawing ends before the
        // next drawing starts.
        test::uitest::advance(1.0);
    }
    EXPECT_EQ(*toLogin, 0);
    // The fifth wrong drawing sends one sign-in request and resets the wrong count to 0. It also
    // stores the failure tip, clears the client password, turns the lock and the temporary-not-set
    // flag off, and takes the window away without presenting anything.
    drawDots(*screen->gc(), {1, 5, 9, 8});
    EXPECT_EQ(*toLogin, 1);
    EXPECT_EQ(store().gesWrongTimes(), 0);
    EXPECT_EQ(store().unLockFailedTipString(), std::optional<std::string>("Too many wrong patterns. Sign in with your password"));
    EXPECT_FALSE(store().clientPassword());
    EXPECT_FALSE(store().gestureLockOpen());
    EXPECT_FALSE(store().isTemporaryNotSetClicked());
    EXPECT_FALSE(unlock->isKeyWindow());
    EXPECT_FALSE(store().isInGestureLockView());
    EXPECT_FALSE(unlock->rootViewController()->presentedViewController());
    // The passcode is removed in the background, so the test waits for that work before checking.
    ASSERT_TRUE(dispatch::waitForBackgroundWork());
    EXPECT_FALSE(veskit::QZAppUtil::appLockPasscode());
}

// Biometry is available throughout, yet opening every step in kStepDressings makes no evaluation.
TEST_F(AltGestureLockTest, EachStepIsDressedAsTheLandedScreenWithTheAlternativeButtons) {
    auto& device = sys::LocalAuthentication::shared();
    device.setBiometryState(sys::BiometryState::Available);
    // Each dressing row is opened at its own mark and checked by expectDressed, and the navigation
    // bar must be hidden on every step.
    for (const auto& row : kStepDressings) {
        auto screen = open(row.mark);
        auto gc = veyView(*screen);
        ASSERT_TRUE(gc) << row.mark;
        expectDressed(*gc, row);
        EXPECT_TRUE(nav_->isNavigationBarHidden()) << row.mark;
    }
    EXPECT_EQ(device.evaluationCount(), 0u);  // no Touch ID offer when the first pattern is set
    // The buttons act on touch down.
    auto gc = veyView(*open(4));
    // The return button acts on touch down, so its control events must include TouchDown.
    EXPECT_TRUE(gc->returnBtn()->allControlEvents() & ui::ControlEventTouchDown);
    // Unlock with the lock due: the dots, titled, with the forget button.
    store().setGestureLockOpen(true);
    leftSecondsAgo(301);
    gc = veyView(*open(1));
    EXPECT_EQ(gc->titleLoginLabel()->text(), "Unlock");
    EXPECT_FALSE(gc->viewGestureArea()->isHidden());
    EXPECT_FALSE(gc->forgetPasswordBtn()->isHidden());
    // On the unlock step the not-now switch button is hidden.
    EXPECT_TRUE(gc->switchBtn()->isHidden());
}

// Steps that check a pattern compare the drawing against the stored 1-2-3-6. Each row below is one
// case that expectNextSteps runs against this screen type.
TEST_F(AltGestureLockTest, TheNextStepDependsOnTheStepTheDelegateAndTheSettingsScreen) {
    store().setGesturePassword(pattern({1, 2, 3, 6}));
    expectNextSteps<QZGraphUnlockVeyViewController>({
        {0, true, false, 1, 0, 1, std::nullopt, false, std::nullopt},
        {0, false, false, 0, 1, 1, std::nullopt, false, std::nullopt},
        {1, true, false, 1, 0, 1, std::nullopt, false, std::nullopt},
        {1, false, false, 0, 1, 1, std::nullopt, false, std::nullopt},
        {3, false, false, 0, 0, 3, std::nullopt, false, std::nullopt},
        {4, false, true, 0, 0, 1, std::nullopt, true, false},
        {4, false, false, 0, 1, 1, std::nullopt, false, std::nullopt},
        {6, false, true, 0, 0, 6, false, true, false},
        {6, false, false, 0, 1, 6, false, false, std::nullopt},
        {7, false, true, 0, 0, 7, false, true, true},
        {8, false, true, 0, 0, 8, true, true, true},
    });
}

// At step 2, with the settings screen below, the old pattern must be drawn before a new one is
// taken.
TEST_F(AltGestureLockTest, AResetChecksTheOldPatternThenTakesTheNewOneWithoutAnimation) {
    store().setGestureLockOpen(true);
    store().setGesturePassword(pattern({1, 2, 3, 6}));
    auto screen = open(2, false, true);
    drawDots(*screen->gc(), {1, 2, 3, 6});
    // A correct old pattern moves the mark to 3, the step that takes the new pattern. It also
    // replaces the screen's view, so the view is fetched again.
    EXPECT_EQ(store().unlockMarkStatus(), 3);
    auto fresh = veyView(*screen);
    ASSERT_TRUE(fresh);
    EXPECT_FALSE(fresh->switchBtn()->isHidden());  // not now stays offered
    // The new view needs frames before drawDots can hit its dots.
    window_->layoutIfNeeded();
    // Cleared so that only the transition after the new pattern is recorded.
    recorder_->lastAnimated.reset();
    drawDots(*fresh, {7, 8, 9, 6});
    EXPECT_EQ(numbers(fresh->viewResult()->arrResult()), (std::vector<long>{7, 8, 9, 6}));  // the preview
    // The second drawing, one second later, confirms the first and stores it.
    test::uitest::advance(1.0);
    drawDots(*fresh, {7, 8, 9, 6});
    test::uitest::settle();
    // The stored pattern is now the new one and the mark is back at 1. The settings screen is on
    // top, reached without animation and with no success text shown.
    EXPECT_EQ(numbers(*store().gesturePassword()), (std::vector<long>{7, 8, 9, 6}));
    EXPECT_EQ(store().unlockMarkStatus(), 1);
    EXPECT_EQ(nav_->topViewController()->className(), "QZGestureCodeVeyViewController");
    EXPECT_EQ(recorder_->lastAnimated, std::optional<bool>(false));
    EXPECT_FALSE(test::uitest::findByText("手势密码设置成功"));
}

TEST_F(AltGestureLockTest, TouchIDOnTheUnlockStepPromptsAtOnceOverTheCoverUntilTheLockIsDue) {
    auto& device = sys::LocalAuthentication::shared();
    device.setBiometryState(sys::BiometryState::Available);
    auto toMain = count("push_to_main_vc");
    store().setGestureLockOpen(true);
    store().setIsSetFingerVerification(true);
    // Lock times: none and "" mean 300 seconds.
    for (const std::optional<std::string>& lockTime : {std::optional<std::string>(), std::optional<std::string>("")}) {
        store().setRynAndSandBoxAppLockTime(lockTime);
        // 299 seconds is one short of the 300-second default, so the lock is not yet due and the
        // finger cover is shown.
        leftSecondsAgo(299);
        auto gc = veyView(*open(1));
        EXPECT_TRUE(gc->isShowFingerView());
        EXPECT_TRUE(gc->viewGestureArea()->isHidden());
        EXPECT_EQ(gc->labelTip()->text(), "");
        EXPECT_EQ(gc->forgetPasswordBtn()->currentTitle(), "Sign in with password");
        // The prompt starts as soon as the screen opens, with no tap.
        ASSERT_TRUE(device.pendingEvaluation());
        EXPECT_EQ(device.pendingEvaluation()->fallbackTitle, "验证登录密码");
        // Cancelling leaves the cover, and the answer is settled before time moves on.
        ASSERT_TRUE(device.answerPending(sys::EvaluationAnswer::failed(sys::laerror::UserCancel)));
        test::uitest::settle();
        // Two more seconds make 301, which is past the 300-second default.
        advance(std::chrono::seconds(2));
        gc = veyView(*open(1));
        EXPECT_FALSE(gc->isShowFingerView());  // 301 seconds: due
        // When the lock is due, the screen shows the Touch ID button instead of the cover but
        // still raises a prompt, which is answered below.
        EXPECT_TRUE(gc->isTouchIDButton());
        ASSERT_TRUE(device.answerPending(sys::EvaluationAnswer::failed(sys::laerror::UserCancel)));
        test::uitest::settle();
    }
    // The prompt's success takes the unlock step's next step; so does the cover's button.
    leftSecondsAgo(10);
    // Ten seconds ago means the lock is not due, so a prompt is pending as soon as the screen
    // opens.
    auto gc = veyView(*open(1));
    ASSERT_TRUE(device.answerPending(sys::EvaluationAnswer::succeeded()));
    ASSERT_TRUE(dispatch::waitForBackgroundWork());
    test::uitest::settle();
    // A success takes the unlock step's next step, counted as one push_to_main_vc.
    EXPECT_EQ(*toMain, 1);
    // The cover's button raises a new prompt. Its success counts a second push and leaves the lock
    // on.
    ASSERT_TRUE(test::uitest::tap(gc->fingerPanelBtn()));
    ASSERT_TRUE(device.answerPending(sys::EvaluationAnswer::succeeded()));
    ASSERT_TRUE(dispatch::waitForBackgroundWork());
    test::uitest::settle();
    EXPECT_EQ(*toMain, 2);
    EXPECT_TRUE(store().gestureLockOpen());
    // In the window raised on a return from the background, a success takes the window away.
    store().setOldUnlockStatus(4);
    store().setUnlockMarkStatus(1);
    store().setIsFromBackToForeground(true);
    store().setGesWrongTimes(2);
    auto unlock = QZGesUnLockVeyWindow::sharedInstance();
    unlock->show();
    test::uitest::settle();
    ASSERT_TRUE(device.answerPending(sys::EvaluationAnswer::succeeded()));
    ASSERT_TRUE(dispatch::waitForBackgroundWork());
    test::uitest::settle();
    EXPECT_FALSE(unlock->isKeyWindow());
    // A success there hides the window, restores the earlier step 4, zeroes the wrong count and
    // sends no further push_to_main_vc.
    EXPECT_EQ(store().unlockMarkStatus(), 4);
    EXPECT_EQ(store().gesWrongTimes(), 0);
    EXPECT_EQ(*toMain, 2);
}

TEST_F(AltGestureLockTest, StoredPatternsThatCannotBeDrawnNeverMatch) {
    store().setGestureLockOpen(true);
    // These stored patterns hold a 0, a 10, a repeated dot, or numbers held as strings.
    const Array bad[] = {pattern({0, 1, 2, 3}), pattern({1, 2, 3, 10}), pattern({1, 2, 2, 3}),
                         Array{Value("1"), Value("2"), Value("3"), Value("6")}};
    for (const auto& stored : bad) {
        // The count is reset for each case, so each case expects exactly one wrong drawing.
        store().setGesWrongTimes(0);
        store().setGesturePassword(stored);
        auto screen = open(7, false, true);
        drawDots(*screen->gc(), {1, 2, 3, 6});
        // Drawing 1-2-3-6 counts as wrong against every one of them, including the string form,
        // and the screen stays on top.
        EXPECT_EQ(store().gesWrongTimes(), 1);
        EXPECT_EQ(nav_->topViewController(), screen);
    }
}

TEST_F(AltGestureLockTest, TheAlternativeWindowIsRaisedOverTheAlternativeHomeOnly) {
    auto vey = QZGesUnLockVeyWindow::sharedInstance();
    EXPECT_FALSE(vey->isKeyWindow());
    // Removing a window that was never shown leaves it hidden and the in-gesture-lock flag off.
    vey->removeWindow();  // never shown: hidden, flag off
    EXPECT_FALSE(store().isInGestureLockView());
    // It is a separate singleton from the landed unlock window and covers the whole screen.
    EXPECT_NE(vey.get(), QZGesUnLockWindow::sharedInstance().get());
    EXPECT_EQ(vey->frame(), ui::Screen::main().bounds());

    class HomeStandIn : public ui::ViewController {};
    auto& registry = ui::ClassRegistry::shared();
    if (!registry.hasClass("QZHomeVeyViewController"))
        registry.registerClass<HomeStandIn>("QZHomeVeyViewController", "ViewController");
    store().setUnlockMarkStatus(1);
    // Over another screen: the landed window.
    window_ = test::uitest::showInWindow(std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>()));
    QZShellServices::showGestureUnlockWindow();
    EXPECT_TRUE(QZGesUnLockWindow::sharedInstance()->isKeyWindow());
    EXPECT_TRUE(QZShellServices::isGestureUnlockWindowKey());
    QZShellServices::removeGestureUnlockWindow();
    EXPECT_FALSE(QZShellServices::isGestureUnlockWindowKey());
    // Over the alternative home: the alternative window, with a fresh screen each time.
    auto home = std::dynamic_pointer_cast<ui::ViewController>(registry.create("QZHomeVeyViewController"));
    window_ = test::uitest::showInWindow(std::make_shared<ui::NavigationController>(home));
    QZShellServices::showGestureUnlockWindow();
    EXPECT_TRUE(vey->isKeyWindow());
    EXPECT_TRUE(store().isInGestureLockView());
    auto first = vey->navigationController();
    // Showing again builds a new navigation controller, so each raise starts on a fresh
    // alternative pattern screen.
    QZShellServices::showGestureUnlockWindow();
    EXPECT_NE(vey->navigationController(), first);
    EXPECT_EQ(vey->navigationController()->viewControllers().front()->className(), "QZGraphUnlockVeyViewController");
    EXPECT_TRUE(QZShellServices::isGestureUnlockWindowKey());
    // Removing takes the alternative window away and clears the in-gesture-lock flag.
    QZShellServices::removeGestureUnlockWindow();
    EXPECT_FALSE(vey->isKeyWindow());
    EXPECT_FALSE(store().isInGestureLockView());
}

}  // namespace
