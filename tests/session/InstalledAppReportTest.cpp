// The installed-application report against the loopback company server: its
// body, and the answer to a calling application read back with openssl.

#include "common/DataManager/QZDataManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "tests/session/SessionFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunCommand.h"
#include "utility/LoginMethond/QZLoginMethond.h"
#include "utility/sendAppInfo/QZSendAppInfoToServerRequest.h"
#include "utility/settings/QZKeySettings.h"
#include "utility/uuid/QZGlobalValue.h"

namespace {

using foundation::Value;

constexpr const char* kReport = "/tavrix/ryn/base/rest/report";
constexpr const char* kScheme = "acmemail";

// The same lowercase two-digits-per-byte hex encoding that openssl's -K and -iv options expect.
std::string hex(const std::string& s) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) out += {digits[c >> 4], digits[c & 15]};
    return out;
}

class InstalledAppReportTest : public session_test::SessionFixture {
protected:
    // Record a has all five keys, while b sets only pkgName and versionName. The body test expects
    // b's entry to carry just those two, so unset fields are left out of the report.
    void SetUp() override {
        SessionFixture::SetUp();
        signIn();
        // Answers to the caller are opened in this scheme, and answers() reads them from there.
        QZLoginMethond::sharedInstance().setUrlSchemes(std::string(kScheme));
        auto a = std::make_shared<QZModelAppCommonInfo>();
        a->pkgName = "com.a";
        a->appName = "A";
        a->versionName = "1.0";
        a->versionCode = "100";
        a->appSort = "1";
        auto b = std::make_shared<QZModelAppCommonInfo>();
        b->pkgName = "com.b";
        b->versionName = "2.0";
        QZDataManager::shareInstance().setAppStatusNormalArray(
            std::make_shared<QZDataManager::Records>(QZDataManager::Records{a, b}));
    }

    // The call-up mark is what makes a report reply answer the calling application. The reply test
    // sets it before each case and expects it cleared afterwards.
    static void mark() {
        ASSERT_TRUE(foundation::UserDefaults::standardUserDefaults().setObject(Value(true),
                                                                              QZSettingsKey::FrameworkCallupProtal));
    }

    // The answers opened so far, each decrypted by openssl (zero fill removed).
    static std::vector<std::string> answers() {
        std::vector<std::string> out;
        const std::string prefix = std::string(kScheme) + "://";
        for (const auto& url : ui::Application::shared().openedURLs()) {
            if (!url.starts_with(prefix)) continue;
            const auto [status, plain] = test::runCommand(
                "printf '%s' '" + url.substr(prefix.size()) + "' | openssl enc -d -aes-128-cbc -a -A -K " +
                hex(QZKeySettings::text("AESKey")) + " -iv " + hex(QZKeySettings::text("AESIV")) + " | tr -d '\\000'");
            // A failed openssl run fails the test, and its output is still added to the list.
            EXPECT_EQ(status, 0);
            out.push_back(plain);
        }
        return out;
    }

    // Sends the report and waits for its reply to be handled.
    void report() {
        // Counting the requests first lets repeated reports wait for the new one rather than for
        // one already recorded.
        const auto before = server_->requests(kReport).size();
        QZSendAppInfoToServerRequest::sharedInstance()->requestOfSendAppsMessageToServer();
        ASSERT_TRUE(runUntil([&] { return server_->requests(kReport).size() > before; }));
        // The reply is handled on the main loop after it arrived.
        runUntil([] { return false; }, std::chrono::milliseconds(300));
        dispatch::mainloop::drain();
    }
};

TEST_F(InstalledAppReportTest, BodyHasOneEntryPerNormalRecordWithTheKeysItHas) {
    server_->on("POST", kReport, reply(R"({"code": "10"})"));
    report();
    auto body = Value::fromJson(server_->requests(kReport).back().body);
    ASSERT_TRUE(body);
    EXPECT_EQ((*body)["appInfo"],
              Value(Value::Array{Value::dict({{"versionCode", "100"}, {"versionName", "1.0"}, {"appSort", "1"},
                                              {"appName", "A"}, {"pkgName", "com.a"}}),
                                 Value::dict({{"versionName", "2.0"}, {"pkgName", "com.b"}})}));
    // Without the call-up mark nothing is answered.
    EXPECT_TRUE(answers().empty());

    // With no records, the report still carries appInfo as an empty array rather than leaving the
    // member out.
    QZDataManager::shareInstance().setAppStatusNormalArray(nullptr);
    report();
    EXPECT_EQ(server_->requests(kReport).back().body, R"({"appInfo":[]})");
}

TEST_F(InstalledAppReportTest, CallingApplicationIsAnsweredByTheReply) {
    // Captures the log files written under the fixture's root while the cases run.
    test::LogCapture log(root() / "logs");
    const std::string server = server_->baseUrl();
    const struct {
        test::ScriptedReply reply;
        std::string expected;
    } cases[] = {
        {reply("", 500), "type=LogIn&code=101"},
        {reply(R"({"msg": "no code"})"), "type=LogIn&code=101"},
        {reply(R"({"code": "31"})"), "type=LogIn&code=31"},
        {reply(R"({"code": ""})"), "type=LogIn&code=101"},
        {reply(R"({"code": "10"})"), "type=LogIn&code=10&clientUserId=u7&loginCompanyCode=ACME&sdkDeviceId=" +
                                         QZGlobalValue::uuid() + "&serverAPI=" + server + "&token=" +
                                         session_test::kToken},
    };
    std::size_t n = 0;
    for (const auto& c : cases) {
        server_->on("POST", kReport, c.reply);
        // The mark is set again before each report because each answer clears it.
        mark();
        report();
        const auto all = answers();
        // Answers accumulate across cases, so after case n there are exactly n.
        ASSERT_EQ(all.size(), ++n) << c.expected;
        EXPECT_EQ(all.back(), c.expected);
        EXPECT_TRUE(foundation::UserDefaults::standardUserDefaults()
                        .objectForKey(QZSettingsKey::FrameworkCallupProtal)
                        .isNothing());
    }
    // The answer's values never reach the log, only its keys.
    EXPECT_EQ(log.text().find(session_test::kToken), std::string::npos);
    EXPECT_NE(log.text().find("clientUserId"), std::string::npos);
}

}  // namespace
