// The life-cycle handlers: the lock test under the manual clock, the
// framework's timestamp and error count, the forced logout and the
// single-flight screenshot run.
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "common/QZAppStatus.h"
#include "AppDelegate.h"
#include "ShellProgramSupport.h"
#include "ViewController.h"
#include "common/DataManager/QZDataManager.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "controllers/setting/gesture/QZGesUnLockWindow.h"
#include "platform/dispatch/Queue.h"
#include "platform/ui/Application.h"
#include "veskit/QZAppUtil.h"

namespace {

using foundation::Value;

// Each test starts signed in, with the gesture lock set at the first sign-in and the time of
// leaving set to now, after a launch that reached the Home status.
class LifecycleTest : public test::LumenhallTest {
protected:
    void SetUp() override {
        LumenhallTest::SetUp();
        shelltest::registerTopScreens();
        QZLocalPersistenceUtil::setObject(Value("https://127.0.0.1:1"), QZSettingsKey::IPTextField);
        // Signed in with the gesture lock, set at the first sign-in; the main screen shows.
        shelltest::signIn();
        store().setIsReadTheProtocol(true);
        store().setGestureLockOpen(true);
        store().setIsSetTouchIDAndGestureInFirstLogin(true);
        shelltest::leftSecondsAgo(0);
        delegate_ = std::make_shared<AppDelegate>();
        delegate_->didFinishLaunchingWithOptions(Value::Dictionary{});
        EXPECT_TRUE(dispatch::waitForBackgroundWork());
        // An ASSERT in SetUp ends the test, so no lock test runs from a launch that did not reach
        // Home.
        ASSERT_EQ(QZAppStatusStore::current(), QZAppStatus::Home);
    }
    void TearDown() override {
        delegate_.reset();
        EXPECT_TRUE(dispatch::waitForBackgroundWork());
        LumenhallTest::TearDown();
    }
    QZLocalPersistenceUtil& store() { return QZLocalPersistenceUtil::sharedInstance(); }
    // leave() and comeBack() call the handlers in the platform's order: resign, then background;
    // foreground, then active, after which background work is drained.
    void leave() {
        delegate_->applicationWillResignActive();
        delegate_->applicationDidEnterBackground();
    }
    void comeBack() {
        delegate_->applicationWillEnterForeground();
        delegate_->applicationDidBecomeActive();
        EXPECT_TRUE(dispatch::waitForBackgroundWork());
    }
    // The unlock window becoming the key window is the sign that the app locked.
    bool unlockShows() { return QZGesUnLockWindow::sharedInstance()->isKeyWindow(); }
    std::string screen() {
        auto home = std::dynamic_pointer_cast<QZHomeControlleriPhone>(delegate_->rootViewController()->homeController());
        return shelltest::shownScreen(*home);
    }

