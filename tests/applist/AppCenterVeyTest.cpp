// The alternative app center against the loopback company server: paging,
// the two placeholders, its row, one detail for two quick taps, an install
// from a row (the row loading until its policy reply is handled, 5 s later
// gone; a failure ends it at once), the clicked table after a reply and the
// tables written on leaving (read with sqlite3), and bad replies.

#include <gtest/gtest.h>

#include <chrono>

#include "platform/foundation/Sandbox.h"
#include "platform/system/Workspace.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Dump.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TableView.h"
#include "tests/applist/AppCenterFixture.h"
#include "tests/support/RunCommand.h"
#include "veskit/QZRuntime.h"
#include "veskit/QZSandboxSDK.h"
#include "veycontrollers/applist/controllers/QZAPPCenterVeyViewController.h"

namespace applist_test {
namespace {

using namespace std::chrono_literals;

// The policy handler registered in SetUp answers on this path. Three row taps later lead to three
// requests here (p2, p1, p3), which the install test counts to know its last reply was served.
constexpr const char* kPolicyPath = "/tavrix/ryn/app/rest/v1/detail";
// Every install report gets code 10 here, so the callback reply never sends an install down a
// failure path.
constexpr const char* kCallbackPath = "/tavrix/ryn/base/rest/download/callback";
// This is the appFid every policy reply carries until answerPolicy changes it. A successful
// install opens exactly this string, which the install test checks against the last opened URL.
constexpr const char* kLink = "itms-services://?action=download-manifest&url=https://f.example/m.plist";

// This fixture builds on the app-center fixture. It shows the alternative controller and serves
// policy replies whose code and link a test can change while the controller is running.
class AppCenterVeyTest : public AppCenterTest {
protected:
    // The base set-up must run first so that server_ exists before the two routes below are added
    // to it.
    void SetUp() override {
        AppCenterTest::SetUp();
        veskit::QZSandboxSDK::setAppGroupIdentifier("group.com.tavrix.veylisttest");
        ui::Device::current().setSystemVersion("13.0");
        server_->on("POST", kCallbackPath, [](const test::RecordedRequest&) { return json(Value::dict({{"code", 10}})); });
        // The handler runs on the server's thread, so it reads the reply code and link under
        // policyMutex_. It copies the requested pkgName into both the record and its embedded
        // policy, so each reply matches the row that was tapped. A body that is not JSON gives an
        // empty package name.
        server_->on("POST", kPolicyPath, [this](const test::RecordedRequest& r) {
            auto body = Value::fromJson(r.body);
            const std::string pkg = body ? (*body)["pkgName"].stringValue() : "";
            std::lock_guard lock(policyMutex_);
            return json(Value::dict({{"code", policyCode_},
                                     {"app", Value::dict({{"pkgName", pkg},
                                                          {"appFid", appFid_},
                                                          {"appPolicyConfig", R"({"content":{"app":{"pkg":")" + pkg + R"("}}})"}})},
                                     {"userInfo", Value::dict({{"userType", "1"}})}}));
        });
    }
    // The controller is released before the base tear-down, so the fixture does not hold it past
    // that point.
    void TearDown() override {
        vey_.reset();
        AppCenterTest::TearDown();
    }
    // The navigation stack becomes the plain root plus vey_, which makes two entries. A pushed
    // detail therefore brings the count to three. waitForList(1) returns once the first list
    // request has been answered.
    void openVey() {
        auto root = std::make_shared<ui::ViewController>();
        navigation_ = std::make_shared<ui::NavigationController>(root);
        window_ = uit::showInWindow(navigation_);
        vey_ = std::make_shared<QZAPPCenterVeyViewController>();
        shown_ = vey_;
        navigation_->pushViewController(vey_, false);
        uit::settle();
        waitForList(1);
        // The busy overlay fades out before the rows take touches.
        advance(1s);
        uit::settle();
    }
    // expect is the total number of list requests to wait for, not a page number. For example,
    // after openVey has made request 1, pullDown(2) waits for the second request.
    void pullDown(std::size_t expect) {
        vey_->refreshHeader()->beginRefreshing();
        waitForList(expect);
    }
    // Like pullDown, expect is a running request count. hud is passed on to waitForList together
    // with it.
    void pullUp(std::size_t expect, const std::string& hud = {}) {
        vey_->refreshFooter()->beginRefreshing();
        waitForList(expect, hud);
    }
    std::vector<std::string> rowNames() { return names(vey_->appListDataArray()); }
    // The cell comes from the controller's data source rather than from the visible table, so rows
    // that are off screen still yield a cell. The result is null if the cell is not a Vey cell.
    std::shared_ptr<QZAppCenterVeyTableViewCell> rowCell(long row) {
        return std::dynamic_pointer_cast<QZAppCenterVeyTableViewCell>(
            vey_->cellForRowAtIndexPath(*vey_->tableView(), ui::IndexPath{0, row}));
    }
    // This runs the sqlite3 command-line tool on zid.sqlite in the sandbox documents folder and
    // returns its output, one row per line, so a count reads like "1\n". Because the query sits
    // inside double quotes, string literals in queries must use single quotes.
    static std::string sql(const std::string& query) {
        return test::runCommand("sqlite3 '" + (foundation::sandbox::documents() / "zid.sqlite").string() + "' \"" + query +
                                "\"")
            .second;
    }
    // The new code and link apply only to policy replies served after this call.
    void answerPolicy(long code, const std::string& appFid) {
        std::lock_guard lock(policyMutex_);
        policyCode_ = code;
        appFid_ = appFid;
    }

