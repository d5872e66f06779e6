// The plain four-tab app center against the loopback company server: its
// tabs (a new table at the top on each switch, the notice strip that moves
// the table 57 points down, the empty-list page that never stacks, swipes
// that stop at the ends, the badge), its frames by screen and status bar, the
// rows of the removed and mine tabs, the update the opener asks for, and bad
// list replies.

#include <gtest/gtest.h>

#include <chrono>

#include "controllers/applist/controllers/QZAPPCenterViewController.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/Workspace.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Transition.h"
#include "tests/applist/AppCenterFixture.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"

using namespace std::chrono_literals;

namespace applist_test {
namespace {

// Both paths are answered in SetUp, so a screen that sends the policy or callback request receives
// a reply.
constexpr const char* kPolicyPath = "/tavrix/ryn/app/rest/v1/detail";
constexpr const char* kCallbackPath = "/tavrix/ryn/base/rest/download/callback";

// Fixture for the plain center: makeScreen hands the base fixture a QZAPPCenterViewController, and
// the helpers read tabs, the notice strip and the pages the screen adds.
class PlainAppCenterTest : public AppCenterTest {
protected:
    void SetUp() override {
        AppCenterTest::SetUp();
        // The callback replies with code 10 and the policy request with code 0.
        server_->on("POST", kCallbackPath, [](const test::RecordedRequest&) { return json(Value::dict({{"code", 10}})); });
        server_->on("POST", kPolicyPath, [](const test::RecordedRequest&) { return json(Value::dict({{"code", 0}})); });
    }
    void TearDown() override {
        // The phone screen is restored because some tests resize the screen or change the status
        // bar height.
        ui::Screen::main().usePhone();
        AppCenterTest::TearDown();
    }
    std::shared_ptr<QZAppCenterViewController2010> makeScreen() override {
        return std::make_shared<QZAPPCenterViewController>();
    }
    // dynamic_cast on a reference throws bad_cast if screen_ holds another controller.
    QZAPPCenterViewController& plain() { return dynamic_cast<QZAPPCenterViewController&>(*screen_); }
    // Opened, its first page taken and the list's busy overlay faded away.
    void openPlain() {
        open();
        // One second lets the busy overlay over the list fade before the test reads the views.
        advance(1s);
        uit::settle();
    }
    void tapTab(long tag) {
        ASSERT_TRUE(uit::tap(screen_->tabButton(tag))) << tag;
        uit::settle();
    }
    // The strip counts as shown only if it exists and is not hidden, so a hidden strip left in
    // place reads as not showing.
    bool stripShows() {
        auto strip = plain().noticeStrip();
        return strip && !strip->isHidden();
    }
    // Only direct children are counted, so a page nested deeper does not count toward root.
    std::size_t pagesIn(const std::shared_ptr<ui::View>& root, const std::string& id) {
        std::size_t n = 0;
        for (const auto& child : root->subviews()) n += child->accessibilityIdentifier() == id ? 1 : 0;
        return n;
    }
    // Platform "3" marks the H5 record, which the removed tab leaves out.
    static Record h5(const std::string& pkg) {
        auto r = app(pkg);
        r->platform = "3";
        return r;
    }
};

TEST_F(PlainAppCenterTest, FourTabsEachSwitchBuildsATableAtTheTopAndTheSelectedTabChangesNothing) {
    // The removed-apps table holds one ordinary and one H5 record; only gone1 should list.
    write(table(store().deleteAppsName()), {app("gone1"), h5("h1")});
    openPlain();
    const char* titles[] = {"All", "Mine", "Removed", "Updates"};
    for (long i = 0; i < 4; ++i) {
        auto button = screen_->tabButton(10000 + i);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->title(), titles[i]);
        // Each of the four tabs takes a quarter of 375 points, 93.75.
        EXPECT_DOUBLE_EQ(button->frame().width(), 375.0 / 4);
    }
    const double l = QZAPPCenterViewController::listHeight();
    // The list is the 667-point screen less 64 above and a 49-point tab bar, 554 points.
    EXPECT_EQ(l, 667 - 64 - 49);
    auto first = screen_->tableView();
    EXPECT_EQ(first->frame(), (ui::Rect{0, 0, 375, l}));
    EXPECT_EQ(names(screen_->tableViewDateArray()), (std::vector<std::string>{"p1", "p2", "p3"}));
    // Tapping the tab that is already selected keeps the same table object.
    tapTab(10000);
    EXPECT_EQ(screen_->tableView(), first) << "the selected tab does nothing";

