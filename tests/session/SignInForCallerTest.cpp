// Sign-in on behalf of a calling application against the loopback directory
// service and company server: the answer codes by cause, the answer URL, the
// stored session, the caller check and bad input.

#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/DataManager/QZDataManager.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "library/Rowbase/Rowbase.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/Reachability.h"
#include "platform/system/Workspace.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressOverlay.h"
#include "tests/session/SessionFixture.h"
#include "tests/support/HomeTables.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunCommand.h"
#include "tests/support/UiTestHelpers.h"
#include "utility/LoginMethond/QZLoginMethond.h"
#include "utility/encrypt/NSStringEncrypto.h"
#include "utility/encrypt/QZMd5Tool.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/projectInfo/QZProjectInfo.h"
#include "utility/settings/QZKeySettings.h"
#include "view/hud/ProgressHUD.h"

namespace {

namespace fs = std::filesystem;
using foundation::Value;
using session_test::QZSandboxSDK;

// Bundle identifier of the calling application. SetUp installs it with kScheme and makes it one of
// the two managed identifiers, so by default every entry comes from an accepted caller and answers
// open kScheme URLs.
constexpr const char* kCaller = "com.acme.mail";
constexpr const char* kScheme = "acmemail";
constexpr const char* kLookup = "/api/queryByOrgCode";
// Login path on the company server. lookupReply() names server_ itself as serverUrl, so the
// directory lookup and the login both reach the same loopback server and can be counted by path.
constexpr const char* kLogin = "/tavrix/ryn/base/rest/login";
// Certificate package path that lookupReply() gives as certificatePath. It is requested by GET in
// the two certificate tests, where the stored certificate is stale or absent.
constexpr const char* kPackage = "/certs/acme.zip";
// Device report path. The erase-order test expects a POST here after a login reply with code 93.
constexpr const char* kReport = "/tavrix/ryn/device/rest/appDeviceCallBack";
// Push tokens set in SetUp. The login body carries kVoip as topic and kApns as topic2, and
// removing either one turns an entry into answer 110 with no login request.
constexpr const char* kApns = "apnstok";
constexpr const char* kVoip = "voiptok";
// Certificate text whose MD5 lookupReply() sends as cacertNetCer. placeVerifiedCertificate()
// writes this same text, so the stored file matches the lookup reply.
const std::string kCa = "-----BEGIN CERTIFICATE-----\nMIIB-acme\n-----END CERTIFICATE-----\n";

// Each test enters query pairs for kCaller and lets the loopback server answer. It then reads the
// encrypted answer URLs, the HUD texts, the store and the recorded requests.
class SignInForCallerTest : public session_test::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        probeJailBreakBelowRoot();
        // Points the project at server_, so the directory lookup goes to the loopback server.
        QZProjectInfo::sharedInstance().setServerURL(server_->baseUrl());
        // Only kCaller and com.acme.chat are managed. com.other.app is installed below but left
        // out, which the ignored-caller test relies on.
        QZDataManager::shareInstance().setAppBundleIdsSource([] {
            return std::vector<std::string>{kCaller, "com.acme.chat"};
        });
        // Each application gets its own scheme, so a call from kCaller naming acmechat can be told
        // apart and ignored.
        install(kCaller, kScheme);
        install("com.acme.chat", "acmechat");
        install("com.other.app", "otherapp");
        store().setPushToken(std::string(kApns));
        store().setVoipToken(std::string(kVoip));
        // Every posting of these two names is kept in posted_. The tests wait on
        // openGestureLockOverTime to know that a successful reply has been handled.
        for (const char* name : {"push_to_main_vc", "openGestureLockOverTime"})
            foundation::NotificationCenter::defaultCenter().addObserver(
                observer_, name, [this](const foundation::Notification& n) { posted_.push_back(n); });
    }

    // An ASSERT inside a void helper returns only from the helper, so a failed install is reported
    // but the calling test goes on.
    void install(const std::string& id, const std::string& scheme, const std::string& version = "1.0") {
        // The version text is stored as given, so "2.0#qze2.1" below marks an engine-wrapped
        // application.
        ASSERT_TRUE(sys::Workspace::defaultWorkspace().installApplication(Value::dict(
            {{"CFBundleIdentifier", Value(id)},
             {"CFBundleShortVersionString", Value(version)},
             {"CFBundleURLTypes",
              Value::array({Value::dict({{"CFBundleURLSchemes", Value::array({Value(scheme)})}})})}})));
    }

    // A nullptr leaves the key out, while "" keeps it with an empty value; interfaceNum is always
    // "0". For example, pairs(nullptr) lacks comanyCode and is answered with 102.
    static Value::Dictionary pairs(const char* company = "ACME", const char* user = "bob", const char* password = "pw-9",
                                   const char* scheme = kScheme) {
        Value::Dictionary d{{"interfaceNum", Value("0")}};
        if (company) d["comanyCode"] = Value(company);
        if (user) d["userName"] = Value(user);
        if (password) d["password"] = Value(password);
        if (scheme) d["URLSchemes"] = Value(scheme);
        return d;
    }

    // std::nullopt as source stands for a call whose source is unknown.
    void enter(const Value::Dictionary& query, std::optional<std::string> source = std::string(kCaller)) {
        QZLoginMethond::sharedInstance().requestOfLoginMethondWithURLPairs(query, source);
    }

    // The plain texts of every answer opened so far, in order.
    std::vector<std::string> answers() const {
        std::vector<std::string> out;
        const std::string prefix = std::string(kScheme) + "://";
        for (const auto& url : ui::Application::shared().openedURLs()) {
            // Only URLs opened into kScheme count as answers; anything else the application opens
            // is skipped.
            if (!url.starts_with(prefix)) continue;
            // A cipher that does not decrypt shows as "<undecryptable>" rather than vanishing, so
            // it fails the comparison with its expected text.
            out.push_back(NSStringEncrypto::AES128Decrypt(url.substr(prefix.size())).value_or("<undecryptable>"));
        }
        return out;
    }
    // Waits for the answer number `n` (1-based) and gives it.
    std::string answer(std::size_t n) {
        // EXPECT rather than ASSERT, so a missing answer is reported and the caller still gets a
        // value (the empty string) to compare.
        EXPECT_TRUE(runUntil([&] { return answers().size() >= n; })) << "no answer " << n;
        // Lets queued main-loop work finish, so the HUD texts of the same run are in place before
        // they are read.
        dispatch::mainloop::drain();
        auto all = answers();
        return all.size() >= n ? all[n - 1] : std::string();
    }


    // True when FrameworkCallupProtal is present in user defaults. Only the successful login below
    // leaves it set, and backToTheUserAppWithCode removes it.
    static bool marked() {
        return !foundation::UserDefaults::standardUserDefaults()
                    .objectForKey(QZSettingsKey::FrameworkCallupProtal)
                    .isNothing();
    }

    // Values are pasted into the JSON unescaped, so code and orgCode must not contain quotes. The
    // default code "10" is the one the happy path uses.
    std::string lookupReply(const std::string& code = "10", const std::string& orgCode = "ACME") {
        return R"({"code":")" + code + R"(","serverUrl":")" + server_->baseUrl() + R"(","orgCode":")" + orgCode +
               R"(","cacertNetCer":")" + QZMd5Tool::getMD5WithData(kCa) + R"(","certificatePath":")" + kPackage +
               R"("})";
    }
    // A stored, verified certificate package that matches lookupReply().
    void placeVerifiedCertificate() {
        // The file holds kCa, which matches the MD5 in lookupReply(), and the store flags it
        // correct.
        fs::create_directories(foundation::sandbox::documents() / "cert");
        std::ofstream(foundation::sandbox::documents() / "cert" / "cacertNet.cer", std::ios::binary) << kCa;
        store().setIsCertCorrect(true);
    }
    // The certificate is placed before any entry; after that, the lookup and the login are
    // answered with fixed replies.
    void serveHappyPath(const std::string& loginReply) {
        placeVerifiedCertificate();
        server_->on("POST", kLookup, reply(lookupReply()));
        server_->on("POST", kLogin, reply(loginReply));
    }
    // A body that is not JSON gives an empty Value, so member checks on it fail by comparison.
    Value bodyOf(const test::RecordedRequest& r) { return Value::fromJson(r.body).value_or(Value()); }
    // True once at least count requests to path have been recorded.
    bool waitFor(const std::string& path, std::size_t count = 1) {
        return runUntil([&] { return server_->requests(path).size() >= count; });
    }
};

