// The gesture reset by login password: the form's field and button, the
// right password on to the set screen, the wrong one's alert and the fifth
// wrong one's end of the session.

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

namespace {

using namespace gesturetest;

class ResetByPasswordTest : public GestureTest {
protected:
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
    void open() {
        screen_ = std::dynamic_pointer_cast<QZSetGestureCodeViewController>(
            ui::ClassRegistry::shared().create("QZSetGestureCodeViewController"));
        ASSERT_TRUE(screen_);
        nav_ = std::make_shared<ui::NavigationController>(screen_);
        window_ = test::uitest::showInWindow(nav_);
        test::uitest::settle();
    }
    std::shared_ptr<ui::TextField> field() { return screen_->gesCodeView()->textFieldPassword(); }
    std::shared_ptr<ui::Button> next() { return screen_->gesCodeView()->btnNext(); }
    void enter(const std::string& password) {
        ASSERT_TRUE(test::uitest::tap(field()));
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
    ASSERT_TRUE(test::uitest::tap(next()));  // grey, yet it takes the touch: nothing happens
    test::uitest::settle();
    EXPECT_EQ(nav_->topViewController(), screen_);
    ASSERT_TRUE(test::uitest::tap(field()));
    ASSERT_TRUE(test::uitest::type(field(), "x"));
    EXPECT_EQ(next()->backgroundColor(), ui::Color::rgb(78, 161, 255));
    EXPECT_TRUE(next()->isUserInteractionEnabled());
    field()->setText("");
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
    EXPECT_EQ(store().unlockMarkStatus(), 4);
    EXPECT_EQ(store().lastTimeUnlockStatus(), 1);
    EXPECT_EQ(log.text().find("secret"), std::string::npos);
    ASSERT_TRUE(test::uitest::tap(test::uitest::findById(window_, "returnBtn")));
    test::uitest::settle();
    EXPECT_EQ(store().unlockMarkStatus(), 1);
}

TEST_F(ResetByPasswordTest, AWrongPasswordShowsTheAlertAndKeepsTheText) {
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
    EXPECT_EQ(*toLogin, 0);
    enter("wrong");
    ASSERT_TRUE(dispatch::waitForBackgroundWork());
    EXPECT_EQ(*toLogin, 1);
    EXPECT_FALSE(store().clientPassword());
    EXPECT_FALSE(store().gestureLockOpen());
    EXPECT_FALSE(store().isSetFingerVerification());
    EXPECT_FALSE(veskit::QZAppUtil::touchIDEnable());
    EXPECT_FALSE(veskit::QZAppUtil::appLockPasscode());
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

}  // namespace
