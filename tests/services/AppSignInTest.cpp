// Device sign-in: the body and its fallbacks, the reply's stores, the
// configuration records, the statistics timer under the manual clock, and bad
// replies.

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/DataManager/QZDataManager.h"
#include "library/Rowbase/Rowbase.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/foundation/Sandbox.h"
#include "platform/system/MachineIdentifier.h"
#include "tests/services/ServicesFixture.h"
#include "tests/support/LogCapture.h"
#include "utility/appGroup/QZAppGroupUtil.h"
#include "utility/appSignIn/QZAppSignIn.h"
#include "utility/jailBreak/CheckoutJailBreak.h"
#include "utility/sso/QZSsoManager.h"
#include "utility/uuid/QZGlobalValue.h"
#include "veskit/QZSandboxSDK.h"

namespace {

namespace fs = std::filesystem;
using foundation::Value;
using services_test::json;

constexpr const char* kSign = "/tavrix/ryn/base/rest/client/sign";
constexpr const char* kConfig = "/tavrix/ryn/base/rest/getAppConfig";
constexpr const char* kLdap = "/tavrix/ryn/base/rest/getAdLdapStatus";

// Counts the timer's ticks instead of uploading.
class CountingSignIn : public QZAppSignIn {
public:
    void refreshTimerMethond() override { ++ticks; }
    int ticks = 0;
};

class AppSignInTest : public services_test::ServicesFixture {
protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        ::unsetenv("DYLD_INSERT_LIBRARIES");
        auto config = CheckoutJailBreak::configuration();
        config.root = root() / "device";
        config.workingDirectory = root() / "cwd";
        CheckoutJailBreak::setConfiguration(config);
        sys::setMachineIdentifier("iPhone12,1");
        store().setClientUserId("42");
        store().setClientUserName("alice");
        store().setLoginCompanyCode("ACME");
        store().setSessionToken("tok-1");
        store().setClientPassword("pw-1");
        store().setVoipToken("abcd");
        server_->on("GET", kConfig, json(R"({"code":"10","configs":[]})"));
        server_->on("POST", kLdap, json(R"({"code":"10","adStatus":"0"})"));
        signIn_ = std::make_shared<CountingSignIn>();
    }
    void TearDown() override {
        sys::setMachineIdentifier("");
        ServicesFixture::TearDown();
    }

    // Signs in with `reply` and waits for its configuration request.
    void signInWith(const std::string& reply) {
        server_->on("POST", kSign, json(reply));
        const auto configs = server_->requests(kConfig).size();
        signIn_->requestOfSignInToServer();
        ASSERT_TRUE(waitFor(kConfig, configs + 1));
        dispatch::mainloop::drain();
    }

    Value lastBody() {
        auto seen = server_->requests(kSign);
        EXPECT_FALSE(seen.empty());
        return seen.empty() ? Value() : Value::fromJson(seen.back().body).value_or(Value());
    }

    Value vpn() { return veskit::QZSandboxSDK::getVPNAcountInfo(); }

    std::shared_ptr<CountingSignIn> signIn_;
};

TEST_F(AppSignInTest, BodyHasTheNineMembersInOrderOfTheirFallbacks) {
    signInWith(R"({"code":"10"})");
    auto body = lastBody();
    ASSERT_TRUE(body.isDictionary());
    EXPECT_EQ(body.count(), 9u);
    EXPECT_EQ(body["MAC"], Value(QZGlobalValue::uuid()));
    EXPECT_EQ(body["name"], Value("alice_iPhone 11"));
    EXPECT_EQ(body["deviceType"], Value("iPhone 11"));
    EXPECT_EQ(body["isRoot"], Value(0));
    EXPECT_EQ(body["topic"], Value("abcd"));
    EXPECT_EQ(body["clientVersion"], Value(QZGlobalValue::appVersion()));
    EXPECT_TRUE(body["sandboxVersion"].isString());
    EXPECT_TRUE(body["OSVersion"].isString());
    EXPECT_TRUE(body["ip"].isString());
    EXPECT_EQ(store().isJailBreak(), std::optional<std::string>("NO"));
    // The directory status is asked after each sign-in.
    EXPECT_TRUE(waitFor(kLdap));

    // No user name: "iPhone_".
    store().setClientUserName(std::nullopt);
    signInWith(R"({"code":"10"})");
    EXPECT_EQ(lastBody()["name"], Value("iPhone_"));
}

