// The plain login screen's requests against the loopback server: the
// company-code check before a login or an SMS code, the SMS code and its
// attempt counter, the answers to every result code, the push tokens, and
// replies that do not read.
#include <gtest/gtest.h>

#include "PlainLoginFixture.h"
#include "common/QZAppStatus.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Window.h"

namespace {

using foundation::Value;
using logintest::kLoginPath;
using logintest::kLookupPath;
using logintest::kPhoneLoginPath;
using logintest::kSmsPath;

// Every test starts with a lookup reply that confirms the company code, unless the test installs
// another reply.
class PlainLoginRequestTest : public logintest::PlainLoginFixture {
protected:
    void SetUp() override {
        PlainLoginFixture::SetUp();
        // Each test here uses language switch "3". The result-code test also repeats its cases
        // under "1".
        store().setUserLanguageSwitch(std::string("3"));
        // The serverUrl is padded with spaces on both sides. The stored address is later checked
        // to equal baseUrl exactly, without the spaces.
        server_->on("POST", kLookupPath, reply(R"({"code":"10","serverUrl":" )" + server_->baseUrl() + R"( ","orgCode":"ACME"})"));
    }
    // A body that is not JSON gives an empty Value instead of failing.
    Value body(const test::RecordedRequest& request) const { return Value::fromJson(request.body).value_or(Value()); }
    // A screen whose company code is confirmed (stored), in the mode asked.
    void ready(bool sms) {
        // A stored company code counts as confirmed, so a login from this screen goes out without
        // a company-code check first.
        store().setLoginCompanyCode(std::string("acme"));
        showPlain();
        if (sms) toSmsMode();
    }
    // Answers the next login with `replyBody` and waits for it.
    void loginWith(const std::string& replyBody, bool sms, const std::string& user = "demo",
                   const std::string& password = "pw") {
        // The reply goes on the SMS login path or the password login path, depending on the mode.
        server_->on("POST", sms ? kPhoneLoginPath : kLoginPath, reply(replyBody));
        // Both rows are emptied first, so values typed in an earlier loop iteration do not remain.
        o().userNameTextField->setText("");
        o().passwdTextField->setText("");
        enter(o().userNameTextField, user);
        enter(o().passwdTextField, password);
        plainLoginAndWait();
    }
};

TEST_F(PlainLoginRequestTest, AnUnconfirmedCodeSendsTheCheckFirstThenTheLoginWithTheSameValues) {
    showPlain();
    // Leaving the company field checks the code; refused, it stays unconfirmed.
    server_->on("POST", kLookupPath, reply(R"({"code":"30"})"));
    // Typing the code and leaving the field triggers a check; it is answered with code 30.
    enter(o().companyCodeTextField, "ac me");
    waitForAnswers();
    EXPECT_FALSE(plain_->isRightCompanyCode());
    ASSERT_EQ(server_->requests(kLookupPath).size(), 1u);
    server_->on("POST", kLookupPath, reply(R"({"code":"10","serverUrl":" )" + server_->baseUrl() + R"( ","orgCode":"ACME"})"));
    enter(o().userNameTextField, "demo");
    enter(o().passwdTextField, "pw");
    server_->on("POST", kLoginPath, reply(R"({"code":"33"})"));
    // With the code unconfirmed, the login sends the check first and sets the re-request flag. The
    // login itself waits for the check's answer.
    plain_->requestLogin();
    EXPECT_TRUE(plain_->isReRequestURLCloud());
    EXPECT_TRUE(server_->requests(kLoginPath).empty());
    waitForAnswers();
    // The first wait can end between the check and the login, so this loop also waits until the
    // login has gone out and been answered.
    ASSERT_TRUE(runUntil([&] { return !server_->requests(kLoginPath).empty() && plain_->requestsAwaited() == 0; }));
    test::uitest::settle();
    const auto checks = server_->requests(kLookupPath);
    ASSERT_EQ(checks.size(), 2u);
    // The space typed into the company code is not part of the code sent, and the body has exactly
    // three keys.
    EXPECT_EQ(body(checks[1])["orgCode"], Value("acme"));
    EXPECT_EQ(body(checks[1]).asDict()->size(), 3u);
    // The address from the lookup is stored in user defaults with its padding spaces removed.
    EXPECT_EQ(foundation::UserDefaults::standardUserDefaults().objectForKey("__IPTextField").stringValue(),
              server_->baseUrl());
    // The directory's code is shown, the typed one stored.
    EXPECT_EQ(o().companyCodeTextField->text(), "ACME");
    EXPECT_EQ(store().loginCompanyCode(), std::optional<std::string>("acme"));
    EXPECT_FALSE(plain_->isReRequestURLCloud());
    const auto logins = server_->requests(kLoginPath);
    ASSERT_EQ(logins.size(), 1u);
    const Value sent = body(logins[0]);
    // topic carries the VoIP token ("d4e5f6") and topic2 the push token ("a1b2c3"), as the
    // push-token test sets them.
    EXPECT_EQ(sent.asDict()->size(), 10u);
    EXPECT_EQ(sent["loginName"], Value("demo"));
    EXPECT_EQ(sent["orgCode"], Value("acme"));
    EXPECT_EQ(sent["loginPass"], Value("pw"));
    EXPECT_EQ(sent["topic"], Value("d4e5f6"));
    EXPECT_EQ(sent["topic2"], Value("a1b2c3"));
    EXPECT_EQ(sent["device"].asDict()->size(), 8u);
    // Code 33 is answered with the wrong-user-name message.
    EXPECT_TRUE(shows(QZLocalizedString("QZLoginViewController_input_wrong_username")));
}

TEST_F(PlainLoginRequestTest, AnSmsCodeChecksFirstCode30SendsNoSmsAndACorrectedCodeSendsBoth) {
    showPlain();
    toSmsMode();
    server_->on("POST", kLookupPath, reply(R"({"code":"30"})"));
    server_->on("POST", kSmsPath, reply(R"({"code":10,"data":{"userId":"u5"}})"));
    // setText does not end editing, so no check goes out before the SMS button is used.
    o().companyCodeTextField->setText("nope");
    enter(o().userNameTextField, "13800138000");
    // With the code unconfirmed, asking for an SMS code sends the check first. Code 30 stops the
    // SMS but keeps its waiting flag set.
    plain_->getCerMethond();
    waitForAnswers();
    EXPECT_EQ(server_->requests(kLookupPath).size(), 1u);
    EXPECT_TRUE(server_->requests(kSmsPath).empty());
    EXPECT_TRUE(shows(QZLocalizedString("QZLoginViewController_companyCode_no_exit")));
    EXPECT_TRUE(plain_->isRequestVerCode());

    server_->on("POST", kLookupPath, reply(R"({"code":"10"})"));
    // With the flag still set, a check answered with code 10 goes on to send the SMS request.
    plain_->getCerMethond();
    waitForAnswers();
    ASSERT_EQ(server_->requests(kSmsPath).size(), 1u);
    const Value sent = body(server_->requests(kSmsPath)[0]);
    EXPECT_EQ(sent["phoneNum"], Value("13800138000"));
    EXPECT_EQ(sent["isRegisted"], Value(true));
    // The userId from the SMS reply is stored.
    EXPECT_EQ(store().clientUserId(), std::optional<std::string>("u5"));
    // Advancing by zero fires the countdown's first tick: the button reads "59S" and is disabled.
    advance(std::chrono::seconds(0));
    EXPECT_EQ(plain_->getVerCodeBtn()->currentTitle(), "59S");
    EXPECT_FALSE(plain_->getVerCodeBtn()->isUserInteractionEnabled());
}

TEST_F(PlainLoginRequestTest, ACheckFailingInTransportDropsTheWaitingSmsRequest) {
    showPlain();
    toSmsMode();
    // closeConnection makes the check fail in transport rather than return a code.
    test::ScriptedReply broken;
    broken.closeConnection = true;
    server_->on("POST", kLookupPath, broken);
    o().companyCodeTextField->setText("acme");
    enter(o().userNameTextField, "13800138000");
    plain_->getCerMethond();
    waitForAnswers();
    // The transport failure clears the waiting SMS flag and leaves the code unconfirmed.
    EXPECT_FALSE(plain_->isRequestVerCode());
    EXPECT_FALSE(plain_->isRightCompanyCode());
    EXPECT_TRUE(shows(QZLocalizedString("QZRequest_server_connect_error")));
    // A later successful check sends no SMS request.
    server_->on("POST", kLookupPath, reply(R"({"code":"10"})"));
    // Because the flag was cleared, a later successful check does not send an SMS request.
    plain_->requestCheckTheServer();
    waitForAnswers();
    EXPECT_TRUE(server_->requests(kSmsPath).empty());
}

TEST_F(PlainLoginRequestTest, SmsRepliesShowTheirTextsAndAListForDataChangesNothing) {
    const struct {
        const char* reply;
        std::string shown;
    } cases[] = {
        {R"({"code":30})", QZLocalizedString("QZLoginViewController_companyCode_no_exit")},
        {R"({"code":92})", QZLocalizedString("QZLoginViewController_device_binding_much")},
        {R"({"code":77,"msg":"busy"})", "busy"},
        {R"({"code":10,"data":["u5"]})", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        store().setClientUserId(std::string("before"));
        ready(true);
        enter(o().userNameTextField, "13800138000");
        server_->on("POST", kSmsPath, reply(c.reply));
        plain_->getCerMethond();
        waitForAnswers();
        if (!c.shown.empty()) {
            EXPECT_TRUE(shows(c.shown));
        }
        EXPECT_EQ(store().clientUserId(), std::optional<std::string>("before"));
        EXPECT_TRUE(plain_->getVerCodeBtn()->isUserInteractionEnabled());
        EXPECT_FALSE(plain_->heldCountDownTimer());
        // Three seconds pass so the HUD from this case is gone before the next case checks what is
        // shown.
        test::uitest::advance(3);
    }
}

TEST_F(PlainLoginRequestTest, FiveCode55RepliesFreeTheButtonAtTheFifthAndASixthLoginWaitsForANewCode) {
    ready(true);
    enter(o().userNameTextField, "13800138000");
    server_->on("POST", kSmsPath, reply(R"({"code":10,"data":{"userId":"u5"}})"));
    plain_->getCerMethond();
    waitForAnswers();
    // Starts the countdown, so the timer is held while the wrong-code replies come in.
    advance(std::chrono::seconds(0));
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        loginWith(R"({"code":"55","msg":"server text"})", true, "13800138000", "111111");
        EXPECT_TRUE(shows(QZLocalizedString("QZForgetPwd_VerifyCodeIncorrect")));
        EXPECT_FALSE(shows("server text"));
        // For the first four wrong-code replies the button stays locked and the timer is kept. The
        // fifth reply frees the button and drops the timer.
        EXPECT_EQ(plain_->getVerCodeBtn()->isUserInteractionEnabled(), i == 5);
        EXPECT_EQ(static_cast<bool>(plain_->heldCountDownTimer()), i < 5);
    }
    EXPECT_EQ(plain_->getVerCodeBtn()->currentTitle(), QZLocalizedString("QZForgetPwd_RecaptureVerifycationCode"));
    test::uitest::advance(3);
    const auto sent = server_->requests(kPhoneLoginPath).size();
    enter(o().passwdTextField, "222222");
    // A sixth login after five wrong codes is not sent; the too-many-times message is shown
    // instead.
    plain_->requestLogin();
    test::uitest::settle();
    EXPECT_EQ(server_->requests(kPhoneLoginPath).size(), sent);
    EXPECT_TRUE(shows(QZLocalizedString("QZForgetPwd_InputWrongVerifyCodeTooManyTimes")));
    // A new code allows five replies again.
    plain_->getCerMethond();
    waitForAnswers();
    // After a new code is requested, the counter reads 1, and a login is sent again.
    EXPECT_EQ(plain_->requestWrongTime(), 1);
    loginWith(R"({"code":"55"})", true, "13800138000", "333333");
    EXPECT_EQ(server_->requests(kPhoneLoginPath).size(), sent + 1);
}

TEST_F(PlainLoginRequestTest, EveryResultCodeHasItsAnswerAndTheServersTextIsNeverShown) {
    const auto text = [](const char* key) { return QZLocalizedString(key); };
    const struct {
        const char* reply;
        std::string shown;
        // Code 31 with a count of 0, or with no count, shows the locked alert, and a count of 2
        // shows the wrong-password alert. A count of 1 builds a HUD text from a header, the number
        // and a footer.
        bool alert;  // a system alert instead of a HUD
    } cases[] = {
        {R"({"code":"31","count":"0","msg":"m"})", text("QZLoginViewController_count_locked"), true},
        {R"({"code":"31","msg":"m"})", text("QZLoginViewController_count_locked"), true},
        {R"({"code":"31","count":"2"})", text("QZLoginViewController_input_wrong_passord"), true},
        {R"({"code":"31","count":"1"})",
         text("QZLoginViewController_password_error_header") + "1" + text("QZLoginViewController_password_error_footer_one"),
         false},
        {R"({"code":"32","msg":"m"})", text("QZLoginViewController_account_not_allow"), false},
        {R"({"code":"100011"})", text("QZLoginViewController_account_not_allow"), false},
        {R"({"code":"40","msg":"m"})", "设备状态异常，请联系管理员", false},
        {R"({"code":"999","msg":"m"})", "您的账号无登录权限", false},
        {R"({"code":"91","msg":"m"})", text("QZLoginViewController_device_already_binding"), false},
        {R"({"code":"92"})", text("QZLoginViewController_device_binding_much"), false},
        {R"({"code":"35"})", text("QZRequest_server_connect_error"), false},
        {R"({"code":"12345","msg":"m"})", text("QZRequest_server_connect_error"), false},
    };
    // Each case runs under language switch "3" and then "1", and must give the same answers.
    for (const char* language : {"3", "1"}) {
        store().setUserLanguageSwitch(std::string(language));
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(language) + c.reply);
            ready(false);
            loginWith(c.reply, false);
            EXPECT_TRUE(shows(c.shown)) << c.shown;
            // The server's msg "m" is never shown on the login path.
            EXPECT_FALSE(shows("m"));
            EXPECT_EQ(test::uitest::findAll<ui::AlertView>(ui::Window::keyWindow()).empty(), !c.alert);
            // No failing code moves the app to the Home status or leaves a session token.
            EXPECT_NE(QZAppStatusStore::current(), QZAppStatus::Home);
            EXPECT_TRUE(store().sessionToken().empty());
            test::uitest::advance(3);
            // Alerts are removed so the next case's alert count starts from zero.
            for (const auto& alert : test::uitest::findAll<ui::AlertView>(ui::Window::keyWindow()))
                alert->removeFromSuperview();
        }
    }
}

