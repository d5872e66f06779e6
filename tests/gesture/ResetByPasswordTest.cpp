// The gesture reset by login password: the form's field and button, the
// right password on to the set screen, the wrong one's alert and the fifth
// wrong one's end of the session; long entries on this screen and on its
// alternative twin.

#include <gtest/gtest.h>

#include "controllers/setting/gesture/QZGraphUnlockViewController.h"
#include "controllers/setting/gesture/QZSetGestureCodeView.h"
#include "controllers/setting/gesture/QZSetGestureCodeViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "tests/gesture/GestureFixture.h"
#include "tests/support/LogCapture.h"
#include "veskit/QZAppUtil.h"
#include "view/QZTextRestrict.h"

namespace {

using namespace gesturetest;

class ResetByPasswordTest : public GestureTest {
protected:
    // Sets the stored pattern, lock, finger flag, Touch ID flag and framework copy, then waits for
    // the background write. Tests that end a session can then see all of them cleared.
    void SetUp() override {
        GestureTest::SetUp();
        store().setGesturePassword(pattern({1, 2, 3, 6, 9}));
        store().setGestureLockOpen(true);
        store().setIsSetFingerVerification(true);
        ASSERT_TRUE(veskit::QZAppUtil::setTouchIDEnable(true));
        op().setSandBoxGestureLockWith(pattern({1, 2, 3, 6, 9}));
        ASSERT_TRUE(dispatch::waitForBackgroundWork());
        open();
    }
    void TearDown() override {
        // The count of wrong entries is the process's; leave it at nought for the next case.
        while (QZSetGestureCodeViewController::wrongEntries() != 0 && screen_) screen_->checkPassword("secret");
        GestureTest::TearDown();
    }
    void open(const std::string& name = "QZSetGestureCodeViewController") {
        screen_ = std::dynamic_pointer_cast<QZSetGestureCodeViewController>(ui::ClassRegistry::shared().create(name));
        ASSERT_TRUE(screen_);
        nav_ = std::make_shared<ui::NavigationController>(screen_);
        // The form is the navigation root, so a push on a right password becomes the new top.
        window_ = test::uitest::showInWindow(nav_);
        test::uitest::settle();
    }
    std::shared_ptr<ui::TextField> field() { return screen_->gesCodeView()->textFieldPassword(); }
    std::shared_ptr<ui::Button> next() { return screen_->gesCodeView()->btnNext(); }
    void enter(const std::string& password) {
        ASSERT_TRUE(test::uitest::tap(field()));
        // Clearing the text first lets the same field be reused across entries in a loop.
        field()->setText("");
        ASSERT_TRUE(test::uitest::type(field(), password));
        ASSERT_TRUE(test::uitest::tap(next()));
        test::uitest::settle();
    }

