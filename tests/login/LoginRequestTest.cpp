// The login request of the live login screen against the loopback HTTPS
// server: the body, the checks that send nothing, the answer to every result
// code, the SMS-login counter and bad replies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "LoginFixture.h"
#include "common/QZAppStatus.h"
#include "controllers/login/QZLoginButton.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/Reachability.h"
#include "platform/system/MachineIdentifier.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Device.h"
#include "platform/ui/ProgressOverlay.h"
#include "tests/support/LogCapture.h"
#include "utility/LoginMethond/QZLoginMethond.h"
#include "utility/device/SSHardwareInfo.h"
#include "utility/jailBreak/CheckoutJailBreak.h"
#include "utility/logOut/QZEraseTimeStamp.h"
#include "utility/uuid/QZGlobalValue.h"
#include "veskit/QZSandboxSDK.h"
#include "view/alert/QZAlertView.h"
#include "view/hud/ProgressHUD.h"

namespace {

using foundation::Value;
using logintest::kLoginPath;
using logintest::kPhoneLoginPath;

// A scripted reply with only the body set; every other field keeps ScriptedReply's defaults.
test::ScriptedReply json(const std::string& body) {
    test::ScriptedReply reply;
    reply.body = body;
    return reply;
}

class LoginRequestTest : public logintest::LoginFixture {
protected:
    // Clearing the library-insert variable and pointing the jailbreak check at the test's own
    // folders makes the record report isRoot 0. The machine identifier "iPhone10,6" is what the
    // record turns into deviceType "iPhoneX".
    void SetUp() override {
        LoginFixture::SetUp();
        ::unsetenv("DYLD_INSERT_LIBRARIES");
        auto config = CheckoutJailBreak::configuration();
        config.root = root() / "device";
        config.workingDirectory = root() / "cwd";
        CheckoutJailBreak::setConfiguration(config);
        sys::setMachineIdentifier("iPhone10,6");
    }
    // Wi-Fi is restored because the no-network case sets the shared status to NotReachable.
    void TearDown() override {
        sys::setMachineIdentifier("");
        net::Reachability::shared().setNetworkStatus(net::ReachabilityStatus::ReachableViaWiFi);
        LoginFixture::TearDown();
    }
    // A screen in SMS mode with a mobile number and a code entered (the
    // number a phone login remembers is forgotten first, so the row starts empty).
    void showInSmsMode(const std::string& number = "13800138000") {
        store().setUserPhoneNumber(std::nullopt);
        show();
        if (!screen_->isLoginByPhone()) screen_->loginMethondChoose(nullptr);  // a phone login shows it already
        test::uitest::settle();
        fill(number, "123456");
    }
    // The screen's answer to a login reply with this body.
    void answer(const std::string& reply, const char* path = kLoginPath) {
        // The reply is scripted before the login is sent, because loginAndWait only returns once
        // the answer has been handled.
        server_->on("POST", path, json(reply));
        loginAndWait();
    }
    bool noticeShows(const std::string& text) { return shows(text); }
};

// Every log line goes to the captured folder, so the test can search it for the password, both
// stored tokens and the session token from the reply.
TEST_F(LoginRequestTest, SendsTheTenMembersAndTheDeviceRecordAndLogsNoSecret) {
    test::LogCapture log(root() / "log");
    show();
    fill("demo", "s3cret-pass");
    answer(R"({"code":"33","token":"reply-t0ken"})");
    auto seen = server_->requests(kLoginPath);
    ASSERT_EQ(seen.size(), 1u);
    auto body = Value::fromJson(seen.front().body).value_or(Value());
    ASSERT_TRUE(body.isDictionary());
    // Ten members: the nine checked by expectPasswordLoginMembers plus "device". fill() never
    // types a company code, so the code sent is the one the screen already holds.
    EXPECT_EQ(body.count(), 10u);
    logintest::expectPasswordLoginMembers(body, "demo", "ryn_dorlo", "s3cret-pass");
    const auto& device = body["device"];
    // Eight members: the five checked by expectDeviceRecordBasics plus name, deviceType and
    // OSVersion. The name is the user name, "_" and the device type.
    EXPECT_EQ(device.count(), 8u);
    logintest::expectDeviceRecordBasics(device);
    EXPECT_EQ(device["name"], Value("demo_iPhoneX"));
    EXPECT_EQ(device["deviceType"], Value("iPhoneX"));
    EXPECT_EQ(device["isRoot"], Value(0));
    EXPECT_EQ(device["OSVersion"], Value(ui::Device::current().systemVersion()));

    const auto text = log.text();
    for (const char* secret : {"s3cret-pass", "a1b2c3", "d4e5f6", "reply-t0ken"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
}

// With no user name and an empty system version, the name falls back to "iPhone_" and OSVersion to
// "iOS_". A stored isJailBreak of "YES" alone turns isRoot to 1.
TEST_F(LoginRequestTest, DeviceRecordFallbacks) {
    ui::Device::current().setSystemVersion("");
    auto record = QZLoginMethond::deviceRecord(std::nullopt);
    ASSERT_TRUE(record);
    EXPECT_EQ((*record)["name"], Value("iPhone_"));
    EXPECT_EQ((*record)["OSVersion"], Value("iOS_"));
    EXPECT_EQ((*record)["deviceType"], Value("iPhoneX"));
    store().setIsJailBreak(std::string("YES"));
    EXPECT_EQ((*QZLoginMethond::deviceRecord(std::string("bo")))["isRoot"], Value(1));
    EXPECT_EQ((*QZLoginMethond::deviceRecord(std::string("bo")))["name"], Value("bo_iPhoneX"));
}

// Each case restores the tokens and Wi-Fi first, because earlier cases remove them. It then needs
// the message shown, no request awaited and nothing received by the server. The bad-number case
// deletes one digit, so "13800138000" becomes a 10-digit number.
TEST_F(LoginRequestTest, EachFailedCheckStopsTheLoginBeforeAnythingIsSent) {
    const struct {
        const char* name;
        bool smsMode;
        std::function<void(logintest::LoginFixture&, QZLoginViewController2010&)> arrange;
        std::string shown;
    } cases[] = {
        {"no network", false,
         [](auto&, auto&) {
             net::Reachability::shared().startMonitoring();
             net::Reachability::shared().setNetworkStatus(net::ReachabilityStatus::NotReachable);
         },
         withCode("QZRequest_no_net", 1001)},
        {"empty company code", false, [](auto&, auto& s) { s.setCompanyCode(std::string()); },
         QZLocalizedString("QZLoginViewController_companyCode_isnull")},
        {"six wrong SMS logins", true, [](auto&, auto& s) { s.setRequestWrongTime(6); },
         QZLocalizedString("QZForgetPwd_InputWrongVerifyCodeTooManyTimes")},
        {"bad mobile number", true,
         [](auto&, auto& s) {
             (void)s.userNameTextField()->becomeFirstResponder();
             (void)s.userNameTextField()->deleteBackward();
         },
         QZLocalizedString("QZForgetPwd_Input_Correct_PhoneNumber")},
        {"no APNS token", false,
         [](auto&, auto&) {
             // With both tokens gone the message ends in ",(push)". The push token is therefore
             // checked before the VoIP token, which gets its own case next.
             QZLocalPersistenceUtil::sharedInstance().setPushToken(std::nullopt);
             QZLocalPersistenceUtil::sharedInstance().setVoipToken(std::nullopt);
         },
         QZLocalizedString("QZLoginViewController_alert_no_net") + ",(push)"},
        {"no VoIP token", false,
         [](auto&, auto&) { QZLocalPersistenceUtil::sharedInstance().setVoipToken(std::nullopt); },
         QZLocalizedString("QZLoginViewController_alert_no_net") + ",(voip)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        logintest::storeTokensOnWiFi();
        if (c.smsMode) showInSmsMode(); else { show(); fill(); }
        c.arrange(*this, *screen_);
        screen_->requestLogin();
        test::uitest::settle();
        EXPECT_TRUE(shows(c.shown));
        EXPECT_EQ(screen_->requestsAwaited(), 0u);
        EXPECT_TRUE(server_->requests().empty());
    }
}

// The fixture's CA file does not vouch for a self-signed certificate. The request is refused with
// -1202,1202, the server records nothing and no session token is stored.
TEST_F(LoginRequestTest, AnUntrustedCertificateIsRefusedAndShownWith1202) {
    test::HttpsTestServer untrusted(test::HttpsTestServer::Certificate::SelfSigned);
    untrusted.on("POST", kLoginPath, json(R"({"code":"10","token":"t"})"));
    QZProjectInfo::sharedInstance().setDefaultAppServerURL(untrusted.baseUrl());
    show();
    fill();
    loginAndWait();
    EXPECT_TRUE(shows(QZLocalizedString("QZRequest_server_Https_error") + "(-1202,1202)"));
    EXPECT_TRUE(untrusted.requests().empty());
    EXPECT_EQ(store().sessionToken(), "");
}

// Where a login answer shows its message.
enum class Where { Hud, Notice, Alert };

// Code 31 depends on count: 0 and 2 each give an alert, while 3 gives a HUD with the count placed
// between header and footer. Codes 35, 36, 100, 100012 and a numeric 7 all fall to the
// connection-error text.
TEST_F(LoginRequestTest, EveryResultCodeHasItsAnswerAndLeavesTheSessionAlone) {
    const struct {
        const char* reply;
        std::string shown;
        Where where;
    } cases[] = {
        {R"({"code":"31","count":"0"})", withCode("QZLoginViewController_count_locked", 31), Where::Alert},
        {R"({"code":"31","count":"2"})", withCode("QZLoginViewController_input_wrong_passord", 31), Where::Alert},
        {R"({"code":"31","count":"3"})",
         QZLocalizedString("QZLoginViewController_password_error_header") + "3" +
             QZLocalizedString("QZLoginViewController_password_error_footer") + "(31)",
         Where::Hud},
        {R"({"code":"32"})", withCode("QZLoginViewController_account_not_allow", 32), Where::Hud},
        {R"({"code":"100010"})", withCode("QZLoginViewController_account_not_allow", 100010), Where::Hud},
        {R"({"code":"100011"})", withCode("QZLoginViewController_account_not_allow", 100011), Where::Hud},
        {R"({"code":"33"})", withCode("QZLoginViewController_input_wrong_username", 33), Where::Hud},
        {R"({"code":"34"})", withCode("QZLoginViewController_count_locked", 34), Where::Hud},
        {R"({"code":"37"})", withCode("QZForgetPwd_Input_PhoneNumber_NotFound", 37), Where::Notice},
        {R"({"code":"40"})", withCode("QZLoginViewController_device_state_error", 40), Where::Hud},
        {R"({"code":"52"})", withCode("QZForgetPwd_VerificationCodeTimeout", 52), Where::Notice},
        {R"({"code":"55"})", withCode("QZForgetPwd_VerifyCodeIncorrect", 55), Where::Notice},
        {R"({"code":"91","msg":""})", withCode("QZLoginViewController_device_already_binding", 91), Where::Hud},
        {R"({"code":"92"})", withCode("QZLoginViewController_device_binding_much", 92), Where::Hud},
        {R"({"code":"999"})", withCode("QZLoginViewController_account_not_right", 999), Where::Hud},
        {R"({"code":"35"})", withCode("QZRequest_server_connect_error", 35), Where::Hud},
        {R"({"code":"100"})", withCode("QZRequest_server_connect_error", 100), Where::Hud},
        {R"({"code":"36"})", withCode("QZRequest_server_connect_error", 36), Where::Hud},
        {R"({"code":7})", withCode("QZRequest_server_connect_error", 7), Where::Hud},
        {R"({"code":"100012"})", withCode("QZRequest_server_connect_error", 100012), Where::Hud},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        show();
        fill();
        answer(c.reply);
        EXPECT_TRUE(shows(c.shown));
        const auto window = ui::Window::keyWindow();
        EXPECT_EQ(test::uitest::findAll<ui::AlertView>(window).size(), c.where == Where::Alert ? 1u : 0u);
        EXPECT_EQ(test::uitest::findAll<ProgressHUD>(window).size(), c.where == Where::Hud ? 1u : 0u);
        // The notice sits on the window; the login's busy box, on the screen's view, is going.
        const auto notices = std::count_if(window->subviews().begin(), window->subviews().end(), [](const auto& v) {
            return std::dynamic_pointer_cast<ui::ProgressOverlay>(v) != nullptr;
        });
        EXPECT_EQ(notices, c.where == Where::Notice ? 1 : 0);
        // Alerts are removed so that the next case counts from zero.
        for (const auto& alert : test::uitest::findAll<ui::AlertView>(ui::Window::keyWindow()))
            alert->removeFromSuperview();
        EXPECT_EQ(store().sessionToken(), "");
        EXPECT_NE(QZAppStatusStore::current(), QZAppStatus::Home);
        EXPECT_EQ(root_->toMain + root_->toGesture, 0);
    }
}

// The server's msg replaces the first "%@" of the localized text exactly as sent; "%@", "%n" and
// "%s" inside it are not treated as formats. Tapping the alert's confirm button posts no
// "notigicationPushToLogin".
TEST_F(LoginRequestTest, Code91FillsTheServersTextInAsItIsAndItsAlertDoesNothing) {
    int loginPosts = 0;
    auto owner = std::make_shared<int>(0);
    foundation::NotificationCenter::defaultCenter().addObserver(
        owner, "notigicationPushToLogin", [&](const foundation::Notification&) { ++loginPosts; });
    show();
    fill();
    answer(R"({"code":"91","msg":"Bo %@ %n %s"})");
    auto alerts = test::uitest::findAll<QZAlertView>(ui::Window::keyWindow());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts.front()->tag(), 91);
    std::string expected = withCode("QZLoginViewController_device_bound_by_unbind", 91);
    expected.replace(expected.find("%@"), 2, "Bo %@ %n %s");
    EXPECT_TRUE(shows(expected));
    ASSERT_TRUE(test::uitest::tap(
        test::uitest::findByText(alerts.front(), QZLocalizedString("alertView_sure_button_title"))));
    EXPECT_EQ(loginPosts, 0);
}

// With the gesture lock off, the root is asked once for the gesture screen; with it on, it is
// asked once for the main screen. Both paths store the token, user id, user name and the password
// typed.
TEST_F(LoginRequestTest, Code10StoresTheSessionAndMovesOnAtStatus4) {
    const struct {
        bool gestureOn;
        int toMain, toGesture;
    } cases[] = {{false, 0, 1}, {true, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gestureOn);
        store().setClientUserId(std::string("7"));
        store().setGestureLockOpen(c.gestureOn);
        show();
        fill("demo", "pw");
        answer(R"({"code":"10","token":"tok-7","userID":"7","userName":"demo","userRealName":"Demo",
                   "secParam":{"appLock":"300"}})");
        EXPECT_EQ(QZAppStatusStore::current(), QZAppStatus::Home);
        EXPECT_EQ(root_->toMain, c.toMain);
        EXPECT_EQ(root_->toGesture, c.toGesture);
        EXPECT_EQ(store().sessionToken(), "tok-7");
        EXPECT_EQ(store().clientUserId(), std::optional<std::string>("7"));
        EXPECT_EQ(store().clientPassword(), std::optional<std::string>("pw"));
        EXPECT_EQ(store().clientUserName(), std::optional<std::string>("demo"));
    }
}

// A reply is handled as the request it answers: one the screen did not send
// as a login (a late answer of another request) never signs anybody in.
TEST_F(LoginRequestTest, AReplyToARequestNotSentAsALoginIsNeverHandledAsOne) {
    show();
    fill();
    // This request was never sent by the screen, yet it carries a success code. It must end in the
    // connection error with "(0,10003)", store no token and ask the root for nothing.
    auto foreign = std::make_shared<QZRequest>();
    foreign->setResult(*Value::fromJson(R"({"code":"10","token":"late","userID":"5"})"));
    screen_->requestSucceedMethond(*foreign);
    test::uitest::settle();
    EXPECT_TRUE(shows(QZLocalizedString("QZRequest_server_connect_error") + "(0,10003)"));
    EXPECT_EQ(store().sessionToken(), "");
    EXPECT_EQ(root_->toMain + root_->toGesture, 0);
}

// The request layer's registry takes code 93 in every state, so the screen's
// own handling of it is driven through its reply handler.
TEST_F(LoginRequestTest, Code93ErasesOnlyForANewerOrder) {
    const struct {
        std::optional<std::string> stored;
        const char* stamp;
        bool erases;
    } cases[] = {
        {std::nullopt, "1700", true}, {"1700", "1700", false}, {"1700", "1800", true}, {"1800", "1700", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stamp);
        store().setEraseTimestamp(c.stored);
        store().setIsEraseDevice(std::string("NO"));
        // The "old" session lets the cases without an erase check that it was left untouched.
        store().setSessionToken(std::string("old"));
        show();
        auto request = std::make_shared<QZRequest>();
        request->setResult(*Value::fromJson(std::string(R"({"code":"93","token":"erase-token","timestamp":")") +
                                            c.stamp + "\"}"));
        screen_->requestLogInResponseDataProcess(*request);
        test::uitest::settle();
        EXPECT_EQ(store().isEraseDevice(), std::optional<std::string>(c.erases ? "YES" : "NO"));
        EXPECT_EQ(QZEraseTimeStamp::stored(),
                  c.erases ? std::optional<std::int64_t>(std::atoll(c.stamp))
                           : QZEraseTimeStamp::value(c.stored));
        if (!c.erases) {
            EXPECT_EQ(store().sessionToken(), "old");
        }
        // Every case starts with the same tokens that SetUp stored.
        store().setPushToken(std::string("a1b2c3"));
        store().setVoipToken(std::string("d4e5f6"));
    }
}

// Trace: 31/count 2 and 31/count 0 (the alerts) leave 0; 31/count 3 gives 1; 55 gives 2; the
// success gives 3. In the second part the counter starts at 5, one more 55 makes it 6, and at 6
// the login check blocks any further send.
TEST_F(LoginRequestTest, TheSmsCounterFollowsEveryAnswerButTheTwoAlertsAndFreesTheCodeButtonAtFive) {
    showInSmsMode();
    const struct {
        const char* reply;
        long counter;
    } steps[] = {{R"({"code":"31","count":"2"})", 0},
                 {R"({"code":"31","count":"0"})", 0},
                 {R"({"code":"31","count":"3"})", 1},
                 {R"({"code":"55"})", 2},
                 {R"({"code":"10","token":"t","userID":"9"})", 3}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.reply);
        answer(s.reply, kPhoneLoginPath);
        EXPECT_EQ(screen_->requestWrongTime(), s.counter);
    }

    // At 5 a running countdown stops and the code button takes touches again.
    showInSmsMode();
    screen_->setRequestWrongTime(5);
    screen_->setSecondsCountDown(30);
    // A repeating one-second timer that does nothing; it exists only so the test can see it
    // invalidated.
    auto timer = dispatch::Timer::scheduled(std::chrono::seconds(1), true, [](dispatch::Timer&) {});
    screen_->setCountDownTimer(timer);
    screen_->verCodeButton()->setUserInteractionEnabled(false);
    answer(R"({"code":"55"})", kPhoneLoginPath);
    EXPECT_FALSE(timer->isValid());
    EXPECT_FALSE(screen_->countDownTimer());
    EXPECT_EQ(screen_->secondsCountDown(), 0);
    EXPECT_TRUE(screen_->verCodeButton()->isUserInteractionEnabled());
    EXPECT_EQ(screen_->verCodeButton()->title(), QZLocalizedString("QZForgetPwd_RecaptureVerifycationCode"));
    EXPECT_EQ(screen_->requestWrongTime(), 6);

    const auto sent = server_->requests(kPhoneLoginPath).size();
    screen_->requestLogin();
    test::uitest::settle();
    EXPECT_EQ(server_->requests(kPhoneLoginPath).size(), sent);
    EXPECT_TRUE(shows(QZLocalizedString("QZForgetPwd_InputWrongVerifyCodeTooManyTimes")));
}

// A code given as text and a top-level array both give -2001. Two MiB of unclosed JSON gives
// -1017. A secParam that is a list gives the unreadable-reply dialog and leaves the app status at
// Login.
TEST_F(LoginRequestTest, BadRepliesTakeTheFailurePathAndLeaveTheSessionUntouched) {
    const struct {
        const char* name;
        std::string body;
        std::string shown;  // empty: the unreadable-reply dialog
    } cases[] = {
        {"code as text", R"({"code":"ten","token":"t"})", withCode("QZRequest_server_connect_error", -2001)},
        {"secParam as a list", R"({"code":"10","token":"t","secParam":[1,2]})", ""},
        {"a JSON array", R"([{"code":"10","token":"t"}])", withCode("QZRequest_server_connect_error", -2001)},
        {"2 MB of no JSON", "{\"code\":\"10\",\"token\":\"" + std::string(2 << 20, 'x'),
         withCode("QZRequest_server_connect_error", -1017)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        show();
        fill();
        answer(c.body);
        if (c.shown.empty()) {
            auto presented = std::dynamic_pointer_cast<ui::AlertController>(
                window_->rootViewController()->presentedViewController());
            ASSERT_TRUE(presented);
            // Two localized texts joined by a full-width comma and followed by "！(1)".
            EXPECT_EQ(presented->message(),
                      QZLocalizedString("model_login_dataToModel_fail") + "，" +
                          QZLocalizedString("QZErrorInvalidTokenHandler_login_again") + "！(1)");
            EXPECT_EQ(QZAppStatusStore::current(), QZAppStatus::Login);
        } else {
            EXPECT_TRUE(shows(c.shown));
        }
        EXPECT_EQ(store().sessionToken(), "");
        EXPECT_EQ(root_->toMain + root_->toGesture, 0);
    }
}

}  // namespace