TEST_F(PlainLoginRequestTest, ThePushTokenIsTestedBeforeTheVoipTokenAndUnknownReachabilityLetsTheLoginGo) {
    // With reachability Unknown, the login is still allowed to go out once both tokens are
    // present.
    net::Reachability::shared().setNetworkStatus(net::ReachabilityStatus::Unknown);
    ready(false);
    store().setPushToken(std::nullopt);
    store().setVoipToken(std::nullopt);
    enter(o().userNameTextField, "demo");
    enter(o().passwdTextField, "pw");
    plain_->requestLogin();
    test::uitest::settle();
    // The missing push token is reported first, with a ",(push)" suffix, and the request style
    // stays login.
    EXPECT_TRUE(shows(QZLocalizedString("QZLoginViewController_alert_no_net") + ",(push)"));
    EXPECT_EQ(plain_->requestStyle(), QZLoginViewController::kStyleLogin);
    test::uitest::advance(3);
    store().setPushToken(std::string("a1b2c3"));
    plain_->requestLogin();
    test::uitest::settle();
    // With the push token present but the VoIP token missing, the suffix becomes ",(voip)", and
    // nothing is sent yet.
    EXPECT_TRUE(shows(QZLocalizedString("QZLoginViewController_alert_no_net") + ",(voip)"));
    EXPECT_TRUE(server_->requests(kLoginPath).empty());
    test::uitest::advance(3);
    store().setVoipToken(std::string("d4e5f6"));
    server_->on("POST", kLoginPath, reply(R"({"code":"33"})"));
    plainLoginAndWait();
    EXPECT_EQ(server_->requests(kLoginPath).size(), 1u);
}