    // Removed: no H5 application, every row off shelf, a tap opens nothing, the strip over a lowered table.
    tapTab(QZAPPCenterViewController::kTabRemoved);
    auto removed = screen_->tableView();
    EXPECT_NE(removed, first);
    EXPECT_FALSE(first->superview());
    EXPECT_EQ(names(screen_->tableViewDateArray()), std::vector<std::string>{"gone1"});
    // The off-shelf row reports state 6.
    EXPECT_EQ(screen_->appStateOfRecord(screen_->tableViewDateArray()[0]), 6u);
    EXPECT_TRUE(stripShows());
    EXPECT_EQ(plain().noticeStrip()->frame(), (ui::Rect{0, 0, 375, 54}));
    EXPECT_TRUE(uit::findByText(plain().noticeStrip(),
                                "These applications were taken off the shelf by your administrator; installed copies "
                                "keep working"));
    // The 54-point strip plus a 3-point gap puts the table at 57, and its height shrinks by 57 to
    // 497.
    EXPECT_EQ(removed->frame(), (ui::Rect{0, 57, 375, l - 57}));
    // Selecting the removed row pushes nothing, so the center stays on top.
    screen_->didSelectRowAtIndexPath(*removed, ui::IndexPath{0, 0});
    uit::settle();
    EXPECT_EQ(navigation_->topViewController(), screen_);

    // Mine: nothing installed, so the empty-list page lies in a new table at the top, without the strip.
    tapTab(10001);
    auto mine = screen_->tableView();
    // Switching away from Removed brings the table back to the top at full height.
    EXPECT_EQ(mine->frame(), (ui::Rect{0, 0, 375, l}));
    EXPECT_FALSE(stripShows());
    EXPECT_TRUE(screen_->tableViewDateArray().empty());
    EXPECT_EQ(pagesIn(mine, "noDataPage"), 1u);
    EXPECT_TRUE(uit::findByText(screen_->noDateOrNetView(), "No applications here yet"));

    // Updates: none, so no strip either; retries without a network replace their page.
    tapTab(QZAPPCenterViewController::kTabUpdate);
    EXPECT_FALSE(stripShows());
    EXPECT_EQ(pagesIn(screen_->tableView(), "noDataPage"), 1u);
    // With the network marked unreachable and the list emptied, each retry tap fails again.
    net::Reachability::shared().setNetworkStatus(net::ReachabilityStatus::NotReachable);
    listed().clear();
    // Three taps in a row still leave one no-network page on the view and no no-data page in the
    // table, so each retry replaces its page instead of stacking another.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(screen_->noDateOrNetView());
        auto retry = uit::findAll<ui::Button>(screen_->noDateOrNetView());
        ASSERT_FALSE(retry.empty());
        screen_->noNetClickToRequestDate(*retry.front());
    }
    EXPECT_EQ(pagesIn(screen_->view(), "noNetworkPage"), 1u);
    EXPECT_EQ(pagesIn(screen_->tableView(), "noDataPage"), 0u);
    // The no-network page sits 64 points down over the full 667 height, and the table under it
    // stops scrolling.
    EXPECT_EQ(screen_->noDateOrNetView()->frame(), (ui::Rect{0, 64, 375, 667}));
    EXPECT_FALSE(screen_->tableView()->isScrollEnabled());
}