// Company, user and password are checked in that order. Each failing check adds its HUD text, and
// the answer carries the code of the last one to fail: 102, 103 or 104. For example, pairs("", "",
// "pw") shows two HUDs and answers 103, since empty text counts as missing.
TEST_F(SignInForCallerTest, MissingFieldsAnswerTheLastFailingCheck) {
    const std::string company = QZLocalizedString("QZLoginMethond_companyCode_nil");
    const std::string user = QZLocalizedString("QZLoginMethond_username_nil");
    const std::string password = QZLocalizedString("QZLoginMethond_password_nil");
    const struct {
        Value::Dictionary query;
        std::string answer;
        std::vector<std::string> huds;
    } cases[] = {
        {pairs(nullptr), "type=LogIn&code=102", {company}},
        {pairs("ACME", nullptr), "type=LogIn&code=103", {user}},
        {pairs("ACME", "bob", ""), "type=LogIn&code=104", {password}},
        {pairs("", "", "pw"), "type=LogIn&code=103", {company, user}},
        {pairs(nullptr, nullptr, nullptr), "type=LogIn&code=104", {company, user, password}},
    };
    // Answers pile up in openedURLs across cases, so n numbers them and answer(++n) waits for this
    // case's own answer.
    std::size_t n = 0;
    for (const auto& c : cases) {
        // Cleared for each case, so each HUD list belongs to one entry.
        clearHuds();
        enter(c.query);
        EXPECT_EQ(answer(++n), c.answer);
        EXPECT_EQ(hudTexts(), c.huds) << c.answer;
        EXPECT_FALSE(marked());
    }
    // Exactly one answer per case, and no field failure reaches the server.
    EXPECT_EQ(answers().size(), n);
    EXPECT_TRUE(server_->requests().empty());
}

