// What a successful login of the alternative login screen does: its
// first-login rule and the next screen (the alternative set's reset and bind
// screens, the root screen's main or gesture screen), the stores and tables,
// the user switch, and the erase a reply with code 93 orders.
#include <gtest/gtest.h>

#include "VeyLoginFixture.h"
#include "common/DataManager/QZDataManager.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "common/QZAppStatus.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/dispatch/Queue.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Device.h"
#include "tests/support/LogCapture.h"
#include "veskit/QZAppUtil.h"
#include "veycontrollers/login/bindPhoneNumber/QZBindPhoneVeyViewController.h"
#include "veycontrollers/login/forgetPassword/resetPwd/QZResetPwdVeyViewController.h"

namespace {

using foundation::Value;
using logintest::kLoginPath;
using logintest::kPhoneLoginPath;
using logintest::kReportPath;
using logintest::StandInBindScreen;
using logintest::StandInResetScreen;

// Each test drives a login through signIn, which rebuilds the screen and a RouteRecorder, then
// reads the results from store(), the navigation stack, the recorder counts and posted_. posted_
// collects the three watched notification names, so comparing it with "" shows that the login
// routed without posting any of them.
class VeyLoginSuccessTest : public logintest::VeyLoginFixture {
protected:
    // Base SetUp runs first so that server_ and the store exist before anything is registered on
    // them. The report path answers code 10 in every test, so the report that the code-93 erase
    // sends gets a reply.
    void SetUp() override {
        VeyLoginFixture::SetUp();
        // standIns_ is read here, after a derived fixture's constructor has had the chance to
        // change it, because gtest constructs the fixture before it calls SetUp.
        if (standIns_) registerStandIns();
        server_->on("POST", kReportPath, reply(R"({"code":10})"));
        // observer_ serves only as the handle passed to addObserver; as a member it lives as long
        // as the fixture.
        observer_ = std::make_shared<int>(0);
        auto& center = foundation::NotificationCenter::defaultCenter();
        for (const char* name : {"push_to_main_vc", "openGestureLockOverTime", "logOut"})
            center.addObserver(observer_, name, [this, name](const foundation::Notification&) {
                // Each post appends its name and a ";", so two posts of the main-screen
                // notification read "push_to_main_vc;push_to_main_vc;" and any post at all makes
                // posted_ non-empty.
                posted_ += name;
                posted_ += ";";
            });
    }
    // Stand-ins of the alternative reset and bind screens, under their class names.
    static void registerStandIns() {
        // This registration is why the routing test can cast top() to StandInResetScreen or
        // StandInBindScreen.
        registerResetStandIn("QZResetPwdVeyViewController");
        ui::ClassRegistry::shared().registerClass<StandInBindScreen>("QZBindPhoneVeyViewController", "ViewController");
    }
    // The screen, its root recorded, signed in with `replyBody`.
    void signIn(const std::string& replyBody, bool sms = false, bool withRoot = true) {
        // Cleared on each sign-in, so a test that signs in twice sees only the second login's
        // notifications.
        posted_.clear();
        showVey();
        // A new recorder starts toMain and toGesture at zero; with withRoot false it is made but
        // never set as the delegate, so its counts stay zero.
        recorder_ = std::make_shared<logintest::RouteRecorder>();
        if (withRoot) vey_->setDelegate(recorder_);
        if (sms != vey_->isLoginByPhone()) vey_->loginMethondChoose(nullptr);  // a new screen starts in the last mode
        test::uitest::settle();
        // The reply is registered on the path of the mode just chosen: kPhoneLoginPath for SMS and
        // kLoginPath for password.
        server_->on("POST", sms ? kPhoneLoginPath : kLoginPath, reply(replyBody));
        // Both fields are emptied so that enter() starts from empty text, whatever the fresh
        // screen shows.
        o().userNameTextField->setText("");
        o().passwdTextField->setText("");
        enter(o().userNameTextField, sms ? "13900139000" : "vey");
        enter(o().passwdTextField, sms ? "135790" : "vey12345");
        vey_->requestLogin();
        // After the login reply the background queue is drained as well, so work started by the
        // reply is done before the caller checks it. A failing ASSERT here returns from signIn
        // only, and the test goes on to its own checks.
        waitForAnswers();
        ASSERT_TRUE(dispatch::waitForBackgroundWork());
    }
    // The reset and bind routes are checked here, as the screen on top of the login screen's
    // navigation stack.
    std::shared_ptr<ui::ViewController> top() const { return vey_->navigationController()->topViewController(); }
    // A table "name" holding the packages, in this order.
    static void tableWith(const std::string& name, const std::vector<std::string>& packages) {
        // The table is created with the QZModelAppCommonInfo schema only when it is missing, and
        // it is always emptied. A second call therefore leaves only the second list. Rows hold
        // just pkgName and keep the given order, which the erase test relies on when it lists
        // packages c, a, b.
        auto db = Rowbase::shareDatabase("zid.sqlite");
        ASSERT_TRUE(db);
        if (!db->vt_isExistTable(name)) {
            ASSERT_TRUE(db->vt_createTable(name, QZModelAppCommonInfo::reflection()));
        }
        (void)db->vt_deleteAllDataFromTable(name);
        for (const auto& pkg : packages) {
            QZModelAppCommonInfo row;
            row.pkgName = pkg;
            ASSERT_TRUE(db->vt_insertTable(name, row));
        }
    }