// Swipes move one tab at a time between 10000 and 10003: a right swipe on the first tab and a left
// swipe on the last select nothing new and add no transition.
TEST_F(PlainAppCenterTest, SwipesEndAtTheOuterTabsAndTheBadgeHidesBelowOne) {
    openPlain();
    auto layer = screen_->contentView()->layer();
    const struct {
        uit::Direction direction;
        long tag;
        bool moved;
    } steps[] = {{uit::Direction::Right, 10000, false}, {uit::Direction::Left, 10001, true},
                 {uit::Direction::Left, 10002, true},   {uit::Direction::Left, 10003, true},
                 {uit::Direction::Left, 10003, false},  {uit::Direction::Right, 10002, true}};
    for (const auto& s : steps) {
        // Animations are cleared before each swipe, so the transition check sees only that swipe.
        layer->removeAllAnimations();
        ASSERT_TRUE(uit::swipe(screen_->view(), s.direction));
        EXPECT_EQ(screen_->selectBtnTag(), s.tag);
        EXPECT_EQ(static_cast<bool>(layer->animationForKey("transition")), s.moved) << s.tag;
    }
    auto badge = screen_->tabButton(QZAPPCenterViewController::kTabUpdate)->badgeLabel();
    // A count of 7 shows in the badge, and 0 hides it.
    screen_->setUpdateNumber(7);
    EXPECT_EQ(badge->text(), "7");
    EXPECT_FALSE(badge->isHidden());
    screen_->setUpdateNumber(0);
    EXPECT_TRUE(badge->isHidden());
}

// Worked for the 812-point screen: 812 - 88 - 83 + 49 - 49 - 20 gives a 621-point table. The bar
// is built 83 points tall at the table's bottom, and callInFrameAdjust then sets it to 49. A
// 40-point status bar on 667 gives 534.
TEST_F(PlainAppCenterTest, FramesFollowTheScreenAndTheStatusBar) {
    const struct {
        ui::Size size;
        double statusBar;
        double list;     // the table's height
        double builtBar; // the tab bar's height when built
    } cases[] = {{{375, 667}, 20, 667 - 64 - 49, 49},
                 {{375, 812}, 44, 812 - 88 - 83 + 49 - 49 - 20, 83},
                 {{414, 896}, 44, 896 - 88 - 83 + 49 - 49 - 20, 83},
                 {{375, 667}, 40, 667 - 64 - 49 - 20, 49}};
    for (const auto& c : cases) {
        ui::Screen::main().setSize(c.size);
        ui::Screen::main().setStatusBarHeight(c.statusBar);
        auto center = std::make_shared<QZAPPCenterViewController>();
        center->loadViewIfNeeded();
        EXPECT_EQ(center->tableView()->frame().height(), c.list) << c.size.height << " " << c.statusBar;
        EXPECT_EQ(center->tabBarView()->frame(), (ui::Rect{0, c.list, c.size.width, c.builtBar}));
        center->callInFrameAdjust();
        EXPECT_EQ(center->tabBarView()->frame().height(), 49);
    }
    // An in-call bar takes 20 points from the list, and back.
    ui::Screen::main().usePhone();
    // The phone screen comes back before opening, so the in-call change starts from the normal
    // heights.
    openPlain();
    const double normal = screen_->tableView()->frame().height();
    ui::Screen::main().setStatusBarHeight(40);
    foundation::NotificationCenter::defaultCenter().post(ui::Application::DidChangeStatusBarFrameNotification);
    uit::settle();
    // Posting the status-bar change takes 20 points off the table and moves the tab bar up by the
    // same 20.
    EXPECT_EQ(screen_->tableView()->frame().height(), normal - 20);
    EXPECT_EQ(screen_->tabBarView()->frame().y(), normal - 20);
}