TEST_F(SignInForCallerTest, MissingSchemeAnswers105IntoNoApplication) {
    test::LogCapture log(root() / "log");
    // Company and scheme are both missing. Two HUD texts appear, but with no scheme to open
    // nothing is answered, not even the 102 of the company check; only the log records the 105.
    enter(pairs(nullptr, "bob", "pw", nullptr));
    dispatch::mainloop::drain();
    EXPECT_EQ(hudTexts(), (std::vector<std::string>{QZLocalizedString("QZLoginMethond_companyCode_nil"),
                                                    QZLocalizedString("QZLoginMethond_schemes_nil")}));
    EXPECT_TRUE(ui::Application::shared().openedURLs().empty());
    EXPECT_NE(log.text().find("code 105 not sent"), std::string::npos);
    EXPECT_TRUE(server_->requests().empty());
}

TEST_F(SignInForCallerTest, NoNetworkAnswers110WhateverTheFields) {
    // Reachability is forced to NotReachable. The second entry, missing company and user, still
    // answers 110, so the network check decides before the field checks.
    net::Reachability::shared().startMonitoring();
    net::Reachability::shared().setNetworkStatus(net::ReachabilityStatus::NotReachable);
    enter(pairs());
    EXPECT_EQ(answer(1), "type=LogIn&code=110");
    enter(pairs(nullptr, nullptr));
    EXPECT_EQ(answer(2), "type=LogIn&code=110");
    EXPECT_TRUE(server_->requests().empty());
}

