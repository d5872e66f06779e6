// The launch sequence: its order, the version-2 data reset (once, with the
// keychain mark), the company seed from "customProperty", the language rule,
// the consent status and the double-height status bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "common/QZAppStatus.h"
#include "AppDelegate.h"
#include "ShellProgramSupport.h"
#include "ViewController.h"
#include "platform/net/Reachability.h"
#include "platform/system/RemoteNotifications.h"
#include "platform/system/UserNotificationCenter.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Window.h"
#include "tests/support/UiTestHelpers.h"
#include "view/hud/ProgressHUD.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "library/Rowbase/Rowbase.h"
#include "platform/dispatch/Queue.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/ui/Screen.h"
#include "utility/uuid/QZKeychainManager.h"
#include "utility/projectInfo/QZProjectInfo.h"
#include "utility/uuid/QZPasswordTool.h"
#include "veskit/QZAppUtil.h"

namespace {

namespace fs = std::filesystem;
using foundation::Value;
using Steps = std::vector<std::string>;

// Fixture that builds a new AppDelegate for each launch() and returns the step names that launch
// recorded. Tests seed the persistence store, and optionally a copied bundle, before calling
// launch(), then check the steps and the store.
class LaunchTest : public test::LumenhallTest {
protected:
    // The top screens are registered before any launch so that shelltest::shownScreen can name the
    // screen a home controller shows.
    void SetUp() override {
        LumenhallTest::SetUp();
        shelltest::registerTopScreens();
        // Requests of a signed-in launch go nowhere quickly.
        QZLocalPersistenceUtil::setObject(Value("https://127.0.0.1:1"), QZSettingsKey::IPTextField);
    }
    // The delegate is released before background work is drained, so no queued block still holds
    // it when the base fixture tears down. The main screen goes back to phone size because
    // DoubleHeightStatusBar resizes it.
    void TearDown() override {
        delegate_.reset();
        EXPECT_TRUE(dispatch::waitForBackgroundWork());
        ui::Screen::main().usePhone();
        LumenhallTest::TearDown();
    }
    // A copy of the bundle with this custom-property plist and version.
    void useBundle(const Value& customProperty, const std::string& version = "1.0.0") {
        // The counter gives each copy its own directory (bundle-1, then bundle-2), so a second
        // call in one test never writes into the first copy.
        const fs::path bundle = root() / ("bundle-" + std::to_string(++bundles_));
        fs::copy(foundation::bundle::mainBundlePath(), bundle, fs::copy_options::recursive);
        // Writing the plist into the copy means the launch reads the test's companyCode and
        // serverAPI, not those of the original bundle.
        std::ofstream(bundle / "customProperty.plist") << *customProperty.toXmlPlist();
        // Info.plist is read whole, its short version string is replaced and the file is rewritten
        // with trunc. The version-2 reset tests depend on this value (2.0.6 resets, 3.1.0 does
        // not).
        auto info = Value::fromPlist([&] {
            std::ifstream in(bundle / "Info.plist");
            return std::string(std::istreambuf_iterator<char>(in), {});
        }());
        info->set("CFBundleShortVersionString", Value(version));
        std::ofstream(bundle / "Info.plist", std::ios::trunc) << *info->toXmlPlist();
        // The path is switched before the shared instances are reset, so any instance rebuilt
        // afterwards reads the new bundle.
        foundation::bundle::setMainBundlePath(bundle);
        foundation::SharedInstances::resetAll();  // nothing may keep the old bundle's values
    }
    // Assigning a new delegate releases the previous one, so each call is a fresh launch over the
    // same persisted store. Background work is awaited before the steps are read, so steps
    // recorded asynchronously are included in order.
    Steps launch() {
        delegate_ = std::make_shared<AppDelegate>();
        EXPECT_TRUE(delegate_->didFinishLaunchingWithOptions(Value::Dictionary{}));
        EXPECT_TRUE(dispatch::waitForBackgroundWork());
        return delegate_->launchSteps();
    }
    QZLocalPersistenceUtil& store() { return QZLocalPersistenceUtil::sharedInstance(); }

