// The bind phone screen: the number entry, the 60-second rule per user across
// numbers and screens, the code request and its replies, and how the screen
// treats the navigation stack and bar.
#include <gtest/gtest.h>

#include "ResetBindFixture.h"
#include "controllers/login/bindPhoneNumber/QZBindPhoneViewController.h"
#include "controllers/login/forgetPassword/getVerify/QZGetVerifyCodeViewController.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TextField.h"
#include "utility/time/QZTimeCalculate.h"

namespace {

using foundation::Value;
using recoverytest::json;
using recoverytest::kSendSmsPath;

// The helpers used below without a definition here (next, nextEnabled, noticeShows, hudShows,
// codeScreen, withCode, store, server_, navigation_) come with BindScreenFixture.
class BindPhoneScreenTest : public recoverytest::BindScreenFixture {
protected:
    // Each call builds a new stack of `below` plain view controllers with a new bind screen on
    // top, and replaces screen_. store() keeps its values from one call to the next, and the
    // 60-second tests rely on that.
    void open(bool onlyBack = false, int below = 1, std::uint64_t verifyType = 1) {
        std::vector<std::shared_ptr<ui::ViewController>> stack;
        for (int i = 0; i < below; ++i) stack.push_back(std::make_shared<ui::ViewController>());
        // The flags are set before the screen loads.
        screen_ = std::dynamic_pointer_cast<QZBindPhoneViewController>(
            ui::ClassRegistry::shared().create("QZBindPhoneViewController"));
        ASSERT_TRUE(screen_);
        screen_->setIsRegisted(false);
        screen_->setOnlyBack(onlyBack);
        // verifyType defaults to 1, and the code-request test later reads this value back from the
        // code screen.
        screen_->setVerifyType(verifyType);
        stack.push_back(screen_);
        showStack(stack);
    }
    void typeNumber(const std::string& text) {
        auto f = screen_->phoneNumberField();
        // The field is tapped only when it is not yet focused, so a second typeNumber call keeps
        // typing into the same field.
        if (!f->isFirstResponder()) {
            ASSERT_TRUE(test::uitest::tap(f));
        }
        // Characters go in one at a time, as from a keyboard, so the field's per-character filter
        // runs. The result of insertText is discarded because some characters, such as the space,
        // are expected to be refused.
        for (char c : text) (void)f->insertText(std::string(1, c));
        test::uitest::settle();
    }
};

// Next turns on only at eleven digits: "1380013" plus "800" makes ten, and the final "0" makes
// eleven, which turns the button the enabled blue rgb(78, 161, 255).
TEST_F(BindPhoneScreenTest, TheNumberEntryEnablesNextOnlyForAStrictMobileNumber) {
    open();
    EXPECT_EQ(screen_->title(), QZLocalizedString("QZBindPhoneViewController_bind_phoneNumber"));
    EXPECT_TRUE(shows("+86"));
    EXPECT_FALSE(nextEnabled());
    typeNumber("138 0013");  // the space is refused
    EXPECT_EQ(screen_->phoneNumberField()->text(), "1380013");
    EXPECT_FALSE(nextEnabled());
    typeNumber("800");
    EXPECT_FALSE(nextEnabled());  // ten digits
    typeNumber("0");
    EXPECT_TRUE(nextEnabled());
    EXPECT_EQ(screen_->nextBtn()->backgroundColor(), ui::Color::rgb(78, 161, 255));
    // Cutting it to five characters at once leaves the button as it was; a tap then says why.
    screen_->phoneNumberField()->setSelectedRange({5, 6});
    ASSERT_TRUE(screen_->phoneNumberField()->deleteBackward());
    EXPECT_EQ(screen_->phoneNumberField()->text(), "13800");
    test::uitest::settle();
    // Next stays enabled after the deletion, which shows that cutting the text does not switch the
    // button off. The tap then checks the number itself, shows the notice and sends no request.
    EXPECT_TRUE(nextEnabled());
    next();
    EXPECT_TRUE(noticeShows(QZLocalizedString("QZForgetPwd_Input_Correct_PhoneNumber")));
    EXPECT_TRUE(nextEnabled());
    EXPECT_TRUE(server_->requests().empty());
}

TEST_F(BindPhoneScreenTest, NumbersThatAreNoMainlandMobileNeverReachTheServer) {
    // Each number fails a different way: a second digit of 2, ten digits, twelve digits,
    // full-width digits, and a letter l in place of a 1. All must be stopped before any request is
    // made.
    for (const char* number : {"12800138000", "1380013800", "138001380001", "１３８００１３８０００", "13800l38000"}) {
        SCOPED_TRACE(number);
        open();
        screen_->phoneNumberField()->setText(number);
        next();
        EXPECT_TRUE(noticeShows(QZLocalizedString("QZForgetPwd_Input_Correct_PhoneNumber")));
        EXPECT_EQ(navigation_->topViewController(), screen_);
    }
    EXPECT_TRUE(server_->requests().empty());
}

TEST_F(BindPhoneScreenTest, TheCodeRequestSendsItsBodyAndOpensTheCodeScreen) {
    open(false, 1, 1);
    // Code 10 with a userId is the success reply. The number is set with blanks around it to show
    // that they are trimmed before it is sent.
    server_->on("POST", kSendSmsPath, json(R"({"code":10,"data":{"userId":"1001"}})"));
    screen_->phoneNumberField()->setText("  13912345678 ");
    next();
    auto seen = server_->requests(kSendSmsPath);
    ASSERT_EQ(seen.size(), 1u);
    auto body = Value::fromJson(seen.front().body).value_or(Value());
    // The body holds exactly two keys, and isRegisted must be a JSON boolean, not the text "false"
    // or a number.
    EXPECT_EQ(body.count(), 2u);
    EXPECT_EQ(body["phoneNum"], Value("13912345678"));
    EXPECT_TRUE(body["isRegisted"].isBool());
    EXPECT_EQ(body["isRegisted"], Value(false));
    auto code = codeScreen();
    ASSERT_TRUE(code);
    EXPECT_EQ(code->phoneNumber(), "13912345678");
    EXPECT_EQ(code->countNum(), 60);
    EXPECT_FALSE(code->isRegisted());
    EXPECT_EQ(code->verifyType(), 1u);
    // A successful request stores the current clock text as the count record time, and later
    // screens measure their wait from it.
    EXPECT_EQ(store().countRecordTime(), QZTimeCalculate::sharedInstance().getCurrentTime());
}

// The wait is stored per client user, not per number or screen. 15 seconds later a new screen with
// a new number skips the request and opens the code screen with 60 - 15 = 45. At 15 + 45 = 60
// seconds a request is sent again, so exactly 60 seconds no longer counts as inside the wait.
TEST_F(BindPhoneScreenTest, WithinAMinuteOfTheUsersLastRequestNoCodeIsRequested) {
    server_->on("POST", kSendSmsPath, json(R"({"code":10,"data":{"userId":"1001"}})"));
    open();
    screen_->phoneNumberField()->setText("13912345678");
    next();
    ASSERT_EQ(server_->requests(kSendSmsPath).size(), 1u);
    // 15 seconds later, another number, another screen: the code screen with 45 seconds.
    test::uitest::advance(15);
    open();
    screen_->phoneNumberField()->setText("13700001111");
    next();
    EXPECT_EQ(server_->requests(kSendSmsPath).size(), 1u);
    ASSERT_TRUE(codeScreen());
    EXPECT_EQ(codeScreen()->countNum(), 45);
    EXPECT_EQ(codeScreen()->phoneNumber(), "13700001111");
    // Exactly 60 seconds after the stored time a new code is requested.
    test::uitest::advance(45);
    open();
    screen_->phoneNumberField()->setText("13700001111");
    next();
    EXPECT_EQ(server_->requests(kSendSmsPath).size(), 2u);
    // Another user has a minute of their own.
    store().setClientUserId(std::string("2002"));
    server_->on("POST", kSendSmsPath, json(R"({"code":10,"data":{"userId":"2002"}})"));
    open();
    screen_->phoneNumberField()->setText("13700001111");
    next();
    EXPECT_EQ(server_->requests(kSendSmsPath).size(), 3u);
}

TEST_F(BindPhoneScreenTest, AClockSetBackCountsAsNoTimePassed) {
    // A negative argument moves the stored time one hour into the future, so the elapsed time is
    // negative. The screen treats this as no time passed: it sends no request and opens the code
    // screen with the full 60.
    store().setCountRecordTime(QZTimeCalculate::sharedInstance().getTheTimeBeforeCurrentTime(-3600));
    open();
    screen_->phoneNumberField()->setText("13912345678");
    next();
    EXPECT_TRUE(server_->requests().empty());
    ASSERT_TRUE(codeScreen());
    EXPECT_EQ(codeScreen()->countNum(), 60);
}

TEST_F(BindPhoneScreenTest, RepliesWithoutAUserIdOrRefusedKeepTheirOwnCourse) {
    // 10 without a user id: the code screen with 60, but no time stored.
    for (const char* reply : {R"({"code":10})", R"({"code":10,"data":"x"})", R"({"code":10,"data":{"userId":""}})"}) {
        SCOPED_TRACE(reply);
        // The time is cleared before each row, so a time stored by an earlier row cannot shorten
        // this row's count.
        store().setCountRecordTime(std::nullopt);
        server_->on("POST", kSendSmsPath, json(reply));
        open();
        screen_->phoneNumberField()->setText("13912345678");
        next();
        ASSERT_TRUE(codeScreen());
        EXPECT_EQ(codeScreen()->countNum(), 60);
        EXPECT_FALSE(store().countRecordTime());
        EXPECT_EQ(store().clientUserId(), "1001");
    }
    // Each mapped code shows its localized text with the code added by withCode. Only 92 uses a
    // HUD; the others show a notice. Code 36 has no mapping, so the server's msg is shown with the
    // code in brackets.
    const recoverytest::CodeRefusal cases[] = {
        {30, withCode("QZLoginViewController_companyCode_no_exit", 30), false},
        {32, withCode("QZErrorInvalidTokenHandler_accunt_forbidden", 32), false},
        {33, withCode("QZForgetPwd_User_Not_Exist", 33), false},
        {34, withCode("QZLoginViewController_count_locked", 34), false},
        {37, withCode("QZForgetPwd_Input_PhoneNumber_NotFound", 37), false},
        {53, withCode("QZForgetPwd_MessageFailedToSend", 53), false},
        {54, withCode("QZForgetPwd_TooManyTimesToGetVerificationcode", 54), false},
        {57, withCode("QZBindPhoneViewController_bind_bound", 57), false},
        {90, withCode("QZLoginViewController_device_state_error", 90), false},
        {92, withCode("QZLoginViewController_device_binding_much", 92), true},
        {36, "number taken(36)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Every row sends the same msg, which shows that the mapped codes ignore it in favour of
        // their own text.
        server_->on("POST", kSendSmsPath, json(R"({"code":)" + std::to_string(c.code) + R"(,"msg":"number taken"})"));
        open();
        screen_->phoneNumberField()->setText("13912345678");
        next();
        EXPECT_TRUE(c.hud ? hudShows(c.shown) : noticeShows(c.shown));
        EXPECT_EQ(navigation_->topViewController(), screen_);
        EXPECT_TRUE(nextEnabled());
    }
    // A failed transfer.
    test::ScriptedReply broken;
    // A status of 500 fails the transfer itself, so the HUD shows the connect-error text with
    // -1011 and not a reply code, and Next is enabled again for another try.
    broken.status = 500;
    server_->on("POST", kSendSmsPath, broken);
    open();
    screen_->phoneNumberField()->setText("13912345678");
    next();
    EXPECT_TRUE(hudShows(withCode("QZRequest_server_connect_error", -1011)));
    EXPECT_TRUE(nextEnabled());
}

// With one screen below, the stack of two is left as it is. With three below, four in all, and
// onlyBack false, the screen trims the stack to two and stays on top. With onlyBack true all four
// remain.
TEST_F(BindPhoneScreenTest, TheStackIsTrimmedOnlyFromThreeScreensAndOnlyWithoutOnlyBack) {
    open(false, 1);
    EXPECT_EQ(navigation_->viewControllers().size(), 2u);
    open(false, 3);
    ASSERT_EQ(navigation_->viewControllers().size(), 2u);
    EXPECT_EQ(navigation_->viewControllers().back(), screen_);
    open(true, 3);
    EXPECT_EQ(navigation_->viewControllers().size(), 4u);
}

TEST_F(BindPhoneScreenTest, LeavingHidesTheBarUnlessOnlyBack) {
    for (bool onlyBack : {false, true}) {
        SCOPED_TRACE(onlyBack);
        open(onlyBack, 1);
        // The bar is shown by hand before the pop, so the check sees only the change the leaving
        // screen makes: hidden when onlyBack is false, left shown when it is true.
        navigation_->setNavigationBarHidden(false, false);
        navigation_->popViewControllerAnimated(false);
        test::uitest::settle();
        EXPECT_EQ(navigation_->isNavigationBarHidden(), !onlyBack);
    }
}

}  // namespace