    std::shared_ptr<QZSetGestureCodeViewController> screen_;
    std::shared_ptr<ui::NavigationController> nav_;
};

TEST_F(ResetByPasswordTest, TheFieldIsASecureAsciiFieldOfAtMost32Characters) {
    EXPECT_TRUE(field()->isSecureTextEntry());
    EXPECT_EQ(field()->keyboardType(), ui::KeyboardType::ASCIICapable);
    EXPECT_EQ(field()->frame(), (ui::Rect{0, 10, 375, 50}));
    EXPECT_EQ(next()->frame(), (ui::Rect{20, 150, 335, 50}));
    ASSERT_TRUE(test::uitest::tap(field()));
    ASSERT_TRUE(test::uitest::type(field(), std::string(32, 'a')));
    EXPECT_EQ(field()->text().size(), 32u);
    (void)test::uitest::type(field(), "b");
    EXPECT_EQ(field()->text(), std::string(32, 'a'));
}

TEST_F(ResetByPasswordTest, TheButtonLooksEnabledOnlyWithTextAndAnEmptyFieldDoesNothing) {
    EXPECT_EQ(next()->backgroundColor(), ui::Color::rgb(221, 221, 221));
    // The grey button still takes the tap, yet an empty field pushes nothing.
    ASSERT_TRUE(test::uitest::tap(next()));  // grey, yet it takes the touch: nothing happens
    test::uitest::settle();
    EXPECT_EQ(nav_->topViewController(), screen_);
    ASSERT_TRUE(test::uitest::tap(field()));
    ASSERT_TRUE(test::uitest::type(field(), "x"));
    EXPECT_EQ(next()->backgroundColor(), ui::Color::rgb(78, 161, 255));
    EXPECT_TRUE(next()->isUserInteractionEnabled());
    field()->setText("");
    // Setting the text directly sends no editing event, so it is sent by hand to make the button
    // re-evaluate.
    field()->sendActionsForControlEvents(ui::ControlEventEditingChanged);
    EXPECT_EQ(next()->backgroundColor(), ui::Color::rgb(221, 221, 221));
    EXPECT_FALSE(next()->isUserInteractionEnabled());
}

TEST_F(ResetByPasswordTest, TheRightPasswordOpensTheSetScreenAndItsReturnRestoresTheMark) {
    store().setUnlockMarkStatus(1);
    test::LogCapture log(root() / "log");
    enter("secret");
    auto gesture = std::dynamic_pointer_cast<QZGraphUnlockViewController>(nav_->topViewController());
    ASSERT_TRUE(gesture);
    // A right password moves the mark from 1 to 4 and keeps 1 as the last status, which the return
    // button then restores.
    EXPECT_EQ(store().unlockMarkStatus(), 4);
    EXPECT_EQ(store().lastTimeUnlockStatus(), 1);
    // The typed password must never reach the log.
    EXPECT_EQ(log.text().find("secret"), std::string::npos);
    ASSERT_TRUE(test::uitest::tap(test::uitest::findById(window_, "returnBtn")));
    test::uitest::settle();
    EXPECT_EQ(store().unlockMarkStatus(), 1);
}

TEST_F(ResetByPasswordTest, AWrongPasswordShowsTheAlertAndKeepsTheText) {
    // Only an exact, case-sensitive match passes. Dropping or adding a character, or a trailing
    // space, each fail.
    const char* wrongs[] = {"Secret", "secre", "secret ", "secretx"};  // exact, case-sensitive
    test::LogCapture log(root() / "log");
    for (const char* wrong : wrongs) {
        enter(wrong);
        EXPECT_EQ(nav_->topViewController(), screen_) << wrong;
        EXPECT_EQ(field()->text(), wrong);
        EXPECT_TRUE(test::uitest::findByText("Wrong password")) << wrong;
        ASSERT_TRUE(test::uitest::tapText("OK"));
        test::uitest::settle();
        EXPECT_EQ(log.text().find(wrong), std::string::npos) << wrong;
    }
    EXPECT_EQ(QZSetGestureCodeViewController::wrongEntries(), 4);
    // The log notes the run of wrong entries by count, without the entries themselves.
    EXPECT_NE(log.text().find("wrong login password (4 in a row)"), std::string::npos);
    EXPECT_TRUE(store().gestureLockOpen());
    EXPECT_EQ(store().clientPassword(), "secret");
}

TEST_F(ResetByPasswordTest, TheFifthWrongPasswordEndsTheSession) {
    auto toLogin = count("notigicationPushToLogin");
    for (int i = 0; i < 4; ++i) {
        enter("wrong");
        ASSERT_TRUE(test::uitest::tapText("OK"));
        test::uitest::settle();
    }
    // Four wrong entries end nothing. The fifth posts the login notification, after the background
    // work that clears the flags has run.
    EXPECT_EQ(*toLogin, 0);
    enter("wrong");
    ASSERT_TRUE(dispatch::waitForBackgroundWork());
    EXPECT_EQ(*toLogin, 1);
    EXPECT_FALSE(store().clientPassword());
    EXPECT_FALSE(store().gestureLockOpen());
    EXPECT_FALSE(store().isSetFingerVerification());
    EXPECT_FALSE(veskit::QZAppUtil::touchIDEnable());
    EXPECT_FALSE(veskit::QZAppUtil::appLockPasscode());
    // Ending the session also resets the shared count to 0.
    EXPECT_EQ(QZSetGestureCodeViewController::wrongEntries(), 0);
}

TEST_F(ResetByPasswordTest, ARightPasswordStartsTheCountAgain) {
    enter("wrong");
    ASSERT_TRUE(test::uitest::tapText("OK"));
    test::uitest::settle();
    EXPECT_EQ(QZSetGestureCodeViewController::wrongEntries(), 1);
    enter("secret");
    EXPECT_EQ(QZSetGestureCodeViewController::wrongEntries(), 0);
}

// The live form stops typing at 32 characters; its alternative twin takes
// the entry as typed, and either checks exactly what its field holds.
TEST_F(ResetByPasswordTest, EachFormTypesAndChecksALongPasswordByItsOwnRule) {
    enum Outcome { Nothing, SetScreen, WrongAlert };
    const struct {
        const char* screen;
        std::size_t typed, stored, kept;
        Outcome outcome;
    } cases[] = {
        {"QZSetGestureCodeViewController", 0, 0, 0, Nothing},
        {"QZSetGestureCodeViewController", 1, 1, 1, SetScreen},
        {"QZSetGestureCodeViewController", 32, 32, 32, SetScreen},
        {"QZSetGestureCodeViewController", 33, 33, 32, WrongAlert},
        {"QZSetGestureCodeViewController", 33, 32, 32, SetScreen},
        {"QZSetGestureCodeViewController", 200, 200, 32, WrongAlert},
        {"QZSetGestureCodeViewController", 200, 32, 32, SetScreen},
        {"QZSetGestureCodeVeyViewController", 0, 0, 0, Nothing},
        {"QZSetGestureCodeVeyViewController", 1, 1, 1, SetScreen},
        {"QZSetGestureCodeVeyViewController", 32, 32, 32, SetScreen},
        {"QZSetGestureCodeVeyViewController", 33, 33, 33, SetScreen},
        {"QZSetGestureCodeVeyViewController", 33, 32, 33, WrongAlert},
        {"QZSetGestureCodeVeyViewController", 200, 200, 200, SetScreen},
        {"QZSetGestureCodeVeyViewController", 200, 32, 200, WrongAlert},
    };
    std::string password;
    // Each character is a base from the four-character string shifted by i % 7. For example, i = 1
    // gives 'Z'+1 = '[' and i = 2 gives '7'+2 = '9', so the prefixes are mixed and printable.
    for (std::size_t i = 0; i < 200; ++i) password += "aZ7$"[i % 4] + static_cast<char>(i % 7);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " typed " + std::to_string(c.typed) + " stored " +
                     std::to_string(c.stored));
        store().setClientPassword(password.substr(0, c.stored));
        store().setUnlockMarkStatus(1);
        open(c.screen);
        enter(password.substr(0, c.typed));
        // The live form keeps at most 32 characters. Typing 33 against a stored 33 then checks
        // only 32 and fails, while against a stored 32 it matches. The twin keeps all it is given,
        // so 33 typed against a stored 32 fails.
        EXPECT_EQ(field()->text(), password.substr(0, c.kept));
        // Both forms report the same 32-character limit, even though the twin's field holds longer
        // text.
        EXPECT_EQ(QZTextFieldRestrict::maxTextLength(*field()), 32u);
        const bool onSetScreen = nav_->topViewController() != screen_;
        EXPECT_EQ(onSetScreen, c.outcome == SetScreen);
        // Only a right password moves the mark from 1 to 4. A wrong one or an empty field leaves
        // it at 1.
        EXPECT_EQ(store().unlockMarkStatus(), c.outcome == SetScreen ? 4 : 1);
        EXPECT_EQ(test::uitest::findByText("Wrong password") != nullptr, c.outcome == WrongAlert);
        if (c.outcome == WrongAlert) {
            // The wrong-password alert is dismissed before the next case opens a new form.
            ASSERT_TRUE(test::uitest::tapText("OK"));
        }
        test::uitest::settle();
    }
}

}  // namespace