TEST_F(AppSignInTest, JailbreakFlagIsProbedOncePerProcess) {
    // A marker file on the device root.
    fs::create_directories(root() / "device" / "etc" / "apt");
    store().setIsJailBreak(std::string("NO"));
    signInWith(R"({"code":"10"})");
    EXPECT_EQ(lastBody()["isRoot"], Value(0));

    store().setIsJailBreak(std::nullopt);
    signInWith(R"({"code":"10"})");
    EXPECT_EQ(lastBody()["isRoot"], Value(1));
    EXPECT_EQ(store().isJailBreak(), std::optional<std::string>("YES"));
}

TEST_F(AppSignInTest, IsRootComesFromTheDeviceFolderNotTheHost) {
    // The probes' own defaults: the sandbox's device folder.
    CheckoutJailBreak::setConfiguration({});
    signInWith(R"({"code":"10"})");
    EXPECT_EQ(lastBody()["isRoot"], Value(0));

    fs::create_directories(foundation::sandbox::device() / "bin");
    std::ofstream(foundation::sandbox::device() / "bin" / "bash") << "x";
    store().setIsJailBreak(std::nullopt);
    signInWith(R"({"code":"10"})");
    EXPECT_EQ(lastBody()["isRoot"], Value(1));
}

TEST_F(AppSignInTest, NoVoipTokenSendsNoSignInButAsksTheDirectoryStatus) {
    test::LogCapture log(root() / "log");
    store().setVoipToken(std::nullopt);
    signIn_->requestOfSignInToServer();
    ASSERT_TRUE(waitFor(kLdap));
    dispatch::mainloop::drain();
    EXPECT_TRUE(server_->requests(kSign).empty());
    EXPECT_TRUE(server_->requests(kConfig).empty());
    EXPECT_NE(log.text().find("checkTokenException: "), std::string::npos);
}