TEST_F(PlainAppCenterTest, TheStripMovesTheTableOnceAndCountsTheUpdates) {
    openPlain();
    auto& updates = QZDataManager::shareInstance().appUpdateArray();
    updates = {app("u1"), app("u2")};
    const double l = QZAPPCenterViewController::listHeight();
    // Called twice with the strip on, the table still moves only once, to 57 rather than 114, and
    // only one strip is added.
    for (int i = 0; i < 2; ++i) screen_->adjustTheTableViewInUnauthorizedView(true, 3);
    EXPECT_EQ(screen_->tableView()->frame(), (ui::Rect{0, 57, 375, l - 57}));
    auto strip = plain().noticeStrip();
    ASSERT_TRUE(strip);
    EXPECT_EQ(pagesIn(screen_->view(), "noticeStrip"), 1u);
    // The strip's count, like the badge, follows the two records in the shared update array.
    EXPECT_TRUE(uit::findByText(strip, "You have 2 applications with a new version. Update them for the best experience"));
    std::shared_ptr<ui::Button> all;
    for (const auto& child : strip->subviews())
        if (auto button = std::dynamic_pointer_cast<ui::Button>(child)) all = button;
    ASSERT_TRUE(all);
    EXPECT_EQ(all->accessibilityIdentifier(), "updateAllButton");
    EXPECT_TRUE(all->isHidden());
    // The hidden update-all button sits 80 points in from the right edge, at 295, 14 points down,
    // 64 by 24.
    EXPECT_EQ(all->frame(), (ui::Rect{375 - 80, 14, 64, 24}));
    EXPECT_EQ(screen_->tabButton(QZAPPCenterViewController::kTabUpdate)->badgeValue(), "2");
    // A status-bar change keeps the table below the strip.
    plain().callInFrameAdjust();
    EXPECT_EQ(screen_->tableView()->frame().y(), 57);
    // Turning the strip off hides it and puts the table back at the top at full height.
    screen_->adjustTheTableViewInUnauthorizedView(false, 1);
    EXPECT_EQ(screen_->tableView()->frame(), (ui::Rect{0, 0, 375, l}));
    EXPECT_TRUE(strip->isHidden());
    // The update array is shared, so it is emptied for later tests.
    updates.clear();
}

TEST_F(PlainAppCenterTest, TheMineTabKeepsOnlyWhatIsInstalledOrOnItsWay) {
    ui::Device::current().setSystemVersion("12.0");
    scriptList(lastPage(mailAndDocs()));
    // The installed entry carries a version string and an extension bundle, so the Mine tab finds
    // com.mail installed.
    ASSERT_TRUE(sys::Workspace::defaultWorkspace().installApplication(
        Value::dict({{"CFBundleIdentifier", "com.mail"}, {"CFBundleShortVersionString", "1.0.0#qze2.1.2.512"}}),
        {Value::dict({{"CFBundleIdentifier", "com.mail.qzex"}})}));
    open();
    // Each pass drains the main loop and advances five seconds until the center counts one
    // application.
    ASSERT_TRUE(runUntil([&] {
        dispatch::mainloop::drain();
        if (screen_->appCount() == 1) return true;
        advance(5s);
        return false;
    }));
    tapTab(10001);
    EXPECT_EQ(names(screen_->tableViewDateArray()), std::vector<std::string>{"com.mail"});
    // A row found not installed leaves the tab as it is built.
    screen_->tableViewDateArray().push_back(listed()[1]);
    screen_->tableView()->reloadData();
    uit::settle();
    EXPECT_EQ(names(screen_->tableViewDateArray()), std::vector<std::string>{"com.mail"});
    EXPECT_EQ(screen_->numberOfSectionsInTableView(*screen_->tableView()), 1);
}