    // Kept after launch() so tests can inspect the window and the root view controller; TearDown
    // releases it.
    std::shared_ptr<AppDelegate> delegate_;
    int bundles_ = 0;
};

TEST_F(LaunchTest, FirstRunInThePartsOrder) {
    useBundle(Value::dict({{"companyCode", "demo"}, {"serverAPI", "https://demo.example:8443"}}));
    // All thirteen steps, in this order, are expected for a first run that has a company code, a
    // server address and no consent yet.
    const Steps expected = {"documentsProtection", "openLog",        "appGroup",          "portalIsFramework",
                            "loadIOC",             "seedCompanyCode", "seedServerAddress", "deviceIdentifier",
                            "languageFirstRun",    "consentDue",     "homeController",    "push",
                            "networkAndCrashLog"};
    EXPECT_EQ(launch(), expected);
    EXPECT_EQ(store().loginCompanyCode(), "demo");
    EXPECT_EQ(QZLocalPersistenceUtil::objectForKey(QZSettingsKey::IPTextField).stringValue(), "https://demo.example:8443");
    // The value must be both false and present: boolForKey alone would also read false for a
    // missing key, so the isNil check proves the launch wrote it.
    EXPECT_FALSE(QZLocalPersistenceUtil::boolForKey(QZSettingsKey::PortalIsFramework));
    EXPECT_FALSE(QZLocalPersistenceUtil::objectForKey(QZSettingsKey::PortalIsFramework).isNil());
    // "0" is the value a first run stores, as the first case of LanguageRule also shows.
    EXPECT_EQ(store().userLanguageSwitch(), "0");
    EXPECT_TRUE(store().isFrom205To206());
    // The consent screen is the first screen, in the key window.
    EXPECT_EQ(QZAppStatusStore::current(), QZAppStatus::Consent);
    // The cast yields null unless the home controller is the iPhone one, and ASSERT_TRUE stops the
    // test before the dereference below.
    auto home = std::dynamic_pointer_cast<QZHomeControlleriPhone>(delegate_->rootViewController()->homeController());
    ASSERT_TRUE(home);
    EXPECT_EQ(shelltest::shownScreen(*home), "QZAuthorizationViewController");
    EXPECT_TRUE(delegate_->window()->isKeyWindow());
    EXPECT_TRUE(delegate_->voipRegistry());
    // Every navigation bar takes the look of the bundle's default skin
    // ("skinConfig": bar 4EA1FF, title and buttons FFFFFF at 18 points).
    const auto bar = ui::NavigationBar::appearance();
    EXPECT_EQ(bar.barTintColor, ui::Color::fromHex(0x4EA1FF));
    EXPECT_EQ(bar.tintColor, ui::Color::white());
    EXPECT_EQ(bar.titleTextAttributes.foregroundColor, ui::Color::white());
    EXPECT_EQ(bar.titleTextAttributes.font, ui::Font::systemFont(18));
    ASSERT_TRUE(bar.backIndicatorImage);
    EXPECT_EQ(bar.backIndicatorImage->name(), "nav_back");

    // A remote push of a published application becomes a local notice.
    sys::UserNotificationCenter::current().setAuthorizationAnswer(true);
    // The notification center is told to grant authorization before delivery, so the local notice
    // can be posted.
    sys::RemoteNotifications::shared().deliverRemoteNotification(
        *Value::fromJson(R"({"aps":{"alert":{"msg":{"code":41,"des":"Mail"}}}})"));
    // runUntil waits for the first notice; draining background work afterwards lets any second
    // notice arrive before the count is checked, so exactly one must exist.
    runUntil([] { return !sys::UserNotificationCenter::current().deliveredNotifications().empty(); });
    EXPECT_TRUE(dispatch::waitForBackgroundWork());
    auto notices = sys::UserNotificationCenter::current().deliveredNotifications();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].request.identifier, "RYNUpdateNotification");
}

// A stored company and a read protocol make the launch skip both the seeding and the consent step.
// Status Login is set beforehand so the login screen follows.
TEST_F(LaunchTest, StoredCompanyIsNeverReplacedAndConsentGivenKeepsTheStatus) {
    useBundle(Value::dict({{"companyCode", "demo"}, {"serverAPI", "https://demo.example:8443"}}));
    store().setLoginCompanyCode("acme");
    QZLocalPersistenceUtil::setObject(Value("https://acme.example"), QZSettingsKey::IPTextField);
    store().setIsReadTheProtocol(true);
    QZAppStatusStore::set(QZAppStatus::Login);
    auto steps = launch();
    // Steps are counted rather than located because only their absence matters here; zero means
    // the step was skipped.
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "seedCompanyCode"), 0);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "consentDue"), 0);
    // The launch leaves the stored company alone; the login screen it shows for
    // status 1 then puts in this build's fixed company and portal, never the
    // custom properties' ones.
    EXPECT_EQ(store().loginCompanyCode(), "ryn_dorlo");
    EXPECT_EQ(QZLocalPersistenceUtil::objectForKey(QZSettingsKey::IPTextField).stringValue(),
              QZProjectInfo::sharedInstance().defaultAppServerURL());
    EXPECT_EQ(QZAppStatusStore::current(), QZAppStatus::Login);
}