    // VeyLoginFirstScreensTest sets this false in its constructor, so SetUp registers nothing over
    // the two screen class names.
    bool standIns_ = true;
    std::shared_ptr<int> observer_;
    std::string posted_;
};

// With the alternative set's own reset and bind screens.
class VeyLoginFirstScreensTest : public VeyLoginSuccessTest {
protected:
    VeyLoginFirstScreensTest() { standIns_ = false; }
};

// The table expects this rule. A reply with firstLogin "1" lands on the reset screen. Without it,
// phoneValid "0" lands on the bind screen. Otherwise the recorder goes to main when gestureOn or
// notNow is set, and to the gesture screen when neither is. Worked case: firstLogin "1" with
// phoneValid "0" in password mode expects needSetPhone true, and so
// isFirstLoginFinishedSetPhoneForLogin false. The same reply in SMS mode expects both the other
// way round.
TEST_F(VeyLoginSuccessTest, RoutesByTheFirstLoginRuleAfterTheSessionIsStored) {
    enum class To { Reset, Bind, Main, Gesture };
    const struct {
        const char* name;
        const char* members;
        // sms picks the login mode, gestureOn and notNow seed the store's gesture flags, and
        // needSetPhone is checked only on the reset route.
        bool sms, gestureOn, notNow;
        To to;
        bool needSetPhone;
    } cases[] = {
        {"first login, phone unverified, password mode", R"("firstLogin":"1","phoneValid":"0")", false, false, false,
         To::Reset, true},
        {"first login, phone unverified, SMS mode", R"("firstLogin":"1","phoneValid":"0")", true, false, false,
         To::Reset, false},
        {"first login, phone verified", R"("firstLogin":"1","phoneValid":"1")", false, false, false, To::Reset, false},
        {"phone unverified, password mode", R"("firstLogin":"0","phoneValid":"0")", false, true, false, To::Bind, false},
        {"phone unverified, SMS mode", R"("phoneValid":"0")", true, true, false, To::Bind, false},
        {"gesture lock on", R"("firstLogin":"0","phoneValid":"1")", false, true, false, To::Main, false},
        {"gesture put off", R"("phoneValid":"1")", false, false, true, To::Main, false},
        {"no gesture yet", R"("phoneValid":"1")", false, false, false, To::Gesture, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The store is reset for each case. The current user and the last user both equal the
        // reply's userID "2001", so no user switch is involved. unlockMarkStatus 9 and
        // isNeedModifyPwd false are values that each route can be seen to keep or change.
        store().setClientUserId(std::string("2001"));
        store().setUserIdLogInLastTime(std::string("2001"));
        store().setGestureLockOpen(c.gestureOn);
        store().setIsTemporaryNotSetClicked(c.notNow);
        store().setUnlockMarkStatus(9);
        store().setIsNeedModifyPwd(false);
        // code is sent as the string "10", and the case's members are spliced in before the
        // closing brace, e.g. ...,"userName":"vey","phoneValid":"1"}.
        signIn(std::string(R"({"code":"10","token":"tok","userID":"2001","userName":"vey",)") + c.members + "}",
               c.sms);
        // On every route the session and the Home status are stored, and none of the three
        // notifications is posted.
        EXPECT_EQ(QZAppStatusStore::current(), QZAppStatus::Home);
        EXPECT_EQ(store().sessionToken(), "tok");
        EXPECT_EQ(posted_, "");
        switch (c.to) {
            case To::Reset: {
                auto reset = std::dynamic_pointer_cast<StandInResetScreen>(top());
                ASSERT_TRUE(reset);
                EXPECT_EQ(reset->userName(), "vey");
                EXPECT_TRUE(reset->isFromLogin());
                // Only the password-mode case with an unverified phone expects true; the store
                // flag below is its negation.
                EXPECT_EQ(reset->isNeedSetPhone(), c.needSetPhone);
                EXPECT_EQ(reset->at.token, "tok");
                EXPECT_TRUE(store().isNeedModifyPwd());
                EXPECT_EQ(store().isFirstLoginFinishedSetPhoneForLogin(), !c.needSetPhone);
                break;
            }
            case To::Bind: {
                auto bind = std::dynamic_pointer_cast<StandInBindScreen>(top());
                ASSERT_TRUE(bind);
                // Nothing is set on it.
                EXPECT_TRUE(bind->isRegisted());
                EXPECT_TRUE(bind->onlyBack());
                EXPECT_EQ(bind->at.token, "tok");
                EXPECT_FALSE(store().isFirstLoginFinishedSetPhoneForLogin());
                EXPECT_FALSE(store().isNeedModifyPwd());
                break;
            }
            case To::Main:
                EXPECT_EQ(recorder_->toMain, 1);
                EXPECT_EQ(recorder_->at.token, "tok");
                // The main route keeps the seeded 9, while the gesture route sets it to 0.
                EXPECT_EQ(store().unlockMarkStatus(), 9);
                EXPECT_TRUE(store().isFirstLoginFinishedSetPhoneForLogin());
                break;
            case To::Gesture:
                EXPECT_EQ(recorder_->toGesture, 1);
                EXPECT_EQ(recorder_->at.token, "tok");
                EXPECT_EQ(store().unlockMarkStatus(), 0);
                break;
        }
        // Pushing the reset or bind screen must not also call the recorder.
        if (c.to == To::Reset || c.to == To::Bind) {
            EXPECT_EQ(recorder_->toMain + recorder_->toGesture, 0);
        }
    }
}

// With standIns_ false, the real classes are pushed. The first reply (firstLogin "1", phoneValid
// "0", password mode) opens the reset screen with needSetPhone. The second, which has no
// firstLogin, opens the bind screen.
TEST_F(VeyLoginFirstScreensTest, AFirstLoginOpensTheAlternativeResetOrBindScreen) {
    store().setClientUserId(std::string("2001"));
    store().setUserIdLogInLastTime(std::string("2001"));
    signIn(R"({"code":"10","token":"tok","userID":"2001","userName":"veynew","firstLogin":"1","phoneValid":"0"})");
    auto reset = std::dynamic_pointer_cast<QZResetPwdVeyViewController>(top());
    ASSERT_TRUE(reset);
    EXPECT_EQ(reset->userName(), "veynew");
    EXPECT_TRUE(reset->isFromLogin());
    EXPECT_TRUE(reset->isNeedSetPhone());
    signIn(R"({"code":"10","token":"tok","userID":"2001","phoneValid":"0"})");
    auto bind = std::dynamic_pointer_cast<QZBindPhoneVeyViewController>(top());
    ASSERT_TRUE(bind);
    // The real bind screen reports isRegisted false here, while the type checked in the routing
    // test reports true.
    EXPECT_FALSE(bind->isRegisted());
    EXPECT_EQ(posted_, "");
    EXPECT_EQ(recorder_->toMain, 0);
}

// One password sign-in checks what is stored: the per-user table names, the launch record, the
// session, the credentials, the profile fields and the cleared countCerRecordTime. A second, SMS
// sign-in checks the stored number and mode.
TEST_F(VeyLoginSuccessTest, StoresTheSessionTablesAndLaunchRecordAndHandsTheGestureOver) {
    store().setClientUserId(std::string("2001"));
    store().setUserIdLogInLastTime(std::string("2001"));
    store().setGestureLockOpen(true);
    // A three-point pattern, so the sign-in hands over a new app lock passcode. "77" is set first
    // so that the handed-over passcode can be told apart from it.
    store().setGesturePassword(Value::Array{Value(1), Value(2), Value(5)});
    store().setCountCerRecordTime(std::string("2026-01-01 00:00:00"));
    ASSERT_TRUE(veskit::QZAppUtil::setAppLockPasscode(std::string("77")));
    const auto other = veskit::QZAppUtil::appLockPasscode();
    signIn(R"({"code":"10","token":"tok-1","userID":"2001","userName":"vey","userRealName":"Vey User",
               "deviceId":"dev-9","fileServer":"https://files.example.test"})");
    const auto tables = sqliteTables();
    // Table names are a prefix plus the reply's userID, e.g. "appList" + "2001" gives
    // "appList2001". sqliteTables() returns a single string, which is searched for each name.
    for (const char* table : {"appList2001", "user2001", "appListClicked2001"})
        EXPECT_NE(tables.find(table), std::string::npos) << table << " in " << tables;
    EXPECT_EQ(store().clientUserFileName(), std::optional<std::string>("user2001"));
    EXPECT_EQ(store().userAppListName(), std::optional<std::string>("appList2001"));
    EXPECT_EQ(store().userClickedAppListName(), std::optional<std::string>("appListClicked2001"));

    EXPECT_TRUE(loginDictSaysLaunched());

    EXPECT_EQ(store().sessionToken(), "tok-1");
    // The password typed by signIn in password mode.
    EXPECT_EQ(store().clientPassword(), std::optional<std::string>("vey12345"));
    EXPECT_EQ(store().loginCompanyCode(), std::optional<std::string>("Kuvo"));
    EXPECT_EQ(store().clientUserName(), std::optional<std::string>("vey"));
    EXPECT_EQ(store().userRealName(), std::optional<std::string>("Vey User"));
    EXPECT_EQ(store().fileServerAddr(), std::optional<std::string>("https://files.example.test"));
    EXPECT_TRUE(store().isFrom205To206());
    EXPECT_FALSE(store().isLoginByPhone());
    // It was seeded before the sign-in, so false here means that the login cleared it.
    EXPECT_FALSE(store().countCerRecordTime());
    const auto handed = veskit::QZAppUtil::appLockPasscode();
    EXPECT_TRUE(handed);
    EXPECT_NE(handed, other);
    // The request may reach the server after signIn returns, so the test polls instead of checking
    // once.
    EXPECT_TRUE(runUntil([&] { return !server_->requests(logintest::kSignInPath).empty(); }));

    // An SMS login remembers the number and the mode; a one-point pattern is not handed over.
    store().setGesturePassword(Value::Array{Value(5)});
    // The SMS sign-in types the number into the same field. With a one-point pattern, the passcode
    // stays the one handed over before.
    signIn(R"({"code":"10","token":"t2","userID":"2001"})", true);
    EXPECT_EQ(store().userPhoneNumber(), std::optional<std::string>("13900139000"));
    EXPECT_TRUE(store().isLoginByPhone());
    EXPECT_EQ(veskit::QZAppUtil::appLockPasscode(), handed);
}

// Which apps a login as "2001" erases. Both user tables list the mail app, and the plug app sits
// in the lmapp array. With the same last user, nothing is erased. With last user "u7", the mail
// app from useru7's table is erased and the plug app is kept. With no last user, the plug app is
// erased and the mail app is kept.
TEST_F(VeyLoginSuccessTest, TheSameUserWipesNothingAnotherOrNoneWipesThePreviousApplications) {
    const struct {
        const char* name;
        std::optional<std::string> last;
        std::vector<std::string> wipedApps, kept;
    } cases[] = {
        {"the same user", "2001", {}, {"com.kuvo.mail", "com.kuvo.plug"}},
        {"another user", "u7", {"com.kuvo.mail"}, {"com.kuvo.plug"}},
        {"no last user (system 11 and later)", std::nullopt, {"com.kuvo.plug"}, {"com.kuvo.mail"}},
    };
    auto plug = std::make_shared<QZTmApp>();
    plug->bundleIdentifier = "com.kuvo.plug";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Version 13.0 fits the case name's "system 11 and later" for the case with no last user.
        ui::Device::current().setSystemVersion("13.0");
        // The array, files and no-trace flags are reset on each case, so an erase in one case does
        // not carry into the next.
        QZDataManager::shareInstance().setLmappArray(std::make_shared<const QZTmApp::List>(QZTmApp::List{plug}));
        for (const char* id : {"com.kuvo.mail", "com.kuvo.plug"}) {
            writeAppFiles(id);
            ASSERT_TRUE(veskit::QZSandboxSDK::setNoTraceControlEnable(false, id));
        }
        // Both users' tables hold only the mail app, so the choice of last user alone decides
        // whether it goes.
        tableWith("useru7", {"com.kuvo.mail"});
        tableWith("user2001", {"com.kuvo.mail"});
        store().setUserIdLogInLastTime(c.last);
        signIn(R"({"code":"10","token":"t","userID":"2001","phoneValid":"1"})");
        for (const auto& id : c.wipedApps) EXPECT_TRUE(wiped(id)) << id;
        for (const auto& id : c.kept) EXPECT_FALSE(wiped(id)) << id;
    }
}

