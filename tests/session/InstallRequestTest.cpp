// Install requests of calling applications against the loopback company
// server: the parameter and network codes, the answer of a registered
// download read back with openssl, overlapping requests, server codes and
// failures, and the clicked row read with sqlite3.

#include <filesystem>
#include <string>
#include <vector>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "tests/session/SessionFixture.h"
#include "tests/support/RunCommand.h"
#include "tests/support/UiTestHelpers.h"
#include "utility/GetTargetAppDetailMessageMethond/QZGetTargetAppDetailMessage.h"
#include "utility/appGroup/QZAppGroupUtil.h"
#include "utility/encrypt/NSStringEncrypto.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/network/QZRequestReplyRouter.h"
#include "utility/settings/QZKeySettings.h"
#include "view/hud/ProgressHUD.h"

namespace {

namespace fs = std::filesystem;
using foundation::Value;

// The two company-server paths an install request posts to: the application detail, then the
// download callback, whose body carries the appName taken from the detail reply.
constexpr const char* kDetail = "/tavrix/ryn/app/rest/v1/detail";
constexpr const char* kCallback = "/tavrix/ryn/base/rest/download/callback";
// An install link whose plist URL has its own query. kEscaped is the same link with that inner
// query's '?', '=' and '&' percent-encoded as %3F, %3D and %26, and the decrypted app_file_path is
// expected to hold it.
constexpr const char* kLink = "itms-services://?action=download-manifest&url=https://files.acme/m/com.acme.crm.plist?fId=7&v=2";
constexpr const char* kEscaped =
    "itms-services://?action=download-manifest&url=https://files.acme/m/com.acme.crm.plist%3FfId%3D7%26v%3D2";

// Lowercase hex of each byte, high nibble first, which is the form openssl's -K and -iv options
// take. A byte 0x4A becomes "4a", so n bytes give 2n digits.
std::string hex(const std::string& s) {
    static const char* d = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) out += {d[c >> 4], d[c & 15]};
    return out;
}

// The plain text of a cipher, read by openssl with the built-in key, the zero fill removed.
std::string opensslDecrypt(const std::string& cipher) {
    // The cipher goes between single quotes in the shell, which works because base64 text holds no
    // quote. The -a -A flags read it as base64 on one line.
    const auto [status, out] = test::runCommand(
        "printf '%s' '" + cipher + "' | openssl enc -d -aes-128-cbc -a -A -K " + hex(QZKeySettings::text("AESKey")) +
        " -iv " + hex(QZKeySettings::text("AESIV")) + " | tr -d '\\000'");
    // A nonzero exit fails the test and shows openssl's output, but that output is still returned
    // to the caller.
    EXPECT_EQ(status, 0) << out;
    return out;
}

// Builds the app member of a detail reply. The default policy is set as a string member, not as a
// nested object, and passing nullptr leaves appPolicyConfig out, which the "no policy" case
// expects to be answered with 101.
Value appRecord(const std::string& pkg, const std::string& link, const char* policy = R"({\"content\":{\"app\":{\"pkg\":\"P\"}}})") {
    Value record = Value::dict({{"appId", 42},
                                {"appName", "CRM of " + pkg},
                                {"pkgName", pkg},
                                {"versionName", "2.0"},
                                {"versionCode", "200"},
                                {"appFid", link},
                                {"global", "{}"}});
    if (policy) record.set("appPolicyConfig", std::string(policy));
    return record;
}

// The code is a string here, as the cases compare. userInfo supplies the real name and company
// name that the registered-download test reads back from the store. userPhone is an empty Value,
// which that test treats as a member the reply leaves out.
std::string detailReply(const Value& record, const char* code = "10") {
    return *Value::dict({{"code", code},
                         {"app", record},
                         {"userInfo", Value::dict({{"userType", 3},
                                                   {"userName", "Bob Stone"},
                                                   {"tenancyName", "Acme"},
                                                   {"userPhone", Value()},
                                                   {"userEmpNo", "E7"}})}})
                .toJson();
}

// Takes every reply with code 21 and acts on it, as the registry does for a session-ending code.
struct TakingRouter : QZRequestReplyRouter {
    // Claims only code 21, and handle offers nothing back, so the install request's own reply
    // handling never sees that reply. The caller is still expected to be answered 101.
    bool shouldHandle(std::int64_t code) const override { return code == 21; }
    void handle(const std::shared_ptr<QZRequest>&, const Value&, QZReplyOffer) override {}
};

