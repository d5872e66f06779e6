// The SMS login code of the live login screen: the request, the answers, and
// the 60-second countdown on the get-code button, on the manual clock.
#include <gtest/gtest.h>

#include "LoginFlowFixture.h"
#include "controllers/login/QZLoginButton.h"
#include "platform/dispatch/RunLoop.h"
#include "utility/time/QZTimeCalculate.h"

namespace {

using foundation::Value;
using logintest::kSmsPath;

class SmsLoginCodeTest : public logintest::LoginFlowFixture {
protected:
    // The language is fixed before any screen is built, so countdown titles come out as the bare
    // count, such as "59S", with no localized text after it (compare the language test).
    void SetUp() override {
        LoginFlowFixture::SetUp();
        store().setUserLanguageSwitch(std::string("3"));  // English
    }
    // A screen in SMS mode with a mobile number in the user-name row.
    void showInSmsMode(const std::string& number = "13800138000") {
        // Clearing the stored phone number keeps an earlier number out of the user-name row, so
        // the request carries the number typed below.
        store().setUserPhoneNumber(std::nullopt);
        showRecorded();
        // The mode chooser runs only when the screen is not in phone mode, so a screen already in
        // SMS mode is left as it is.
        if (!screen_->isLoginByPhone()) screen_->loginMethondChoose(nullptr);
        // The mode change settles before typing; an empty number skips typing, which the
        // empty-number test relies on.
        test::uitest::settle();
        if (!number.empty()) enter(screen_->userNameTextField(), number);
    }
    // Asks for a code, answered with this body; waits for the answer.
    void askForCode(const std::string& replyBody) {
        // Requests pile up across rounds of a loop, so the count taken here lets the later
        // ASSERT_GT prove that this call sent a new request.
        const auto before = server_->requests(kSmsPath).size();
        server_->on("POST", kSmsPath, reply(replyBody));
        screen_->requestSMGCode();
        // requestsAwaited reaching zero means the reply was handled; draining the main loop then
        // runs what the handler posted before the test reads the screen.
        ASSERT_TRUE(runUntil([&] { return screen_->requestsAwaited() == 0; }));
        ASSERT_GT(server_->requests(kSmsPath).size(), before);
        dispatch::mainloop::drain();
    }
    // buttonFree() is false while the countdown holds the get-code button.
    std::string title() const { return screen_->verCodeButton()->title(); }
    bool buttonFree() const { return screen_->verCodeButton()->isUserInteractionEnabled(); }
};

TEST_F(SmsLoginCodeTest, ACodeForAKnownNumberStartsTheCountdownAtOnceAndItEndsAfterAMinute) {
    showInSmsMode();
    // A code 10 reply with a user id is the accepted case: the body must carry the typed number
    // and isRegisted true, and the store takes the id and the current time as the countdown start.
    askForCode(R"({"code":10,"data":{"userId":"u55"}})");
    auto body = Value::fromJson(server_->requests(kSmsPath).front().body).value_or(Value());
    EXPECT_EQ(body["phoneNum"], Value("13800138000"));
    EXPECT_EQ(body["isRegisted"], Value(true));
    EXPECT_EQ(store().clientUserId(), std::optional<std::string>("u55"));
    EXPECT_EQ(store().countCerRecordTime(), std::optional<std::string>(QZTimeCalculate::sharedInstance().getCurrentTime()));

    advance(std::chrono::seconds(0));  // the first tick comes on the next pass of the loop
    EXPECT_EQ(title(), "59S");
    EXPECT_FALSE(buttonFree());
    // The count starts at 60 and the first tick gives 59, so 58 more seconds leave 1 and one more
    // second reaches 0, where the timer is gone and the button is free again.
    advance(std::chrono::seconds(58));
    EXPECT_EQ(title(), "1S");
    EXPECT_TRUE(screen_->countDownTimer());
    advance(std::chrono::seconds(1));
    EXPECT_EQ(title(), QZLocalizedString("QZForgetPwd_RecaptureVerifycationCode"));
    EXPECT_TRUE(buttonFree());
    EXPECT_FALSE(screen_->countDownTimer());
    EXPECT_EQ(screen_->secondsCountDown(), 0);
}

TEST_F(SmsLoginCodeTest, OtherLanguagesFollowTheCountWithTheirCountdownText) {
    store().setUserLanguageSwitch(std::string("1"));
    // countDownTitle reads the language switch on each call; with "1" it appends the count-down
    // text, and the EXPECT_NE below keeps this check from passing on an empty string.
    EXPECT_EQ(QZLoginViewController2010::countDownTitle(59), "59S" + QZLocalizedString("QZForgetPwd_Count_Down"));
    EXPECT_NE(QZLocalizedString("QZForgetPwd_Count_Down"), "");
    store().setUserLanguageSwitch(std::string("3"));
    EXPECT_EQ(QZLoginViewController2010::countDownTitle(59), "59S");
}

TEST_F(SmsLoginCodeTest, ACodeReplyWithoutAUserIdChangesNothing) {
    // Each body lacks a usable user id in its own way: no data, empty data, an empty id, data that
    // is not an object, a null id.
    for (const char* body : {R"({"code":10})", R"({"code":10,"data":{}})", R"({"code":10,"data":{"userId":""}})",
                             R"({"code":10,"data":"u55"})", R"({"code":10,"data":{"userId":null}})"}) {
        SCOPED_TRACE(body);
        // Seeding "before" each round lets any write to the stored user id show up as a failure.
        store().setClientUserId(std::string("before"));
        showInSmsMode();
        askForCode(body);
        // One second is enough to see the first tick if a countdown had wrongly started.
        advance(std::chrono::seconds(1));
        EXPECT_TRUE(buttonFree());
        EXPECT_EQ(title(), QZLocalizedString("QZForgetPwd_GetVerifycationCode"));
        EXPECT_FALSE(screen_->countDownTimer());
        EXPECT_EQ(store().clientUserId(), std::optional<std::string>("before"));
        EXPECT_FALSE(store().countCerRecordTime());
    }
}

// withCode pairs the mapped localized text with the code in parentheses; 37 shows its mapped text
// despite its msg, while 99 has no mapping and shows the server's msg, giving "busy(99)".
TEST_F(SmsLoginCodeTest, RefusalsShowTheirTextWithTheCode) {
    const struct {
        const char* reply;
        std::string shown;
    } cases[] = {
        {R"({"code":30})", withCode("QZLoginViewController_companyCode_no_exit", 30)},
        {R"({"code":32})", withCode("QZErrorInvalidTokenHandler_accunt_forbidden", 32)},
        {R"({"code":37,"msg":"ignored"})", withCode("QZForgetPwd_Input_PhoneNumber_NotFound", 37)},
        {R"({"code":54})", withCode("QZForgetPwd_TooManyTimesToGetVerificationcode", 54)},
        {R"({"code":90})", withCode("QZLoginViewController_device_state_error", 90)},
        {R"({"code":92})", withCode("QZLoginViewController_device_binding_much", 92)},
        {R"({"code":99,"msg":"busy"})", "busy(99)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        showInSmsMode();
        askForCode(c.reply);
        EXPECT_TRUE(shows(c.shown));
        EXPECT_TRUE(buttonFree());
        EXPECT_FALSE(screen_->countDownTimer());
    }
}

TEST_F(SmsLoginCodeTest, AnEmptyNumberOrAFailedRequestSaysSo) {
    // An empty number must stop the screen before the network, so no SMS request may be recorded.
    showInSmsMode("");
    screen_->requestSMGCode();
    test::uitest::settle();
    EXPECT_TRUE(shows(QZLocalizedString("QZLoginViewController_login_phone_number_cannot_nil")));
    EXPECT_TRUE(server_->requests(kSmsPath).empty());

    // A reply body that is not JSON stands for a failed request.
    test::ScriptedReply broken;
    broken.body = "not json";
    showInSmsMode();
    const auto before = server_->requests(kSmsPath).size();
    server_->on("POST", kSmsPath, broken);
    screen_->requestSMGCode();
    ASSERT_TRUE(runUntil([&] { return screen_->requestsAwaited() == 0; }));
    ASSERT_GT(server_->requests(kSmsPath).size(), before);
    test::uitest::settle();
    // Only the prefix, the connection-error text plus "(", is matched, since the code inside the
    // parentheses is not pinned here; rfind(..., 0) == 0 is a starts-with test.
    bool failureShown = false;
    for (const auto& text : shownTexts())
        failureShown |= text.rfind(QZLocalizedString("QZRequest_server_connect_error") + "(", 0) == 0;
    EXPECT_TRUE(failureShown);
    EXPECT_TRUE(buttonFree());
}

// Traced: 20 seconds after the request the running count shows 39, while a new screen computes 60
// minus 20 elapsed = 40 from the stored time, then ticks to 39.
TEST_F(SmsLoginCodeTest, TheRebuiltRowGoesOnFromTheStoredTimeAndNeverShowsMoreThanSixty) {
    showInSmsMode();
    askForCode(R"({"code":10,"data":{"userId":"u55"}})");
    advance(std::chrono::seconds(20));
    EXPECT_EQ(title(), "39S");  // the running count took its first second at once

    // A new screen rebuilds the row from the stored time.
    showInSmsMode();
    EXPECT_EQ(title(), "40S");
    EXPECT_FALSE(buttonFree());
    advance(std::chrono::seconds(1));
    EXPECT_EQ(title(), "39S");

    // A clock set back after the request: no more than 60 seconds to wait.
    store().setCountCerRecordTime(std::string("2999-01-01 00:00:00"));
    showInSmsMode();
    EXPECT_EQ(title(), "60S");
    EXPECT_EQ(screen_->secondsCountDown(), 60);

    // A request more than a minute ago leaves the button free.
    store().setCountCerRecordTime(std::string("2000-01-01 00:00:00"));
    showInSmsMode();
    EXPECT_TRUE(buttonFree());
    EXPECT_FALSE(screen_->countDownTimer());
}

}  // namespace
