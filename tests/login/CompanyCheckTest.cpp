// The company-code check of the live login screen against the loopback
// directory service: the body, what a confirmation stores, what a refusal
// clears, the steps that wait for it, and no check while the QR scan is up.
#include <gtest/gtest.h>

#include "LoginFlowFixture.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/LogCapture.h"
#include "utility/network/QZRequestEndpoints.h"
#include "utility/settings/QZKeySettings.h"

namespace {

using foundation::Value;
using logintest::kLookupPath;

// The tests drive the live login screen against the loopback server; kLookupPath is the company
// check, and logintest::kLoginPath and kSmsPath are the steps that can wait for it.
class CompanyCheckTest : public logintest::LoginFlowFixture {
protected:
    // Puts `code` into the company row and sends the check; waits for its answer.
    void check(const std::string& code, const std::string& replyBody) {
        // The reply is scripted before the request is sent, so the loopback server has it ready
        // when the check arrives.
        server_->on("POST", kLookupPath, reply(replyBody));
        screen_->companyCodeTextField()->setText(code);
        screen_->requestCheckTheServer();
        // The check has been handled once requestsAwaited falls to zero; settle then lets the UI
        // updates that follow it run before the assertions.
        ASSERT_TRUE(runUntil([&] { return screen_->requestsAwaited() == 0; }));
        test::uitest::settle();
    }
    // Reads the server address stored under QZSettingsKey::IPTextField, which a confirmed check
    // may replace.
    static Value address() { return QZLocalPersistenceUtil::objectForKey(QZSettingsKey::IPTextField); }
};

TEST_F(CompanyCheckTest, SendsTheCodeWithoutBlanksAndStoresTheConfirmedCompanyAndAddress) {
    test::LogCapture log(root() / "log");
    showRecorded();
    // Blanks inside and around the code are removed and the code is lowercased, so " ac me " goes
    // out as "acme". The reply's serverUrl has blanks of its own, which are trimmed before it is
    // stored.
    check(" ac me ", R"({"code":"10","serverUrl":" https://srv.example.test:9070 ","orgCode":"ACME"})");
    const auto sent = server_->requests(kLookupPath);
    ASSERT_EQ(sent.size(), 1u);
    auto body = Value::fromJson(sent.front().body).value_or(Value());
    // The body holds exactly orgCode, secret and key; the last two are read from QZKeySettings, so
    // the test compares with whatever values are configured.
    EXPECT_EQ(body.count(), 3u);
    EXPECT_EQ(body["orgCode"], Value("acme"));
    const std::string secret = QZKeySettings::text(QZEndpointKeys::directorySecret);
    const std::string key = QZKeySettings::text(QZEndpointKeys::directoryKey);
    EXPECT_EQ(body["secret"], Value(secret));
    EXPECT_EQ(body["key"], Value(key));

    EXPECT_TRUE(screen_->isRightCompanyCode());
    EXPECT_EQ(screen_->rightCompanyCode(), "acme");
    EXPECT_EQ(address(), Value("https://srv.example.test:9070"));
    // The field shows the reply's orgCode "ACME", while the confirmed code and the stored login
    // company code stay as the lowercased text that was sent.
    EXPECT_EQ(screen_->companyCodeTextField()->text(), "ACME");
    EXPECT_EQ(store().loginCompanyCode(), std::optional<std::string>("acme"));
    const auto text = log.text();
    // The captured log must contain neither the secret nor the key value.
    EXPECT_EQ(text.find(secret), std::string::npos);
    EXPECT_EQ(text.find(key), std::string::npos);
}

TEST_F(CompanyCheckTest, ASuccessWithoutAnAddressKeepsTheOneStored) {
    // Code "10" as a string and 10 as a number both count as success. A serverUrl that is missing,
    // null or empty leaves the stored address as it was.
    for (const char* reply : {R"({"code":"10"})", R"({"code":"10","serverUrl":null})", R"({"code":10,"serverUrl":""})"}) {
        SCOPED_TRACE(reply);
        showRecorded();
        QZLocalPersistenceUtil::setObject(Value("https://kept.example.test"), QZSettingsKey::IPTextField);
        check("acme", reply);
        EXPECT_TRUE(screen_->isRightCompanyCode());
        EXPECT_EQ(address(), Value("https://kept.example.test"));
    }
}

// A refusing code, a serverUrl that is not a string, an orgCode that is not a string, or no code
// at all each fail the check with the company-does-not-exist text. They clear the confirmation and
// keep the stored address.
TEST_F(CompanyCheckTest, ARefusalOrAnUnreadableReplyClearsTheConfirmationAndStoresNothing) {
    const struct {
        const char* body;
        std::string shown;
    } replies[] = {
        {R"({"code":"30","msg":"unknown"})", QZLocalizedString("QZLoginViewController_companyCode_no_exit")},
        {R"({"code":"10","serverUrl":12345})", QZLocalizedString("QZLoginViewController_companyCode_no_exit")},
        {R"({"code":"10","orgCode":["x"]})", QZLocalizedString("QZLoginViewController_companyCode_no_exit")},
        {R"({"msg":"no code"})", QZLocalizedString("QZLoginViewController_companyCode_no_exit")},
        // Not a reply at all: the request layer fails it (nothing shown while
        // the network state is unknown).
        {R"([{"code":"10"}])", ""},
    };
    for (const auto& [body, shown] : replies) {
        SCOPED_TRACE(body);
        showRecorded();
        // Each row therefore starts confirmed, so the row proves that the failure clears both the
        // flag and rightCompanyCode.
        ASSERT_TRUE(screen_->isRightCompanyCode());  // this build's company, confirmed on load
        QZLocalPersistenceUtil::setObject(Value("https://kept.example.test"), QZSettingsKey::IPTextField);
        check("other", body);
        EXPECT_FALSE(screen_->isRightCompanyCode());
        EXPECT_EQ(screen_->rightCompanyCode(), "");
        EXPECT_EQ(address(), Value("https://kept.example.test"));
        if (!shown.empty()) {
            EXPECT_TRUE(shows(shown));
        }
    }
}

// With the company unconfirmed, requestLogin and requestSMGCode each start a re-check in place of
// their own request and raise a waiting flag, so two lookups go out. After confirmation the login
// is sent, then the code request, each exactly once, and both flags are cleared.
TEST_F(CompanyCheckTest, TheWaitingLoginGoesFirstThenTheSmsCodeAndEachOnlyOnce) {
    test::LogCapture log(root() / "log");
    showRecorded();
    fill("demo", "pw");
    screen_->setIsRightCompanyCode(false);
    server_->on("POST", kLookupPath, reply(R"({"code":"10","serverUrl":")" + server_->baseUrl() + "\"}"));
    server_->on("POST", logintest::kLoginPath, reply(R"({"code":"33"})"));
    server_->on("POST", logintest::kSmsPath, reply(R"({"code":"37"})"));
    screen_->requestLogin();         // password mode, unconfirmed: the re-check instead
    screen_->requestSMGCode();       // unconfirmed: a check, the code request waits
    EXPECT_TRUE(screen_->isReRequestURLCloud());
    EXPECT_TRUE(screen_->isRequestVerCode());
    EXPECT_TRUE(server_->requests(logintest::kLoginPath).empty());
    ASSERT_TRUE(runUntil([&] {
        return screen_->requestsAwaited() == 0 && !server_->requests(logintest::kSmsPath).empty();
    }));
    test::uitest::settle();
    EXPECT_FALSE(screen_->isReRequestURLCloud());
    EXPECT_FALSE(screen_->isRequestVerCode());

    EXPECT_EQ(server_->requests(kLookupPath).size(), 2u);
    EXPECT_EQ(server_->requests(logintest::kLoginPath).size(), 1u);
    EXPECT_EQ(server_->requests(logintest::kSmsPath).size(), 1u);
    // Sent in this order (they may reach the server in either).
    const auto text = log.text();
    // The two log markers are compared by position in the captured log: the earlier one shows the
    // request that was sent first.
    const auto loginSent = text.find("点击登录请求发出");
    const auto smsSent = text.find("开始请求验证码接口");
    ASSERT_NE(loginSent, std::string::npos);
    ASSERT_NE(smsSent, std::string::npos);
    EXPECT_LT(loginSent, smsSent);

    // A later confirmation sends no second login.
    check("ryn_dorlo", R"({"code":"10"})");
    EXPECT_EQ(server_->requests(logintest::kLoginPath).size(), 1u);
}

TEST_F(CompanyCheckTest, NothingIsSentWhileTheQrScanIsUp) {
    showRecorded();
    // While the QR scan flag is set, requestCheckTheServer sends nothing and the field keeps its
    // blank, as "sc an" shows. requestSMGCode also sends nothing, but still marks the code request
    // as waiting.
    screen_->setIsTurnToScanQR(true);
    screen_->companyCodeTextField()->setText("sc an");
    screen_->requestCheckTheServer();
    screen_->setIsRightCompanyCode(false);
    screen_->requestSMGCode();
    test::uitest::settle();
    EXPECT_TRUE(server_->requests().empty());
    EXPECT_EQ(screen_->companyCode(), std::optional<std::string>("sc an"));
    EXPECT_TRUE(screen_->isRequestVerCode());
}

}  // namespace