TEST_F(SignInForCallerTest, SuccessfulLoginStoresTheSessionAndLeavesTheAnswerToTheReport) {
    test::LogCapture log(root() / "log");
    serveHappyPath(R"({"code":"10","token":"tok-new","userID":"u9","userName":"bob","deviceId":"d-1",)"
                   R"("fileServer":"https://files.example","userRealName":"Bob"})");
    // Blanks inside and around the company code are dropped, giving "AB" in both request bodies
    // and in the store.
    enter(pairs(" A B ", "bob", "pw-9"));
    // Everything below reads the login request, so the test stops if it never comes.
    ASSERT_TRUE(waitFor(kLogin));
    // The server has the request; its reply is handled once the next screen is asked for.
    EXPECT_TRUE(runUntil([&] { return postedCount("openGestureLockOverTime") > 0; }));
    dispatch::mainloop::drain();

    const auto lookup = bodyOf(only(kLookup));
    EXPECT_EQ(lookup["orgCode"].stringValue(), "AB");
    EXPECT_EQ(lookup["secret"].stringValue(), QZKeySettings::text("DirectoryServiceSecret"));
    EXPECT_EQ(lookup["key"].stringValue(), QZKeySettings::text("DirectoryServiceKey"));
    const auto login = bodyOf(only(kLogin));
    // The login body has exactly ten members and its device member eight; adding a member changes
    // these counts.
    EXPECT_EQ(login.count(), 10u);
    EXPECT_EQ(login["loginName"].stringValue(), "bob");
    EXPECT_EQ(login["orgCode"].stringValue(), "AB");
    EXPECT_EQ(login["loginPass"].stringValue(), "pw-9");
    EXPECT_EQ(login["topic"].stringValue(), kVoip);
    EXPECT_EQ(login["topic2"].stringValue(), kApns);
    EXPECT_EQ(login["vendor"].stringValue(), "APPLE");
    EXPECT_EQ(login["platform"].stringValue(), "iOS");
    EXPECT_EQ(login["terminalType"].stringValue(), "1");
    EXPECT_EQ(login["device"].count(), 8u);
    EXPECT_EQ(login["device"]["isRoot"].intValue(), 0);

    // No answer here: the installed-application report sends 10 later.
    EXPECT_TRUE(answers().empty());
    // Set only here, after a successful login; every failing path in the other tests leaves it
    // unset.
    EXPECT_TRUE(marked());
    EXPECT_EQ(store().clientUserId(), "u9");
    EXPECT_EQ(store().clientPassword(), "pw-9");
    EXPECT_EQ(store().loginCompanyCode(), "AB");
    EXPECT_EQ(store().sessionToken(), "tok-new");
    EXPECT_EQ(store().clientUserName(), "bob");
    EXPECT_EQ(store().fileServerAddr(), "https://files.example");
    auto db = Rowbase::shareDatabase();
    ASSERT_TRUE(db);
    // The home tables are created per user, named with the user identifier "u9" appended.
    for (const char* table : {"appListu9", "useru9", "appListClickedu9"}) EXPECT_TRUE(db->vt_isExistTable(table));
    EXPECT_EQ(postedCount("openGestureLockOverTime"), 1);
    // Neither the password nor a push token reaches the log.
    const auto text = log.text();
    // The request body is logged, so the secrets checked below are kept out of that line rather
    // than absent because nothing was logged.
    EXPECT_NE(text.find("httpBody =="), std::string::npos);
    for (const char* secret : {"pw-9", kVoip, kApns, "tok-new"}) EXPECT_EQ(text.find(secret), std::string::npos);
}

TEST_F(SignInForCallerTest, AnotherUserClearsTheManagedApplicationsAndHomeTablesTheSameUserDoesNot) {
    // Engine-wrapped applications on the device, and one that is not.
    install("com.acme.docs", "acmedocs", "2.0#qze2.1");
    install("com.acme.plain", "acmeplain", "3.0");
    for (const char* id : {"com.acme.docs", "com.acme.plain"}) writeAppFiles(id);
    serveHappyPath(R"({"code":"10","token":"t","userID":"u9","userName":"bob"})");

    // The same user as last time: nothing is cleared.
    ASSERT_TRUE(test::home::storeArrangement());
    // The last user name equals the login name "bob", so this run counts as the same user.
    store().setUserNameLogInLastTime(std::string("bob"));
    enter(pairs());
    ASSERT_TRUE(waitFor(kLogin));
    // The stored user identifier becoming "u9" shows that the login reply has been handled.
    ASSERT_TRUE(runUntil([&] { return store().clientUserId() == std::optional<std::string>("u9"); }));
    EXPECT_TRUE(hasSubfolders("com.acme.docs"));
    // The dock still holds the two rows the arrangement stored.
    EXPECT_EQ(test::home::rows(QZHomeViewController::kDockTable), std::optional<std::size_t>(2));
    EXPECT_FALSE(QZSandboxSDK::getNoTraceControlStatusWithBundleIdentifier("com.acme.docs"));

    // Another user, and no user identifier ever kept: every "#qze" application is
    // cleared and put under no-trace; the others stay.
    store().setUserNameLogInLastTime(std::string("carol"));
    // Both the last user name and the stored user identifier now differ from the reply's "bob" and
    // "u9".
    store().setClientUserId(std::string("u1"));
    enter(pairs());
    // Two logins in all; the second belongs to this run.
    ASSERT_TRUE(waitFor(kLogin, 2));
    ASSERT_TRUE(runUntil([&] { return store().clientUserId() == std::optional<std::string>("u9"); }));
    EXPECT_FALSE(hasSubfolders("com.acme.docs"));
    EXPECT_TRUE(QZSandboxSDK::getNoTraceControlStatusWithBundleIdentifier("com.acme.docs"));
    EXPECT_EQ(test::home::rows(QZHomeViewController::kPagesTable), std::optional<std::size_t>(0));
    EXPECT_EQ(test::home::rows(QZHomeViewController::kDockTable), std::optional<std::size_t>(0));
    EXPECT_TRUE(hasSubfolders("com.acme.plain"));
    EXPECT_FALSE(QZSandboxSDK::getNoTraceControlStatusWithBundleIdentifier("com.acme.plain"));
}

TEST_F(SignInForCallerTest, DirectoryAndLoginRepliesAnswerTheirCodes) {
    const std::string noCompany = QZLocalizedString("QZLoginViewController_companyCode_no_exit");
    const std::string connect = QZLocalizedString("QZRequest_server_connect_error");
    const std::string unreadable = QZLocalizedString("model_login_dataToModel_fail");
    // Placed once for all cases, so any case that gets past the lookup skips the package download.
    placeVerifiedCertificate();
    const struct {
        test::ScriptedReply lookup;
        test::ScriptedReply login;
        std::string answer;
        std::vector<std::string> huds;
    } cases[] = {
        {reply(R"({"code":"20"})"), {}, "type=LogIn&code=20", {noCompany}},
        {reply(R"({"msg":"no code"})"), {}, "type=LogIn&code=101", {noCompany}},
        {reply(R"({"code":"10","serverUrl":["not","text"]})"), {}, "type=LogIn&code=101", {noCompany}},
        {reply(R"({"code":{"nested":1}})"), {}, "type=LogIn&code=101", {connect}},
        {reply(R"([1,2,3])"), {}, "type=LogIn&code=101", {connect}},
        {reply("{}", 500), {}, "type=LogIn&code=101", {connect}},
        {reply(lookupReply()), reply(R"({"code":"60"})"), "type=LogIn&code=60", {}},
        {reply(lookupReply()), reply(R"({"code":""})"), "type=LogIn&code=101", {connect}},
        {reply(lookupReply()), reply(R"({"token":"t"})"), "type=LogIn&code=101", {unreadable}},
        {reply(lookupReply()), reply("not json"), "type=LogIn&code=101", {connect}},
    };
    // Outcomes: lookup code "20" is passed on as answer 20. A lookup with no code, or with a
    // serverUrl that is not text, answers 101. A login code "60" answers 60 with no HUD. A login
    // reply without a code answers 101 with the unreadable-data text.
    std::size_t n = 0;
    for (const auto& c : cases) {
        clearHuds();
        // Each case registers its own lookup and login replies before entering. In the cases whose
        // lookup fails, the login is never requested.
        server_->on("POST", kLookup, c.lookup);
        server_->on("POST", kLogin, c.login);
        enter(pairs());
        EXPECT_EQ(answer(++n), c.answer) << c.lookup.body << " / " << c.login.body;
        EXPECT_EQ(hudTexts(), c.huds) << c.lookup.body << " / " << c.login.body;
        // No failing reply sets the call-up flag.
        EXPECT_FALSE(marked());
    }
    EXPECT_EQ(QZAppStatusStore::current(), QZAppStatus::Login);  // after the unreadable login reply
}

TEST_F(SignInForCallerTest, UnverifiedCertificateAnswers111) {
    // The store says correct, but the file holds "stale", which does not match the MD5 in
    // lookupReply(). The package is therefore fetched, and the 404 makes the check fail.
    store().setIsCertCorrect(true);
    fs::create_directories(foundation::sandbox::documents() / "cert");
    std::ofstream(foundation::sandbox::documents() / "cert" / "cacertNet.cer") << "stale";
    server_->on("POST", kLookup, reply(lookupReply()));
    server_->on("GET", kPackage, reply("missing", 404));
    enter(pairs());
    EXPECT_EQ(answer(1), "type=LogIn&code=111");
    EXPECT_EQ(hudTexts(), std::vector<std::string>{QZLoginMethond::kCertificateFailedMessage});
    // The failure resets the flag and deletes the stale file, and the login is never requested.
    EXPECT_FALSE(store().isCertCorrect());
    EXPECT_FALSE(fs::exists(foundation::sandbox::documents() / "cert" / "cacertNet.cer"));
    EXPECT_TRUE(server_->requests(kLogin).empty());
}

TEST_F(SignInForCallerTest, CertificateCheckThatNeverEndsAnswers111InTime) {
    server_->on("POST", kLookup, reply(lookupReply()));
    // The test holds only while kCertificateWaitLimit is shorter than this 30-second delay.
    auto slow = reply("late", 200);
    slow.delay = std::chrono::seconds(30);
    server_->on("GET", kPackage, slow);
    enter(pairs());
    ASSERT_TRUE(waitFor(kPackage));
    // One second before the limit, nothing has been answered.
    advance(QZLoginMethond::kCertificateWaitLimit - std::chrono::seconds(1));
    EXPECT_TRUE(answers().empty());
    advance(std::chrono::seconds(1));
    EXPECT_EQ(answer(1), "type=LogIn&code=111");
    advance(std::chrono::seconds(1));
    // One second after the answer, the progress overlay is gone from the window.
    EXPECT_TRUE(test::uitest::findAll<ui::ProgressOverlay>(window_).empty());
    server_->stop();  // the late transfer ends; its completion belongs to no run
    dispatch::mainloop::drain();
    // The late completion after stop() adds no second answer.
    EXPECT_EQ(answers().size(), 1u);
}

// A new entry replaces the run before it: the earlier run's directory reply
// is dropped with one log line, and only the new run signs in.
TEST_F(SignInForCallerTest, NewEntryDropsTheReplyOfTheRunBefore) {
    test::LogCapture log(root() / "log");
    serveHappyPath(R"({"code":"10","token":"tok-2","userID":"u2","userName":"bob"})");
    int lookups = 0;
    server_->on("POST", kLookup, [&](const test::RecordedRequest&) {
        auto answer = reply(lookupReply());
        // Only the first lookup is delayed, by 600 ms, so the second entry's lookup is answered
        // while the first is still pending.
        if (++lookups == 1) answer.delay = std::chrono::milliseconds(600);
        return answer;
    });
    enter(pairs());
    // The second entry is made only once the first run's lookup has reached the server.
    ASSERT_TRUE(waitFor(kLookup));
    enter(pairs());
    ASSERT_TRUE(waitFor(kLogin));
    const std::string dropped = "sign-in: a reply of an earlier run";
    ASSERT_TRUE(runUntil([&] { return log.text().find(dropped) != std::string::npos; }));
    EXPECT_TRUE(runUntil([&] { return store().sessionToken() == "tok-2"; }));
    dispatch::mainloop::drain();
    const auto text = log.text();
    // At least one occurrence was found above, so equal first and last positions mean exactly one.
    EXPECT_EQ(text.find(dropped), text.rfind(dropped)) << "one line";
    EXPECT_EQ(server_->requests(kLogin).size(), 1u);
    // A successful login sends no answer here, as in the successful-login test.
    EXPECT_TRUE(answers().empty());
}

TEST_F(SignInForCallerTest, MissingPushTokensAnswer110Once) {
    const std::string noNet = QZLocalizedString("QZLoginViewController_alert_no_net");
    serveHappyPath(R"({"code":"10"})");
    // Only the push token is missing: one HUD text and answer 110.
    store().setPushToken(std::nullopt);
    enter(pairs());
    EXPECT_EQ(answer(1), "type=LogIn&code=110");
    EXPECT_EQ(hudTexts(), std::vector<std::string>{noNet});

    clearHuds();
    // Now both tokens are missing. This single entry shows two HUD texts yet answers 110 only
    // once.
    store().setVoipToken(std::nullopt);
    enter(pairs());
    EXPECT_EQ(answer(2), "type=LogIn&code=110");
    EXPECT_EQ(hudTexts(), (std::vector<std::string>{noNet, noNet}));
    EXPECT_EQ(answers().size(), 2u);
    // Neither entry gets as far as the login request.
    EXPECT_TRUE(server_->requests(kLogin).empty());
}

TEST_F(SignInForCallerTest, EraseOrderAtLoginAnswers93Once) {
    // The login reply carries code 93 and the timestamp "1700"; the report is answered with code
    // 10.
    serveHappyPath(R"({"code":"93","token":"t93","timestamp":"1700"})");
    server_->on("POST", kReport, reply(R"({"code":"10"})"));
    enter(pairs());
    EXPECT_EQ(answer(1), "type=LogIn&code=93");
    ASSERT_TRUE(waitFor(kReport));
    EXPECT_TRUE(runUntil([&] { return postedCount("logOut") > 0; }));
    dispatch::mainloop::drain();
    EXPECT_EQ(postedCount("logOut"), 1);
    // The erase stores the reply's timestamp.
    EXPECT_EQ(store().eraseTimestamp(), "1700");
    EXPECT_EQ(only(kReport).header("connectToken"), std::nullopt);  // no erase token saved first

    // An order already carried out erases nothing; the caller still hears 93.
    placeVerifiedCertificate();
    // The same reply comes back with timestamp "1700", now equal to the stored one, so no second
    // logOut is posted.
    enter(pairs());
    EXPECT_EQ(answer(2), "type=LogIn&code=93");
    dispatch::mainloop::drain();
    EXPECT_EQ(postedCount("logOut"), 1);
    EXPECT_EQ(answers().size(), 2u);
}

TEST_F(SignInForCallerTest, CallsFromOutsideTheManagedApplicationsAreIgnored) {
    test::LogCapture log(root() / "log");
    const struct {
        std::optional<std::string> source;
        const char* scheme;
    } cases[] = {
        {std::nullopt, kScheme},          // source unknown
        {"", kScheme},                    // empty source
        {"com.other.app", "otherapp"},    // installed, not managed
        {kCaller, "acmechat"},            // a managed sibling's scheme
        {kCaller, "evil"},                // a scheme nobody registers
        {"com.acme.gone", kScheme},       // not installed
    };
    // All six calls are entered before a single drain. None of them may open a URL, show a HUD,
    // set the flag or reach the server.
    for (const auto& c : cases) enter(pairs("ACME", "bob", "pw", c.scheme), c.source);
    dispatch::mainloop::drain();
    EXPECT_TRUE(ui::Application::shared().openedURLs().empty());
    EXPECT_TRUE(hudTexts().empty());
    EXPECT_FALSE(marked());
    EXPECT_TRUE(server_->requests().empty());
    const auto text = log.text();
    std::size_t lines = 0;
    // Counts occurrences of the log line: one per ignored call, six in all.
    for (auto pos = text.find("sign-in for a calling application ignored"); pos != std::string::npos;
         pos = text.find("sign-in for a calling application ignored", pos + 1))
        ++lines;
    EXPECT_EQ(lines, std::size(cases));
}

TEST_F(SignInForCallerTest, OddQueryValuesAreTakenAsTheyStand) {
    // Login code 70 is passed straight on as the answer.
    serveHappyPath(R"({"code":"70"})");
    // Doubled keys: the URL entry's parser keeps the later value.
    auto parsed = QZDatabaseOperation::sharedInstance().dictionaryWithUrlString(
        "tavrixportal://x?interfaceNum=0&comanyCode=ZZ&comanyCode=ACME&userName=a%2&userName=b%zz%"
        "&password=p%26w&URLSchemes=acmemail");
    ASSERT_TRUE(parsed);
    // The query comes from the entry parser rather than pairs(), so its doubled keys and stray
    // percent signs reach the sign-in as parsed.
    enter(*parsed);
    EXPECT_EQ(answer(1), "type=LogIn&code=70");
    const auto login = bodyOf(only(kLogin));
    EXPECT_EQ(login["loginName"].stringValue(), "b%zz%");  // not percent-decoded
    EXPECT_EQ(login["loginPass"].stringValue(), "p%26w");
    // Of comanyCode=ZZ followed by comanyCode=ACME, ACME is kept.
    EXPECT_EQ(bodyOf(only(kLookup))["orgCode"].stringValue(), "ACME");

    // A value that is not text counts as missing.
    auto query = pairs();
    query["userName"] = Value(7);
    // Company and password are present, so only the number 7 in userName fails, and the answer is
    // 103.
    enter(query);
    EXPECT_EQ(answer(2), "type=LogIn&code=103");
}

TEST_F(SignInForCallerTest, AnswerUrlCarriesTheEncryptedQuery) {
    auto& service = QZLoginMethond::sharedInstance();
    // Answers go to this scheme; setting std::nullopt below stops them.
    service.setUrlSchemes(std::string(kScheme));
    const struct {
        std::int64_t code;
        Value dictionary;
        std::string plain;
    } cases[] = {
        {10, Value(), "type=LogIn&code=10"},
        {10, Value::dict({{"a", Value(1)}}), "type=LogIn&code=10&a=1"},
        {10, Value::dict({{"serverAPI", Value("https://h:1/x")}, {"token", Value("t&k")}}),
         "type=LogIn&code=10&serverAPI=https://h:1/x&token=t&k"},
        {-5, Value::dict({}), "type=LogIn&code=-5"},
        {3012, Value("not a dictionary"), "type=LogIn&code=3012"},
    };
    const auto key = QZKeySettings::text("AESKey"), iv = QZKeySettings::text("AESIV");
    // Turns each byte into two lowercase hex digits, high half first, as openssl's -K and -iv take
    // them; "A" (0x41) becomes "41".
    auto hex = [](const std::string& s) {
        static const char* d = "0123456789abcdef";
        std::string out;
        for (unsigned char c : s) out += {d[c >> 4], d[c & 15]};
        return out;
    };
    std::size_t n = 0;
    for (const auto& c : cases) {
        // Set before each call, so the check after the call shows that the call removed it.
        EXPECT_TRUE(foundation::UserDefaults::standardUserDefaults().setObject(Value(true),
                                                                              QZSettingsKey::FrameworkCallupProtal));
        // The plain text is "type=LogIn&code=" plus the code, then "&key=value" for each
        // dictionary member, unescaped. A value that is not a dictionary adds nothing, and a
        // negative code keeps its minus sign.
        service.backToTheUserAppWithCode(c.code, c.dictionary);
        EXPECT_FALSE(marked());
        const auto url = ui::Application::shared().openedURLs().at(n++);
        ASSERT_TRUE(url.starts_with("acmemail://"));
        const auto cipher = url.substr(11);
        EXPECT_EQ(NSStringEncrypto::AES128Decrypt(cipher), c.plain);
        // An independent reader: openssl, then the zero fill removed.
        const auto [status, out] = test::runCommand("printf '%s' '" + cipher +
                                                    "' | openssl enc -d -aes-128-cbc -a -A -K " + hex(key) +
                                                    " -iv " + hex(iv) + " | tr -d '\\000'");
        EXPECT_EQ(status, 0);
        EXPECT_EQ(out, c.plain);
    }
    // 18 bytes of plain text: two zero-filled blocks and a padding block, 64 Base64 characters.
    EXPECT_EQ(ui::Application::shared().openedURLs().front().size(), std::string("acmemail://").size() + 64);

    // No entry in this process: no scheme, nothing opened.
    service.setUrlSchemes(std::nullopt);
    // With no scheme set, the count stays at n, five.
    service.backToTheUserAppWithCode(10);
    EXPECT_EQ(ui::Application::shared().openedURLs().size(), n);
}

}  // namespace