// The order runs in two phases. At once, the apps listed in user2001's rows, the per-user tables
// and the report are handled. After half a second come the status, the erase flag and the stamp. A
// second order with the same stamp must change nothing.
TEST_F(VeyLoginSuccessTest, Code93ErasesInOrderKeepsCompanyAndAddressAndAReplayChangesNothing) {
    test::LogCapture log(root() / "log");
    showVey();
    vey_->setDelegate(recorder_ = std::make_shared<logintest::RouteRecorder>());
    auto& s = store();
    s.setClientUserId(std::string("2001"));
    s.setSessionToken(std::string("old-session"));
    // The erase token, not the session token, goes out as the report's connectToken header.
    s.setDeviceEraseToken(std::string("erase-token-1"));
    s.setClientUserFileName(std::string("user2001"));
    s.setUserAppListName(std::string("appList2001"));
    s.setUserClickedAppListName(std::string("appListClicked2001"));
    // The address and company code are checked after the erase to show that they survive it.
    setAddress(server_->baseUrl());
    QZAppStatusStore::set(QZAppStatus::Home);
    // com.other.app gets files but no row, and it must be left alone.
    tableWith("user2001", {"com.kuvo.c", "com.kuvo.a", "com.kuvo.b"});
    tableWith("appList2001", {"com.kuvo.a"});
    tableWith("appListClicked2001", {"com.kuvo.a"});
    for (const char* id : {"com.kuvo.a", "com.kuvo.b", "com.kuvo.c", "com.other.app"}) writeAppFiles(id);

    // The reply handler receives a QZRequest whose result is set directly, so no login request
    // goes to the server. settle then runs the pending UI work.
    const auto answer93 = [&](const std::string& stamp) {
        auto request = std::make_shared<QZRequest>();
        request->setResult(*Value::fromJson(R"({"code":"93","token":"reply-token","timestamp":")" + stamp + "\"}"));
        vey_->requestLogInResponseDataProcess(*request);
        test::uitest::settle();
    };
    answer93("1700000000123");

    // At once: the applications in row order (clear, then no-trace), the tables, the report.
    const auto text = log.text();
    // The log position of each step is kept, and each position must be below the next, so the four
    // steps appear in the listed order.
    std::vector<std::string> order;
    for (const char* line : {"erase step: clearUserApplications", "erase step: clearEngineHosts",
                             "erase step: dropUserTables", "erase step: report"})
        order.push_back(std::to_string(text.find(line)));
    for (std::size_t i = 1; i < order.size(); ++i) EXPECT_LT(std::stoul(order[i - 1]), std::stoul(order[i]));
    // This step must never be logged for this order.
    EXPECT_EQ(text.find("erase step: clearDeviceData"), std::string::npos);
    for (const char* id : {"com.kuvo.a", "com.kuvo.b", "com.kuvo.c"}) EXPECT_TRUE(wiped(id)) << id;
    EXPECT_FALSE(wiped("com.other.app"));
    auto db = Rowbase::shareDatabase();
    for (const char* table : {"user2001", "appList2001", "appListClicked2001"})
        EXPECT_FALSE(db->vt_isExistTable(table)) << table;

    ASSERT_TRUE(runUntil([&] { return server_->requests(kReportPath).size() == 1; }));
    const auto report = server_->requests(kReportPath).front();
    EXPECT_EQ(report.header("connectToken"), std::optional<std::string>("erase-token-1"));
    const auto body = Value::fromJson(report.body).value_or(Value());
    // keys() is compared as a whole vector, so the body holds exactly these three keys.
    EXPECT_EQ(body.keys(), (std::vector<std::string>{"callbackCode", "clientIP", "deviceName"}));
    EXPECT_EQ(body["callbackCode"], Value("2"));
    // The session is cleared at once, while the status stays Home until the delay.
    EXPECT_EQ(store().sessionToken(), "");
    EXPECT_EQ(QZAppStatusStore::current(), QZAppStatus::Home);

    // Half a second later: the settings wipe, then the order's stamp.
    test::uitest::advance(0.5);
    // After the 0.5 s advance the status is Login and the erase flag is "YES". The company code
    // and address survive, and the reply's stamp becomes eraseTimestamp.
    EXPECT_EQ(QZAppStatusStore::current(), QZAppStatus::Login);
    EXPECT_EQ(store().isEraseDevice(), std::optional<std::string>("YES"));
    EXPECT_EQ(store().loginCompanyCode(), std::optional<std::string>("Kuvo"));
    EXPECT_EQ(address(), server_->baseUrl());
    EXPECT_EQ(store().eraseTimestamp(), std::optional<std::string>("1700000000123"));
    EXPECT_EQ(posted_, "");
    EXPECT_EQ(recorder_->toMain + recorder_->toGesture, 0);
    // No screen is pushed and the recorder is never called.
    EXPECT_EQ(top(), vey_);

    // The same order again changes nothing.
    s.setSessionToken(std::string("kept-session"));
    // A new session and table are seeded so that the replay has something it could erase.
    tableWith("user2001", {"com.kuvo.a"});
    // The same stamp as the stored eraseTimestamp; with it, the session, the table and the single
    // report all stay as they are.
    answer93("1700000000123");
    test::uitest::advance(1);
    EXPECT_EQ(store().sessionToken(), "kept-session");
    EXPECT_TRUE(db->vt_isExistTable("user2001"));
    EXPECT_EQ(server_->requests(kReportPath).size(), 1u);
}

}  // namespace