    std::shared_ptr<QZAPPCenterVeyViewController> vey_;

private:
    std::mutex policyMutex_;
    // The value 10 is the success code. A different code, such as 20, sends the install down its
    // failure path.
    long policyCode_ = 10;         // guarded by policyMutex_
    std::string appFid_ = kLink;  // guarded by policyMutex_
};

TEST_F(AppCenterVeyTest, PagesOfFiftyTheEndWithoutARequestAndAFailedPageAskedAgain) {
    // With 120 apps and pages of 50, the pages hold 50, 50 and 20 rows.
    catalogueSize_ = 120;
    openVey();
    EXPECT_EQ(vey_->title(), "App Store");
    EXPECT_EQ(vey_->tableView()->numberOfRowsInSection(0), 50);
    // The second request appends page 2, so row index 50 is the 51st app, "p51".
    pullUp(2);
    EXPECT_EQ(rowNames()[50], "p51");
    failList();
    // The failed third request keeps the 100 rows already loaded and shows the server message, not
    // the no-network page.
    pullUp(3, "Cannot connect to the server");
    EXPECT_EQ(vey_->appListDataArray().size(), 100u) << "the rows stay";
    EXPECT_FALSE(vey_->noDateOrNetView());
    serveCatalogue();
    // Page 3 is requested again and brings the last 20 rows, for a total of 120.
    pullUp(4);
    EXPECT_EQ(vey_->appListDataArray().size(), 120u);
    EXPECT_TRUE(vey_->isAllApps());
    // Once isAllApps is set, pulling up only shows a message and sends no request. That is why
    // this step does not go through pullUp.
    vey_->refreshFooter()->beginRefreshing();
    uit::settle();
    EXPECT_TRUE(hudShows("No more applications"));
    // Pages 1, 2, 3 and then 3 again: the failed page was retried, and nothing was requested after
    // the end.
    EXPECT_EQ(pagesAsked(), (std::vector<std::int64_t>{1, 2, 3, 3})) << "the failed page asked again, nothing after the end";
    // Pulling down makes the fifth request, which asks for page 1. It resets the list to 50 rows
    // and clears the end flag.
    pullDown(5);
    EXPECT_EQ(vey_->appListDataArray().size(), 50u) << "page 1 replaces the list";
    EXPECT_FALSE(vey_->isAllApps());
}

TEST_F(AppCenterVeyTest, NoDataInsideTheTableAndNoNetworkOverTheScreenUntilATapWithTheNetworkBack) {
    // A reply with code 99 is not a success, so the list opens empty with the no-data page.
    scriptList(Value::dict({{"code", 99}}));
    openVey();
    ASSERT_TRUE(vey_->noDateOrNetView());
    EXPECT_EQ(vey_->noDateOrNetView()->accessibilityIdentifier(), "noDataPage");
    EXPECT_EQ(vey_->noDateOrNetView()->superview().get(), vey_->tableView().get()) << "it scrolls with the table";
    EXPECT_TRUE(uit::findByText(vey_->noDateOrNetView(), "No applications here yet"));
    EXPECT_TRUE(vey_->appListDataArray().empty());

    // Without a network the request fails at once: the no-network page over the screen, the table still.
    net::Reachability::shared().setNetworkStatus(net::ReachabilityStatus::NotReachable);
    // The no-network page replaces the no-data page only after this request fails, so the next
    // step polls for the new identifier.
    vey_->refreshHeader()->beginRefreshing();
    ASSERT_TRUE(runUntil([&] {
        auto page = vey_->noDateOrNetView();
        return page && page->accessibilityIdentifier() == "noNetworkPage";
    }));
    uit::settle();
    EXPECT_EQ(vey_->noDateOrNetView()->superview().get(), vey_->view().get());
    EXPECT_TRUE(uit::findByText(vey_->noDateOrNetView(), "Page unavailable. Tap to retry"));
    // While the no-network page covers the screen, the table beneath it cannot scroll.
    EXPECT_FALSE(vey_->tableView()->isScrollEnabled());

    // A tap with the network back reloads.
    net::Reachability::shared().setNetworkStatus(net::ReachabilityStatus::ReachableViaWiFi);
    serveCatalogue();
    // Counting requests before the tap lets waitForList(asked + 1) wait for exactly the request
    // that the tap makes.
    const auto asked = server_->requests(kListPath).size();
    ASSERT_TRUE(uit::tap(uit::findById(vey_->noDateOrNetView(), "noNetButton")));
    waitForList(asked + 1);
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"p1", "p2", "p3"}));
    EXPECT_FALSE(vey_->noDateOrNetView());
    EXPECT_TRUE(vey_->tableView()->isScrollEnabled());
}

