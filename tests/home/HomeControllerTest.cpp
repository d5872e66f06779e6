// The home screen controller: the two home tables and their rebuilds, the
// recommendation merge, the refresh tick with its table write and report,
// the refresh timer under the manual clock, and the screen's requests
// against the loopback company server.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <sstream>

#include "common/DataManager/QZDataManager.h"
#include "console/Console.h"
#include "controllers/home/QZHomeTables.h"
#include "controllers/home/QZHomeViewController.h"
#include "library/Rowbase/Rowbase.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/dispatch/Queue.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"
#include "platform/foundation/Sandbox.h"
#include "tests/requests/RequestFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunCommand.h"
#include "view/home/QZLinkList.h"
#include "utility/getAppChanges/QZGetAppChangesRequest.h"

namespace {

using namespace std::chrono_literals;
using foundation::Value;
using Records = QZHomeViewController::Records;

constexpr const char* kReport = "/tavrix/ryn/base/rest/report";

class HomeControllerTest : public requests_test::RequestFixture {
protected:
    // What the sqlite3 program prints for `query` on the shared database.
    static std::string sql(const std::string& query) {
        const std::string file = Rowbase::shareDatabase()->dbPath().string();
        auto [code, out] = test::runCommand("sqlite3 '" + file + "' \"" + query + "\"");
        EXPECT_EQ(code, 0) << out;
        return out;
    }
    void SetUp() override {
        RequestFixture::SetUp();
        ui::Screen::main().usePhone();
        auto& s = store();
        s.setClientUserId("u7");
        s.setClientUserName("alice");
        s.setClientPassword("secret-pw");
        s.setLoginCompanyCode("ACME");
        s.setSessionToken("token-1");
        s.setPushToken("aa11");
        QZModelAppCommonInfo::tableCreate();
        home_ = std::make_shared<QZHomeViewController>();
        server_->on("POST", kReport, reply(R"({"code":"10"})"));
    }

    static test::ScriptedReply reply(std::string body) {
        test::ScriptedReply r;
        r.body = std::move(body);
        return r;
    }
    static std::shared_ptr<QZModelAppCommonInfo> app(const std::string& pkg, std::optional<std::string> rec = {}) {
        auto r = std::make_shared<QZModelAppCommonInfo>();
        r->pkgName = pkg;
        r->appName = "App " + pkg;
        r->versionName = "1.0";
        r->isRecommend = std::move(rec);
        return r;
    }
    static std::vector<std::string> names(const Records& list) {
        std::vector<std::string> out;
        for (const auto& r : list) out.push_back(r ? r->pkgName.value_or("?") : "null");
        return out;
    }
    static Records rows(const std::string& table) {
        Records out;
        for (const auto& row : Rowbase::shareDatabase()->vt_lookupTable(table, QZModelAppCommonInfo::reflection()))
            out.push_back(std::dynamic_pointer_cast<QZModelAppCommonInfo>(row));
        return out;
    }
    static void write(const std::string& table, const Records& list) {
        auto db = Rowbase::shareDatabase();
        if (!db->vt_isExistTable(table)) db->vt_createTable(table, QZModelAppCommonInfo::reflection());
        db->vt_deleteAllDataFromTable(table);
        db->vt_insertTable(table, list);
    }
    std::size_t served(const std::string& path) { return server_->requests(path).size(); }
    void waitServed(const std::string& path, std::size_t n) {
        EXPECT_TRUE(runUntil([&] { return served(path) >= n; }, 20s)) << path;
        (void)dispatch::waitForBackgroundWork();
        dispatch::mainloop::drain();
    }