class InstallRequestTest : public session_test::SessionFixture {
protected:
    // Every test starts signed in, with empty tables and Wi-Fi reachability. The parameter test
    // switches to offline itself.
    void SetUp() override {
        SessionFixture::SetUp();
        signIn();
        fillTables({});
        net::Reachability::shared().startMonitoring();
        net::Reachability::shared().setNetworkStatus(net::ReachabilityStatus::ReachableViaWiFi);
    }
    void TearDown() override {
        // The router is set on QZRequest for the whole process, so it is cleared before the
        // fixture's teardown to keep TakingRouter out of later tests.
        QZRequest::setReplyRouter(nullptr);
        SessionFixture::TearDown();
    }

    // The defaults form a request that passes every check. reset() makes a member absent and ""
    // makes it empty, and the parameter cases treat both as missing.
    struct Params {
        std::optional<std::string> token = std::string(session_test::kToken);
        std::optional<std::string> appId = std::string("42");
        std::optional<std::string> company = std::string("ACME");
        std::optional<std::string> pkg = std::string("com.acme.crm");
        std::optional<std::string> version = std::string("2.0");
        std::optional<std::string> scheme = std::string("acmemail");
    };
    void request(const Params& p) {
        QZGetTargetAppDetailMessage::sharedInstance().requestOfLoginMethondWithToken(p.token, p.appId, p.company, p.pkg,
                                                                                      p.version, p.scheme);
    }

    // The answers opened in `scheme`, decrypted, in order.
    std::vector<std::string> answers(const std::string& scheme = "acmemail") const {
        // URLs opened in other schemes are skipped. A URL that the app's own decryption rejects is
        // kept as "<undecryptable>", so counts and order still match what was opened.
        std::vector<std::string> out;
        const std::string prefix = scheme + "://";
        for (const auto& url : ui::Application::shared().openedURLs())
            if (url.starts_with(prefix))
                out.push_back(NSStringEncrypto::AES128Decrypt(url.substr(prefix.size())).value_or("<undecryptable>"));
        return out;
    }
    // Waits up to 30 seconds for the nth answer (counting from 1), then drains the main loop so
    // the HUDs and stored effects of that reply are in place. On timeout it returns an empty
    // string, which fails the comparison instead of indexing past the end.
    std::string nextAnswer(std::size_t n, const std::string& scheme = "acmemail") {
        EXPECT_TRUE(runUntil([&] { return answers(scheme).size() >= n; }, std::chrono::seconds(30))) << "answer " << n;
        dispatch::mainloop::drain();
        auto all = answers(scheme);
        return all.size() >= n ? all[n - 1] : std::string();
    }
};

TEST_F(InstallRequestTest, ParameterChecksAnswerTheLastFailingCode) {
    // Takes Params by value, applies the change and returns the copy, so each case starts from the
    // passing defaults.
    auto wrong = [](Params p, auto change) {
        change(p);
        return p;
    };
    const struct {
        const char* what;
        Params params;
        std::vector<std::string> huds;
        std::string answer;
    } cases[] = {
        {"token and appId missing",
         wrong(Params{}, [](Params& p) { p.token.reset(); p.appId = ""; }),
         {"QZGetTargetAppDetailMessage_companyCode_nil", "QZGetTargetAppDetailMessage_username_nil"},
         "type=install&code=103"},
        {"another user's token", wrong(Params{}, [](Params& p) { p.token = "session-token-2"; }),
         {"QZGetTargetAppDetailMessage_companyCode_nil"}, "type=install&code=102"},
        {"another company", wrong(Params{}, [](Params& p) { p.company = "ACMF"; }),
         {"QZGetTargetAppDetailMessage_password_nil"}, "type=install&code=104"},
        {"package and version missing", wrong(Params{}, [](Params& p) { p.pkg = ""; p.version.reset(); }),
         {"QZGetTargetAppDetailMessage_bundleID_nil", "QZGetTargetAppDetailMessage_app_servion_nil"},
         "type=install&code=107"},
    };
    // openedURLs keeps every answer of the test, so n counts them, and nextAnswer(++n) waits for
    // exactly the next one.
    std::size_t n = 0;
    for (const auto& c : cases) {
        // Clearing first makes hudTexts hold only this case's notices, in the order they were
        // shown.
        clearHuds();
        request(c.params);
        EXPECT_EQ(nextAnswer(++n), c.answer) << c.what;
        std::vector<std::string> expected;
        for (const auto& key : c.huds) expected.push_back(QZLocalizedString(key));
        EXPECT_EQ(hudTexts(), expected) << c.what;
    }
    // Offline: "110" in place of any parameter code, after the parameter's HUD.
    net::Reachability::shared().setNetworkStatus(net::ReachabilityStatus::NotReachable);
    // Draining lets the reachability change reach its listeners before the request is made.
    dispatch::mainloop::drain();
    clearHuds();
    // Only appId is missing, so its HUD comes first, followed by the no-network HUD, and the
    // answer is 110 rather than the parameter's code.
    request(wrong(Params{}, [](Params& p) { p.appId.reset(); }));
    EXPECT_EQ(nextAnswer(++n), "type=install&code=110");
    EXPECT_EQ(hudTexts(), (std::vector<std::string>{QZLocalizedString("QZGetTargetAppDetailMessage_username_nil"),
                                                    QZLocalizedString("QZRequest_no_net")}));
    // Back online, so the remaining requests are not refused as offline.
    net::Reachability::shared().setNetworkStatus(net::ReachabilityStatus::ReachableViaWWAN);
    dispatch::mainloop::drain();
    // Without a scheme, "105" reaches nobody.
    const auto opened = ui::Application::shared().openedURLs().size();
    request(wrong(Params{}, [](Params& p) { p.scheme = ""; }));
    dispatch::mainloop::drain();
    // The count is unchanged because there is no scheme to open an answer in.
    EXPECT_EQ(ui::Application::shared().openedURLs().size(), opened);
    // Nobody signed in: "101", and nothing is asked of the server.
    QZAppStatusStore::set(QZAppStatus::Login);
    request(Params{});
    EXPECT_EQ(nextAnswer(++n), "type=install&code=101");
    // requests() covers the whole test, so this also shows that none of the earlier rejected
    // requests reached the server.
    EXPECT_TRUE(server_->requests().empty());
}