// The IP setting that SetUp stored is cleared first, so isNil afterwards proves that an empty
// companyCode and a missing serverAPI stored nothing.
TEST_F(LaunchTest, EmptyCustomPropertyStoresNothing) {
    useBundle(Value::dict({{"companyCode", ""}}));
    QZLocalPersistenceUtil::setObject(Value(), QZSettingsKey::IPTextField);
    launch();
    EXPECT_FALSE(store().loginCompanyCode());
    EXPECT_TRUE(QZLocalPersistenceUtil::objectForKey(QZSettingsKey::IPTextField).isNil());
}

// seedSession rebuilds a signed-in session: company, user name in the store and via the password
// tool, and three per-user tables. It runs before each of the two launches.
TEST_F(LaunchTest, VersionTwoResetRunsOnceWithTheKeychainMark) {
    useBundle(Value::Dictionary{}, "2.0.6");
    auto seedSession = [this] {
        shelltest::signIn();
        store().setLoginCompanyCode("acme");
        store().setClientUserName("alice");
        QZPasswordTool::saveUserName("alice");
        store().setClientUserFileName("user_table_42");
        store().setUserClickedAppListName("clicked_table_42");
        store().setUserAppListName("apps_table_42");
        auto db = Rowbase::shareDatabase();
        db->vt_inDatabase([&] {
            for (const char* table : {"user_table_42", "clicked_table_42", "apps_table_42"})
                ASSERT_TRUE(db->vt_createTable(table, Value::Dictionary{{"pkgName", Value("TEXT")}}));
        });
    };
    seedSession();
    auto steps = launch();
    // The reset must run exactly once on this 2.0.6 launch.
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "upgradeClearAllData"), 1);
    auto db = Rowbase::shareDatabase();
    // Streaming the table name into the failure message identifies which of the three tables
    // survived.
    for (const char* table : {"user_table_42", "clicked_table_42", "apps_table_42"})
        EXPECT_FALSE(db->vt_isExistTable(table)) << table;
    EXPECT_FALSE(store().loginCompanyCode());
    EXPECT_FALSE(store().clientUserName());
    EXPECT_FALSE(store().clientPassword());
    // The token is cleared to an empty string, not removed, unlike the optional values above it.
    EXPECT_EQ(store().sessionToken(), "");
    EXPECT_FALSE(QZPasswordTool::readUserName());
    // The keychain mark is what the second launch finds; with it present, the reset is skipped.
    EXPECT_EQ(QZKeychainManager::load("KEYCHAIN_UPGRADE_MARK").stringValue(), "YES");

    // A second launch leaves a new session alone.
    seedSession();
    // Same version 2.0.6, but the mark is now set, so no reset runs and the reseeded tables and
    // company remain.
    steps = launch();
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "upgradeClearAllData"), 0);
    EXPECT_TRUE(db->vt_isExistTable("user_table_42"));
    EXPECT_EQ(store().loginCompanyCode(), "acme");
}

// For a version other than 2.0.6, neither the reset nor the mark happens.
TEST_F(LaunchTest, OtherVersionsResetNothingAndLeaveNoMark) {
    useBundle(Value::Dictionary{}, "3.1.0");
    shelltest::signIn();
    store().setLoginCompanyCode("acme");
    auto steps = launch();
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "upgradeClearAllData"), 0);
    EXPECT_EQ(store().loginCompanyCode(), "acme");
    EXPECT_TRUE(QZKeychainManager::load("KEYCHAIN_UPGRADE_MARK").isNil());
}