TEST_F(AppSignInTest, ReplyRules) {
    const std::string account = R"({"__qzKeyVPNAccount":"alice","__qzKeyVPNOg":"ACME"})";
    struct Case {
        const char* name;
        std::function<void()> before;
        const char* reply;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"password login: VPN form 1", [] {}, R"({"code":"10","fileServer":"https://files"})",
         [&] {
             EXPECT_EQ(vpn()["__qzKeyVPNAccount"], Value(account));
             EXPECT_EQ(vpn()["__qzKeyVPNPasscode"], Value(R"({"1":"pw-1"})"));
             EXPECT_EQ(store().fileServerAddr(), "https://files");
         }},
        {"no address in the reply: the login's stays",
         [&] { store().setFileServerAddr(std::string("https://login-files")); }, R"({"code":"10"})",
         [&] { EXPECT_EQ(store().fileServerAddr(), "https://login-files"); }},
        {"null address in the reply: the login's stays",
         [&] { store().setFileServerAddr(std::string("https://login-files")); },
         R"({"code":"10","fileServer":null})", [&] { EXPECT_EQ(store().fileServerAddr(), "https://login-files"); }},
        {"phone login: token in form 1", [&] { store().setIsLoginByPhone(true); }, R"({"code":10})",
         [&] { EXPECT_EQ(vpn()["__qzKeyVPNPasscode"], Value(R"({"2":"tok-1"})")); }},
        {"server account: VPN form 2", [] {}, R"({"code":"10","vpnUsername":"vu","vpnPassword":"vp"})",
         [&] {
             EXPECT_EQ(vpn()["__qzKeyVPNAccount"], Value("vu"));
             EXPECT_EQ(vpn()["__qzKeyVPNPasscode"], Value("vp"));
             EXPECT_EQ(store().vpnUsername(), "vu");
             EXPECT_EQ(store().vpnPassword(), "vp");
         }},
        {"null VPN password: form 1 stays", [] {}, R"({"code":"10","vpnUsername":"vu","vpnPassword":null})",
         [&] { EXPECT_EQ(vpn()["__qzKeyVPNAccount"], Value(account)); }},
        {"departments and profile", [&] { store().setEmail(std::string("old@x")); },
         R"({"code":"10","deptInfo":[{"deptName":"A"},{"other":1},{"deptName":"B"}],"job":"dev","phone":"139"})",
         [&] {
             EXPECT_EQ(store().department(), "A/B");
             EXPECT_EQ(store().job(), "dev");
             EXPECT_EQ(store().userPhoneNumber(), "139");
             EXPECT_EQ(store().email(), "old@x");  // not named: kept
         }},
        {"empty department list", [&] { store().setDepartment(std::string("X")); }, R"({"code":"10","deptInfo":[]})",
         [&] { EXPECT_EQ(store().department(), ""); }},
        {"password policy off: level 1", [] {},
         R"({"code":"10","secParam":{"pwdOpen":"0","pwdLevel":"3"}})",
         [&] { EXPECT_EQ(store().setUserPasswordLevel(), "1"); }},
        {"password policy on: server level", [] {},
         R"({"code":"10","secParam":{"pwdOpen":"1","pwdLevel":"3","iosPolicyCheck":"7"}})",
         [&] {
             EXPECT_EQ(store().setUserPasswordLevel(), "3");
             EXPECT_EQ(store().sandBoxAppValidTime(), "7");
         }},
        {"lock time from the server", [] {}, R"({"code":"10","secParam":{"appLock":"600"}})",
         [&] { EXPECT_EQ(store().rynAndSandBoxAppLockTime(), "600.000000"); }},
        {"lock time chosen by the user wins", [&] { store().setAppLockTime(std::string("60")); },
         R"({"code":"10","secParam":{"appLock":"600"}})",
         [&] { EXPECT_EQ(store().rynAndSandBoxAppLockTime(), std::nullopt); }},
        {"another code stores nothing", [] {}, R"({"code":"11","job":"dev","vpnUsername":"vu","vpnPassword":"vp"})",
         [&] {
             EXPECT_EQ(store().job(), std::nullopt);
             EXPECT_TRUE(vpn().isNil() || vpn()["__qzKeyVPNAccount"].isNil());
         }},
        {"wrong types: no crash, nothing stored", [] {},
         R"({"code":"10","secParam":"open","job":{"a":1},"frequency":"often"})",
         [&] {
             EXPECT_EQ(store().job(), std::nullopt);
             EXPECT_EQ(store().setUserPasswordLevel(), std::nullopt);
         }},
        {"department not a list stays", [&] { store().setDepartment(std::string("X")); },
         R"({"code":"10","deptInfo":5})", [&] { EXPECT_EQ(store().department(), "X"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh store for each row.
        store().setIsLoginByPhone(false);
        for (auto clear : {&QZLocalPersistenceUtil::setJob, &QZLocalPersistenceUtil::setEmail,
                           &QZLocalPersistenceUtil::setDepartment, &QZLocalPersistenceUtil::setSetUserPasswordLevel,
                           &QZLocalPersistenceUtil::setAppLockTime, &QZLocalPersistenceUtil::setRynAndSandBoxAppLockTime})
            (store().*clear)(std::nullopt);
        (void)veskit::QZSandboxSDK::setVPNAccount(Value::dict());
        c.before();
        signInWith(c.reply);
        c.check();
    }
    // Exactly one configuration request per reply.
    EXPECT_EQ(server_->requests(kConfig).size(), std::size(cases));
}

// The profile members of a reply: named, they replace the stored value (null
// or the empty text clears it); not named, or of a type that is no text, the
// stored value stays: a sign-in that carries no profile (as at launch, when
// the server leaves it out) loses none of it.
TEST_F(AppSignInTest, ProfileMembersKeepWhatTheReplyDoesNotName) {
    using Get = std::optional<std::string> (QZLocalPersistenceUtil::*)() const;
    using Set = void (QZLocalPersistenceUtil::*)(std::optional<std::string>);
    const struct {
        const char* key;
        Get get;
        Set set;
    } members[] = {
        {"portraitId", &QZLocalPersistenceUtil::portraitId, &QZLocalPersistenceUtil::setPortraitId},
        {"number", &QZLocalPersistenceUtil::userCompanyNumber, &QZLocalPersistenceUtil::setUserCompanyNumber},
        {"email", &QZLocalPersistenceUtil::email, &QZLocalPersistenceUtil::setEmail},
        {"job", &QZLocalPersistenceUtil::job, &QZLocalPersistenceUtil::setJob},
        {"companyName", &QZLocalPersistenceUtil::loginCompanyName, &QZLocalPersistenceUtil::setLoginCompanyName},
        {"phone", &QZLocalPersistenceUtil::userPhoneNumber, &QZLocalPersistenceUtil::setUserPhoneNumber},
    };
    const struct {
        const char* name;
        const char* value;  // the JSON of every member; nullptr: not named
        const char* stored;  // nullptr: the old value stays
    } cases[] = {
        {"named", R"("new")", "new"},
        {"a number", "7", "7"},
        {"the empty text", R"("")", ""},
        {"null", "null", ""},
        {"not named", nullptr, nullptr},
        {"a list", "[1]", nullptr},
        {"an object", R"({"a":1})", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string reply = R"({"code":"10")";
        for (const auto& m : members) {
            (store().*m.set)(std::string("old ") + m.key);
            if (c.value) reply += std::string(",\"") + m.key + "\":" + c.value;
        }
        store().setDepartment(std::string("old dept"));
        signInWith(reply + "}");
        for (const auto& m : members)
            EXPECT_EQ((store().*m.get)().value_or("<nil>"), c.stored ? c.stored : std::string("old ") + m.key) << m.key;
        EXPECT_EQ(store().department(), "old dept");  // no "deptInfo": kept
    }
}

// Whatever the server answers, success or not, readable or not, one
// configuration request follows; a request the server did not answer has none.
TEST_F(AppSignInTest, EveryReplyIsFollowedByExactlyOneConfigurationRequest) {
    const char* replies[] = {R"({"code":10})", R"({"code":0})", R"({"code":"E500"})", R"({"job":"dev"})", "not json"};
    for (const char* reply : replies) {
        SCOPED_TRACE(reply);
        signInWith(reply);
    }
    test::LogCapture log(root() / "log");
    server_->on("POST", kSign, json("{}", 503));
    signIn_->requestOfSignInToServer();
    ASSERT_TRUE(runUntil([&] { return log.text().find("signIn fail") != std::string::npos; }));
    dispatch::mainloop::drain();
    EXPECT_EQ(server_->requests(kConfig).size(), std::size(replies));
}

TEST_F(AppSignInTest, SuccessfulSignInSharesCredentialsWithoutThePasswordInTheContainer) {
    signInWith(R"({"code":"10"})");
    EXPECT_EQ(QZSsoManager::readSharedItem(QZSsoManager::kUserName), "alice");
    EXPECT_EQ(QZSsoManager::readSharedItem(QZSsoManager::kPassword), "pw-1");
    auto record = QZSsoManager::readFromAppGroupRynSDKInfoEdition();
    EXPECT_EQ(record["ryn.com.tavrix.portal.way"], Value("GROUP"));
    EXPECT_FALSE(record.contains("ryn.com.tavrix.portal.password"));
}

TEST_F(AppSignInTest, ConfigurationsBecomeAppPolicyRecords) {
    server_->on("GET", kConfig, json(R"({"code":"10","configs":[
        {"pkg":"com.a","config":"first"},{"pkg":"","config":"lost"},{"pkg":"com.b"},
        {"pkg":"../x","config":"escape"},{"pkg":"com.a","config":"second"}]})"));
    signInWith(R"({"code":"10"})");
    auto container = *QZAppGroupUtil().containerURL();
    // The server has the request; its reply lands on the main loop after that.
    const auto written = [] {
        const auto policy = QZAppGroupUtil().readFromAppGroup("com.a/appPolicy.pem");
        return policy && (*policy)["config"] == Value("second");
    };
    (void)runUntil(written);
    auto a = QZAppGroupUtil().readFromAppGroup("com.a/appPolicy.pem");
    ASSERT_TRUE(a);
    EXPECT_EQ((*a)["config"], Value("second"));
    EXPECT_FALSE(fs::exists(container / "com.b"));
    EXPECT_FALSE(fs::exists(container.parent_path() / "x"));
    EXPECT_FALSE(fs::exists(container / "appPolicy.pem"));
}

TEST_F(AppSignInTest, OneTimerFirstTickAfterHalfASecondThenEveryFrequency) {
    signInWith(R"({"code":"10","frequency":5})");
    EXPECT_EQ(signIn_->ticks, 0);
    advance(std::chrono::milliseconds(499));
    EXPECT_EQ(signIn_->ticks, 0);
    advance(std::chrono::milliseconds(1));
    EXPECT_EQ(signIn_->ticks, 1);
    auto timer = signIn_->refreshTimer();
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->interval(), std::chrono::seconds(300));
    advance(std::chrono::seconds(299));
    EXPECT_EQ(signIn_->ticks, 1);
    advance(std::chrono::seconds(1));
    EXPECT_EQ(signIn_->ticks, 2);

    // Later sign-ins keep the one timer and its interval.
    signInWith(R"({"code":"10","frequency":1})");
    signInWith(R"({"code":"10","frequency":2})");
    advance(std::chrono::seconds(60));
    EXPECT_EQ(signIn_->refreshTimer(), timer);
    EXPECT_EQ(signIn_->ticks, 2);
    advance(std::chrono::seconds(240));
    EXPECT_EQ(signIn_->ticks, 3);
}

TEST_F(AppSignInTest, NoTimerWithoutAPositiveFrequencyThatATimerCanHold) {
    for (const char* reply : {R"({"code":"10"})", R"({"code":"10","frequency":0})", R"({"code":"11","frequency":5})",
                              R"({"code":"10","frequency":1e300})", R"({"code":"10","frequency":2e8})"}) {
        signInWith(reply);
        advance(std::chrono::seconds(1));
        EXPECT_FALSE(signIn_->refreshTimer()) << reply;
        EXPECT_EQ(signIn_->ticks, 0) << reply;
    }
}

TEST_F(AppSignInTest, TwoQuickRepliesStillMakeOneTimer) {
    server_->on("POST", kSign, json(R"({"code":"10","frequency":5})"));
    signIn_->requestOfSignInToServer();
    signIn_->requestOfSignInToServer();
    ASSERT_TRUE(waitFor(kConfig, 2));
    dispatch::mainloop::drain();
    advance(std::chrono::milliseconds(500));
    EXPECT_EQ(signIn_->ticks, 1);
}

TEST_F(AppSignInTest, ScreenshotStepWithNoManagedApplicationOnlyLeavesTheGroup) {
    auto& manager = QZDataManager::shareInstance();
    manager.groupQueueCommonInit();
    manager.setAppBundleIdsSource([] { return std::vector<std::string>{}; });
    manager.screenGroup()->enter();
    signIn_->uploadScreenAndAppStaticInfo();
    EXPECT_TRUE(manager.screenGroup()->wait(std::chrono::milliseconds(0)));
}

TEST_F(AppSignInTest, TickAndScreenshotStepUploadTheStatisticsOfTheirApplications) {
    test::LogCapture log(root() / "log");
    auto signIn = std::make_shared<QZAppSignIn>();
    store().setClientUserFileName("user42");
    auto db = Rowbase::shareDatabase();
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->vt_createTable("user42", QZModelAppCommonInfo::reflection()));
    for (const char* package : {"com.a", "", "com.b"}) {
        QZModelAppCommonInfo row;
        row.pkgName = package;
        ASSERT_TRUE(db->vt_insertTable("user42", row));
    }
    signIn->refreshTimerMethond();
    ASSERT_TRUE(dispatch::waitForBackgroundWork());
    EXPECT_NE(log.text().find("statisticRequest request (com.a, com.b)"), std::string::npos);

    // The screenshot step: the installed managed applications' statistics too.
    auto& manager = QZDataManager::shareInstance();
    manager.groupQueueCommonInit();
    manager.setAppBundleIdsSource([] { return std::vector<std::string>{"com.c"}; });
    manager.screenGroup()->enter();
    signIn->uploadScreenAndAppStaticInfo();
    ASSERT_TRUE(dispatch::waitForBackgroundWork());
    EXPECT_TRUE(manager.screenGroup()->wait(std::chrono::milliseconds(0)));  // nothing to upload: step ended
    EXPECT_NE(log.text().find("statisticRequest request (com.c)"), std::string::npos);
}

}  // namespace