TEST_F(InstallRequestTest, ARegisteredDownloadAnswersTheEncryptedLinkAndRecordsTheClick) {
    server_->on("POST", kDetail, reply(detailReply(appRecord("com.acme.crm", kLink))));
    server_->on("POST", kCallback, reply(R"({"code":10})"));
    // Sets the call-up mark. It is expected to be cleared once the caller has been answered.
    ASSERT_TRUE(foundation::UserDefaults::standardUserDefaults().setObject(Value(true),
                                                                          QZSettingsKey::FrameworkCallupProtal));
    request(Params{});

    ASSERT_TRUE(runUntil([&] { return !answers().empty(); }, std::chrono::seconds(30)));
    const auto& urls = ui::Application::shared().openedURLs();
    // The wait above means a matching URL exists before it is dereferenced.
    const std::string url = *std::find_if(urls.begin(), urls.end(), [](const std::string& u) { return u.starts_with("acmemail://"); });
    // Decrypted with openssl rather than the app's own routine, so the cipher is checked against
    // standard AES-128-CBC with the settings' key and IV.
    const std::string plain = opensslDecrypt(url.substr(std::string("acmemail://").size()));
    const std::string prefix = "type=install&code=10&app_file_path=";
    ASSERT_TRUE(plain.starts_with(prefix)) << plain;
    // The app_file_path value is itself a cipher of the escaped link, so it is decrypted a second
    // time.
    EXPECT_EQ(opensslDecrypt(plain.substr(prefix.size())), kEscaped);
    EXPECT_TRUE(foundation::UserDefaults::standardUserDefaults().objectForKey(QZSettingsKey::FrameworkCallupProtal).isNothing());

    // What the server was told, and nothing of the token or company code.
    EXPECT_EQ(Value::fromJson(only(kDetail).body),
              Value::dict({{"pkgName", "com.acme.crm"}, {"versionName", "2.0"}, {"versionCode", "2.0"}, {"appID", "42"}}));
    // appID is the record's number 42, while versionCode is the request's "2.0", not the record's
    // "200".
    EXPECT_EQ(Value::fromJson(only(kCallback).body),
              Value::dict({{"appID", 42}, {"appName", "CRM of com.acme.crm"}, {"versionCode", "2.0"}}));

    // The user's fields, the clicked row, the version record and the click times.
    EXPECT_EQ(store().userRealName(), "Bob Stone");
    EXPECT_EQ(store().loginCompanyName(), "Acme");
    EXPECT_EQ(store().userPhoneNumber(), std::nullopt) << "a member the reply leaves out keeps the stored value";
    // The sqlite3 command-line tool prints each row's columns separated by '|' with a trailing
    // newline. The row holds the record's versionCode, 200.
    const auto [status, rows] = test::runCommand("sqlite3 '" + (foundation::sandbox::documents() / "zid.sqlite").string() +
                                                 "' \"SELECT pkgName, appName, versionCode FROM appListClickedu7\"");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(rows, "com.acme.crm|CRM of com.acme.crm|200\n");
    // The app group maps each package to the record's versionCode.
    auto versions = QZAppGroupUtil().readFromAppGroup();
    ASSERT_TRUE(versions);
    EXPECT_EQ((*versions)["com.acme.crm"].stringValue(), "200");
    EXPECT_TRUE((*store().clickedTime()).count("com.acme.crm"));
    EXPECT_TRUE(foundation::UserDefaults::standardUserDefaults().objectForKey("com.acme.crmupdate").isString());

    // A second request of the same package updates its row.
    request(Params{});
    // Only the plain prefix is compared, because the link after it is encrypted.
    EXPECT_EQ(nextAnswer(2).substr(0, prefix.size()), prefix);
    // One row after two requests shows the row was updated rather than a second one inserted.
    EXPECT_EQ(test::runCommand("sqlite3 '" + (foundation::sandbox::documents() / "zid.sqlite").string() +
                               "' \"SELECT count(*) FROM appListClickedu7\"")
                  .second,
              "1\n");
}