    std::shared_ptr<QZHomeViewController> home_;
};

TEST_F(HomeControllerTest, FirstDockAndThePageListRebuiltFromTheStoredOrder) {
    home_->bottomViewModelDataBaseInitialize();
    EXPECT_EQ(names(rows("bottomModelArrTable")), (std::vector<std::string>{"appStoreIcon", "SettingsIcon"}));
    write("bottomModelArrTable", {});
    home_->bottomViewModelDataBaseInitialize();  // the flag is set: the dock stays as the user left it
    EXPECT_TRUE(rows("bottomModelArrTable").empty());

    auto center = app("appStoreIcon"), settings = app("SettingsIcon");
    write("sortedArrDBName", {center, app("com.a"), settings, app("com.b"), app("com.r", "YES")});
    write("bottomModelArrTable", {app("com.dock")});
    auto installedR = app("com.r");
    home_->installedArray() = {app("com.dock"), app("com.a"), app("com.x"), installedR};
    home_->installingArray() = {app("com.y")};
    home_->getMainScreenDataSource();
    // b is neither installed nor installing: it drops off; the docked application stays in the dock only;
    // the recommendation keeps its place and loses its mark; the unknown ones come last, installed first.
    EXPECT_EQ(names(home_->allDataArray()),
              (std::vector<std::string>{"appStoreIcon", "com.a", "SettingsIcon", "com.r", "com.x", "com.y"}));
    EXPECT_EQ(home_->allDataArray()[3]->isRecommend, "NO");
    EXPECT_EQ(rows("sortedArrDBName").size(), 5u) << "the rebuild never writes the page order";
}

TEST_F(HomeControllerTest, DockWrittenOnlyOnChangeAndEditsSaveBothTables) {
    ui::Application::shared().setCanOpenScheme("good");
    auto stale = app("com.a");
    stale->urlScheme = "bad";
    auto detected = app("com.a");
    detected->urlScheme = "good";
    home_->installedArray() = {detected};
    write("bottomModelArrTable", {app("appStoreIcon")});

    Records dock = rows("bottomModelArrTable");
    auto marker = app("marker");
    write("bottomModelArrTable", {marker});
    home_->dealWithTheBottomArray(dock);  // nothing to change: the table keeps the marker
    EXPECT_EQ(names(rows("bottomModelArrTable")), (std::vector<std::string>{"marker"}));

    Records withStale{stale, app("SettingsIcon")};
    withStale[1]->appName = "设置中心";
    withStale[1]->isRecommend = "YES";
    home_->dealWithTheBottomArray(withStale);
    const auto written = rows("bottomModelArrTable");
    ASSERT_EQ(names(written), (std::vector<std::string>{"com.a", "SettingsIcon"}));
    EXPECT_EQ(written[0]->urlScheme, "good") << "the record whose scheme opens takes the dock slot";
    EXPECT_EQ(written[1]->isRecommend, "NO");

    home_->writeAppDataModelToDataBaseSpringBoardDelegate({app("p1"), app("p2")}, {});
    EXPECT_TRUE(rows("bottomModelArrTable").empty()) << "an edit that empties the dock deletes its rows";
    EXPECT_EQ(names(rows("sortedArrDBName")), (std::vector<std::string>{"p1", "p2"}));
    EXPECT_EQ(names(home_->allDataArray()), (std::vector<std::string>{"p1", "p2"}));
}

// A save replaces a table whole or not at all: an insert that SQLite refuses
// rolls the save back and the old rows stay; a record with no field set is no
// application and is left out of both tables, with a log line.
TEST_F(HomeControllerTest, AHomeTableIsSavedWholeOrNotAtAll) {
    test::LogCapture log(root() / "log");
    home_->writeAppDataModelToDataBaseSpringBoardDelegate({app("a"), app("b")}, {app("SettingsIcon")});
    // SQLite refuses every row of the package "bad".
    for (const char* table : {"sortedArrDBName", "bottomModelArrTable"})
        sql(std::string("CREATE TRIGGER refuse_") + table + " BEFORE INSERT ON " + table +
            " WHEN NEW.pkgName = 'bad' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    home_->writeAppDataModelToDataBaseSpringBoardDelegate({app("c"), app("bad"), app("d")}, {app("e"), app("bad")});
    EXPECT_EQ(sql("select pkgName, appName from sortedArrDBName"), "a|App a\nb|App b\n");
    EXPECT_EQ(sql("select pkgName from bottomModelArrTable"), "SettingsIcon\n");
    EXPECT_NE(log.text().find("sortedArrDBName not saved, its old rows stay (1 of 3 row(s) could not be inserted, "
                              "the first at 1)"),
              std::string::npos)
        << log.text();

    // The first dock stores its flag only with the dock: a failed save is tried again at the next load.
    auto& flags = store();
    flags.setIsNotFirstShowSpringBoard(false);
    sql("CREATE TRIGGER refuse_center BEFORE INSERT ON bottomModelArrTable WHEN NEW.pkgName = 'appStoreIcon' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    home_->bottomViewModelDataBaseInitialize();
    EXPECT_FALSE(flags.isNotFirstShowSpringBoard());
    EXPECT_EQ(sql("select pkgName from bottomModelArrTable"), "SettingsIcon\n");
    sql("DROP TRIGGER refuse_center");
    home_->bottomViewModelDataBaseInitialize();
    EXPECT_TRUE(flags.isNotFirstShowSpringBoard());
    EXPECT_EQ(sql("select pkgName from bottomModelArrTable"), "appStoreIcon\nSettingsIcon\n");

    // Records with no field set: pages [a][ ][b] and dock [SettingsIcon][ ] keep their applications only.
    auto none = std::make_shared<QZModelAppCommonInfo>();
    home_->writeAppDataModelToDataBaseSpringBoardDelegate({app("a"), none, app("b")}, {app("SettingsIcon"), none});
    EXPECT_EQ(sql("select pkgName from sortedArrDBName"), "a\nb\n");
    EXPECT_EQ(sql("select count(*) from bottomModelArrTable where pkgName = 'SettingsIcon'") +
                  sql("select count(*) from bottomModelArrTable"),
              "1\n1\n");
    EXPECT_NE(log.text().find("1 record(s) without any field left out of bottomModelArrTable"), std::string::npos);
}

TEST_F(HomeControllerTest, RecommendationsMergeIntoPagesAndDock) {
    auto kept = app("com.kept", "YES");
    kept->pageNum = 3;
    write("sortedArrDBName", {app("appStoreIcon"), kept, app("com.plain"), app("com.staleInstalled", "YES"),
                              app("com.staleGone", "YES"), app("com.staleDocked", "YES")});
    write("bottomModelArrTable", {app("appStoreIcon"), app("SettingsIcon"), app("com.docked"),
                                  app("com.staleDocked", "YES")});
    home_->installedArray() = {app("com.staleInstalled")};
    QZRequest request;
    request.setResult(*Value::fromJson(R"({"code":10,"apps":[
        {"pkgName":"com.A","appName":"A"},{"pkgName":"com.B"},{"pkgName":"com.C"},
        {"pkgName":"com.kept","iconFid":"new"},{"pkgName":"com.plain","iconFid":"i9","appFid":"f9"},
        {"pkgName":"com.docked"},{"appName":"no package"},"not a record"]})"));
    home_->recommandAppDataProcess(request);

    const auto pages = rows("sortedArrDBName");
    EXPECT_EQ(names(pages), (std::vector<std::string>{"com.C", "com.B", "com.A", "appStoreIcon", "com.kept",
                                                      "com.plain", "com.staleInstalled", "com.staleDocked"}));
    EXPECT_EQ(pages[4]->iconFid, "new") << "the server's record takes the recommendation's place";
    EXPECT_EQ(pages[4]->pageNum, 3);
    EXPECT_EQ(pages[5]->isRecommend, "YES");
    EXPECT_EQ(pages[5]->appFid, "f9");
    EXPECT_EQ(pages[6]->isRecommend, "NO") << "a dropped recommendation that is installed stays as an icon";
    const auto dock = rows("bottomModelArrTable");
    EXPECT_EQ(names(dock), (std::vector<std::string>{"appStoreIcon", "SettingsIcon", "com.docked", "com.staleDocked"}));
    EXPECT_EQ(dock[2]->isRecommend, "YES");
    EXPECT_FALSE(dock[0]->isRecommend.has_value()) << "the fixed dock icons are untouched";

    // Bad input: a reply whose "apps" is no list changes nothing but still stores the tables.
    QZRequest bad;
    bad.setResult(*Value::fromJson(R"({"code":10,"apps":"none"})"));
    home_->recommandAppDataProcess(bad);
    // Every recommendation is stale now: those neither installed nor docked as recommendations leave.
    EXPECT_EQ(names(rows("sortedArrDBName")),
              (std::vector<std::string>{"appStoreIcon", "com.staleInstalled", "com.staleDocked"}));
}

TEST_F(HomeControllerTest, TickOnSystem12WritesTheInstalledTableAndReportsOnlyOnAChange) {
    ui::Device::current().setSystemVersion("12.0");
    const auto clicked = *store().userClickedAppListName();
    const auto installedTable = *store().clientUserFileName();
    write(clicked, {app("com.a"), app("com.b")});
    QZGetAppChangesRequest::sharedInstance()->setIOS11InstalledArray(std::make_shared<const Value::Array>(
        Value::Array{Value(Value::Dictionary{{"pkgName", Value("com.b")}}),
                     Value(Value::Dictionary{{"pkgName", Value("com.a")}})}));

    home_->refreshHomeVC();
    EXPECT_EQ(names(home_->installedArray()), (std::vector<std::string>{"com.a", "com.b"}));
    EXPECT_EQ(names(rows(installedTable)), (std::vector<std::string>{"com.a", "com.b"}));
    waitServed(kReport, 1);

    write(installedTable, {});
    home_->refreshTimerMethond();  // nothing changed: nothing written, nothing sent
    EXPECT_TRUE(rows(installedTable).empty());

    write(clicked, {app("com.b"), app("com.a")});  // the same applications in another order
    home_->refreshHomeVC();
    EXPECT_EQ(names(rows(installedTable)), (std::vector<std::string>{"com.b", "com.a"}));
    waitServed(kReport, 2);
    EXPECT_EQ(served(kReport), 2u);
}

TEST_F(HomeControllerTest, BelowSystem11AndOn11TheTickTakesItsBandsPath) {
    const auto clicked = *store().userClickedAppListName();
    write(clicked, {app("com.a")});
    for (const char* version : {"10.3", "11.9"}) {
        ui::Device::current().setSystemVersion(version);
        home_->refreshHomeVC();  // nothing is installed on this device
        EXPECT_TRUE(home_->installedArray().empty()) << version;
        EXPECT_TRUE(home_->installingArray().empty()) << version;
    }
}

TEST_F(HomeControllerTest, TimerStartsAfterAppearancePausesInTheBackgroundAndIsInvalidatedOnDisappearance) {
    auto window = std::make_shared<ui::Window>();
    auto navigation = std::make_shared<ui::NavigationController>(home_);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    dispatch::mainloop::drain();
    home_->viewWillAppear(false);
    EXPECT_FALSE(home_->refreshTimer());
    advance(500ms);
    auto timer = home_->refreshTimer();
    ASSERT_TRUE(timer);
    EXPECT_DOUBLE_EQ(std::chrono::duration<double>(timer->interval()).count(), 5.0);
    home_->viewWillAppear(false);
    advance(500ms);
    EXPECT_EQ(home_->refreshTimer(), timer) << "a second appearance starts no second timer";

    home_->appEnterBackground();
    EXPECT_EQ(timer->fireDate(), std::chrono::steady_clock::time_point::max());
    advance(3600s);
    EXPECT_EQ(timer->fireDate(), std::chrono::steady_clock::time_point::max()) << "paused: it did not fire";
    home_->appBecomeActive();
    EXPECT_EQ(timer->fireDate(), clock().now());
    advance(0s);
    EXPECT_EQ(timer->fireDate(), clock().now() + 5s) << "fired at once, then every 5 seconds";

    home_->viewWillDisappear(false);
    EXPECT_FALSE(home_->refreshTimer());
    EXPECT_FALSE(timer->isValid());
    window.reset();
}

// The first-use guide belongs to the home screen: a screen pushed on top (the
// app center of an update reminder) is not covered by it; back on the home
// screen it shows again, and it goes with the home screen.
TEST_F(HomeControllerTest, TheGuideHidesUnderAScreenOnTopAndGoesWithTheHomeScreen) {
    QZLocalPersistenceUtil::setTeachIntroduceShow(true);
    write("bottomModelArrTable", {app("appStoreIcon"), app("SettingsIcon")});  // the guide's target
    auto window = std::make_shared<ui::Window>();
    window->makeKeyAndVisible();  // the application's window, which the guide covers
    auto navigation = std::make_shared<ui::NavigationController>(home_);
    window->setRootViewController(navigation);
    dispatch::mainloop::drain();
    std::shared_ptr<ui::View> guide;
    for (const auto& view : window->subviews())
        if (std::dynamic_pointer_cast<QZTeachAppCenterView>(view)) guide = view;
    ASSERT_TRUE(guide);
    EXPECT_FALSE(guide->isHidden());

    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    EXPECT_TRUE(guide->isHidden());
    (void)navigation->popViewControllerAnimated(false);
    EXPECT_FALSE(guide->isHidden());

    window->setRootViewController(std::make_shared<ui::ViewController>());
    navigation.reset();
    home_.reset();
    EXPECT_FALSE(guide->superview());
    window.reset();
}

TEST_F(HomeControllerTest, AStyledReplyGoesToTheRequestItAnswers) {
    auto delayed = reply(R"({"code":10,"apps":[{"pkgName":"com.rec","appName":"Rec"}]})");
    delayed.delay = 300ms;
    server_->on("POST", "/tavrix/ryn/app/rest/propertyList", delayed);
    server_->on("POST", "/user/checkValid", reply(R"({"code":10,"status":{"code":"10","userId":"u7","deviceId":"d9","userName":"alice"}})"));
    server_->on("POST", "/tavrix/ryn/device/rest/clientUpgrade",
                reply(R"({"code":10,"app":{"clientVersionCode":"1.0.0","updateTime":1,"forceUpgrade":0}})"));
    server_->on("POST", "/tavrix/ryn/device/rest/resource", reply(R"({"code":10})"));

    home_->requestOfRecommandApp();
    home_->requestOfcheckTheTokenValid();  // started while the recommendation is on its way
    EXPECT_EQ(home_->requestStyle(), QZHomeViewController::kStyleCheckToken);
    waitServed("/tavrix/ryn/device/rest/resource", 1);
    // The recommendation reply was merged, and the update check followed it;
    // an equal version asks for the skin.
    EXPECT_EQ(names(rows("sortedArrDBName")), (std::vector<std::string>{"com.rec"}));
    EXPECT_EQ(served("/tavrix/ryn/device/rest/clientUpgrade"), 1u);
    EXPECT_TRUE(home_->isRightToken());
    const auto token = Value::fromJson(server_->requests("/user/checkValid").at(0).body);
    EXPECT_EQ((*token)["token"].stringValue(), "token-1");
    EXPECT_EQ((*token)["companyCode"].stringValue(), "ACME");
}

TEST_F(HomeControllerTest, ReLoginPolicyAndFailedRecommendationBodies) {
    server_->on("POST", "/tavrix/ryn/base/rest/login", reply(R"({"code":10,"status":{"code":"10","token":"t2"}})"));
    server_->on("POST", "/tavrix/ryn/app/rest/v1/detail", reply(R"({"code":20})"));
    test::ScriptedReply broken;
    broken.status = 500;
    server_->on("POST", "/tavrix/ryn/app/rest/propertyList", broken);
    server_->on("POST", "/tavrix/ryn/device/rest/clientUpgrade", reply(R"({"code":10,"app":{"clientVersionCode":"1.0.0"}})"));

    home_->requestOfReLogin();
    waitServed("/tavrix/ryn/base/rest/login", 1);
    const auto login = Value::fromJson(server_->requests("/tavrix/ryn/base/rest/login").at(0).body);
    std::vector<std::string> keys = login->keys();
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"MAC", "clientVersion", "companyCode", "deviceName", "deviceOSVersion",
                                              "devicePlatform", "deviceType", "loginName", "password", "pushToken",
                                              "sandboxVersion", "securityId"}));
    EXPECT_TRUE(runUntil([&] { return store().sessionToken() == "t2"; }, 10s));

    auto noId = app("com.p");
    noId->versionName = "2.5";
    home_->requestOfgetAppPolicy(noId);
    waitServed("/tavrix/ryn/app/rest/v1/detail", 1);
    const auto policy = Value::fromJson(server_->requests("/tavrix/ryn/app/rest/v1/detail").at(0).body);
    EXPECT_EQ((*policy)["versionCode"].stringValue(), "2.5") << "the version name goes as the version code";
    EXPECT_EQ((*policy)["appID"].intValue(), 0);

    home_->requestOfRecommandApp();  // fails: the update check still follows; its reply does not parse
    waitServed("/tavrix/ryn/device/rest/clientUpgrade", 1);
    EXPECT_EQ(served("/tavrix/ryn/device/rest/resource"), 0u) << "an unreadable update reply asks for no skin";

    // Nobody's push token: the re-login is not sent.
    store().setPushToken(std::nullopt);
    home_->requestOfReLogin();
    dispatch::mainloop::drain();
    EXPECT_EQ(served("/tavrix/ryn/base/rest/login"), 1u);
}