TEST_F(PlainLoginRequestTest, ACheckAndAnSmsLoginInFlightTogetherAreEachAnsweredAsThemselves) {
    ready(true);
    test::ScriptedReply slowCheck = reply(R"({"code":"30"})");
    // The check is delayed 300 ms, so the SMS login's answer arrives before the check's.
    slowCheck.delay = std::chrono::milliseconds(300);
    server_->on("POST", kLookupPath, slowCheck);
    server_->on("POST", kPhoneLoginPath, reply(R"({"code":"33"})"));
    o().companyCodeTextField->setText("other");
    plain_->textFieldDidEndEditing(*o().companyCodeTextField);  // the check goes out
    enter(o().userNameTextField, "13800138000");
    enter(o().passwdTextField, "123456");
    plain_->requestLogin();  // the SMS login goes without the check
    waitForAnswers();
    EXPECT_EQ(server_->requests(kPhoneLoginPath).size(), 1u);
    // Each answer told its own message (on the screen the later one took the place of the first).
    EXPECT_TRUE(wasShown(QZLocalizedString("QZLoginViewController_input_wrong_username")));
    EXPECT_TRUE(wasShown(QZLocalizedString("QZLoginViewController_companyCode_no_exit")));
    // The slow check's code 30 still leaves the code unconfirmed, even though the login was
    // answered first.
    EXPECT_FALSE(plain_->isRightCompanyCode());
}

TEST_F(PlainLoginRequestTest, RepliesThatDoNotReadEndInTheLoginStatusWithTheDialog) {
    // The replies are: no code, a success without secParam, a success without deptInfo, and a body
    // that is not JSON.
    for (const char* bad : {R"({"msg":"no code"})", R"({"code":"10","userID":"1001","deptInfo":"D"})",
                            R"({"code":"10","userID":"1001","secParam":"S"})", "not json"}) {
        SCOPED_TRACE(bad);
        ready(false);
        loginWith(bad, false);
        // Each unreadable reply leaves the app in the Login status with no session token.
        EXPECT_EQ(QZAppStatusStore::current(), QZAppStatus::Login);
        EXPECT_TRUE(store().sessionToken().empty());
        // None of the notifications the fixture observes is posted.
        EXPECT_EQ(posted_, "");
        test::uitest::advance(3);
        // The dialog each unreadable reply raises is removed before the next reply is tried.
        for (const auto& alert : test::uitest::findAll<ui::AlertView>(ui::Window::keyWindow())) alert->removeFromSuperview();
    }
}

}  // namespace
