// What a successful login of the plain login screen does: its own
// first-login rule, the next screen by notification (no delegate is set),
// the stores and tables, the wipe when another user signs in, the erase
// order of code 93, and the two policy-text helpers.
#include <gtest/gtest.h>

#include "PlainLoginFixture.h"
#include "veycontrollers/login/QZLoginVeyViewController.h"
#include "tests/support/HomeTables.h"
#include "common/QZAppStatus.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "controllers/login/QZLoginViewController2010.h"
#include "library/Rowbase/Rowbase.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/dispatch/Queue.h"
#include "platform/foundation/Files.h"
#include "utility/logOut/QZEraseTimeStamp.h"
#include "veskit/QZSandboxSDK.h"

namespace logintest {
namespace {

using foundation::Value;

// The subclass adds a sign-in helper on top of the shared fixture.
class PlainLoginSuccessTest : public PlainLoginFixture {
protected:
    // Sets the company code, clears posted_, shows the screen, and picks the mode. It then answers
    // the matching login path with replyBody, types fixed credentials, logs in, and waits for
    // background work.
    void signIn(const std::string& replyBody, bool sms = false) {
        store().setLoginCompanyCode(std::string("acme"));
        posted_.clear();
        showPlain();
        if (sms) toSmsMode();
        // showPlain can restore SMS mode from an earlier SMS login, so a password sign-in toggles
        // back out of it.
        if (!sms && plain_->isLoginByPhone()) plain_->loginMethondChoose(nullptr);  // the last login was by SMS
        server_->on("POST", sms ? kPhoneLoginPath : kLoginPath, reply(replyBody));
        enter(o().userNameTextField, sms ? "13800138000" : "demo");
        enter(o().passwdTextField, sms ? "123456" : "pw");
        plainLoginAndWait();
        // An ASSERT failure here returns only from signIn; the calling test keeps running with the
        // failure recorded.
        ASSERT_TRUE(dispatch::waitForBackgroundWork());
    }
    // Returns the screen on top of the plain screen's navigation stack, where pushed follow-up
    // screens appear.
    std::shared_ptr<ui::ViewController> top() const { return plain_->navigationController()->topViewController(); }
};

TEST_F(PlainLoginSuccessTest, RoutesByThePlainFirstLoginRuleAndPostsTheNextScreen) {
    enum class To { Reset, Bind, Main, Gesture };
    const struct {
        const char* name;
        const char* members;
        bool sms, gestureOn;
        To to;
        bool needSetPhone;
    } cases[] = {
        {"reset and binding", R"("firstLogin":"1","phoneValid":"0","secParam":{"firstLoginPassword":"1","phoneBind":"0"})",
         false, false, To::Reset, true},
        {"reset in SMS mode", R"("firstLogin":"1","phoneValid":"0","secParam":{"firstLoginPassword":"1","phoneBind":"0"})",
         true, false, To::Reset, false},
        {"binding only", R"("firstLogin":"1","phoneValid":"0","secParam":{"firstLoginPassword":"0","phoneBind":"0"})",
         false, false, To::Bind, false},
        {"the live screen's values ask nothing here", R"("firstLogin":"1","phoneValid":"0","secParam":{"firstLoginPassword":"3","phoneBind":"3"})",
         false, true, To::Main, false},
        {"nothing due, gesture off", R"("firstLogin":"0","phoneValid":"1")", false, false, To::Gesture, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // startCase prepares each case with its gesture setting before signing in.
        startCase(c.gestureOn);
        // The reply is the shared success members plus the case's own members.
        signIn(std::string(R"({"code":"10","token":"tok","userID":"1001","userName":"demo",)") + c.members + "}",
               c.sms);
        EXPECT_EQ(QZAppStatusStore::current(), QZAppStatus::Home);
        EXPECT_EQ(store().sessionToken(), "tok");
        switch (c.to) {
            case To::Reset: {
                auto reset = std::dynamic_pointer_cast<StandInResetScreen>(top());
                ASSERT_TRUE(reset);
                EXPECT_EQ(reset->userName(), "demo");
                EXPECT_TRUE(reset->isFromLogin());
                EXPECT_EQ(reset->isNeedSetPhone(), c.needSetPhone);
                EXPECT_TRUE(store().isNeedModifyPwd());
                EXPECT_TRUE(reset->at.deletedTable);
                // When a screen is pushed directly, no notification is posted.
                EXPECT_EQ(posted_, "");
                break;
            }
            case To::Bind: {
                auto bind = std::dynamic_pointer_cast<StandInBindScreen>(top());
                ASSERT_TRUE(bind);
                EXPECT_EQ(bind->verifyType(), 1);
                EXPECT_FALSE(bind->isRegisted());
                EXPECT_FALSE(store().isFirstLoginFinishedSetPhoneForLogin());
                EXPECT_EQ(posted_, "");
                break;
            }
            case To::Main:
                EXPECT_EQ(posted_, "push_to_main_vc;");
                EXPECT_TRUE(store().isFirstLoginFinishedSetPhoneForLogin());
                break;
            case To::Gesture:
                EXPECT_EQ(posted_, "openGestureLockOverTime;");
                EXPECT_EQ(store().unlockMarkStatus(), 0);
                break;
        }
    }
}

TEST_F(PlainLoginSuccessTest, StoresTheSessionTablesAndProfileAndLockCtlOneDoesNotPutTheGestureOff) {
    store().setIsTemporaryNotSetClicked(false);
    signIn(R"({"code":"10","token":"tok","userID":"1001","userName":"demo","userRealName":"Demo","fileServer":"https://f",
               "job":"J1","companyName":"C1","deptInfo":[{"deptName":"A"},{"deptName":"B"}],
               "secParam":{"lockCtl":"1","appLock":"120","pwdOpen":"0","pwdLevel":"3"}})");
    EXPECT_EQ(store().clientUserId(), std::optional<std::string>("1001"));
    EXPECT_EQ(store().clientUserName(), std::optional<std::string>("demo"));
    EXPECT_EQ(store().clientPassword(), std::optional<std::string>("pw"));
    EXPECT_EQ(store().loginCompanyCode(), std::optional<std::string>("acme"));
    EXPECT_EQ(store().job(), std::optional<std::string>("J1"));
    EXPECT_EQ(store().loginCompanyName(), std::optional<std::string>("C1"));
    // Department names from deptInfo are joined in order with "/".
    EXPECT_EQ(store().department(), std::optional<std::string>("A/B"));
    // The reply carries no email, so an empty string is stored.
    EXPECT_EQ(store().email(), std::optional<std::string>(""));
    // appLock "120" is stored formatted with six decimals.
    EXPECT_EQ(store().rynAndSandBoxAppLockTime(), std::optional<std::string>("120.000000"));
    // lockCtl "1" does not turn on the forced gesture setting.
    EXPECT_FALSE(store().forceSettingGestureLock());
    EXPECT_FALSE(store().isTemporaryNotSetClicked());
    EXPECT_FALSE(store().isLoginByPhone());
    // A successful login clears any recorded code-request time.
    EXPECT_FALSE(store().countCerRecordTime());
    auto db = Rowbase::shareDatabase();
    ASSERT_TRUE(db);
    // Each table name ends with the signed-in user id 1001.
    for (const char* table : {"appList1001", "user1001", "appListClicked1001", "allUserDeleteApps1001"})
        EXPECT_TRUE(db->vt_isExistTable(table)) << table;
    EXPECT_TRUE(std::filesystem::exists(QZDatabaseOperation::getDocumentDirectory() / "logindict.plist"));
    EXPECT_EQ(posted_, "openGestureLockOverTime;");

    // An SMS login remembers the number and the mode.
    signIn(R"({"code":"10","token":"t2","userID":"1001"})", true);
    EXPECT_EQ(store().userPhoneNumber(), std::optional<std::string>("13800138000"));
    EXPECT_TRUE(store().isLoginByPhone());
    EXPECT_EQ(store().department(), std::optional<std::string>("")) << "no \"deptInfo\": the plain screen empties it";
}

TEST_F(PlainLoginSuccessTest, TheSameUserWipesNothingAnotherWipesThePreviousUsersApplicationsAndTheHomeTables) {
    // The previous user's application list lives in "zid.sqlite" as table "user7", holding one
    // package.
    auto db = Rowbase::shareDatabase("zid.sqlite");
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->vt_createTable("user7", QZModelAppCommonInfo::reflection()));
    QZModelAppCommonInfo row;
    row.pkgName = "com.acme.mail";
    ASSERT_TRUE(db->vt_insertTable("user7", row));
    writeAppFiles("com.acme.mail");
    writeAppFiles("com.other.app");

