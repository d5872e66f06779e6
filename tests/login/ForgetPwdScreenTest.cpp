// The forgot password screen against the loopback HTTPS server: the form and
// its Next button, the company lookup and its replies, the SMS code request
// with the 60-second rule, the registry while signed in, overlapping replies.
#include <gtest/gtest.h>

#include "RecoveryFixture.h"
#include "controllers/login/forgetPassword/forgetPwd/QZForgetPwdViewController.h"
#include "controllers/login/forgetPassword/getVerify/QZGetVerifyCodeViewController.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/TextField.h"
#include "platform/ui/PangoText.h"
#include "tests/support/LogCapture.h"
#include "utility/network/QZRequestEndpoints.h"
#include "utility/settings/QZKeySettings.h"
#include "utility/time/QZTimeCalculate.h"

namespace {

using foundation::Value;
using recoverytest::json;
using recoverytest::kSendSmsPath;

// The directory lookup of a company code; the server URL set in SetUp points it at the loopback
// server.
constexpr const char* kLookupPath = "/api/queryByOrgCode";

class ForgetPwdScreenTest
    : public recoverytest::ForgetFormFixture<QZForgetPwdViewController, QZGetVerifyCodeViewController> {
protected:
    // The name passed here is the one open() creates through the class registry.
    ForgetPwdScreenTest() : ForgetFormFixture("QZForgetPwdViewController") {}
    void SetUp() override {
        RecoveryFixture::SetUp();
        QZProjectInfo::sharedInstance().setServerURL(server_->baseUrl());
    }
    // Next counts as enabled by its user interaction flag, which is what the form toggles.
    bool nextEnabled() { return screen_->nextBtn()->isUserInteractionEnabled(); }
    std::size_t sent(const char* path) { return server_->requests(path).size(); }
};

TEST_F(ForgetPwdScreenTest, TheFormShowsThreeRowsAndNextNeedsBothFieldsEdited) {
    store().setLoginCompanyCode(std::string("ryn_dorlo"));
    open();
    EXPECT_EQ(screen_->title(), QZLocalizedString("QZForgetPwd_Authentication"));
    auto company = field("companyCodeField");
    auto region = field("regionField");
    auto phone = field("phoneNumberField");
    ASSERT_TRUE(company && region && phone);
    EXPECT_EQ(company->text(), "ryn_dorlo");
    EXPECT_EQ(region->text(), QZLocalizedString("QZForgetPwd_China"));
    EXPECT_FALSE(region->isEnabled());
    EXPECT_EQ(phone->placeholder(), QZLocalizedString("QZForgetPwd_PleaseEnterPhoneNumber"));
    EXPECT_TRUE(test::uitest::findByText(screen_->view(), "+86"));
    // Every title is as wide as the company code title drawn in the title font, plus 1,
    // so that title is not drawn smaller than the others.
    const double width = ui::PangoTextMeasure::measure(QZLocalizedString("QZLoginViewController_company_code"),
                                                       ui::Font::systemFont(16), 0, 1)
                             .width + 1;
    // With the 15 margin before the title and 15 after it, a title width of 100 puts the fields at
    // x = 130.
    EXPECT_EQ(phone->frame().origin.x, 15 + width + 15);
    EXPECT_EQ(company->frame().origin.x, phone->frame().origin.x);

    // A prefilled code alone does not enable Next; one digit does; clearing either field disables it.
    EXPECT_FALSE(nextEnabled());
    EXPECT_EQ(screen_->nextBtn()->backgroundColor(), ui::Color::rgb(221, 221, 221));
    ASSERT_TRUE(test::uitest::type(phone, "1"));
    EXPECT_TRUE(nextEnabled());
    EXPECT_EQ(screen_->nextBtn()->backgroundColor(), ui::Color::rgb(78, 161, 255));
    // The second argument is the row: 2 is the phone, 0 is the company code. An empty text clears
    // that value and disables Next.
    screen_->transmitTelephoneNumAndUserName("", 2);
    EXPECT_FALSE(nextEnabled());
    screen_->transmitTelephoneNumAndUserName("1", 2);
    screen_->transmitTelephoneNumAndUserName("", 0);
    EXPECT_FALSE(nextEnabled());
    // The region row never reaches the form.
    screen_->transmitTelephoneNumAndUserName("x", 1);
    EXPECT_EQ(screen_->companyCode(), std::optional<std::string>(""));
    EXPECT_EQ(screen_->phoneNumber(), std::optional<std::string>("1"));
}

TEST_F(ForgetPwdScreenTest, ANumberThatIsNoMainlandMobileSendsNothingAndStoresNoCompanyCode) {
    open();
    // Cases: starts with 12, ten digits, twelve digits, non-ASCII digits, and empty. None passes
    // the mainland mobile check.
    for (const char* number : {"12345678901", "1381234567", "138001380001", "١٣٨٠٠١٣٨٠٠٠", ""}) {
        SCOPED_TRACE(number);
        screen_->setCompanyCode(std::string("acme"));
        screen_->transmitTelephoneNumAndUserName(number, 2);
        next();
        EXPECT_TRUE(noticeShows(QZLocalizedString("QZForgetPwd_Input_Correct_PhoneNumber")));
        // Two seconds let the notice go before the next case.
        test::uitest::advance(2);
    }
    EXPECT_EQ(sent(kSendSmsPath), 0u);
    // The company code set on the screen is stored only once the number passes, so it is never
    // stored here.
    EXPECT_EQ(store().loginCompanyCode(), std::nullopt);
}

TEST_F(ForgetPwdScreenTest, LeavingTheCompanyFieldLooksUpOnlyAChangedOrUnstoredCode) {
    const struct {
        std::optional<std::string> stored;
        const char* typed;  // nullptr: the field is left untouched
        bool lookup;
    } cases[] = {{std::string("ryn_dorlo"), nullptr, false},
                 {std::string("ryn_dorlo"), "x", true},
                 {std::nullopt, "acme", true}};
    std::size_t lookups = 0;
    // Every lookup is answered with code 30, so no case stores a company code that changes the
    // next case.
    server_->on("POST", kLookupPath, json(R"({"code":"30"})"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "(untouched)");
        store().setLoginCompanyCode(c.stored);
        open();
        auto company = field("companyCodeField");
        ASSERT_TRUE(company->becomeFirstResponder());
        if (c.typed) {
            ASSERT_TRUE(test::uitest::type(company, c.typed));
        }
        company->resignFirstResponder();
        waitForReplies();
        if (c.lookup) ++lookups;
        // The count is cumulative: the untouched field with a stored code adds no lookup, the
        // other two cases add one each.
        ASSERT_TRUE(runUntil([&] { return sent(kLookupPath) == lookups; }));
        test::uitest::advance(2);
    }
    // No code ever stored and the field untouched: the text without a code, nothing sent.
    store().setLoginCompanyCode(std::nullopt);
    open();
    auto company = field("companyCodeField");
    ASSERT_TRUE(company->becomeFirstResponder());
    company->resignFirstResponder();
    test::uitest::settle();
    // With nothing stored and nothing typed, the not-found text shows at once with no overlay and
    // no request.
    EXPECT_TRUE(hudShows(QZLocalizedString("QZLoginViewController_companyCode_no_exit")));
    EXPECT_TRUE(test::uitest::findAll<ui::ProgressOverlay>(screen_->view()).empty());
    test::uitest::advance(1);
    EXPECT_EQ(sent(kLookupPath), lookups);
}

TEST_F(ForgetPwdScreenTest, ALookupSendsTheBlankFreeCodeWithTheKeysAndStoresWhatTheDirectoryAnswers) {
    test::LogCapture log(root() / "log");
    // The directory's server URL carries blanks inside and around it.
    server_->on("POST", kLookupPath, json(R"({"code":"10","serverUrl":" https://portal .example:9070 ","orgCode":"ACME"})"));
    open();
    auto company = field("companyCodeField");
    ASSERT_TRUE(test::uitest::type(company, " ac me "));
    company->resignFirstResponder();
    waitForReplies();
    ASSERT_EQ(sent(kLookupPath), 1u);
    auto body = Value::fromJson(server_->requests(kLookupPath).front().body).value_or(Value());
    const std::string secret = QZKeySettings::text(QZEndpointKeys::directorySecret);
    // The typed " ac me " goes out with every blank removed: "acme".
    EXPECT_EQ(body["orgCode"], Value("acme"));
    EXPECT_EQ(body["secret"], Value(secret));
    EXPECT_EQ(body["key"], Value(QZKeySettings::text(QZEndpointKeys::directoryKey)));
    EXPECT_EQ(foundation::UserDefaults::standardUserDefaults().objectForKey("__IPTextField"),
              Value("https://portal.example:9070"));
    // The stored code is the directory's "ACME", not the typed text.
    EXPECT_EQ(store().loginCompanyCode(), std::optional<std::string>("ACME"));
    EXPECT_EQ(company->text(), " ac me ");  // the field keeps what was typed
    const auto text = log.text();
    EXPECT_NE(text.find("company lookup"), std::string::npos) << text;
    // The log notes the lookup but never contains the secret.
    EXPECT_EQ(text.find(secret), std::string::npos);
}

TEST_F(ForgetPwdScreenTest, LookupRepliesShowTheirTextWithTheCode) {
    // Each known code shows its text with "(code)" appended. Code 92 and a success reply whose
    // serverUrl is no string show as a HUD, the others as a notice. An unknown code shows the
    // reply's msg instead.
    const recoverytest::ReplyRefusal cases[] = {
        {R"({"code":"30"})", withCode("QZLoginViewController_companyCode_no_exit", 30), false},
        {R"({"code":"32"})", withCode("QZErrorInvalidTokenHandler_accunt_forbidden", 32), false},
        {R"({"code":"33"})", withCode("QZForgetPwd_User_Not_Exist", 33), false},
        {R"({"code":"34"})", withCode("QZLoginViewController_count_locked", 34), false},
        {R"({"code":"90"})", withCode("QZLoginViewController_device_state_error", 90), false},
        {R"({"code":"92"})", withCode("QZLoginViewController_device_binding_much", 92), true},
        {R"({"code":"71","msg":"directory busy"})", "directory busy(71)", false},
        {R"({"code":"10","serverUrl":5})", withCode("QZLoginViewController_companyCode_no_exit", 0), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        server_->on("POST", kLookupPath, json(c.reply));
        store().setLoginCompanyCode(std::nullopt);
        open();
        // A 300-character code is sent as it is and gets the same handling.
        screen_->setCompanyCode(std::string(300, 'c'));
        screen_->requestCheckTheServer();
        waitForReplies();
        EXPECT_TRUE(c.hud ? hudShows(c.shown) : noticeShows(c.shown));
        EXPECT_EQ(store().loginCompanyCode(), std::nullopt);
        test::uitest::advance(3);
    }
    // A code that is no number, and no server at all: the connection error with the error's code.
    const std::string failed = QZLocalizedString("QZRequest_server_connect_error") + "(";
    server_->on("POST", kLookupPath, json(R"({"code":"abc","msg":"odd"})"));
    // One directory answers with a code that is no number; the other, port 1, refuses the
    // connection.
    for (const std::string& directory : {server_->baseUrl(), std::string("https://127.0.0.1:1")}) {
        SCOPED_TRACE(directory);
        QZProjectInfo::sharedInstance().setServerURL(directory);
        open();
        screen_->setCompanyCode(std::string("acme"));
        screen_->requestCheckTheServer();
        waitForReplies();
        bool shown = false;
        for (const auto& overlay : test::uitest::findAll<ui::ProgressOverlay>(ui::Window::keyWindow()))
            shown = shown || overlay->detailsLabelText().rfind(failed, 0) == 0;
        EXPECT_TRUE(shown);
        test::uitest::advance(1);
        EXPECT_TRUE(test::uitest::findAll<ui::ProgressOverlay>(screen_->view()).empty());
        EXPECT_EQ(store().loginCompanyCode(), std::nullopt);
        test::uitest::advance(3);
    }
}

TEST_F(ForgetPwdScreenTest, TheCodeIsRequestedAtMostOnceInSixtySecondsPerUser) {
    server_->on("POST", kSendSmsPath, json(R"({"code":10,"data":{"userId":"2002"}})"));
    store().setLoginCompanyCode(std::string("ryn_dorlo"));
    open();
    ASSERT_TRUE(test::uitest::type(field("phoneNumberField"), "13800138000"));
    next();
    waitForReplies();
    ASSERT_EQ(sent(kSendSmsPath), 1u);
    auto body = Value::fromJson(server_->requests(kSendSmsPath).front().body).value_or(Value());
    // The body has exactly two keys: the number and the registered flag.
    EXPECT_EQ(body.count(), 2u);
    EXPECT_EQ(body["phoneNum"], Value("13800138000"));
    EXPECT_EQ(body["isRegisted"], Value(true));
    auto code = codeScreen();
    ASSERT_TRUE(code);
    EXPECT_EQ(code->countNum(), 60);
    EXPECT_EQ(code->verifyType(), 0u);
    EXPECT_TRUE(code->isRegisted());
    EXPECT_EQ(code->phoneNumber(), "13800138000");
    // The userId in the reply becomes the client user id, and the request time is stored for the
    // 60-second rule.
    EXPECT_EQ(store().clientUserId(), std::optional<std::string>("2002"));
    EXPECT_TRUE(store().countRecordTime());
    EXPECT_EQ(store().loginCompanyCode(), std::optional<std::string>("ryn_dorlo"));

    backToForm();
    advance(std::chrono::seconds(30));
    next();
    ASSERT_TRUE(codeScreen());
    // After 30 of the 60 seconds, Next opens the code screen with 30 left and sends nothing.
    EXPECT_EQ(codeScreen()->countNum(), 30);
    EXPECT_EQ(sent(kSendSmsPath), 1u);

    backToForm();
    advance(std::chrono::seconds(30));
    next();
    waitForReplies();
    // Once 60 seconds have passed, Next sends again and the countdown restarts at 60.
    EXPECT_EQ(sent(kSendSmsPath), 2u);
    EXPECT_EQ(codeScreen()->countNum(), 60);

    // A clock set back counts as no time passed.
    backToForm();
    advance(std::chrono::seconds(5));
    store().setCountRecordTime(std::string("2099-01-01 00:00:00"));
    next();
    EXPECT_EQ(codeScreen()->countNum(), 60);
    // A stored time in the future counts as no time passed, so the full 60 seconds remain and
    // nothing is sent.
    EXPECT_EQ(sent(kSendSmsPath), 2u);
}

TEST_F(ForgetPwdScreenTest, AReplyWithoutUserIdStoresNoTimeSoTheNextNextSendsAgain) {
    server_->on("POST", kSendSmsPath, json(R"({"code":10,"data":{}})"));
    open();
    screen_->setCompanyCode(std::string("ryn_dorlo"));
    screen_->transmitTelephoneNumAndUserName("13800138000", 2);
    next();
    waitForReplies();
    ASSERT_TRUE(codeScreen());
    EXPECT_EQ(codeScreen()->countNum(), 60);
    // Without a userId no time is stored, so nothing holds back the next request.
    EXPECT_FALSE(store().countRecordTime());
    backToForm();
    next();
    waitForReplies();
    EXPECT_EQ(sent(kSendSmsPath), 2u);
}

TEST_F(ForgetPwdScreenTest, CodeRequestRefusalsAndFailuresShowTheirTextAndStoreNothing) {
    // A reply without a code is shown with code 0; an unknown code shows the reply's msg.
    const recoverytest::ReplyRefusal cases[] = {
        {R"({"code":37})", withCode("QZForgetPwd_Input_PhoneNumber_NotFound", 37), false},
        {R"({"code":53})", withCode("QZForgetPwd_MessageFailedToSend", 53), false},
        {R"({"code":54})", withCode("QZForgetPwd_TooManyTimesToGetVerificationcode", 54), false},
        {R"({"code":92})", withCode("QZLoginViewController_device_binding_much", 92), true},
        {R"({"code":31,"msg":"frozen"})", "frozen(31)", false},
        {R"({"msg":"no code"})", "no code(0)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        server_->on("POST", kSendSmsPath, json(c.reply));
        open();
        screen_->setCompanyCode(std::string("ryn_dorlo"));
        screen_->transmitTelephoneNumAndUserName("13800138000", 2);
        next();
        waitForReplies();
        EXPECT_TRUE(c.hud ? hudShows(c.shown) : noticeShows(c.shown));
        EXPECT_EQ(navigation_->topViewController(), screen_);
        EXPECT_FALSE(store().countRecordTime());
        test::uitest::advance(3);
    }
    // The code request goes to the default app server; port 1 makes the connection fail.
    QZProjectInfo::sharedInstance().setDefaultAppServerURL(std::string("https://127.0.0.1:1"));
    open();
    screen_->setCompanyCode(std::string("ryn_dorlo"));
    screen_->transmitTelephoneNumAndUserName("13800138000", 2);
    next();
    waitForReplies();
    test::uitest::advance(1);
    // A failed connection still takes the overlay away, and the screen stays on the form.
    EXPECT_TRUE(test::uitest::findAll<ui::ProgressOverlay>(screen_->view()).empty());
    EXPECT_EQ(navigation_->topViewController(), screen_);
}

TEST_F(ForgetPwdScreenTest, WhileSignedInTheRegistryTakesItsCodesAndTheScreenHearsNothing) {
    forEachRegistryCodeWhileSignedIn(
        [&](const test::ScriptedReply& reply) {
            server_->on("POST", kSendSmsPath, reply);
            open();
            screen_->setCompanyCode(std::string("ryn_dorlo"));
            screen_->transmitTelephoneNumAndUserName("13800138000", 2);
            next();
        },
        [&] {
            EXPECT_EQ(screen_->requestsAwaited(), 1u);  // the screen's own handling did not run
            // The screen is released before the next registry code is tried.
            screen_.reset();
        });
}

TEST_F(ForgetPwdScreenTest, ALookupAndACodeRequestInFlightTogetherEachEndTheirOwnOverlay) {
    auto slow = json(R"({"code":"10","orgCode":"ryn_dorlo"})");
    // The lookup answers 600 ms late, so the code request's refusal arrives first.
    slow.delay = std::chrono::milliseconds(600);
    server_->on("POST", kLookupPath, slow);
    server_->on("POST", kSendSmsPath, json(R"({"code":37})"));
    open();
    auto company = field("companyCodeField");
    ASSERT_TRUE(test::uitest::type(company, "ryn_dorlo"));
    screen_->transmitTelephoneNumAndUserName("13800138000", 2);
    next();  // leaves the company field first: the lookup, then the code request
    EXPECT_EQ(screen_->requestsAwaited(), 2u);
    // The code request's reply lands first and leaves one request awaited.
    ASSERT_TRUE(runUntil([&] { return screen_->requestsAwaited() == 1; }));
    test::uitest::advance(1);
    // Only the lookup's overlay is left; the code request closed its own and no other.
    EXPECT_EQ(test::uitest::findAll<ui::ProgressOverlay>(screen_->view()).size(), 1u);  // the lookup's
    // The code is already stored while the lookup still waits, so it comes from Next, not from the
    // lookup's reply.
    EXPECT_EQ(store().loginCompanyCode(), std::optional<std::string>("ryn_dorlo"));
    waitForReplies();
    test::uitest::advance(1);
    EXPECT_TRUE(test::uitest::findAll<ui::ProgressOverlay>(screen_->view()).empty());
    // Leaving the field through Next sent exactly one lookup.
    EXPECT_EQ(sent(kLookupPath), 1u);
}

}  // namespace