    std::shared_ptr<AppDelegate> delegate_;
};

struct LockCase {
    // The interval is stored as the lock time when present. away is the number of seconds on the
    // manual clock between leave() and comeBack().
    std::optional<const char*> interval;  // nothing: absent
    int away;
    bool locks;
};

class LockTimingTest : public LifecycleTest, public ::testing::WithParamInterface<LockCase> {};

// A lock needs strictly more than the interval: with "600", 600 s does not lock and 601 s does. An
// empty, absent or "nan" interval behaves as 300 s. The mark, the back-to-foreground flag and the
// lock-view flag must all agree with the window.
TEST_P(LockTimingTest, LocksOnlyWhenMoreThanTheIntervalPassed) {
    const auto& c = GetParam();
    if (c.interval) store().setRynAndSandBoxAppLockTime(std::string(*c.interval));
    leave();
    advance(std::chrono::seconds(c.away));
    comeBack();
    EXPECT_EQ(unlockShows(), c.locks);
    EXPECT_EQ(store().unlockMarkStatus(), c.locks ? 1 : 0);
    EXPECT_EQ(store().isFromBackToForeground(), c.locks);
    EXPECT_EQ(store().isInGestureLockView(), c.locks);
}

INSTANTIATE_TEST_SUITE_P(Table, LockTimingTest,
                         ::testing::Values(LockCase{"600", 600, false}, LockCase{"600", 601, true},
                                           LockCase{"", 300, false}, LockCase{"", 301, true},
                                           LockCase{std::nullopt, 300, false}, LockCase{std::nullopt, 301, true},
                                           LockCase{"nan", 300, false}, LockCase{"nan", 301, true}));

// After 400 s away, but only 200 s since the managed application moved the timestamp, no lock
// happens, because the idle time counts from the newer time. The second absence of 301 s then
// locks.
TEST_F(LifecycleTest, NewerFrameworkTimestampMovesTheStartOfIdleness) {
    leave();
    advance(std::chrono::seconds(200));
    // A managed application was used now; its engine moved the shared timestamp.
    (void)veskit::QZAppUtil::setSanboxAppLockTimestamp(QZDatabaseOperation::dateInAuthor());
    advance(std::chrono::seconds(200));  // 400 s since leaving, 200 s since the managed application
    comeBack();
    EXPECT_FALSE(unlockShows());
    leave();
    advance(std::chrono::seconds(301));
    comeBack();
    EXPECT_TRUE(unlockShows());
}

// The infinite timestamp is ignored, so 10 s away does not lock, and the default 300 s still
// applies afterwards (301 s locks).
TEST_F(LifecycleTest, AFrameworkTimestampThatIsNoFiniteNumberMovesNothing) {
    leave();
    // Written by another application's engine: "inf", later than any time of leaving.
    (void)veskit::QZAppUtil::setSanboxAppLockTimestamp(std::numeric_limits<double>::infinity());
    advance(std::chrono::seconds(10));
    comeBack();
    EXPECT_FALSE(unlockShows()) << "10 s after leaving";
    leave();
    advance(std::chrono::seconds(301));
    comeBack();
    EXPECT_TRUE(unlockShows());
}

// Resigning 30 s after the unlock window appeared leaves the recorded time of leaving unchanged.
TEST_F(LifecycleTest, ResignWhileTheUnlockScreenShowsKeepsTheTimeOfLeaving) {
    leave();
    advance(std::chrono::seconds(301));
    comeBack();
    ASSERT_TRUE(unlockShows());
    const auto record = store().gestureLockTimeRecord();
    store().setIsSetTouchIDAndGestureInFirstLogin(true);
    advance(std::chrono::seconds(30));
    delegate_->applicationWillResignActive();
    EXPECT_EQ(store().gestureLockTimeRecord(), record);
}

// On resign, the store's count of 3 is passed to the framework as 3, but 5 is passed as 0. On
// becoming active, the framework's count of 2 is copied into the store, while 5 ends the session:
// the password, the gesture lock, the count, Touch ID and the passcode are cleared, and the login
// screen shows.
TEST_F(LifecycleTest, ErrorCountExchange) {
    store().setGesWrongTimes(3);
    (void)veskit::QZAppUtil::setGesturesPasswordErrorCount(1);
    delegate_->applicationWillResignActive();
    EXPECT_EQ(veskit::QZAppUtil::gesturesPasswordErrorCount(), 3);

    store().setGesWrongTimes(5);
    delegate_->applicationWillResignActive();
    EXPECT_EQ(veskit::QZAppUtil::gesturesPasswordErrorCount(), 0);

    (void)veskit::QZAppUtil::setGesturesPasswordErrorCount(2);
    delegate_->applicationDidBecomeActive();
    EXPECT_EQ(store().gesWrongTimes(), 2);

    // Five wrong gestures in a managed application end the session.
    (void)veskit::QZAppUtil::setGesturesPasswordErrorCount(5);
    delegate_->applicationDidBecomeActive();
    EXPECT_TRUE(dispatch::waitForBackgroundWork());
    EXPECT_EQ(veskit::QZAppUtil::gesturesPasswordErrorCount(), 0);
    EXPECT_FALSE(store().clientPassword());
    EXPECT_FALSE(store().gestureLockOpen());
    EXPECT_EQ(store().gesWrongTimes(), 0);
    EXPECT_FALSE(veskit::QZAppUtil::touchIDEnable());
    EXPECT_EQ(screen(), "QZLoginViewController2010");
    EXPECT_FALSE(veskit::QZAppUtil::appLockPasscode());
}

// A refused Touch ID closes the unlock window, clears the password and the first-login flag, and
// leaves the app-lock passcode as it was.
TEST_F(LifecycleTest, TouchIdRefusedEndsTheSessionButKeepsThePasscode) {
    (void)veskit::QZAppUtil::setAppLockPasscode(std::string("0125"));
    const auto passcode = veskit::QZAppUtil::appLockPasscode();
    ASSERT_TRUE(passcode);
    leave();
    advance(std::chrono::seconds(301));
    comeBack();
    ASSERT_TRUE(unlockShows());
    delegate_->touchIDWrongMethond();
    EXPECT_FALSE(unlockShows());
    EXPECT_FALSE(store().clientPassword());
    EXPECT_FALSE(store().isSetTouchIDAndGestureInFirstLogin());
    EXPECT_EQ(veskit::QZAppUtil::appLockPasscode(), passcode);
}

// With no password stored, 1000 s away neither locks nor changes the recorded time of leaving.
TEST_F(LifecycleTest, WithoutASignedInUserNoLockStepRuns) {
    store().setClientPassword(std::nullopt);
    const auto record = store().gestureLockTimeRecord();
    advance(std::chrono::seconds(30));
    leave();
    advance(std::chrono::seconds(1000));
    comeBack();
    EXPECT_EQ(store().gestureLockTimeRecord(), record);
    EXPECT_FALSE(unlockShows());
}

// The first return creates the screenshot group and, with no applications, finishes at once. While
// a run is marked unfinished, a push trigger leaves the flag false; after the flag is set again,
// the next return runs and finishes.
TEST_F(LifecycleTest, ScreenshotRunIsSingleFlight) {
    auto& manager = QZDataManager::shareInstance();
    delegate_->applicationDidBecomeActive();
    EXPECT_TRUE(dispatch::waitForBackgroundWork());
    ASSERT_TRUE(manager.screenGroup());  // the first run made the group
    EXPECT_TRUE(manager.isScreenShotFinished());  // an account without applications ends its run at once

    manager.setIsScreenShotFinished(false);  // a run in progress
    delegate_->handleScreenshotIsPush(false);
    EXPECT_TRUE(dispatch::waitForBackgroundWork());
    EXPECT_FALSE(manager.isScreenShotFinished());  // the trigger was ignored

    manager.setIsScreenShotFinished(true);
    delegate_->applicationDidBecomeActive();  // the next return starts a new run, which ends
    EXPECT_TRUE(dispatch::waitForBackgroundWork());
    EXPECT_TRUE(manager.isScreenShotFinished());
}

// Becoming active clears the badge and stores the interval "600" back as "600.000000", a number
// written with six decimals.
TEST_F(LifecycleTest, BecomingActiveHandsTheIntervalToTheFramework) {
    ui::Application::shared().setApplicationIconBadgeNumber(3);
    store().setRynAndSandBoxAppLockTime(std::string("600"));
    delegate_->applicationDidBecomeActive();
    EXPECT_TRUE(dispatch::waitForBackgroundWork());
    EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 0);
    EXPECT_EQ(store().rynAndSandBoxAppLockTime(), "600.000000");
}

}  // namespace