    // The last signed-in user is 7, and 7 also owns the lock time and the wallpaper set here.
    store().setUserIdLogInLastTime(std::string("7"));
    store().setClientUserId(std::string("7"));
    store().setRynAndSandBoxAppLockTime(std::string("600.000000"));
    store().setWallpaperNameSelected(std::string("sea"));
    ASSERT_TRUE(test::home::storeArrangement());
    // The same id 7 signs in again: nothing is wiped, and the home tables keep their 1 and 2 rows.
    signIn(R"({"code":"10","token":"t","userID":"7"})");
    EXPECT_FALSE(wiped("com.acme.mail"));
    EXPECT_EQ(test::home::rows(QZHomeViewController::kPagesTable), std::optional<std::size_t>(1));
    EXPECT_EQ(test::home::rows(QZHomeViewController::kDockTable), std::optional<std::size_t>(2));
    EXPECT_EQ(store().rynAndSandBoxAppLockTime(), std::optional<std::string>("600.000000"));
    EXPECT_EQ(store().wallpaperNameSelected(), std::optional<std::string>("sea"));

    // User 8 signs in: only packages listed in user7 are wiped, and both home tables are emptied.
    signIn(R"({"code":"10","token":"t","userID":"8"})");
    EXPECT_TRUE(wiped("com.acme.mail"));
    EXPECT_EQ(test::home::rows(QZHomeViewController::kPagesTable), std::optional<std::size_t>(0));
    EXPECT_EQ(test::home::rows(QZHomeViewController::kDockTable), std::optional<std::size_t>(0));
    EXPECT_FALSE(wiped("com.other.app"));
    // Switching the id back to 7 shows that the lock time and wallpaper stored for 7 are gone.
    store().setClientUserId(std::string("7"));
    EXPECT_FALSE(store().rynAndSandBoxAppLockTime());
    EXPECT_FALSE(store().wallpaperNameSelected());
}

TEST_F(PlainLoginSuccessTest, Code93ErasesForANewerOrderOrWhenNoneWasCarriedOut) {
    const struct {
        std::optional<std::string> stored;
        const char* stamp;
        bool erases;
    } cases[] = {{std::nullopt, "1700", true}, {"1700", "1700", false}, {"1700", "1800", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stamp);
        store().setEraseTimestamp(c.stored);
        store().setIsEraseDevice(std::string("NO"));
        store().setSessionToken(std::string("old"));
        showPlain();
        // The code-93 reply is fed straight into the response handler, without a server round
        // trip.
        auto request = std::make_shared<QZRequest>();
        request->setResult(*Value::fromJson(std::string(R"({"code":"93","token":"erase-token","timestamp":")") +
                                            c.stamp + "\"}"));
        posted_.clear();
        plain_->requestLogInResponseDataProcess(*request);
        test::uitest::settle();
        EXPECT_EQ(store().isEraseDevice(), std::optional<std::string>(c.erases ? "YES" : "NO"));
        // Erasing stores the reply's stamp. Otherwise the stored stamp keeps the value parsed from
        // the case's stored text.
        EXPECT_EQ(QZEraseTimeStamp::stored(),
                  c.erases ? std::optional<std::int64_t>(std::atoll(c.stamp)) : QZEraseTimeStamp::value(c.stored));
        if (!c.erases) {
            EXPECT_EQ(store().sessionToken(), "old");
        }
        // Push and VoIP tokens are set again at the end of each case, so the next case starts with
        // both present.
        store().setPushToken(std::string("a1b2c3"));
        store().setVoipToken(std::string("d4e5f6"));
    }
}

// The policy helpers and the clicked-table writer, which nothing calls, on the login screens.
TEST_F(PlainLoginSuccessTest, ThePolicyHelpersSwitchOnTheFirstOccurrenceOrGiveNothing) {
    using Replace = std::optional<std::string> (*)(const std::string&);
    using Write = void (*)(Rowbase&, const std::vector<std::shared_ptr<QZModelAppCommonInfo>>&);
    // All three login screens expose the same helper signatures, so one table of function pointers
    // runs the same checks on each.
    const struct {
        const char* screen;
        Replace launch, noTrace;
        Write write;
    } screens[] = {
        {"plain", &QZLoginViewController::replaceStringInDestinationRange,
         &QZLoginViewController::replaceStringInNo_traceRange, &QZLoginViewController::writeSynchronousDataToUserClickedTable},
        {"live", &QZLoginViewController2010::replaceStringInDestinationRange,
         &QZLoginViewController2010::replaceStringInNo_traceRange,
         &QZLoginViewController2010::writeSynchronousDataToUserClickedTable},
        {"alternative", &QZLoginVeyViewController::replaceStringInDestinationRange,
         &QZLoginVeyViewController::replaceStringInNo_traceRange,
         &QZLoginVeyViewController::writeSynchronousDataToUserClickedTable},
    };
    // The input has "launch" at the top level and nested under "x". Only the first occurrence
    // changes its ctl from 1 to 2, and the same holds for "no_trace".
    const std::string two = R"({"launch":{"ctl":1},"x":{"launch":{"ctl":1}},"no_trace":{"ctl":1}})";
    store().setClientUserId(std::string("77"));
    store().setUserClickedAppListName(std::string("appListClicked77"));
    auto db = Rowbase::shareDatabase();
    ASSERT_TRUE(db);
    for (const auto& c : screens) {
        SCOPED_TRACE(c.screen);
        EXPECT_EQ(c.launch(two),
                  std::optional<std::string>(R"({"launch":{"ctl":2},"x":{"launch":{"ctl":1}},"no_trace":{"ctl":1}})"));
        EXPECT_EQ(c.noTrace(two),
                  std::optional<std::string>(R"({"launch":{"ctl":1},"x":{"launch":{"ctl":1}},"no_trace":{"ctl":2}})"));
        // An input with no ctl of 1 gives nothing, and so does an empty string.
        EXPECT_FALSE(c.launch(R"({"launch":{"ctl":2}})"));
        EXPECT_FALSE(c.noTrace(""));

        auto a = std::make_shared<QZModelAppCommonInfo>();
        a->pkgName = std::string("com.") + c.screen;
        // The null entry in the list is passed alongside a real row; after each call the clicked
        // table must exist.
        c.write(*db, {a, nullptr});
        EXPECT_TRUE(db->vt_isExistTable("appListClicked77"));
    }
    std::vector<std::string> rows;
    for (const auto& row : db->vt_lookupTable("appListClicked77", QZModelAppCommonInfo::reflection()))
        rows.push_back(dynamic_cast<const QZModelAppCommonInfo&>(*row).pkgName.value_or("?"));
    // Each screen adds one row to the same table, in the order the screens were called.
    EXPECT_EQ(rows, (std::vector<std::string>{"com.plain", "com.live", "com.alternative"}));
}

}  // namespace

}  // namespace logintest