TEST_F(AppCenterVeyTest, TheRowShowsVersionSizeAndTheButtonOfItsState) {
    // The version part before "#" is shown. The size of 5 * 1024 * 1024 bytes is shown as "5.00M".
    auto model = app("com.row", "2.3.1#qze1.4.0.12");
    model->appSize = 5 * 1024 * 1024;
    model->appDesc = "Mail for the company";
    EXPECT_EQ(QZAppCenterVeyTableViewCell::versionAndSizeText(*model), "2.3.1    5.00M");
    // A missing size shows as "0.00M" rather than hiding the size part.
    model->appSize.reset();
    model->versionName = "2.3.1";
    EXPECT_EQ(QZAppCenterVeyTableViewCell::versionAndSizeText(*model), "2.3.1    0.00M");

    // With the language switch at "3", the Wait and Busy buttons are 80 wide. With the switch at
    // "1", the Wait button is 50 wide, as checked further down.
    store().setUserLanguageSwitch("3");
    const struct {
        std::uint64_t state;
        const char* title;
        bool touches;
        double width;
    } cases[] = {{0, "Wait", false, 80}, {1, "Install", true, 50}, {2, "Open", true, 50},
                 {3, "Update", true, 50}, {4, "Busy", false, 80},   {6, "", true, 50}};
    for (const auto& c : cases) {
        auto cell = QZAppCenterVeyTableViewCell::create();
        cell->setAppstate(c.state);
        cell->showContent_Cell(model, nullptr, 85);
        auto button = cell->operationButton();
        ASSERT_TRUE(button);
        EXPECT_EQ(button->title(ui::ControlStateNormal).value_or(""), c.title) << c.state;
        EXPECT_EQ(button->isUserInteractionEnabled(), c.touches) << c.state;
        EXPECT_EQ(button->frame().size.width, c.width) << c.state;
        EXPECT_EQ(button->accessibilityIdentifier(), "cellButton.com.row");
    }
    store().setUserLanguageSwitch("1");
    auto chinese = QZAppCenterVeyTableViewCell::create();
    chinese->setAppstate(0);
    chinese->showContent_Cell(model, nullptr, 85);
    EXPECT_EQ(chinese->operationButton()->frame().size.width, 50);

    // Without a record only the height changes.
    auto empty = QZAppCenterVeyTableViewCell::create();
    // With a null record the cell only takes the given height of 85 and adds no subviews.
    empty->showContent_Cell(nullptr, nullptr, 85);
    EXPECT_EQ(empty->frame().size.height, 85);
    EXPECT_TRUE(empty->contentView()->subviews().empty());
}

TEST_F(AppCenterVeyTest, TwoQuickRowTapsPushOneDetailWithTheRowsRecordAndState) {
    openVey();
    auto table = vey_->tableView();
    // The second tap comes before the first tap's push has settled and is ignored. The detail
    // therefore shows row 1, which is "p2".
    vey_->didSelectRowAtIndexPath(*table, ui::IndexPath{0, 1});
    vey_->didSelectRowAtIndexPath(*table, ui::IndexPath{0, 2});
    uit::settle();
    // Three entries on the stack means the root, the list and exactly one detail.
    ASSERT_EQ(navigation_->viewControllers().size(), 3u);
    auto detail = navigation_->topViewController();
    auto& registry = ui::ClassRegistry::shared();
    EXPECT_TRUE(registry.isKindOf(*detail, "QZAppDetailVeyViewController"));
    auto record = registry.valueForKey(*detail, "appInfoModel");
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(std::any_cast<Record>(record)->pkgName, "p2");
    EXPECT_TRUE(registry.valueForKey(*detail, "appState").has_value());
    navigation_->popViewControllerAnimated(false);
    uit::settle();
    // After popping back, taps are accepted again.
    vey_->didSelectRowAtIndexPath(*table, ui::IndexPath{0, 0});
    uit::settle();
    EXPECT_EQ(navigation_->viewControllers().size(), 3u) << "back on the list, a tap opens the detail again";
}