// Each case sets whether a language was chosen and the stored value, then expects at most one
// language step and the value left afterwards. For example, not chosen with "3" stored gives
// languageFirstRun and "0"; chosen with "3" gives no step and keeps "3".
TEST_F(LaunchTest, LanguageRule) {
    struct Case {
        bool chosen;
        const char* stored;
        const char* step;  // nullptr: no language step
        const char* after;
    };
    const Case cases[] = {
        {false, "3", "languageFirstRun", "0"},  // never chosen on the language screen: "0" every launch
        {true, "0", "languageFollowsSystem", "0"},
        {true, "3", nullptr, "3"},
    };
    // The cases share one store; the two setters overwrite whatever the previous case left.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + (c.chosen ? " chosen" : " not chosen"));
        store().setIsSetLanguageSwitch(c.chosen);
        store().setUserLanguageSwitch(c.stored);
        auto steps = launch();
        // Each of the two step names must appear once if the case names it and zero times
        // otherwise, so the case with a null step expects neither.
        for (const char* name : {"languageFirstRun", "languageFollowsSystem"})
            EXPECT_EQ(std::count(steps.begin(), steps.end(), name), c.step && std::string(c.step) == name ? 1 : 0)
                << name;
        EXPECT_EQ(store().userLanguageSwitch(), c.after);
    }
}

// The user is signed in with the gesture lock on and left 100 s ago. The framework's timestamp
// from 40 s ago is newer, so the launch takes it as the lock time record.
TEST_F(LaunchTest, SignedInLaunchReconcilesTheLockTimeAndSignsTheDeviceIn) {
    shelltest::signIn();
    store().setIsReadTheProtocol(true);
    store().setGestureLockOpen(true);
    shelltest::leftSecondsAgo(100);
    // A managed application was used 40 seconds ago: its timestamp wins.
    const double newer = QZDatabaseOperation::getTimeStampByTimestamp(
        QZTimeCalculate::sharedInstance().getTheTimeBeforeCurrentTime(40));
    (void)veskit::QZAppUtil::setSanboxAppLockTimestamp(newer);
    auto steps = launch();
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "lockTimeReconciled"), 1);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "deviceSignIn"), 1);
    // The record equals the time 40 s before now, not 100 s, which shows the newer timestamp
    // replaced the stored one.
    EXPECT_EQ(store().gestureLockTimeRecord(), QZTimeCalculate::sharedInstance().getTheTimeBeforeCurrentTime(40));
    EXPECT_EQ(store().deleteAppsName(), "allUserDeleteApps42");
}

// A lost network is flagged at once, but the message appears only after one second. Once the
// network returns the flag is removed, and while an error dialog is open no message appears at
// all.
TEST_F(LaunchTest, NoNetworkMessageOneSecondAfterTheLoss) {
    launch();
    delegate_->checkNetworkStatus();  // the login screens ask again before each login
    auto hudCount = [this] {
        test::uitest::settle();
        return test::uitest::findAll<ProgressHUD>(delegate_->window()).size();
    };
    auto& reachability = net::Reachability::shared();
    reachability.setNetworkStatus(net::ReachabilityStatus::NotReachable);
    test::uitest::settle();
    EXPECT_TRUE(QZLocalPersistenceUtil::boolForKey(QZSettingsKey::networkLose));
    // At 900 ms no message shows yet; at 1100 ms, 200 ms later, exactly one does.
    advance(std::chrono::milliseconds(900));
    EXPECT_EQ(hudCount(), 0u);
    advance(std::chrono::milliseconds(200));
    EXPECT_EQ(hudCount(), 1u);  // the change callback and the notification ask for the one message

    reachability.setNetworkStatus(net::ReachabilityStatus::ReachableViaWiFi);
    test::uitest::settle();
    EXPECT_TRUE(QZLocalPersistenceUtil::objectForKey(QZSettingsKey::networkLose).isNil());

    advance(std::chrono::seconds(10));  // the notices are gone
    QZDatabaseOperation::sharedInstance().setIsShowTheError(true);  // an error dialog is open
    // With isShowTheError set, a new loss shows no message even 2 s later.
    reachability.setNetworkStatus(net::ReachabilityStatus::NotReachable);
    advance(std::chrono::seconds(2));
    EXPECT_EQ(hudCount(), 0u);
}

// Only the 320x568 screen with a 40-point status bar sets the navigation-changed flag; the
// 44-point bars of the taller screens and the 20-point bar at 375x667 do not.
TEST_F(LaunchTest, DoubleHeightStatusBar) {
    struct Case {
        double width, height, bar;
        bool changed;
    };
    for (const auto& c : {Case{320, 568, 40, true}, Case{375, 812, 44, false}, Case{414, 896, 44, false},
                          Case{375, 667, 20, false}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // The shared instances are reset for each case, so none keeps the previous case's screen.
        foundation::SharedInstances::resetAll();
        ui::Screen::main().setSize({c.width, c.height});
        ui::Screen::main().setStatusBarHeight(c.bar);
        launch();
        EXPECT_EQ(store().isNavgationChanged(), c.changed);
    }
}

}  // namespace