// The start-up block sends its three requests from a background queue while
// the main thread sets the screen up, shows it and runs the new-version check:
// both read and replace the parameter list of the change and new-version
// requests. Each set-up sends each start-up request once, with the list the
// device gives. (Under ThreadSanitizer a shared list that is not guarded
// fails this test whatever the timing.)
TEST_F(HomeControllerTest, EachSetUpSendsItsStartUpRequestsOnceWhileTheMainThreadGoesOn) {
    constexpr const char* kHistory = "/tavrix/ryn/app/rest/deviceHistory";
    constexpr const char* kRecommend = "/tavrix/ryn/app/rest/propertyList";
    constexpr const char* kChanges = "/tavrix/ryn/app/rest/v1/changes";
    constexpr const char* kNewVersion = "/tavrix/ryn/app/rest/getNewVersion";
    ui::Device::current().setSystemVersion("13.0");
    server_->on("POST", kHistory, reply(R"({"code":10,"loginHis":[]})"));
    server_->on("POST", kRecommend, reply(R"({"code":10,"apps":[]})"));
    server_->on("POST", kChanges, reply(R"({"code":10,"apps":[]})"));
    server_->on("POST", kNewVersion, reply(R"({"code":10,"apps":[]})"));
    server_->on("POST", "/tavrix/ryn/app/rest/list", reply(R"({"code":10,"apps":[]})"));
    server_->on("POST", "/tavrix/ryn/device/rest/clientUpgrade", reply(R"({"code":10,"app":{"clientVersionCode":"1.0.0"}})"));
    server_->on("POST", "/tavrix/ryn/device/rest/resource", reply(R"({"code":10})"));
    auto native = app("com.native");
    native->appSort = "0";
    native->engineVersion = "2.1.2.512";  // older than system 13 wants: the notice reads the list
    write(*store().userClickedAppListName(), {native});

    constexpr std::size_t kSetUps = 12;
    for (std::size_t n = 1; n <= kSetUps; ++n) {
        auto home = std::make_shared<QZHomeViewController>();
        (void)home->view();  // the start-up block is on its way
        home->viewWillAppear(false);
        home->viewDidAppear(false);
        foundation::NotificationCenter::defaultCenter().post(
            "QZAppNewVersionRequestNotification", Value(Value::Dictionary{{"fromVoip", Value("YES")}}));
        advance(1s);  // the new-version check rebuilds the list on the main thread
        for (const char* path : {kHistory, kRecommend, kChanges, kNewVersion}) waitServed(path, n);
        home.reset();
        if (HasFailure()) break;
    }
    for (const char* path : {kHistory, kRecommend, kChanges}) {
        const auto seen = server_->requests(path);
        EXPECT_EQ(seen.size(), kSetUps) << path;
        if (std::string(path) != kChanges) continue;
        for (const auto& request : seen) {
            const auto body = Value::fromJson(request.body);
            ASSERT_TRUE(body) << path;
            ASSERT_EQ((*body)["apps"].count(), 1u);
            EXPECT_EQ((*body)["apps"][0]["pkgName"].stringValue(), "com.native");
            EXPECT_EQ((*body)["apps"][0]["engineVersion"].stringValue(), "2.1.2.512");
        }
    }
    const auto params = QZDataManager::shareInstance().appDicArray();
    ASSERT_EQ(params.size(), 1u);
    EXPECT_EQ(params[0]["pkgName"].stringValue(), "com.native");
}

