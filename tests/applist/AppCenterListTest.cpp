// The app center's list against the loopback company server: paging (page 1
// replaces the data manager's list, later pages append, "hasMore" ends it), a
// failed page asked again, replies that are no success, failures with and
// without known rows, bad replies, the mine tab's merge, and what the
// user's tables hold afterwards (read with sqlite3).

#include <gtest/gtest.h>

#include <chrono>

#include "controllers/applist/QZAppListPaging.h"
#include "platform/foundation/Sandbox.h"
#include "platform/system/Workspace.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TableView.h"
#include "tests/applist/AppCenterFixture.h"
#include "tests/support/RunCommand.h"

namespace applist_test {
namespace {

class AppCenterListTest : public AppCenterTest {
protected:
    // The count passed grows across a test (opening is request 1, then 2, 3, …). waitForList
    // therefore takes a running total of list requests seen by the server, not the number for this
    // call.
    void pullDown(std::size_t expectRequests) {
        screen_->refreshHeader()->beginRefreshing();
        waitForList(expectRequests);
    }
    void pullUp(std::size_t expectRequests) {
        screen_->refreshFooter()->beginRefreshing();
        waitForList(expectRequests);
    }
    // Runs sqlite3 on the user's database in the sandbox documents folder. sqlite3's default
    // output gives one row per line, each ending in a newline, which is why expected strings end
    // in "\n". A nonzero exit fails the test, but the output is still returned for the comparison.
    std::string sql(const std::string& query) {
        const auto db = (foundation::sandbox::documents() / "zid.sqlite").string();
        auto [code, out] = test::runCommand("sqlite3 '" + db + "' \"" + query + "\"");
        EXPECT_EQ(code, 0) << out;
        return out;
    }
};

// A catalogue of 120 at 50 per page comes in as pages of 50, 50 and 20. The stale entry planted
// before opening is gone after page 1, because page 1 replaces the data manager's list instead of
// adding to it.
TEST_F(AppCenterListTest, PageOneReplacesTheListLaterPagesAppendAndTheEndIsSaidWithoutARequest) {
    catalogueSize_ = 120;
    listed() = {app("stale")};
    open();
    EXPECT_EQ(listed().size(), 50u);
    EXPECT_EQ(listed().front()->pkgName, "p1");
    // After 50 of 120 the reply still says there is more, so the end has not been reached.
    EXPECT_FALSE(screen_->isAllApps());
    EXPECT_EQ(screen_->tableViewDateArray().size(), 50u);

    pullUp(2);
    EXPECT_EQ(listed().size(), 100u);
    EXPECT_EQ(listed()[50]->pkgName, "p51");
    pullUp(3);
    EXPECT_EQ(listed().size(), 120u);
    EXPECT_TRUE(screen_->isAllApps());
    // One section per row, so 120 sections for 120 rows.
    EXPECT_EQ(screen_->tableView()->numberOfSections(), 120);

    // No waitForList here: at the end no request is expected, so the test only settles and checks
    // the HUD, the stopped footer and the unchanged page list.
    screen_->refreshFooter()->beginRefreshing();
    uit::settle();
    EXPECT_TRUE(hudShows("No more applications"));
    EXPECT_FALSE(screen_->refreshFooter()->isRefreshing());
    EXPECT_EQ(pagesAsked(), (std::vector<std::int64_t>{1, 2, 3})) << "nothing sent after the end";

    // The fourth request asks for page 1 again. The page counter is back at 1 and the end flag is
    // cleared.
    pullDown(4);
    EXPECT_EQ(listed().size(), 50u) << "page 1 again replaces the list";
    EXPECT_EQ(screen_->page(), 1);
    EXPECT_FALSE(screen_->isAllApps());
    // The bodies: the page as a number, the size as text.
    auto body = Value::fromJson(server_->requests(kListPath).back().body);
    ASSERT_TRUE(body);
    EXPECT_TRUE((*body)["pageNo"].isInteger());
    EXPECT_EQ((*body)["pageSize"], Value("50"));
}

// Each case scripts a one-record reply and pulls down. A value of 1, the text "1" or true allows
// another page. A value of 0, a missing key, "many" or 2 ends the list.
TEST_F(AppCenterListTest, OnlyHasMoreOneAsNumberOrTextAllowsAnotherPage) {
    open();
    const struct {
        Value hasMore;
        bool more;
    } cases[] = {{Value(1), true}, {Value(0), false}, {Value(), false}, {Value("1"), true},
                 {Value("many"), false}, {Value(2), false}, {Value(true), true}};
    // Starts at 1 because opening the screen already sent the first list request.
    std::size_t sent = 1;
    for (const auto& c : cases) {
        Value::Dictionary reply{{"code", Value(10)}, {"apps", Value(Value::Array{record("a")})}};
        // A Nothing value stands for the missing key, so that case's reply carries no hasMore at
        // all.
        if (!c.hasMore.isNothing()) reply["hasMore"] = c.hasMore;
        scriptList(Value(reply));
        pullDown(++sent);
        EXPECT_EQ(screen_->isAllApps(), !c.more) << c.hasMore.toJson().value_or("missing");
        // The static helper must agree with what the screen concluded from the same value.
        EXPECT_EQ(QZAppListPaging::hasMore(c.hasMore), c.more);
    }
}

// The failed page 2 leaves the page counter at 1, so the next pull-up asks for page 2 again. The
// requests are 1, 2, 2 rather than 1, 2, 3.
TEST_F(AppCenterListTest, AFailedPullUpIsAskedAgainForTheSamePage) {
    catalogueSize_ = 120;
    open();
    failList();
    screen_->refreshFooter()->beginRefreshing();
    waitForList(2, "Cannot connect to the server");
    EXPECT_EQ(listed().size(), 50u);
    EXPECT_EQ(screen_->page(), 1);
    EXPECT_EQ(screen_->tableViewDateArray().size(), 50u) << "the rows shown stay";
    // Rows are already known, so a failure shows only the HUD and no empty-state page.
    EXPECT_FALSE(screen_->noDateOrNetView());
    serveCatalogue();
    pullUp(3);
    EXPECT_EQ(pagesAsked(), (std::vector<std::int64_t>{1, 2, 2}));
    EXPECT_EQ(listed().size(), 100u);
}

// A reply with code 99, or one with apps and hasMore but no code, counts as no success. The table
// is emptied and the empty-list page shown, yet the three records the data manager holds stay.
TEST_F(AppCenterListTest, AReplyThatIsNoSuccessEmptiesTheRowsShown) {
    open();
    ASSERT_EQ(screen_->tableViewDateArray().size(), 3u);
    const Value replies[] = {Value(Value::Dictionary{{"code", Value(99)}}),
                             Value(Value::Dictionary{{"apps", Value(Value::Array{record("a")})}, {"hasMore", Value(1)}})};
    std::size_t sent = 1;
    for (const auto& reply : replies) {
        scriptList(reply);
        pullDown(++sent);
        EXPECT_TRUE(screen_->tableViewDateArray().empty()) << reply.toJson().value_or("");
        EXPECT_EQ(screen_->tableView()->numberOfSections(), 0);
        ASSERT_TRUE(screen_->noDateOrNetView());
        EXPECT_EQ(screen_->noDateOrNetView()->accessibilityIdentifier(), "noDataPage");
        EXPECT_FALSE(screen_->noDateOrNetView()->subviews().front()->isUserInteractionEnabled())
            << "the empty-list page takes no taps";
        EXPECT_EQ(listed().size(), 3u) << "the data manager's list stays";
    }
}

// When the device is not reachable, the no-network page is shown and the table does not scroll.
// When the status is unknown, the request does reach the server and the no-data page is shown with
// scrolling left on. In both cases the mine tab stays tappable.
TEST_F(AppCenterListTest, AFailureWithNothingKnownShowsThePageOfTheNetworkState) {
    const struct {
        net::ReachabilityStatus status;
        const char* page;
        bool scrolls;
    } cases[] = {{net::ReachabilityStatus::NotReachable, "noNetworkPage", false},
                 {net::ReachabilityStatus::Unknown, "noDataPage", true}};
    std::size_t sent = 0;
    for (const auto& c : cases) {
        uit::advance(3);  // the last HUD goes
        listed().clear();
        net::Reachability::shared().setNetworkStatus(c.status);
        failList();
        open(false);
        // Without a network the request fails on the device: nothing reaches the server.
        if (c.status != net::ReachabilityStatus::NotReachable) ++sent;
        waitForList(sent, "Cannot connect to the server");
        EXPECT_EQ(server_->requests(kListPath).size(), sent) << c.page;
        ASSERT_TRUE(screen_->noDateOrNetView()) << c.page;
        EXPECT_EQ(screen_->noDateOrNetView()->accessibilityIdentifier(), c.page);
        EXPECT_EQ(screen_->tableView()->isScrollEnabled(), c.scrolls) << c.page;
        EXPECT_TRUE(screen_->tabButton(QZAppCenterViewController2010::kTabMine)->isUserInteractionEnabled());
    }
    // The no-network page: a tap with the network back reloads page 1 and shows the rows.
    net::Reachability::shared().setNetworkStatus(net::ReachabilityStatus::NotReachable);
    listed().clear();
    // Builds the empty-state page directly without a request, so sent stays unchanged until the
    // tap.
    screen_->createTheViewAtNoDateAndNoNetWithNetState(false);
    net::Reachability::shared().setNetworkStatus(net::ReachabilityStatus::ReachableViaWiFi);
    serveCatalogue();
    uit::advance(3);  // the HUD goes
    ASSERT_TRUE(uit::tap(screen_->noDateOrNetView()->subviews().front()));
    // The tap sends exactly one list request, for page 1.
    waitForList(++sent);
    EXPECT_FALSE(screen_->noDateOrNetView());
    EXPECT_EQ(screen_->tableViewDateArray().size(), 3u);
    EXPECT_TRUE(screen_->tableView()->isScrollEnabled());
}

// Each bad reply goes through a pull-down. A non-list apps field yields no rows and the empty
// page. Non-object elements are skipped, leaving only the valid record. A worded hasMore still
// keeps its record. Ten thousand records are all kept.
TEST_F(AppCenterListTest, BadRepliesTakeTheirPathsWithoutACrash) {
    open();
    Value::Array huge;
    for (int i = 0; i < 10000; ++i) huge.push_back(record("h" + std::to_string(i)));
    const struct {
        const char* what;
        Value reply;
        std::size_t records;
    } cases[] = {
        {"apps not a list", Value(Value::Dictionary{{"code", Value(10)}, {"apps", Value("none")}}), 0},
        {"elements not objects",
         Value(Value::Dictionary{{"code", Value(10)},
                                 {"apps", Value(Value::Array{Value(1), Value("a"), Value::null(), record("ok")})}}),
         1},
        {"hasMore a word",
         Value(Value::Dictionary{{"code", Value(10)}, {"apps", Value(Value::Array{record("w")})}, {"hasMore", Value("yes")}}),
         1},
        {"10,000 records", Value(Value::Dictionary{{"code", Value(10)}, {"apps", Value(huge)}, {"hasMore", Value(1)}}),
         10000},
    };
    std::size_t sent = 1;
    for (const auto& c : cases) {
        scriptList(c.reply);
        pullDown(++sent);
        EXPECT_EQ(listed().size(), c.records) << c.what;
        EXPECT_EQ(screen_->tableViewDateArray().size(), c.records) << c.what;
        // The empty-state view exists exactly when the reply left zero records.
        EXPECT_EQ(static_cast<bool>(screen_->noDateOrNetView()), c.records == 0) << c.what;
    }
    // The last case said hasMore 1, so more pages remain.
    EXPECT_FALSE(screen_->isAllApps());
}

// Setup: a host found only through its extension, with two clicked rows for the same package, and
// "off" in the deleted-apps table.
TEST_F(AppCenterListTest, TheMineTabListsItsFiveGroupsInOrderEachPackageOnce) {
    // A sandboxed application found only through its extension, with two clicked rows.
    ASSERT_TRUE(sys::Workspace::defaultWorkspace().installApplication(
        Value::dict({{"CFBundleIdentifier", "com.s.host"}, {"CFBundleShortVersionString", "1.0#qze2.1"}}),
        {Value::dict({{"CFBundleIdentifier", "com.s.host.qzex"}})}));
    auto older = app("com.s.host");
    older->appName = "older";
    auto newer = app("com.s.host");
    newer->appName = "newer";
    write(table(store().userClickedAppListName()), {older, app("com.other"), newer});
    write(table(store().deleteAppsName()), {app("off")});
    open();

    auto& manager = QZDataManager::shareInstance();
    manager.appListArray() = {app("listed"), app("upd"), app("installing")};
    manager.appUpdateArray() = {app("upd")};
    auto gone = app("gone");  // installed, no longer listed
    auto h5 = app("h5.missing");
    h5->platform = "3";       // an H5 record the H5 host does not hold
    screen_->appListInstalledArray() = {app("listed"), gone, app("upd"), h5, app("off")};
    // The installing list repeats "listed" and ends with a null Record.
    screen_->appListInstallingArray() = {app("installing"), app("listed"), Record()};
    const Records offShelf = {app("off")};
    screen_->myAppData(offShelf);
    const auto rows = screen_->tableViewDateArray();
    // Installed but no longer listed counts the H5 record too; it only leaves the installed list.
    EXPECT_EQ(names(rows),
              (std::vector<std::string>{"upd", "off", "gone", "h5.missing", "com.s.host", "listed", "installing"}));
    // Row 4 is com.s.host. Of its two clicked rows, the one written later is kept.
    EXPECT_EQ(rows[4]->appName, "newer") << "the last clicked row of the package";
    // After the merge the installed list keeps only the packages that are still listed.
    EXPECT_EQ(names(screen_->appListInstalledArray()), (std::vector<std::string>{"listed", "upd"}));

    // Without updates the rows start with the off-shelf records; each shows as off the shelf there.
    manager.appUpdateArray().clear();
    screen_->appListInstalledArray() = {app("listed")};
    screen_->myAppData(offShelf);
    // The second round drops the update group, so the off-shelf record leads.
    EXPECT_EQ(names(screen_->tableViewDateArray()), (std::vector<std::string>{"off", "com.s.host", "listed", "installing"}));
}

TEST_F(AppCenterListTest, OffShelfRowsBackOnAPageLeaveTheTableAndLeavingWritesTheListOnlyAfterASuccess) {
    const auto offTable = table(store().deleteAppsName());
    const auto listTable = table(store().userAppListName());
    // Checks the name the store gives, so the raw SQL below reads the same table the code writes.
    ASSERT_EQ(offTable, "allUserDeleteAppsu7");
    // Back: same package and a version name that the page holds; still off: another version.
    write(offTable, {app("p1", "1.0"), app("p2", "9.9"), app("x", "1.0")});
    write(listTable, {app("kept")});
    // Installed sandboxed applications keep their off-shelf rows when the data manager prunes the table.
    auto installed = [](const char* id) {
        auto a = std::make_shared<QZTmApp>();
        a->bundleIdentifier = id;
        return std::shared_ptr<const QZTmApp>(a);
    };
    QZDataManager::shareInstance().setLmappArray(
        std::make_shared<const QZTmApp::List>(QZTmApp::List{installed("p2"), installed("x")}));

    // Leaving before any success writes nothing.
    failList();
    open();
    (void)navigation_->popViewControllerAnimated(false);
    // Gives the writes made on leaving time to finish before sqlite3 reads the file.
    uit::advance(1.0);
    EXPECT_EQ(sql("select pkgName from " + listTable), "kept\n");

    serveCatalogue();
    open();
    // The failed first opening was request 1, so this opening's request is number 2.
    waitForList(2);
    EXPECT_EQ(sql("select pkgName from " + offTable + " order by pkgName"), "p2\nx\n");
    EXPECT_EQ(names(screen_->appDeleteArray()), (std::vector<std::string>{"p2", "x"}));
    // Setting the installed list just before leaving makes the client user table written at
    // leaving hold exactly p3.
    screen_->appListInstalledArray() = {app("p3")};
    (void)navigation_->popViewControllerAnimated(false);
    uit::advance(1.0);
    // After a success, leaving stores page 1's three records in place of "kept".
    EXPECT_EQ(sql("select pkgName from " + listTable), "p1\np2\np3\n");
    EXPECT_EQ(sql("select pkgName from " + table(store().clientUserFileName())), "p3\n");
}

}  // namespace
}  // namespace applist_test