TEST_F(PlainAppCenterTest, TheOpenersUpdateShowsTheUpdatesTabAndStartsThreeSecondsLater) {
    auto record = app("com.up", "2.0");
    record->appId = 5;
    auto& registry = ui::ClassRegistry::shared();
    QZAPPCenterViewController::registerClass();
    auto root = std::make_shared<ui::ViewController>();
    navigation_ = std::make_shared<ui::NavigationController>(root);
    window_ = uit::showInWindow(navigation_);
    // The center is made by its registered name, and updateModel and updateNum are set through the
    // registry before the push, as an opener would set them.
    screen_ = std::dynamic_pointer_cast<QZAppCenterViewController2010>(registry.create("QZAPPCenterViewController"));
    ASSERT_TRUE(screen_);
    ASSERT_TRUE(registry.setValue(*screen_, "updateModel", std::any(record)));
    ASSERT_TRUE(registry.setValue(*screen_, "updateNum", std::any(7L)));
    navigation_->pushViewController(screen_, false);
    uit::settle();
    // The update asked for selects the Updates tab on appearing and keeps the count of 7.
    EXPECT_EQ(screen_->selectBtnTag(), QZAPPCenterViewController::kTabUpdate);
    EXPECT_EQ(std::any_cast<long>(registry.valueForKey(*screen_, "updateNum")), 7);
    waitForList(1);
    // At 2.9 seconds no policy request has gone out, and by 3.1 seconds one has, for the package
    // com.up.
    advance(2900ms);
    uit::settle();
    EXPECT_TRUE(server_->requests(kPolicyPath).empty());
    advance(200ms);
    ASSERT_TRUE(runUntil([&] { return !server_->requests(kPolicyPath).empty(); }));
    auto body = Value::fromJson(server_->requests(kPolicyPath).front().body);
    ASSERT_TRUE(body);
    EXPECT_EQ((*body)["pkgName"].stringValue(), "com.up");
    // A string is kept in the user defaults under the package name followed by "update".
    EXPECT_TRUE(foundation::UserDefaults::standardUserDefaults().objectForKey("com.upupdate").isString());
}

// Three bad replies: apps that are not a list, mixed entries with hasMore "yes", and a package
// name of 2 << 20 (2097152) characters. Each is loaded and every tab visited, then the first
// selected again.
TEST_F(PlainAppCenterTest, BadListRepliesTakeTheirPathsWithoutACrash) {
    openPlain();
    const Value replies[] = {
        Value::dict({{"code", 10}, {"apps", "not a list"}, {"hasMore", 1}}),
        Value::dict({{"code", 10},
                     {"apps", Value::array({Value::dict({{"pkgName", Value()}}), Value::dict({{"pkgName", "\"q\""}}),
                                            Value(5), Value::dict({{"pkgName", "ok"}})})},
                     {"hasMore", "yes"}}),
        Value::dict({{"code", 10}, {"apps", Value::array({Value::dict({{"pkgName", std::string(2 << 20, 'x')}})})}}),
    };
    std::size_t asked = server_->requests(kListPath).size();
    for (const auto& reply : replies) {
        scriptList(reply);
        screen_->paging().reload();
        screen_->updateData();
        waitForList(++asked);
        advance(1s);
        uit::settle();
        // The center reports all apps listed unless hasMore is the number 1.
        EXPECT_TRUE(screen_->isAllApps() || reply["hasMore"].intValue() == 1);
        for (long tag = 10000; tag <= 10003; ++tag) tapTab(tag);
        tapTab(10000);
    }
    // The quoted package is kept as it came, next to the good one; the null one is gone.
    scriptList(replies[1]);
    screen_->paging().reload();
    screen_->updateData();
    waitForList(++asked);
    std::vector<std::string> kept;
    // A record with no package name is written as "(none)", so the search for "ok" still runs over
    // every record.
    for (const auto& r : listed()) kept.push_back(r->pkgName.value_or("(none)"));
    EXPECT_NE(std::find(kept.begin(), kept.end(), "ok"), kept.end());
    EXPECT_TRUE(screen_->isAllApps()) << "\"yes\" is no further page";
}

}  // namespace
}  // namespace applist_test
