// The Touch ID settings page: the switch takes effect only after a
// successful biometric check; every other answer springs it and the stored
// flag back and leaves the framework's flag as it was.

#include <gtest/gtest.h>

#include "controllers/setting/accountAndSafe/QZTouchIDViewController.h"
#include "controllers/setting/gesture/QZGestureCodeView.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Switch.h"
#include "tests/gesture/GestureFixture.h"
#include "veskit/QZAppUtil.h"

namespace {

using namespace gesturetest;
namespace la = sys::laerror;

class TouchIDScreenTest : public GestureTest {
protected:
    // Biometry is marked available before every test, so the switch tap starts an evaluation. The
    // per-case loop below sets it again because each case reuses the same shared device.
    void SetUp() override {
        GestureTest::SetUp();
        sys::LocalAuthentication::shared().setBiometryState(sys::BiometryState::Available);
    }
    std::shared_ptr<QZTouchIDViewController> open() {
        // Builds the screen by its registered class name. EXPECT_TRUE reports a null result but
        // does not stop the test, so later calls would dereference null. Each call replaces
        // screen_ and the window held by the base fixture.
        screen_ = std::dynamic_pointer_cast<QZTouchIDViewController>(
            ui::ClassRegistry::shared().create("QZTouchIDViewController"));
        EXPECT_TRUE(screen_);
        window_ = test::uitest::showInWindow(std::make_shared<ui::NavigationController>(screen_));
        // Settling and then laying out the window gives final frames and switch states before any
        // test reads them.
        test::uitest::settle();
        window_->layoutIfNeeded();
        return screen_;
    }
    // Reads through screen_, so open() must run first.
    std::shared_ptr<ui::Switch> fingerSwitch() { return screen_->mainView()->switchBtn(); }

    std::shared_ptr<QZTouchIDViewController> screen_;
};

TEST_F(TouchIDScreenTest, TheRowShowsTheStoredChoice) {
    // Opens a fresh screen for each stored value, so the switch has to read the store when the
    // screen is built.
    for (bool stored : {false, true}) {
        store().setIsSetFingerVerification(stored);
        open();
        EXPECT_EQ(fingerSwitch()->isOn(), stored);
        EXPECT_EQ(screen_->mainView()->labelGes()->text(), "Touch ID unlock");
        EXPECT_EQ(screen_->title(), "Touch ID unlock");
        EXPECT_EQ(screen_->mainView()->frame(), (ui::Rect{0, 20, 375, 45}));
    }
}

TEST_F(TouchIDScreenTest, OnlyASuccessChangesTheChoice) {
    // One row per tap: the stored and shown state before it, the biometric answer, the expected
    // store and switch state after it, the expected framework flag, and the toast to find (null
    // when no toast is checked).
    const struct {
        const char* name;
        bool before;  // stored and shown before the tap
        sys::EvaluationAnswer answer;
        bool after;   // stored and shown afterwards
        // Expected QZAppUtil::touchIDEnable() afterwards. It is set to `before` ahead of each tap,
        // so a row where it equals `before` shows the flag was not written.
        bool framework;
        const char* message;
    } cases[] = {
        {"on, success", false, sys::EvaluationAnswer::succeeded(), true, true, "Touch ID unlock is on"},
        {"on, cancel", false, sys::EvaluationAnswer::failed(la::UserCancel), false, false, nullptr},
        {"on, mismatch", false, sys::EvaluationAnswer::failed(la::AuthenticationFailed), false, false, nullptr},
        {"on, fallback", false, sys::EvaluationAnswer::failed(la::UserFallback), false, false, nullptr},
        {"off, success", true, sys::EvaluationAnswer::succeeded(), false, false, "Touch ID unlock is off"},
        {"off, cancel", true, sys::EvaluationAnswer::failed(la::UserCancel), true, true, nullptr},
        {"off, mismatch", true, sys::EvaluationAnswer::failed(la::AuthenticationFailed), true, true, nullptr},
        {"off, fallback", true, sys::EvaluationAnswer::failed(la::UserFallback), true, true, nullptr},
        {"off, lockout", true, sys::EvaluationAnswer::failed(la::BiometryLockout), true, true, nullptr},
        {"on, lockout", false, sys::EvaluationAnswer::failed(la::BiometryLockout), false, false, nullptr},
    };
    auto& device = sys::LocalAuthentication::shared();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        device.setBiometryState(sys::BiometryState::Available);
        store().setIsSetFingerVerification(c.before);
        // Brings the framework flag into line with the store, e.g. "off, cancel" starts with both
        // true and expects both still true.
        ASSERT_TRUE(veskit::QZAppUtil::setTouchIDEnable(c.before));
        open();
        ASSERT_TRUE(test::uitest::tap(fingerSwitch()));
        test::uitest::settle();
        // The switch moves at once, before any answer arrives. Only the answer decides whether it
        // stays there.
        EXPECT_EQ(fingerSwitch()->isOn(), !c.before);  // shows the new position while the check runs
        ASSERT_TRUE(device.pendingEvaluation());
        EXPECT_EQ(device.pendingEvaluation()->fallbackTitle, "");
        // The answer is delivered off the main thread. Waiting for background work and then
        // settling lets the main-thread update land before the asserts.
        ASSERT_TRUE(device.answerPending(c.answer));
        ASSERT_TRUE(dispatch::waitForBackgroundWork());
        test::uitest::settle();
        EXPECT_EQ(fingerSwitch()->isOn(), c.after);
        EXPECT_EQ(store().isSetFingerVerification(), c.after);
        EXPECT_EQ(veskit::QZAppUtil::touchIDEnable(), c.framework);
        if (c.message) {
            EXPECT_TRUE(test::uitest::findByText(c.message));
        }
        // Lets this case's toast expire so that findByText in the next case cannot see a leftover
        // message.
        test::uitest::advance(1.5);  // the message goes
    }
}

TEST_F(TouchIDScreenTest, ATallScreenNamesFaceID) {
    // On a 414 × 896 screen the success toast names Face ID instead of Touch ID.
    ui::Screen::main().setSize({414, 896});
    store().setIsSetFingerVerification(false);
    open();
    ASSERT_TRUE(test::uitest::tap(fingerSwitch()));
    ASSERT_TRUE(sys::LocalAuthentication::shared().answerPending(sys::EvaluationAnswer::succeeded()));
    ASSERT_TRUE(dispatch::waitForBackgroundWork());
    test::uitest::settle();
    EXPECT_TRUE(test::uitest::findByText("Face ID unlock is on"));
    EXPECT_EQ(QZLocalPersistenceUtil::sharedInstance().isSetFingerVerification(), true);
}

TEST_F(TouchIDScreenTest, TheFrameworkFlagIsUntouchedOnFailure) {
    // The framework's flag set apart from the store's, so that any write would show.
    for (bool stored : {false, true}) {
        store().setIsSetFingerVerification(stored);
        ASSERT_TRUE(veskit::QZAppUtil::setTouchIDEnable(stored));
        ASSERT_TRUE(veskit::QZAppUtil::setTouchIDEnable(!stored));
        open();
        ASSERT_TRUE(test::uitest::tap(fingerSwitch()));
        ASSERT_TRUE(sys::LocalAuthentication::shared().answerPending(sys::EvaluationAnswer::failed(la::UserCancel)));
        ASSERT_TRUE(dispatch::waitForBackgroundWork());
        test::uitest::settle();
        EXPECT_EQ(veskit::QZAppUtil::touchIDEnable(), !stored);
        EXPECT_EQ(fingerSwitch()->isOn(), stored);
    }
}

}  // namespace