// With nothing installed every tick rebuilds the springboard. A tick that
// lands during a drag waits for the drop: the icon ends where it was dropped,
// stands in one place only, and both home tables (read with sqlite3) list
// what the screen shows.
TEST_F(HomeControllerTest, ADragSurvivesATickThatLandsInIt) {
    ui::Device::current().setSystemVersion("13.0");
    QZLocalPersistenceUtil::setTeachIntroduceShow(false);
    QZLocalPersistenceUtil::setTeachRcmdIntroduceShow(false);
    server_->on("POST", "/tavrix/ryn/app/rest/deviceHistory", reply(R"({"code":10,"loginHis":[]})"));
    server_->on("POST", "/tavrix/ryn/app/rest/propertyList",
                reply(R"({"code":10,"apps":[{"pkgName":"com.r1","appName":"Notice"},)"
                      R"({"pkgName":"com.r2","appName":"Mail"},{"pkgName":"com.r3","appName":"Chat"}]})"));
    server_->on("POST", "/tavrix/ryn/app/rest/v1/changes", reply(R"({"code":10,"apps":[]})"));
    server_->on("POST", "/tavrix/ryn/app/rest/getNewVersion", reply(R"({"code":10,"apps":[]})"));
    server_->on("POST", "/tavrix/ryn/app/rest/list", reply(R"({"code":10,"apps":[]})"));
    server_->on("POST", "/tavrix/ryn/device/rest/clientUpgrade", reply(R"({"code":10,"app":{"clientVersionCode":"1.0.0"}})"));
    server_->on("POST", "/tavrix/ryn/device/rest/resource", reply(R"({"code":10})"));

    auto window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    window->setRootViewController(std::make_shared<ui::NavigationController>(home_));
    window->makeKeyAndVisible();
    (void)home_->view();
    home_->viewWillAppear(false);
    home_->viewDidAppear(false);
    waitServed("/tavrix/ryn/app/rest/propertyList", 1);  // the recommendations merged
    advance(500ms);
    ASSERT_TRUE(home_->refreshTimer());

    auto board = home_->springBoardView();
    using Names = std::vector<std::string>;
    auto shownPages = [&] {  // page by page
        std::vector<Names> out;
        for (auto node = board->firstNode(); node; node = node->next) {
            out.emplace_back();
            for (const auto& m : node->favoriteModelArray()) out.back().push_back(m->pkgName.value_or("?"));
        }
        return out;
    };
    auto flat = [](const std::vector<Names>& pages) {
        Names out;
        for (const auto& p : pages) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    auto shownDock = [&] {
        Names out;
        for (const auto& m : board->bottomModelArr()) out.push_back(m->pkgName.value_or("?"));
        return out;
    };
    const std::string db = (foundation::sandbox::documents() / "zid.sqlite").string();
    auto stored = [&](const char* table) {
        auto [code, text] = test::runCommand("sqlite3 '" + db + "' 'select pkgName from " + table + " order by pkid'");
        EXPECT_EQ(code, 0) << text;
        Names out;
        for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
            out.push_back(text.substr(at, end - at));
        return out;
    };
    auto has = [](const Names& list, const std::string& pkg) { return std::count(list.begin(), list.end(), pkg); };
    // The server has answered; the reply reaches the screen on the main loop.
    ASSERT_TRUE(runUntil([&] {
        const auto shown = flat(shownPages());
        return has(shown, "com.r1") && has(shown, "com.r2") && has(shown, "com.r3");
    }, 20s));
    ASSERT_EQ(shownPages().size(), 1u);
    for (const char* pkg : {"com.r1", "com.r2", "com.r3"}) ASSERT_EQ(has(shownPages()[0], pkg), 1) << pkg;
    ASSERT_EQ(shownDock(), (Names{"appStoreIcon", "SettingsIcon"}));

    std::istringstream in;
    std::ostringstream out;
    console::Console console(in, out);
    const struct {
        const char* drag;
        const char* pkg;
        bool toDock;
        std::size_t page;  // on the pages: the page (from 1) that holds it afterwards
    } cases[] = {
        {"drag 应用商店 to Notice", "appStoreIcon", false, 1},
        {"drag Mail to dock", "com.r2", true, 0},
        {"drag Chat to next page", "com.r3", false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drag);
        // The next tick comes one second into the drag: after the long press began, before the drop.
        const auto due = home_->refreshTimer()->fireDate() - clock().now();
        if (due > 1s) advance(due - 1s);
        test::LogCapture log(root() / "log");
        ASSERT_TRUE(console.execute(c.drag)) << out.str();
        advance(1s);
        EXPECT_NE(log.text().find("the rebuild waits for the drop"), std::string::npos) << "no tick landed in the drag";
        EXPECT_FALSE(home_->rebuildDeferred());
        const auto pages = shownPages();
        const auto dock = shownDock();
        EXPECT_EQ(has(dock, c.pkg), c.toDock ? 1 : 0);
        EXPECT_EQ(has(flat(pages), c.pkg), c.toDock ? 0 : 1);
        if (!c.toDock) {
            ASSERT_GE(pages.size(), c.page);
            EXPECT_EQ(has(pages[c.page - 1], c.pkg), 1);
        }
        for (const auto& d : dock) EXPECT_EQ(has(flat(pages), d), 0) << d << " stands in the dock and on a page";
        for (const auto& p : pages) EXPECT_FALSE(p.empty()) << "a hole: an empty page";
        EXPECT_EQ(stored("sortedArrDBName"), flat(pages));
        EXPECT_EQ(stored("bottomModelArrTable"), dock);
    }
    window.reset();
}

// The writer nothing calls: only the first record the process passes reaches
// "homeAppList", which it creates; later calls write nothing.
TEST_F(HomeControllerTest, TheAppChangedStatusWriterCreatesHomeAppListOnceForTheFirstRecord) {
    test::LogCapture log(root() / "log");
    const auto element = [](int id) {
        return Value(Value::Array{Value::dict({{"appId", id}, {"pkgName", "com.a" + std::to_string(id)}})});
    };
    QZHomeViewController::stroeAppChangedStatus({Value(7), element(1), element(2)});
    auto db = Rowbase::shareDatabase();
    ASSERT_TRUE(db->vt_isExistTable("homeAppList"));
    EXPECT_TRUE(rows("homeAppList").empty()) << "created from the record, nothing inserted";
    EXPECT_NE(log.text().find("columnNameArr = ("), std::string::npos);
    ASSERT_TRUE(db->vt_deleteTable("homeAppList"));
    QZHomeViewController::stroeAppChangedStatus({element(3)});
    EXPECT_FALSE(db->vt_isExistTable("homeAppList")) << "once per process";
}

}  // namespace