TEST_F(AppCenterVeyTest, ARowsInstallWaitsForItsPolicyReplyAndAFailureEndsItAtOnce) {
    Value::Array apps;
    for (int i = 1; i <= 3; ++i) {
        auto r = record("p" + std::to_string(i));
        r.set("appId", Value(i));
        r.set("versionCode", Value("100"));
        apps.push_back(r);
    }
    // hasMore 0 makes these three rows the whole list.
    scriptList(Value::dict({{"code", 10}, {"apps", Value(std::move(apps))}, {"hasMore", 0}}));
    openVey();
    // URLs opened earlier are counted so that the wait below sees only the URL opened by this
    // install.
    const auto urls = ui::Application::shared().openedURLs().size();
    ASSERT_TRUE(uit::tap(uit::findById(vey_->view(), "cellButton.p2")));
    uit::settle();
    // The tapped row stays in tempInstallingArray, and its cell shows state 0, while the policy
    // reply is awaited.
    ASSERT_EQ(vey_->tempInstallingArray().size(), 1u);
    EXPECT_EQ(rowCell(1)->appstate(), 0u) << "loading while the policy is awaited";
    ASSERT_TRUE(runUntil([&] { return ui::Application::shared().openedURLs().size() > urls; }, 20s));
    EXPECT_EQ(ui::Application::shared().openedURLs().back(), kLink);
    // Handling the reply records p2 both in the clicked table on disk and in the controller's
    // clicked array.
    EXPECT_NE(sql("select pkgName from " + table(store().userClickedAppListName())).find("p2"), std::string::npos);
    EXPECT_EQ(names(vey_->appClickedStoreArray()), std::vector<std::string>{"p2"});
    // The row is held for exactly 5 s: it is still there at 4.9 s and gone at 5.0 s, after which
    // its button returns to state 1.
    advance(4900ms);
    EXPECT_EQ(vey_->tempInstallingArray().size(), 1u);
    advance(100ms);
    uit::settle();
    EXPECT_TRUE(vey_->tempInstallingArray().empty());
    EXPECT_EQ(rowCell(1)->appstate(), 1u);

    // A policy failure and a link without "plist": each row leaves the loading state.
    answerPolicy(20, kLink);
    ASSERT_TRUE(uit::tap(uit::findById(vey_->view(), "cellButton.p1")));
    // This returns on whichever comes first, the failure message or the emptied install array. The
    // check after it requires the array to be empty in either case.
    ASSERT_TRUE(runUntil([&] { return hudShows("Could not get the application's policy") || vey_->tempInstallingArray().empty(); }, 20s));
    EXPECT_TRUE(vey_->tempInstallingArray().empty());
    advance(3s);  // the message and the busy overlay go
    // This link lacks "plist", so the reply succeeds but nothing is opened.
    answerPolicy(10, "https://f.example/no-manifest");
    const auto opened = ui::Application::shared().openedURLs().size();
    ASSERT_TRUE(uit::tap(uit::findById(vey_->view(), "cellButton.p3")));
    // Three policy requests so far (p2, p1, p3) with no spinner means the p3 reply has been
    // handled.
    ASSERT_TRUE(runUntil([&] { return server_->requests(kPolicyPath).size() == 3 && !spinnerShows(); }, 20s));
    // Advancing past the 5 s hold means any removal still pending would have run.
    advance(5s);
    uit::settle();
    EXPECT_TRUE(vey_->tempInstallingArray().empty());
    EXPECT_EQ(ui::Application::shared().openedURLs().size(), opened) << "nothing opened without a manifest";
}