TEST_F(InstallRequestTest, OverlappingRequestsAnswerTheirOwnCallers) {
    // The first caller's detail reply comes last.
    server_->on("POST", kDetail, [](const test::RecordedRequest& r) {
        const auto pkg = (*Value::fromJson(r.body))["pkgName"].stringValue();
        test::ScriptedReply answer;
        // Each reply's link is tagged with its package. After escaping, "&for=com.first" appears
        // as "%26for%3Dcom.first", which shows which reply reached which caller.
        answer.body = detailReply(appRecord(pkg, std::string(kLink) + "&for=" + pkg));
        // The 600 ms delay makes the first caller's reply arrive after the second's.
        if (pkg == "com.first") answer.delay = std::chrono::milliseconds(600);
        return answer;
    });
    server_->on("POST", kCallback, reply(R"({"code":10})"));
    Params first, second;
    first.pkg = "com.first";
    first.scheme = "firstapp";
    second.pkg = "com.second";
    second.scheme = "secondapp";
    request(first);
    request(second);
    // Waiting per scheme makes the check independent of the order in which the answers arrive.
    const std::string firstAnswer = nextAnswer(1, "firstapp");
    const std::string secondAnswer = nextAnswer(1, "secondapp");
    const std::string prefix = "type=install&code=10&app_file_path=";
    ASSERT_TRUE(firstAnswer.starts_with(prefix) && secondAnswer.starts_with(prefix));
    EXPECT_EQ(NSStringEncrypto::AES128Decrypt(firstAnswer.substr(prefix.size())), std::string(kEscaped) + "%26for%3Dcom.first");
    EXPECT_EQ(NSStringEncrypto::AES128Decrypt(secondAnswer.substr(prefix.size())),
              std::string(kEscaped) + "%26for%3Dcom.second");
    // Exactly one answer per scheme, so no reply answered both callers.
    EXPECT_EQ(answers("firstapp").size(), 1u);
    EXPECT_EQ(answers("secondapp").size(), 1u);
}

TEST_F(InstallRequestTest, ServerCodesAndRequestsNothingWouldAnswer) {
    const struct {
        const char* what;
        test::ScriptedReply detail;
        test::ScriptedReply callback;
        std::string answer;
    } cases[] = {
        {"detail code", reply(R"({"code":"55","msg":"no such application"})"), reply("{}"), "type=install&code=55"},
        {"detail without code", reply(R"({"msg":"?"})"), reply("{}"), "type=install&code=101"},
        {"detail failure", reply("oops", 500), reply("{}"), "type=install&code=101"},
        {"no install link", reply(detailReply(appRecord("com.acme.crm", ""))), reply(R"({"code":10})"),
         "type=install&code=101"},
        {"no policy", reply(detailReply(appRecord("com.acme.crm", kLink, nullptr))), reply(R"({"code":10})"),
         "type=install&code=101"},
        {"link without plist", reply(detailReply(appRecord("com.acme.crm", "https://files.acme/crm.ipa"))),
         reply(R"({"code":10})"), "type=install&code=101"},
        {"callback code", reply(detailReply(appRecord("com.acme.crm", kLink))), reply(R"({"code":12})"),
         "type=install&code=12"},
        {"callback failure", reply(detailReply(appRecord("com.acme.crm", kLink))), reply("", 502),
         "type=install&code=101"},
        {"taken by the registry", reply(R"({"code":21})"), reply("{}"), "type=install&code=101"},
    };
    // Installed once for all cases, but it only takes code 21, so only the last case is affected.
    QZRequest::setReplyRouter(std::make_shared<TakingRouter>());
    std::size_t n = 0;
    for (const auto& c : cases) {
        // Each case replaces both handlers, so the previous case's replies do not carry over.
        server_->on("POST", kDetail, c.detail);
        server_->on("POST", kCallback, c.callback);
        request(Params{});
        EXPECT_EQ(nextAnswer(++n), c.answer) << c.what;
        // Draining after the awaited answer, then counting, makes a late second answer to the same
        // request fail the case.
        dispatch::mainloop::drain();
        EXPECT_EQ(answers().size(), n) << c.what << ": one answer only";
    }
}

}  // namespace