TEST_F(HomeControllerTest, AKeptTableSaveEndsWithTheRowsOfAWholeSave) {
    test::LogCapture log(root() / "log");
    // Each save of `list` through the kept form leaves the rows a whole save
    // leaves, in the same order (its keys leave gaps between rows).
    qzhome::KeptWrite kept;
    auto same = [&](const Records& list, const std::string& step) {
        ASSERT_TRUE(qzhome::replaceTableKept("keptTable", list, kept)) << step;
        ASSERT_TRUE(qzhome::replaceTable("wholeTable", list)) << step;
        EXPECT_EQ(sql("select pkgName, appName from keptTable order by pkid"),
                  sql("select pkgName, appName from wholeTable order by pkid"))
            << step;
        EXPECT_EQ(sql("select pkgName, appName from keptTable"),
                  sql("select pkgName, appName from keptTable order by pkid"))
            << step;
    };
    auto keyOf = [&](const char* pkg) {
        return sql(std::string("select pkid from keptTable where pkgName = '") + pkg + "'");
    };
    auto a = app("a"), b = app("b"), c = app("c");
    auto none = std::make_shared<QZModelAppCommonInfo>();
    same({a, b}, "first");
    same({a, b, none, c}, "added at the end");
    EXPECT_NE(log.text().find("1 record(s) without any field left out of keptTable"), std::string::npos);
    b->appName = "Renamed";
    same({a, b, none, c, app("d")}, "an earlier record changed");
    EXPECT_EQ(sql("select appName from keptTable where pkgName = 'b'"), "Renamed\n");
    write("keptTable", {app("x")});
    same({a, b, none, c, app("d"), app("e")}, "another writer in between");
    same({a, c}, "fewer records");
    same({a, none, app("g"), c}, "records put in between");
    same({a, app("h"), app("i"), none, app("g"), c}, "more put in between: the last rows move down");
    same({a, app("g"), c}, "some taken from between: the last rows move up");
    same({a, none, none, app("g"), c}, "one replaced by records without a field");
    same({c, a, b}, "another order");
    // An insert SQLite refuses keeps the rows of the last save, as a whole save does.
    sql("CREATE TRIGGER refuse_kept BEFORE INSERT ON keptTable WHEN NEW.pkgName = 'bad' BEGIN SELECT RAISE(ABORT, "
        "'refused'); END");
    EXPECT_FALSE(qzhome::replaceTableKept("keptTable", {c, a, b, app("bad")}, kept));
    EXPECT_EQ(sql("select pkgName from keptTable"), "c\na\nb\n");
    same({c, a, b, app("f")}, "after a refusal");
    // Records put in between, one after another at one place, until the keys
    // between the neighbours run out: the rows after them stay until then.
    Records list{c, a, b, app("f")};
    const std::string lastKey = keyOf("b");
    for (int i = 0; i < 24; ++i) {
        list.insert(list.begin() + 2, app("n" + std::to_string(i)));
        same(list, "put in between, " + std::to_string(i + 1) + " time(s)");
        if (i < 8) {
            EXPECT_EQ(keyOf("b"), lastKey) << "the row after moved at " << i + 1;
        }
    }
    same(list, "nothing changed");
}

