// What a successful login of the live login screen stores and where it goes:
// the routing after a first login, the security parameters, the user's four
// tables (listed by sqlite3), the launch record (read by plistutil), the
// profile, the wipe of the previous user's managed data, and replies whose
// values cannot be taken.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "LoginFlowFixture.h"
#include "tests/support/HomeTables.h"
#include "common/QZAppStatus.h"
#include "common/DataManager/QZDataManager.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/dispatch/Queue.h"
#include "platform/foundation/Files.h"
#include "platform/system/H5ApplicationManager.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Device.h"
#include "utility/uuid/QZGlobalValue.h"
#include "veskit/QZAppUtil.h"
#include "veskit/QZRuntime.h"

namespace logintest {
namespace {

using foundation::Value;

// Adds signIn, which drives the live screen through one login against a canned reply, and install,
// which lays out an application bundle in the sandbox.
class LoginSuccessTest : public LoginFlowFixture {
protected:
    // Signs in (password or SMS mode) with this code-10 reply.
    void signIn(const std::string& replyBody, bool phoneMode = false) {
        // The stored phone number is cleared first, so the number checked after a phone login can
        // only come from this sign-in.
        store().setUserPhoneNumber(std::nullopt);
        showRecorded();
        // loginMethondChoose toggles, so it is called only when the current mode differs from the
        // wanted one. An unconditional call would leave the wrong mode.
        if (phoneMode && !screen_->isLoginByPhone()) screen_->loginMethondChoose(nullptr);
        if (!phoneMode && screen_->isLoginByPhone()) screen_->loginMethondChoose(nullptr);
        test::uitest::settle();
        // Password mode signs in as demo with pw, and pw later shows up as the stored client
        // password.
        fill(phoneMode ? "13800138000" : "demo", phoneMode ? "123456" : "pw");
        server_->on("POST", phoneMode ? kPhoneLoginPath : kLoginPath, reply(replyBody));
        loginAndWait();
        // Assertions run only after background work drains, so stores and tables written off the
        // main queue are in place by then.
        ASSERT_TRUE(dispatch::waitForBackgroundWork());
    }
    // An installed application, with an engine extension when `engine`.
    void install(const std::string& app, bool engine) {
        // The bundle's Info.plist carries the identifier and version 1.0. With engine, a
        // PlugIns/<app>.qzex.appex extension gets its own Info.plist with the .qzex identifier.
        const auto dir = foundation::sandbox::applications() / app;
        auto info = [](const std::string& id, const std::string& version) {
            return *Value::dict({{"CFBundleIdentifier", Value(id)}, {"CFBundleShortVersionString", Value(version)}})
                        .toXmlPlist();
        };
        ASSERT_TRUE(foundation::files::writeFileAtomic(dir / "Info.plist", info(app, "1.0")));
        if (engine) {
            const auto plugin = dir / "PlugIns" / (app + ".qzex.appex");
            ASSERT_TRUE(foundation::files::createDirectories(plugin));
            ASSERT_TRUE(foundation::files::writeFileAtomic(plugin / "Info.plist", info(app + ".qzex", "1.0")));
        }
    }
};

TEST_F(LoginSuccessTest, RoutesByFirstLoginBindingModeAndGestureFlagsOnlyAfterEverythingIsStored) {
    enum class To { Reset, Bind, Main, Gesture };
    // firstLogin "1" with firstLoginPassword "3" routes to the reset screen, but level "2" does
    // not. phoneValid "0" with phoneBind "3" routes to binding, except in phone mode, where
    // finishedPhone comes out true. Otherwise the gesture flag picks main when on and gesture
    // setup when off.
    const struct {
        const char* name;
        const char* members;  // of the reply, besides code, token and userID
        bool phoneMode, gestureOn;
        To to;
        // The reset screen is asked to set a phone only when binding is also due and the login was
        // not by phone.
        bool needSetPhone;
        bool finishedPhone;  // isFirstLoginFinishedSetPhoneForLogin
    } cases[] = {
        {"first login, binding due", R"("firstLogin":"1","phoneValid":"0","secParam":{"firstLoginPassword":"3","phoneBind":"3"})",
         false, false, To::Reset, true, false},
        {"first login in phone mode", R"("firstLogin":"1","phoneValid":"0","secParam":{"firstLoginPassword":"3","phoneBind":"3"})",
         true, false, To::Reset, false, false},
        {"first login, no binding", R"("firstLogin":"1","secParam":{"firstLoginPassword":"3"})", false, false,
         To::Reset, false, false},
        {"first login flag without the level", R"("firstLogin":"1","phoneValid":"0","secParam":{"firstLoginPassword":"2","phoneBind":"3"})",
         false, false, To::Bind, false, false},
        {"binding due", R"("phoneValid":"0","secParam":{"phoneBind":"3"})", false, false, To::Bind, false, false},
        {"binding due in phone mode", R"("phoneValid":"0","secParam":{"phoneBind":"3"})", true, true, To::Main,
         false, true},
        {"nothing due, gesture on", R"("secParam":{})", false, true, To::Main, false, true},
        {"nothing due, gesture off", R"("phoneValid":"1","secParam":{"phoneBind":"3"})", false, false, To::Gesture,
         false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startCase(c.gestureOn);
        // Every reply shares code 10, token tok, userID 1001, userName demo and one department D.
        // Each case's members are spliced in before the closing brace.
        signIn(std::string(R"({"code":"10","token":"tok","userID":"1001","userName":"demo","deptInfo":[{"deptName":"D"}],)") +
                   c.members + "}",
               c.phoneMode);
        // The status is Home in every case, even when a reset or binding screen comes next.
        EXPECT_EQ(QZAppStatusStore::current(), QZAppStatus::Home);
        EXPECT_EQ(store().isFirstLoginFinishedSetPhoneForLogin(), c.finishedPhone);
        auto top = topScreen();
        // StoredAtRoute holds what the store contained when a route fired. Each branch copies the
        // snapshot its screen or the recorder captured.
        logintest::StoredAtRoute at;
        switch (c.to) {
            case To::Reset: {
                auto reset = std::dynamic_pointer_cast<StandInResetScreen>(top);
                ASSERT_TRUE(reset);
                EXPECT_EQ(reset->userName(), "demo");
                EXPECT_TRUE(reset->isFromLogin());
                EXPECT_EQ(reset->isNeedSetPhone(), c.needSetPhone);
                // Routing to reset also stores that the password must be changed.
                EXPECT_TRUE(store().isNeedModifyPwd());
                at = reset->at;
                break;
            }
            case To::Bind: {
                auto bind = std::dynamic_pointer_cast<StandInBindScreen>(top);
                ASSERT_TRUE(bind);
                EXPECT_FALSE(bind->isRegisted());
                EXPECT_FALSE(bind->onlyBack());
                // A binding screen opened from login is neither registered nor back-only, and it
                // uses verify type 1.
                EXPECT_EQ(bind->verifyType(), 1);
                at = bind->at;
                break;
            }
            case To::Main:
            case To::Gesture:
                EXPECT_EQ(top, screen_);
                // Both routes leave the login screen on top, and the recorder counts exactly one
                // transition of the matching kind.
                EXPECT_EQ(recorder_->toMain, c.to == To::Main ? 1 : 0);
                EXPECT_EQ(recorder_->toGesture, c.to == To::Gesture ? 1 : 0);
                if (c.to == To::Gesture) {
                    // Routing to gesture setup zeroes the unlock mark status.
                    EXPECT_EQ(store().unlockMarkStatus(), 0);
                }
                at = recorder_->at;
                break;
        }
        if (c.to == To::Reset || c.to == To::Bind) {
            EXPECT_EQ(recorder_->toMain + recorder_->toGesture, 0);
        }
        // The next screen came after the session, the tables and the profile.
        EXPECT_TRUE(at.asked);
        EXPECT_EQ(at.token, "tok");
        EXPECT_TRUE(at.deletedTable);
        EXPECT_EQ(at.department, std::optional<std::string>("D"));
    }
}

TEST_F(LoginSuccessTest, SecurityParametersSetTheGestureDemandThePasswordLevelAndTheLockTime) {
    // lockCtl "2" forces the gesture lock and sets the temporary flag to the lock's state;
    // touchFirst turns on only when the lock is off. pwdLevel counts only with pwdOpen "1";
    // otherwise the level is "1". The lock time keeps a stored value, else takes appLock (900
    // becomes "900.000000"), else "300.000000". A stored appLockTime row also yields 300.
    const struct {
        const char* name;
        const char* secParam;
        bool gestureOn;
        std::optional<std::string> storedLockTime, storedAppLockTime;
        bool force, temporary, touchFirst;
        const char* level;
        const char* lockTime;
    } cases[] = {
        {"lockCtl 2, lock off, a lock time", R"({"lockCtl":"2"})", false, "600.000000", std::nullopt, true, false, true,
         "1", "600.000000"},
        {"lockCtl 2, lock on", R"({"lockCtl":"2"})", true, "600.000000", std::nullopt, true, true, false, "1",
         "600.000000"},
        {"lockCtl 1", R"({"lockCtl":"1","pwdOpen":"1","pwdLevel":"3"})", false, std::nullopt, std::nullopt, false,
         true, false, "3", "300.000000"},
        {"lockCtl other", R"({"lockCtl":"7","pwdOpen":"0","pwdLevel":"3"})", false, std::nullopt, std::nullopt, false,
         true, false, "1", "300.000000"},
        {"the server's lock time", R"({"appLock":"900"})", false, std::nullopt, std::nullopt, false, true, false, "1",
         "900.000000"},
        {"a chosen lock-time row keeps it out", R"({"appLock":"900"})", false, std::nullopt, "2", false, true, false,
         "1", "300.000000"},
        {"a stored lock time stays", R"({"appLock":"900"})", false, "180.000000", std::nullopt, false, true, false,
         "1", "180.000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same store: lock times cleared and optionally seeded, force
        // off, temporary on, touch-first off and touch-and-gesture on. That way each expected
        // change is a real change.
        store().setClientUserId(std::string("1001"));
        store().setRynAndSandBoxAppLockTime(std::nullopt);
        store().setAppLockTime(std::nullopt);
        if (c.storedLockTime) store().setRynAndSandBoxAppLockTime(c.storedLockTime);
        if (c.storedAppLockTime) store().setAppLockTime(c.storedAppLockTime);
        store().setGestureLockOpen(c.gestureOn);
        store().setForceSettingGestureLock(false);
        store().setIsTemporaryNotSetClicked(true);
        store().setIsSetTouchIDInFirstLogin(false);
        store().setIsSetTouchIDAndGestureInFirstLogin(true);
        signIn(std::string(R"({"code":"10","token":"t","userID":"1001","secParam":)") + c.secParam + "}");
        EXPECT_EQ(store().forceSettingGestureLock(), c.force);
        EXPECT_EQ(store().isTemporaryNotSetClicked(), c.temporary);
        EXPECT_EQ(store().isSetTouchIDInFirstLogin(), c.touchFirst);
        // In every case the two first-login touch flags end opposite to each other.
        EXPECT_EQ(store().isSetTouchIDAndGestureInFirstLogin(), !c.touchFirst);
        // setUserPasswordLevel is the getter's name as it stands.
        EXPECT_EQ(store().setUserPasswordLevel(), std::optional<std::string>(c.level));
        EXPECT_EQ(store().rynAndSandBoxAppLockTime(), std::optional<std::string>(c.lockTime));
    }
}

TEST_F(LoginSuccessTest, StoresTheSessionTablesLaunchRecordProfileAndLockStateAndSignsTheDeviceIn) {
    // Gesture lock on, with this four-point pattern and finger verification, is what later makes
    // touchIDEnable and appLockPasscode true.
    store().setClientUserId(std::string("1001"));
    store().setGestureLockOpen(true);
    store().setGesturePassword(Value::Array{Value(1), Value(2), Value(3), Value(6)});
    store().setIsSetFingerVerification(true);
    // A certificate record time and an old job are seeded to show that login removes the first and
    // blanks the second when the reply carries no job.
    store().setCountCerRecordTime(std::string("2026-01-01 00:00:00"));
    store().setJob(std::string("old job"));
    signIn(R"({"code":"10","token":"tok-1","userID":"1001","userName":"demo","userRealName":"Demo User",
               "deviceId":"dev-9","fileServer":"https://files.example.test","number":"E-7","email":"d@example.test",
               "companyName":"Dorlo","deptInfo":[{"deptName":"A"},{"deptName":"B"},{"deptName":"C"}]})");

    const auto tables = sqliteTables();
    // The four per-user tables are named with the userID as a suffix, here 1001.
    for (const char* table : {"appList1001", "user1001", "appListClicked1001", "allUserDeleteApps1001"})
        EXPECT_NE(tables.find(table), std::string::npos) << table << " in " << tables;
    EXPECT_EQ(store().deleteAppsName(), std::optional<std::string>("allUserDeleteApps1001"));

    EXPECT_TRUE(loginDictSaysLaunched());

    EXPECT_EQ(store().sessionToken(), "tok-1");
    EXPECT_EQ(store().clientPassword(), std::optional<std::string>("pw"));
    EXPECT_EQ(store().fileServerAddr(), std::optional<std::string>("https://files.example.test"));
    EXPECT_EQ(store().userRealName(), std::optional<std::string>("Demo User"));
    // The security id is the value QZGlobalValue::uuid() returns.
    EXPECT_EQ(store().securityId(), std::optional<std::string>(QZGlobalValue::uuid()));
    EXPECT_EQ(store().userCompanyNumber(), std::optional<std::string>("E-7"));
    EXPECT_EQ(store().email(), std::optional<std::string>("d@example.test"));
    EXPECT_EQ(store().job(), std::optional<std::string>(""));
    EXPECT_EQ(store().loginCompanyName(), std::optional<std::string>("Dorlo"));
    // Department names are joined with a slash, so A, B and C become "A/B/C".
    EXPECT_EQ(store().department(), std::optional<std::string>("A/B/C"));
    EXPECT_TRUE(store().isFrom205To206());
    EXPECT_FALSE(store().isLoginByPhone());
    EXPECT_FALSE(store().countCerRecordTime());

    // The lock state for the managed applications.
    EXPECT_TRUE(veskit::QZAppUtil::touchIDEnable());
    EXPECT_TRUE(veskit::QZAppUtil::appLockPasscode());
    // The device sign-in went to the server.
    EXPECT_TRUE(server_->waitForRequests(logintest::kSignInPath));

    // An empty department list empties the stored one; a missing one keeps it.
    signIn(R"({"code":"10","token":"tok-2","userID":"1001","deptInfo":[]})");
    EXPECT_EQ(store().department(), std::optional<std::string>(""));
    store().setDepartment(std::string("kept"));
    signIn(R"({"code":"10","token":"tok-3","userID":"1001"})");
    EXPECT_EQ(store().department(), std::optional<std::string>("kept"));
}

TEST_F(LoginSuccessTest, APhoneLoginRemembersTheNumberAndAOnePointPatternIsNoPattern) {
    // A single-point pattern does not count as a pattern, so the login removes the passcode stored
    // beforehand.
    store().setClientUserId(std::string("1001"));
    store().setGestureLockOpen(true);
    store().setGesturePassword(Value::Array{Value(5)});
    ASSERT_TRUE(veskit::QZAppUtil::setAppLockPasscode(std::string("1234")));
    signIn(R"({"code":"10","token":"t","userID":"1001"})", true);
    EXPECT_TRUE(store().isLoginByPhone());
    // A phone login records the mode and the typed number, which was cleared before signing in.
    EXPECT_EQ(store().userPhoneNumber(), std::optional<std::string>("13800138000"));
    EXPECT_FALSE(veskit::QZAppUtil::appLockPasscode());
}

TEST_F(LoginSuccessTest, ClearWipesThePreviousUsersApplicationsTheEngineHostsAndEveryUsersLockTimes) {
    // With a previous user id, the wiped apps come from that user's table (com.acme.mail). Without
    // one, system 11 and later wipe the listed com.acme.plug, and earlier systems wipe the
    // installed com.acme.old. com.acme.host, installed with an engine extension, is wiped in every
    // case, and com.other.app never is.
    const struct {
        const char* name;
        std::optional<std::string> previousId;
        const char* system;
        std::vector<std::string> wipedApps;
    } cases[] = {
        {"previous user in its table", "u7", "13.0", {"com.acme.mail", "com.acme.host"}},
        {"no previous user, system 11 and later", std::nullopt, "11.2", {"com.acme.plug", "com.acme.host"}},
        {"no previous user, below 11", std::nullopt, "10.3", {"com.acme.old", "com.acme.host"}},
    };
    // The shared device's system version is saved and restored after the loop, so later tests see
    // the original.
    const std::string system = ui::Device::current().systemVersion();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::Device::current().setSystemVersion(c.system);
        // The managed applications found earlier on this system band.
        auto plug = std::make_shared<QZTmApp>();
        plug->bundleIdentifier = "com.acme.plug";
        QZDataManager::shareInstance().setLmappArray(std::make_shared<const QZTmApp::List>(QZTmApp::List{plug}));
        // Every id gets app files so wiped() can tell what was removed. com.other.app is never
        // listed, tabled or installed, so it serves as the control.
        for (const char* id : {"com.acme.mail", "com.acme.plug", "com.acme.old", "com.acme.host", "com.other.app"})
            writeAppFiles(id);
        install("com.acme.host", true);
        install("com.acme.old", false);
        auto db = Rowbase::shareDatabase();
        ASSERT_TRUE(db);
        // The previous user's table is created if needed and emptied, so it lists exactly one app,
        // com.acme.mail.
        if (!db->vt_isExistTable("useru7")) {
            ASSERT_TRUE(db->vt_createTable("useru7", QZModelAppCommonInfo::reflection()));
        }
        QZModelAppCommonInfo row;
        row.pkgName = "com.acme.mail";
        (void)db->vt_deleteAllDataFromTable("useru7");
        ASSERT_TRUE(db->vt_insertTable("useru7", row));
        // nullopt clears the last user id, which selects the no-previous-user branches.
        store().setUserIdLogInLastTime(c.previousId);
        // Lock times and wallpapers of two users.
        for (const char* user : {"u7", "1001"}) {
            store().setClientUserId(std::string(user));
            store().setRynAndSandBoxAppLockTime(std::string("600.000000"));
            store().setAppLockTime(std::string("3"));
            store().setWallpaperNameSelected(std::string("sea"));
        }
        // msg "clear" is what triggers the wipe; the next test signs in with "ok" and nothing is
        // wiped.
        signIn(R"({"code":"10","token":"t","userID":"1001","msg":"clear"})");
        for (const auto& id : c.wipedApps) EXPECT_TRUE(wiped(id)) << id;
        EXPECT_FALSE(wiped("com.other.app"));
        store().setClientUserId(std::string("u7"));
        EXPECT_FALSE(store().rynAndSandBoxAppLockTime());
        EXPECT_FALSE(store().appLockTime());
        EXPECT_FALSE(store().wallpaperNameSelected());
        store().setClientUserId(std::string("1001"));
        // 1001's lock time falls back to "300.000000" and its wallpaper is gone, so the clear
        // reaches the signing-in user too.
        EXPECT_EQ(store().rynAndSandBoxAppLockTime(), std::optional<std::string>("300.000000"));
        EXPECT_FALSE(store().wallpaperNameSelected());
        // Removing the applications directory lets the next case install afresh.
        std::filesystem::remove_all(foundation::sandbox::applications());
    }
    ui::Device::current().setSystemVersion(system);
}

// With msg "ok", a switch from u7 to 1001 still leaves u7's wallpaper and the engine host's files
// in place.
TEST_F(LoginSuccessTest, WithoutClearNothingIsWipedEvenForAnotherUser) {
    writeAppFiles("com.acme.host");
    install("com.acme.host", true);
    store().setClientUserId(std::string("u7"));
    store().setWallpaperNameSelected(std::string("sea"));
    signIn(R"({"code":"10","token":"t","userID":"1001","msg":"ok"})");
    EXPECT_FALSE(wiped("com.acme.host"));
    store().setClientUserId(std::string("u7"));
    EXPECT_EQ(store().wallpaperNameSelected(), std::optional<std::string>("sea"));
}

TEST_F(LoginSuccessTest, RepliesWhoseValuesCannotBeTakenAreRefusedAndNothingIsStored) {
    // The bodies carry: a userID the login will not take, an empty userID, department entries that
    // are not objects, a string where a list belongs, and a department name that is a number.
    const char* const replies[] = {
        R"({"code":"10","token":"t","userID":"1;DROP TABLE x"})",
        R"({"code":"10","token":"t","userID":""})",
        R"({"code":"10","token":"t","userID":"1001","deptInfo":[1,2]})",
        R"({"code":"10","token":"t","userID":"1001","deptInfo":"A"})",
        R"({"code":"10","token":"t","userID":"1001","deptInfo":[{"deptName":7}]})",
    };
    for (const char* body : replies) {
        SCOPED_TRACE(body);
        store().setClientUserId(std::string("u7"));
        signIn(body);
        auto presented =
            std::dynamic_pointer_cast<ui::AlertController>(window_->rootViewController()->presentedViewController());
        ASSERT_TRUE(presented);
        EXPECT_EQ(presented->message(), QZLocalizedString("model_login_dataToModel_fail") + "，" +
                                            QZLocalizedString("QZErrorInvalidTokenHandler_login_again") + "！(1)");
        // Dismissing the alert makes the next body's alert the one presented.
        window_->rootViewController()->dismissViewControllerAnimated(false);
        // Nothing moved: the status stays Login, there is no token, u7 stays the client user, no
        // route was taken and no table for 1001 exists.
        EXPECT_EQ(QZAppStatusStore::current(), QZAppStatus::Login);
        EXPECT_EQ(store().sessionToken(), "");
        EXPECT_EQ(store().clientUserId(), std::optional<std::string>("u7"));
        EXPECT_EQ(recorder_->toMain + recorder_->toGesture, 0);
        EXPECT_EQ(sqliteTables().find("1001"), std::string::npos);
    }
}

}  // namespace

// The home arrangement belongs to its user: the same user's sign-in keeps both
// home tables, another user's empties them (with or without "clear"), and they
// keep their names.
TEST_F(LoginSuccessTest, AnotherUsersSignInEmptiesTheHomeTablesTheSameUsersKeepsThem) {
    using test::home::rows;
    ASSERT_TRUE(test::home::storeArrangement());
    // With u7 as the last user, the first sign-in is the same user's, so the arrangement stored
    // above stays at one page row and two dock rows.
    store().setUserIdLogInLastTime(std::string("u7"));
    signIn(R"({"code":"10","token":"t","userID":"u7","msg":"ok"})");
    EXPECT_EQ(rows(QZHomeViewController::kPagesTable), std::optional<std::size_t>(1));
    EXPECT_EQ(rows(QZHomeViewController::kDockTable), std::optional<std::size_t>(2));

    // A sign-in as 1001 with msg "ok" still empties both tables.
    signIn(R"({"code":"10","token":"t","userID":"1001","msg":"ok"})");
    EXPECT_EQ(rows(QZHomeViewController::kPagesTable), std::optional<std::size_t>(0));
    EXPECT_EQ(rows(QZHomeViewController::kDockTable), std::optional<std::size_t>(0));

    ASSERT_TRUE(test::home::storeArrangement());
    // After the arrangement is stored again, a sign-in with msg "clear" empties the dock table as
    // well.
    signIn(R"({"code":"10","token":"t","userID":"1001","msg":"clear"})");
    EXPECT_EQ(rows(QZHomeViewController::kDockTable), std::optional<std::size_t>(0));
}

}  // namespace logintest
