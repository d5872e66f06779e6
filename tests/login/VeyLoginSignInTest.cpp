// The alternative login screen's sign-in against the loopback server: the
// body and device record, the checks that send nothing, the repeated company
// check, a refused certificate, every result code with its message and the
// SMS-login counter, and replies that do not read.
#include <gtest/gtest.h>

#include <functional>

#include "VeyLoginFixture.h"
#include "common/QZAppStatus.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Device.h"
#include "tests/support/LogCapture.h"
#include "utility/device/SSHardwareInfo.h"
#include "utility/uuid/QZGlobalValue.h"
#include "veskit/QZSandboxSDK.h"

namespace {

using foundation::Value;
using logintest::kLoginPath;
using logintest::kLookupPath;
using logintest::kPhoneLoginPath;

// Adds helpers that fill the form in either mode, send a login and wait for it, and count logins
// over both paths.
class VeyLoginSignInTest : public logintest::VeyLoginFixture {
protected:
    static Value body(const test::RecordedRequest& request) { return Value::fromJson(request.body).value_or(Value()); }
    // The screen shown, in the mode asked, with the user and password typed.
    void ready(bool sms, const std::string& user = "vey", const std::string& password = "vey12345") {
        showVey();
        if (sms) toSmsMode();
        o().userNameTextField->setText("");
        o().passwdTextField->setText("");
        enter(o().userNameTextField, user);
        enter(o().passwdTextField, password);
    }
    // waitForAnswers asserts that every request the screen awaits has been answered.
    void loginAndWait() {
        vey_->requestLogin();
        waitForAnswers();
    }
    // Answers the next login with `replyBody` and waits for it.
    void answer(const std::string& replyBody, bool sms = false) {
        server_->on("POST", sms ? kPhoneLoginPath : kLoginPath, reply(replyBody));
        loginAndWait();
    }
    // Summing both paths lets a test assert that nothing went out in either mode.
    std::size_t loginsSent() const {
        return server_->requests(kLoginPath).size() + server_->requests(kPhoneLoginPath).size();
    }
    // Lets timed messages hide, then removes every alert view left in the key window so the next
    // case starts with none.
    static void dismissAll() {
        clearMessages();
        for (const auto& alert : test::uitest::findAll<ui::AlertView>(ui::Window::keyWindow())) alert->removeFromSuperview();
    }
};

// A password login answered with 33 must send one request with ten keys, in sorted order, and a
// device record of eight. The captured log must never contain the password.
TEST_F(VeyLoginSignInTest, SendsTheBodyAndTheDeviceRecordInOrderAndLogsNoSecret) {
    test::LogCapture log(root() / "log");
    // An empty system version leaves OSVersion as the bare prefix "iOS_".
    ui::Device::current().setSystemVersion("");
    ready(false, "vey", "s3cret-pass");
    answer(R"({"code":"33"})");
    const auto logins = server_->requests(kLoginPath);
    ASSERT_EQ(logins.size(), 1u);
    const Value sent = body(logins[0]);
    EXPECT_EQ(sent.keys(), (std::vector<std::string>{"device", "loginName", "loginPass", "orgCode", "platform",
                                                     "securityID", "terminalType", "topic", "topic2", "vendor"}));
    logintest::expectPasswordLoginMembers(sent, "vey", "Kuvo", "s3cret-pass");
    const Value& device = sent["device"];
    EXPECT_EQ(device.keys(), (std::vector<std::string>{"MAC", "OSVersion", "clientVersion", "deviceType", "ip",
                                                       "isRoot", "name", "sandboxVersion"}));
    logintest::expectDeviceRecordBasics(device);
    const std::string model = SSHardwareInfo::systemDeviceTypeFormatted(true);
    // deviceType falls back to "iPhoneDevice" when the formatted model is empty, and the name is
    // "vey_" followed by it.
    EXPECT_EQ(device["deviceType"], Value(model.empty() ? std::string("iPhoneDevice") : model));
    EXPECT_EQ(device["name"], Value("vey_" + device["deviceType"].stringValue()));
    EXPECT_EQ(device["OSVersion"], Value("iOS_"));
    // Code 33 shows the wrong-username text with its code as the long message.
    EXPECT_TRUE(showsLong(withCode("QZLoginViewController_input_wrong_username", 33)));
    EXPECT_EQ(log.text().find("s3cret-pass"), std::string::npos);
}

// Each arranged failure must stop the login before any request. At the end, Unknown reachability
// is not taken as no network.
TEST_F(VeyLoginSignInTest, EachFailedCheckSendsNothingAndUnknownReachabilityLetsTheLoginGo) {
    const struct {
        const char* name;
        bool sms;
        std::function<void()> arrange;
        std::string shown;  // empty: nothing shows
    } cases[] = {
        {"no network", false,
         [] { net::Reachability::shared().setNetworkStatus(net::ReachabilityStatus::NotReachable); },
         withCode("QZRequest_no_net", 1001)},
        {"empty company code", false,
         [this] {
             // Emptying the company and checking again makes the company check fail.
             o().companyCodeTextField->setText("");
             vey_->requestReCheckTheServer();
             waitForAnswers();
         },
         QZLocalizedString("QZLoginViewController_companyCode_isnull")},
        {"bad mobile number", true, [this] { o().userNameTextField->setText("1390013900"); },
         QZLocalizedString("QZForgetPwd_Input_Correct_PhoneNumber")},
        {"empty password", false, [this] { o().passwdTextField->setText(""); }, ""},
        {"no APNS token", false,
         [this] {
             // With both tokens missing the push token is reported. With only the VoIP token
             // missing, "(voip)" shows.
             store().setPushToken(std::nullopt);
             store().setVoipToken(std::nullopt);
         },
         QZLocalizedString("QZLoginViewController_alert_no_net") + ",(push)"},
        {"no VoIP token", false, [this] { store().setVoipToken(std::nullopt); },
         QZLocalizedString("QZLoginViewController_alert_no_net") + ",(voip)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        logintest::storeTokensOnWiFi();
        ready(c.sms, c.sms ? "13900139000" : "vey", c.sms ? "135790" : "vey12345");
        const auto before = loginsSent();
        c.arrange();
        vey_->requestLogin();
        test::uitest::settle();
        if (!c.shown.empty()) {
            EXPECT_TRUE(shows(c.shown)) << c.shown;
        }
        // Nothing may still be awaited, and neither login path may have received anything.
        EXPECT_EQ(vey_->requestsAwaited(), 0u);
        EXPECT_EQ(loginsSent(), before);
        dismissAll();
    }
    store().setPushToken(std::string("a1b2c3"));
    store().setVoipToken(std::string("d4e5f6"));
    ready(false);
    // Unknown reachability is set after the form is ready, and the login still goes out.
    net::Reachability::shared().setNetworkStatus(net::ReachabilityStatus::Unknown);
    answer(R"({"code":"33"})");
    EXPECT_EQ(server_->requests(kLoginPath).size(), 1u);
}

// In password mode an unconfirmed company makes requestLogin send a lookup first. A code-10 answer
// then sends the login with no second call.
TEST_F(VeyLoginSignInTest, AnUnconfirmedCodeInPasswordModeChecksFirstThenLogsInWithoutATap) {
    server_->on("POST", kLookupPath, reply(R"({"code":"30"})"));
    ready(false);
    EXPECT_FALSE(vey_->isRightCompanyCode());
    const auto checks = server_->requests(kLookupPath).size();
    server_->on("POST", kLookupPath, reply(R"({"code":"10","orgCode":"Kuvo"})"));
    server_->on("POST", kLoginPath, reply(R"({"code":"33"})"));
    vey_->requestLogin();
    // Right after the call only the lookup has gone out.
    EXPECT_TRUE(server_->requests(kLoginPath).empty());
    // Waits until the login is recorded and nothing is still awaited.
    ASSERT_TRUE(runUntil([&] { return !server_->requests(kLoginPath).empty() && vey_->requestsAwaited() == 0; }));
    test::uitest::settle();
    EXPECT_EQ(server_->requests(kLookupPath).size(), checks + 1);
    EXPECT_EQ(server_->requests(kLoginPath).size(), 1u);

    // SMS mode does not wait for the check.
    server_->on("POST", kLookupPath, reply(R"({"code":"30"})"));
    ready(true, "13900139000", "135790");
    EXPECT_FALSE(vey_->isRightCompanyCode());
    answer(R"({"code":"55"})", true);
    EXPECT_EQ(server_->requests(kPhoneLoginPath).size(), 1u);
}

// Against a self-signed server the login never arrives there. The HTTPS error shows with
// (-1202,1202), no token is stored and the app does not reach Home.
TEST_F(VeyLoginSignInTest, AnUntrustedCertificateShowsItsCodeWith1202AndStoresNothing) {
    ready(false);
    test::HttpsTestServer untrusted(test::HttpsTestServer::Certificate::SelfSigned);
    untrusted.on("POST", kLoginPath, reply(R"({"code":"10","token":"t","userID":"2001"})"));
    // Both URLs are pointed at the untrusted server so the login is aimed there.
    QZProjectInfo::sharedInstance().setDefaultAppServerURL(untrusted.baseUrl());
    QZProjectInfo::sharedInstance().setServerURL(untrusted.baseUrl());
    loginAndWait();
    EXPECT_TRUE(showsLong(QZLocalizedString("QZRequest_server_Https_error") + "(-1202,1202)"));
    EXPECT_TRUE(untrusted.requests().empty());
    EXPECT_EQ(store().sessionToken(), "");
    EXPECT_NE(QZAppStatusStore::current(), QZAppStatus::Home);
}

// Each code shows its mapped text with the code, and the server's "m" never shows. Code 31 depends
// on count: "0" shows the locked alert, "2" the wrong-password alert, and "3" a long message built
// from header, count and footer. Codes 100 and 12345 show the connection error.
TEST_F(VeyLoginSignInTest, EveryResultCodeShowsItsMessageWithTheCodeAndLeavesTheSessionAlone) {
    const auto text = [](const char* key) { return QZLocalizedString(key); };
    enum class Where { Long, Short, Alert };
    const struct {
        const char* reply;
        std::string shown;
        Where where;
    } cases[] = {
        {R"({"code":"31","count":"0","msg":"m"})", withCode("QZLoginViewController_count_locked", 31), Where::Alert},
        {R"({"code":"31","count":"2"})", withCode("QZLoginViewController_input_wrong_passord", 31), Where::Alert},
        {R"({"code":"31","count":"3"})",
         text("QZLoginViewController_password_error_header") + "3" + text("QZLoginViewController_password_error_footer") +
             "(31)",
         Where::Long},
        {R"({"code":"32","msg":"m"})", withCode("QZLoginViewController_account_not_allow", 32), Where::Long},
        {R"({"code":"100010"})", withCode("QZLoginViewController_account_not_allow", 100010), Where::Long},
        {R"({"code":"100011"})", withCode("QZLoginViewController_account_not_allow", 100011), Where::Long},
        {R"({"code":"37"})", withCode("QZForgetPwd_Input_Correct_PhoneNumber", 37), Where::Short},
        {R"({"code":"40"})", withCode("QZLoginViewController_device_state_error", 40), Where::Long},
        {R"({"code":"90"})", withCode("QZLoginViewController_device_state_error", 90), Where::Long},
        {R"({"code":"51"})", withCode("QZForgetPwd_InputWrongVerifyCodeTooManyTimes", 51), Where::Short},
        {R"({"code":"52"})", withCode("QZForgetPwd_VerificationCodeTimeout", 52), Where::Short},
        {R"({"code":"53"})", withCode("QZForgetPwd_MessageFailedToSend", 53), Where::Short},
        {R"({"code":"54"})", withCode("QZForgetPwd_TooManyTimesToGetVerificationcode", 54), Where::Short},
        {R"({"code":"55"})", withCode("QZForgetPwd_VerifyCodeIncorrect", 55), Where::Short},
        {R"({"code":"91","msg":"m"})", withCode("QZLoginViewController_device_already_binding", 91), Where::Long},
        {R"({"code":"92"})", withCode("QZLoginViewController_device_binding_much", 92), Where::Long},
        {R"({"code":"100"})", withCode("QZRequest_server_connect_error", 100), Where::Long},
        {R"({"code":"999","msg":"m"})", withCode("QZLoginViewController_account_not_right", 999), Where::Long},
        {R"({"code":"12345","msg":"m"})", withCode("QZRequest_server_connect_error", 12345), Where::Long},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        ready(false);
        answer(c.reply);
        EXPECT_TRUE(shows(c.shown)) << c.shown;
        EXPECT_FALSE(shows("m"));
        // Only alert cases may leave an alert view, and the other cases are told apart by the
        // label width.
        const bool alert = !test::uitest::findAll<ui::AlertView>(ui::Window::keyWindow()).empty();
        EXPECT_EQ(alert, c.where == Where::Alert);
        if (c.where != Where::Alert) {
            EXPECT_EQ(showsLong(c.shown), c.where == Where::Long);
        }
        EXPECT_NE(QZAppStatusStore::current(), QZAppStatus::Home);
        EXPECT_TRUE(store().sessionToken().empty());
        dismissAll();
    }
}

// The code request starts the counter at 1. Each SMS login answer except the two 31 alerts ("2"
// and "0") adds one, and while the counter is 5 or below the countdown keeps running.
TEST_F(VeyLoginSignInTest, TheSmsCounterFollowsEveryAnswerButTheAlertsAndTheFifthFreesTheCodeButton) {
    ready(true, "13900139000", "135790");
    server_->on("POST", logintest::kSmsPath, reply(R"({"code":10,"data":{"userId":"2001"}})"));
    vey_->getCerMethond();
    waitForAnswers();
    // The first tick ensures a timer is held before the logins.
    advance(std::chrono::seconds(0));
    ASSERT_EQ(vey_->requestWrongTime(), 1);
    const struct {
        const char* reply;
        long counter;
    } steps[] = {{R"({"code":"31","count":"2"})", 1}, {R"({"code":"31","count":"0"})", 1},
                 {R"({"code":"31","count":"3"})", 2}, {R"({"code":"55"})", 3},
                 {R"({"code":"10","token":"t"})", 4}, {R"({"code":"53"})", 5}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.reply);
        answer(s.reply, true);
        EXPECT_EQ(vey_->requestWrongTime(), s.counter);
        dismissAll();
    }
    EXPECT_TRUE(vey_->heldCountDownTimer());
    // The answer that finds the counter at 5 ends the countdown.
    answer(R"({"code":"55"})", true);
    EXPECT_EQ(vey_->requestWrongTime(), 6);
    EXPECT_FALSE(vey_->heldCountDownTimer());
    EXPECT_EQ(vey_->secondsCountDown(), 0);
    EXPECT_TRUE(vey_->getVerCodeBtn()->isUserInteractionEnabled());
    EXPECT_EQ(vey_->getVerCodeBtn()->currentTitle(), QZLocalizedString("QZForgetPwd_RecaptureVerifycationCode"));
    dismissAll();
    const auto sent = loginsSent();
    // With the counter at 6, requestLogin sends nothing and shows the too-many-wrong-codes
    // message.
    vey_->requestLogin();
    test::uitest::settle();
    EXPECT_EQ(loginsSent(), sent);
    EXPECT_TRUE(shows(QZLocalizedString("QZForgetPwd_InputWrongVerifyCodeTooManyTimes")));
}

// Each bad reply must leave the status at Login, no session token, no "1;DROP" user id and no
// table named after it. A reply with no code, a text deptInfo or that id gets the status-1 dialog.
// "abc" shows -2001, count "x" shows locked with 31, and the cut-off 2 MB body shows -1017.
TEST_F(VeyLoginSignInTest, BadRepliesTakeTheFailurePathAndLeaveTheSessionUntouched) {
    const struct {
        const char* name;
        std::string body;
        std::string shown;  // empty: the unreadable-reply dialog with status 1
    } cases[] = {
        {"no code", R"({"token":"t","userID":"2001"})", ""},
        {"code abc", R"({"code":"abc","token":"t"})", withCode("QZRequest_server_connect_error", -2001)},
        {"count x", R"({"code":"31","count":"x"})", withCode("QZLoginViewController_count_locked", 31)},
        {"deptInfo a text", R"({"code":"10","token":"t","userID":"2001","deptInfo":"D"})", ""},
        {"userID 1;DROP", R"({"code":"10","token":"t","userID":"1;DROP"})", ""},
        {"2 MB of no JSON", "{\"code\":\"10\",\"token\":\"" + std::string(2 << 20, 'x'),
         withCode("QZRequest_server_connect_error", -1017)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The status is set to Login first, so any change a reply caused would show.
        QZAppStatusStore::set(QZAppStatus::Login);
        ready(false);
        answer(c.body);
        if (c.shown.empty()) {
            // The dialog is presented by the window's root view controller.
            auto presented = std::dynamic_pointer_cast<ui::AlertController>(
                window_->rootViewController()->presentedViewController());
            ASSERT_TRUE(presented);
            // The message joins two localized texts with a full-width comma and ends with "！(1)".
            EXPECT_EQ(presented->message(), QZLocalizedString("model_login_dataToModel_fail") + "，" +
                                                QZLocalizedString("QZErrorInvalidTokenHandler_login_again") + "！(1)");
            presented->dismissViewControllerAnimated(false);
        } else {
            EXPECT_TRUE(shows(c.shown)) << c.shown;
        }
        EXPECT_EQ(QZAppStatusStore::current(), QZAppStatus::Login);
        EXPECT_EQ(store().sessionToken(), "");
        EXPECT_FALSE(store().clientUserId() == std::optional<std::string>("1;DROP"));
        EXPECT_FALSE(Rowbase::shareDatabase()->vt_isExistTable("user1;DROP"));
        dismissAll();
    }
}

}  // namespace