// The kept saves and reads tell a changed record by its fields: every column counts.
TEST(AppRecordFieldsTest, TwoRecordsAreTheSameOnlyWhileEveryColumnIs) {
    QZModelAppCommonInfo a;
    a.pkgName = "com.a";
    for (const auto& property : QZModelAppCommonInfo::reflection().ownProperties()) {
        SCOPED_TRACE(property.name);
        QZModelAppCommonInfo b = a;
        ASSERT_TRUE(a.sameFields(b));
        ASSERT_TRUE(property.set(b, Value("changed")) || property.set(b, Value(std::int64_t{987})));
        EXPECT_FALSE(a.sameFields(b));
        EXPECT_FALSE(b.sameFields(a));
    }
}

TEST_F(HomeControllerTest, KeptRowsReadAfterAWriteOfSomePackagesAreTheTablesRows) {
    auto db = Rowbase::shareDatabase();
    auto shown = [](const Records& list) {
        std::string text;
        for (const auto& r : list) text += (r && r->pkgName ? *r->pkgName : "-") + ":" + r->appName.value_or("-") + " ";
        return text;
    };
    write("keptRows", {app("a"), app("b"), app("a"), app("c")});
    qzhome::KeptRows kept;
    (void)qzhome::readTableKept("keptRows", kept);
    // Each step writes the rows of its packages (updated in place, else added) as
    // the clicked-table writer does, optionally after another writer.
    struct Step {
        const char* what;
        std::vector<std::string> packages;
        std::function<void()> otherWriter;
        std::function<void()> ownWrite;
    };
    auto update = [&](const std::string& pkg, const std::string& name) {
        auto r = app(pkg);
        r->appName = name;
        ASSERT_TRUE(db->vt_updateTable("keptRows", *r, "WHERE pkgName = ?", {Value(pkg)}));
    };
    auto add = [&](const std::string& pkg) { ASSERT_TRUE(db->vt_insertTable("keptRows", *app(pkg))); };
    const std::vector<Step> steps{
        {"a package of two rows updated, one added", {"a", "d"}, nullptr, [&] {
             update("a", "A");
             add("d");
         }},
        {"only added", {"e", "f"}, nullptr, [&] {
             add("e");
             add("f");
         }},
        {"after another writer", {"b"}, [&] { add("x"); }, [&] { update("b", "B"); }},
        {"fewer rows of a named package than kept", {"a"}, nullptr, [&] {
             ASSERT_TRUE(db->vt_deleteTable("keptRows", "WHERE pkid = (SELECT min(pkid) FROM keptRows WHERE pkgName = 'a')"));
             update("a", "A2");
         }},
    };
    for (const auto& step : steps) {
        if (step.otherWriter) step.otherWriter();
        const auto before = qzhome::tableWrites("keptRows");
        step.ownWrite();
        EXPECT_EQ(shown(qzhome::readTableKeptAfterWrite("keptRows", kept, before, step.packages)),
                  shown(qzhome::readTable("keptRows")))
            << step.what;
    }
    // A row a caller changed is handed out as the table has it, and the kept rows stay so.
    auto handed = qzhome::readTableKept("keptRows", kept);
    ASSERT_FALSE(handed.empty());
    handed.front()->appName = "changed by a caller";
    handed.back() = nullptr;
    EXPECT_EQ(shown(qzhome::readTableKept("keptRows", kept)), shown(qzhome::readTable("keptRows")));
}