TEST_F(AppCenterVeyTest, TheClickedTableAfterAReplyAndWhatLeavingPrunes) {
    // An installed native application of the list gains one clicked row; a second reply updates it.
    ASSERT_TRUE(sys::Workspace::defaultWorkspace().installApplication(
        Value::dict({{"CFBundleIdentifier", "p2"}, {"CFBundleShortVersionString", "1.0"}})));
    const std::string clicked = table(store().userClickedAppListName());
    auto gone = app("com.gone");
    // "com.gone" is written to the clicked table but is not in the catalogue. A stored policy for
    // it lets the test see that policy removed later.
    write(clicked, {gone});
    ASSERT_TRUE(veskit::QZSandboxSDK::updatePolicy(R"({"content":{"app":{"pkg":"com.gone"}}})"));
    // With 60 apps the first page holds 50 rows and a second page of 10 remains.
    catalogueSize_ = 60;
    openVey();
    EXPECT_EQ(sql("select pkgName from " + clicked + " order by pkgName"), "com.gone\np2\n");
    pullDown(2);
    // A second reply updates p2's clicked row instead of adding another.
    EXPECT_EQ(sql("select count(*) from " + clicked + " where pkgName = 'p2'"), "1\n");

    // Leaving with a page still to come: nothing pruned.
    navigation_->popViewControllerAnimated(false);
    uit::settle();
    EXPECT_EQ(sql("select count(*) from " + clicked + " where pkgName = 'com.gone'"), "1\n");
    EXPECT_EQ(sql("select count(*) from " + table(store().userAppListName())), "50\n");

    // The whole list loaded: the clicked application the list no longer offers goes, and its policy.
    navigation_->pushViewController(vey_, false);
    uit::settle();
    // The third list request brings the last 10 rows and marks the list complete.
    pullUp(3);
    ASSERT_TRUE(vey_->listComplete());
    navigation_->popViewControllerAnimated(false);
    uit::settle();
    // Leaving with the full list removes the clicked app the list no longer offers and stores all
    // 60 rows.
    EXPECT_EQ(sql("select pkgName from " + clicked), "p2\n");
    EXPECT_EQ(sql("select count(*) from " + table(store().userAppListName())), "60\n");
    const auto policy = foundation::sandbox::appGroupContainer("group.com.tavrix.veylisttest") / "group" / "dir" /
                        "com.gone" / "policy" / "policy.json";
    // The policy file is read through the framework's own reader. An empty string shows that the
    // policy was cleared.
    auto read = veskit::QZRuntime::classOperation("NSMutableDictionaryqzwriteto", "objectWithContentOfPath:");
    ASSERT_TRUE(read);
    EXPECT_EQ(read(Value(policy.string())).stringValue(), "") << "an empty policy";
}

TEST_F(AppCenterVeyTest, BadRepliesTakeTheFailurePaths) {
    openVey();
    const Value nameless = Value::dict({{"appName", "No package"}, {"versionName", "1.0"}});
    const struct {
        Value reply;
        std::size_t rows;
        bool allApps;
    } cases[] = {
        {Value::dict({{"code", 10}, {"apps", "not a list"}, {"hasMore", 1}}), 0, false},
        {Value::dict({{"code", 10}, {"apps", Value::Array{nameless, record("ok"), Value(7)}}, {"hasMore", "1"}}), 2, false},
        {Value::dict({{"code", "10"}, {"apps", Value::Array{record("ok")}}, {"hasMore", "yes"}}), 1, true},
        {Value::dict({{"apps", Value::Array{record("ok")}}}), 0, true},
    };
    // The count starts at 1 because openVey already sent the first list request.
    std::size_t sent = 1;
    for (const auto& c : cases) {
        scriptList(c.reply);
        pullDown(++sent);
        EXPECT_EQ(vey_->appListDataArray().size(), c.rows) << c.reply.toJson().value_or("");
        if (c.rows) {
            EXPECT_EQ(vey_->isAllApps(), c.allApps) << c.reply.toJson().value_or("");
        }
        EXPECT_EQ(vey_->tableView()->numberOfRowsInSection(0), static_cast<long>(c.rows));
        for (long row = 0; row < static_cast<long>(c.rows); ++row) EXPECT_TRUE(rowCell(row));
    }
    // A reply of 2 MB.
    Value::Array many;
    // 4000 records each carrying a 500-character description come to about 2 MB.
    for (int i = 0; i < 4000; ++i) {
        auto r = record("big" + std::to_string(i));
        r.set("appDesc", Value(std::string(500, 'x')));
        many.push_back(r);
    }
    scriptList(Value::dict({{"code", 10}, {"apps", Value(std::move(many))}, {"hasMore", 0}}));
    pullDown(++sent);
    // Either the whole reply is taken or the list ends up empty. A partial list fails the check.
    EXPECT_TRUE(vey_->appListDataArray().size() == 4000u || vey_->appListDataArray().empty());
    // Leaving drops the records without a package from the tables.
    navigation_->popViewControllerAnimated(false);
    uit::settle();
    // The record without pkgName from the second case must not remain in the stored app list.
    EXPECT_EQ(sql("select count(*) from " + table(store().userAppListName()) + " where pkgName is null or pkgName = ''"),
              "0\n");
}

}  // namespace
}  // namespace applist_test
