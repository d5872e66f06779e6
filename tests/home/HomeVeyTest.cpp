// The alternative home screen and its tile: the tile's views, shake and
// forwarding, its icon request at the loopback file server; the grid's
// geometry and order (the order table written with sqlite3), the taps, the
// empty state, the refresh timer under the manual clock and the ticks of
// each system band, with the installed table read back with sqlite3; edit
// mode, the drag and swap with the order table, the deletion; the column
// editor YbView.

#include <gtest/gtest.h>

#include <any>
#include <chrono>
#include <filesystem>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "controllers/home/YbButton.h"
#include "library/Rowbase/Rowbase.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/net/ImageDownloader.h"
#include "platform/system/Workspace.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Device.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/KeyframeAnimation.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/URLImageView.h"
#include "platform/ui/Window.h"
#include "veycontrollers/setting/settingMainVC/QZMainSettingVeyViewController.h"
#include "shell/QZPlaceholderScreens.h"
#include "tests/requests/RequestFixture.h"
#include "tests/support/RunCommand.h"
#include "tests/support/UiTestHelpers.h"
#include "utility/getAppChanges/QZGetAppChangesRequest.h"
#include "utility/network/QZImageDownloadSigning.h"
#include "veycontrollers/home/QZHomeVeyViewController.h"
#include "view/home/leftSlideVey/QZMainVeySliderView.h"
#include "view/home/leftSlideVey/QZPolicyDisplayAllView.h"
#include "controllers/home/YbView.h"
#include "view/hud/ProgressHUD.h"

#include "tests/home/HomeVeyFixture.h"

namespace {

using namespace homevey_test;
using namespace std::chrono_literals;
namespace uit = test::uitest;
using foundation::Value;

// A delegate that answers the messages it is told to, and counts what reaches it.
struct TileDelegate : YbButtonDelegate {
    // answers is returned for every message, so one flag switches all forwarding on or off; the
    // counters show which calls got through.
    bool answers = true;
    int deletes = 0, presses = 0, pans = 0;
    bool respondsTo(Message) const override { return answers; }
    void deleteButton(YbButton&) override { ++deletes; }
    void buttonDidLongPress(YbButton&, ui::GestureRecognizer&) override { ++presses; }
    void buttonDidPan(YbButton&, ui::GestureRecognizer&) override { ++pans; }
};

// ---- the tile

TEST_F(HomeVeyTest, TileViewsShakeAndForwarding) {
    auto tile = YbButton::initWithFrame({0, 0, 60, 80}, "", std::string(10000, 'n'), "");
    // The label is 10 wider than the 60-point tile, 5 each side, and starts at 67 below the 60×60
    // icon; a 10000-character name changes neither frame and is kept whole as accessibility label.
    EXPECT_EQ(tile->noteLabel()->frame(), (ui::Rect{-5, 67, 70, 13}));
    EXPECT_EQ(tile->iconImageView()->frame(), (ui::Rect{0, 0, 60, 60}));
    EXPECT_EQ(tile->accessibilityLabel(), std::string(10000, 'n'));
    EXPECT_TRUE(tile->isSelect());
    EXPECT_TRUE(tile->iconImageView()->image()) << "the placeholder shows";
    EXPECT_TRUE(tile->layer()->animationKeys().empty());

    tile->setIsEditing(true);
    // Entering edit mode twice leaves a single "shake" animation.
    tile->setIsEditing(true);
    ASSERT_EQ(tile->layer()->animationKeys(), std::vector<std::string>{"shake"});
    auto shake = std::dynamic_pointer_cast<ui::KeyframeAnimation>(tile->layer()->animationForKey("shake"));
    ASSERT_TRUE(shake);
    EXPECT_EQ(shake->keyPath, "transform.rotation");
    EXPECT_DOUBLE_EQ(std::any_cast<double>(shake->values[1]), 0.03490658503988659);
    EXPECT_DOUBLE_EQ(shake->duration, 0.25);
    // Kept after completing, so the shake lasts until setIsEditing(false) removes it.
    EXPECT_FALSE(shake->removedOnCompletion);
    tile->setIsEditing(false);
    EXPECT_TRUE(tile->layer()->animationKeys().empty());

    // Forwarding: editing × gesture × the delegate answers.
    ui::GestureRecognizer recognizer;
    // Four rounds: a long press gets through only outside edit mode and a pan only inside it, both
    // only when the delegate answers; a delete gets through whenever it answers and then clears
    // isSelect, which is reset for the next round.
    for (bool editing : {false, true})
        for (bool answers : {false, true}) {
            auto delegate = std::make_shared<TileDelegate>();
            delegate->answers = answers;
            tile->setDelegate(delegate);
            tile->setIsEditing(editing);
            tile->longPress(recognizer);
            tile->pan(recognizer);
            EXPECT_EQ(delegate->presses, !editing && answers ? 1 : 0) << editing << answers;
            EXPECT_EQ(delegate->pans, editing && answers ? 1 : 0) << editing << answers;
            tile->deleteBtnClick();
            EXPECT_EQ(delegate->deletes, answers ? 1 : 0);
            EXPECT_EQ(tile->isSelect(), !answers);
            tile->setIsSelect(true);
        }
    tile->setDelegate({});
    // With the delegate cleared the press has no one to reach and must simply return.
    tile->longPress(recognizer);  // nobody to tell: nothing happens

    // The placeholder has nothing, yet it shakes (off screen).
    YbButton blank;
    // A default-built tile has no icon, label or recognizers, yet edit mode still adds the shake.
    EXPECT_FALSE(blank.iconImageView());
    EXPECT_FALSE(blank.noteLabel());
    EXPECT_TRUE(blank.gestureRecognizers().empty());
    blank.setIsEditing(true);
    EXPECT_TRUE(blank.layer()->animationForKey("shake"));
}

TEST_F(HomeVeyTest, TheIconRequestIsSignedAndA404KeepsThePlaceholder) {
    QZImageDownloadSigning::install();
    // Points the file server at the loopback server, whose handler counts requests and answers
    // each with 404.
    store().setFileServerAddr(server_->baseUrl() + "/rynserver/file");
    int served = 0;
    server_->on("GET", "/rynserver/file", [&](const test::RecordedRequest&) {
        ++served;
        test::ScriptedReply r;
        r.status = 404;
        return r;
    });
    const std::string url = QZDatabaseOperation::sharedInstance().packageFileURL(Value("icon-1"));
    auto tile = YbButton::initWithFrame({0, 0, 60, 80}, url, "One", "icon-1");
    const auto placeholder = tile->iconImageView()->image();
    ASSERT_TRUE(runUntil([&] { return !tile->iconImageView()->isLoadingImage(); }, 20s));
    ASSERT_EQ(served, 1);
    const auto request = server_->requests("/rynserver/file").front();
    // The file id goes into the fId query as text, the request asks for webp and the whole range,
    // and Authorization is hmac_sha1 of the company code and of user id, company code and file id
    // joined by newlines.
    EXPECT_EQ(request.query.find("fId")->second, "icon-1") << "the identifier goes in as text";
    EXPECT_NE(request.header("Accept").value_or("").find("image/webp"), std::string::npos);
    EXPECT_EQ(request.header("Range").value_or(""), "bytes=0-");
    EXPECT_EQ(request.header("Authorization").value_or(""),
              QZDatabaseOperation::hmac_sha1("ACME", "u7\nACME\nicon-1"));
    // After the 404 the placeholder image stays.
    EXPECT_EQ(tile->iconImageView()->image(), placeholder);
}

// ---- geometry and order

TEST_F(HomeVeyTest, GridGeometryByScreenWidth) {
    // The gaps fit (width − 4 × 60) / 5 with any fraction dropped: 375 gives 135 / 5 = 27, 414
    // gives 174 / 5 = 34.8, kept as 34.
    const std::pair<double, double> gaps[] = {{320, 16}, {375, 27}, {414, 34}};
    for (const auto& [width, gap] : gaps) EXPECT_DOUBLE_EQ(QZHomeVeyViewController::columnGap(width, 4), gap) << width;

    // Below system 11 installs are read from the workspace, so each app is installed there as well
    // as written to both tables.
    ui::Device::current().setSystemVersion("10.3");
    Records five;
    for (const char* p : {"a", "b", "c", "d", "e"}) {
        five.push_back(app(p));
        ASSERT_TRUE(sys::Workspace::defaultWorkspace().installApplication(Value::dict({{"CFBundleIdentifier", p}})));
    }
    write(clicked(), five);
    write(installedTable(), five);
    show();
    std::vector<ui::Rect> expected;
    // Columns start at 27 and step 87, a 60-point tile plus the 27 gap; the fifth tile wraps to y
    // 131, 110 below the first row.
    for (double x : {27, 114, 201, 288}) expected.push_back({x, 21, 60, 80});
    expected.push_back({27, 131, 60, 80});
    EXPECT_EQ(tileFrames(), expected);
    EXPECT_DOUBLE_EQ(home_->appListScrollView()->contentSize().height, 256);
    // B is the header height, 0.58 × 375 = 217.5; the list starts 46 under it and stops 5 above
    // the bottom, so it is 667 − 263.5 − 5 = 398.5 high.
    const double B = 0.58 * 375;
    EXPECT_EQ(home_->appListScrollView()->frame(), (ui::Rect{0, B + 46, 375, 667 - (B + 46) - 5}));
    // The settings area is the top-right 80-point square, 375 − 80 = 295.
    EXPECT_EQ(home_->settingArea()->frame(), (ui::Rect{295, 25, 80, 80}));
    EXPECT_EQ(home_->outlets().noteImageView.lock()->frame(), (ui::Rect{352, B + 15.5, 8, 14}));
    EXPECT_EQ(home_->outlets().messLabel.lock()->frame(), (ui::Rect{252, B + 13.5, 100, 18}));
}

TEST_F(HomeVeyTest, OrderFromTheOrderTableThenAppendDropAndKeepTheFirst) {
    ui::Device::current().setSystemVersion("10.3");
    auto& workspace = sys::Workspace::defaultWorkspace();
    for (const char* p : {"a", "b", "c", "d"})
        ASSERT_TRUE(workspace.installApplication(Value::dict({{"CFBundleIdentifier", p}})));
    // Clicked holds a to d, installed only a to c, so d is left out of the first layout.
    write(clicked(), {app("a"), app("b"), app("c"), app("d")});
    write(installedTable(), {app("a"), app("b"), app("c")});
    // The order table as another program leaves it: only the package names count.
    write("sortedArrDBName", {});
    // sqlite3 fills only pkgName of the table write made, and 'x' names nothing installed.
    sqlite("INSERT INTO sortedArrDBName (pkgName) VALUES ('c'), ('x'), ('a');");
    store().setSortedArrDB("sortedArrDBName");

    show();
    // The order table gives c then a, x is dropped, and b, installed but not ordered, comes after
    // them.
    EXPECT_EQ(names(home_->allDataArray()), (std::vector<std::string>{"c", "a", "b"}));

    // Later appearances: d is new and comes last, b has gone, nothing moves.
    write(installedTable(), {app("d"), app("a"), app("c"), app("a")});
    home_->viewWillAppear(false);
    EXPECT_EQ(names(home_->allDataArray()), (std::vector<std::string>{"c", "a", "d"}));
    EXPECT_EQ(home_->selectedbtnArray().size(), 3u);

    // Duplicates keep the first, and the merge moves nothing.
    Records grid = {app("x"), app("y")};
    const Records installed = {app("y"), app("z"), app("z")};
    // The merge keeps y, adds z and drops x, which is not installed; pickupTheSameElementInArray
    // then keeps the first of the two z.
    QZHomeVeyViewController::operationTheArray(grid, {}, installed);
    EXPECT_EQ(names(QZHomeVeyViewController::pickupTheSameElementInArray(grid)), (std::vector<std::string>{"y", "z"}));
}

// ---- taps, empty state, navigation and the timer

TEST_F(HomeVeyTest, TileTapsOpenOrShowTheDetail) {
    auto& workspace = sys::Workspace::defaultWorkspace();
    struct Case {
        const char* system;
        bool installed;
    };
    // One case per band for an installed app, and one on 12.0 for an app that is not installed.
    for (const Case c : {Case{"10.3", true}, Case{"11.4", true}, Case{"12.0", true}, Case{"12.0", false}}) {
        SCOPED_TRACE(c.system);
        ui::Device::current().setSystemVersion(c.system);
        const std::string pkg = std::string("com.tap") + (c.installed ? "i" : "n");
        if (c.installed) installWithPlugin(pkg, "1.0");
        show();
        home_->allDataArray() = {app(pkg)};
        // The list is replaced by the one record and the tiles rebuilt from it, so the front tile
        // is that app's.
        home_->adjustOfListNum(4, 1);
        const auto opened = workspace.openedApplications().size();
        home_->addBtnClick(*home_->selectedbtnArray().front());
        uit::settle();
        if (c.installed) {
            EXPECT_EQ(workspace.openedApplications().size(), opened + 1);
            EXPECT_EQ(workspace.openedApplications().back(), pkg);
            // Set back to active after the launch so the next case starts in the foreground.
            ui::Application::shared().setApplicationState(ui::ApplicationState::Active);
        } else {
            EXPECT_EQ(topClass(), "QZAppDetailVeyViewController");
            // An app that is not installed opens its detail screen with appState 4.
            EXPECT_EQ(std::any_cast<std::uint64_t>(topValue("appState")), 4u);
        }
    }

    // Being installed: the detail with state 4; editing: nothing.
    ui::Device::current().setSystemVersion("10.3");
    // com.busy is installing, not installed, so it lands in installingArray with a pie on its
    // tile.
    ASSERT_TRUE(workspace.beginInstallingApplication(Value::dict({{"CFBundleIdentifier", "com.busy"}})));
    write(clicked(), {app("com.busy")});
    show();
    ASSERT_EQ(names(home_->installingArray()), std::vector<std::string>{"com.busy"});
    auto tile = home_->selectedbtnArray().front();
    EXPECT_TRUE(tile->progressView());
    tile->setIsEditing(true);
    home_->addBtnClick(*tile);
    uit::settle();
    // A tile in edit mode ignores the tap: nothing is pushed.
    EXPECT_EQ(navigation_->viewControllers().size(), 1u);
    tile->setIsEditing(false);
    home_->addBtnClick(*tile);
    uit::settle();
    EXPECT_EQ(topClass(), "QZAppDetailVeyViewController");
    auto model = std::any_cast<std::shared_ptr<QZModelAppCommonInfo>>(topValue("appInfoModel"));
    EXPECT_EQ(model->pkgName, "com.busy");

    // A tile no longer in the list only logs.
    auto stray = YbButton::initWithFrame({0, 0, 60, 80}, "", "stray", "");
    // A tile not in the list has no record to open, so the tap only logs.
    home_->addBtnClick(*stray);
}

TEST_F(HomeVeyTest, EmptyStateInvitationOpensTheListOnceAndTheTimerPauses) {
    show();
    ASSERT_TRUE(home_->noDataView());
    EXPECT_TRUE(uit::findByText(home_->noDataView(), "No application installed yet"));
    auto invitation = uit::findByText(home_->noDataView(), "Install apps");
    ASSERT_TRUE(invitation);
    // The English text makes the invitation 125 points wide.
    EXPECT_DOUBLE_EQ(invitation->frame().size.width, 125) << "wider in English";
    EXPECT_EQ(uit::findById("hearderImageView")->frame(), (ui::Rect{0, 0, 375, 0.58 * 375}));
    EXPECT_TRUE(navigation_->isNavigationBarHidden());

    // Two quick appearances make one timer.
    home_->viewWillAppear(false);
    advance(500ms);
    auto timer = home_->refreshTimer();
    ASSERT_TRUE(timer);
    EXPECT_DOUBLE_EQ(std::chrono::duration<double>(timer->interval()).count(), 5.0);

    auto button = uit::findById(home_->noDataView(), "toInstallButton");
    ASSERT_TRUE(button);
    uit::tap(button);
    // Two taps push the application centre once, leaving two controllers on the stack.
    uit::tap(button);
    uit::settle();
    EXPECT_EQ(navigation_->viewControllers().size(), 2u);
    EXPECT_EQ(topClass(), "QZAPPCenterVeyViewController");
    // The screen's timer is paused with its fire date at the maximum, invalidated, and no longer
    // held by the screen.
    EXPECT_EQ(timer->fireDate(), std::chrono::steady_clock::time_point::max()) << "paused";
    EXPECT_FALSE(home_->refreshTimer()) << "dropped when the screen went";
    EXPECT_FALSE(timer->isValid());

    navigation_->popViewControllerAnimated(false);
    uit::settle();
    advance(500ms);
    // Coming back makes a new timer, which pushing the settings pauses the same way.
    auto second = home_->refreshTimer();
    ASSERT_TRUE(second);
    uit::tap(home_->settingArea());
    uit::settle();
    EXPECT_EQ(topClass(), "QZMainSettingVeyViewController");
    EXPECT_EQ(second->fireDate(), std::chrono::steady_clock::time_point::max()) << "paused";
}

// A language changed on the settings opened from here reopens them once; a
// change made elsewhere (the flag found at the first appearance) is consumed
// without a jump, so no later return from the settings jumps either.
TEST_F(HomeVeyTest, ALanguageChangedOnItsSettingsReopensThemOnceAndAFlagFromElsewhereIsDropped) {
    // The flag set before the first appearance is consumed there without opening the settings.
    store().setIsChangeLanguage(true);
    show();
    EXPECT_EQ(topClass(), "QZHomeVeyViewController");
    EXPECT_FALSE(store().isChangeLanguage());

    // Opens the settings from the home, sets the language flag as a change there would, and pops
    // back to the home.
    const auto backFromSettings = [&](bool languageChanged) {
        uit::tap(home_->settingArea());
        uit::settle();
        EXPECT_EQ(topClass(), "QZMainSettingVeyViewController");
        store().setIsChangeLanguage(languageChanged);
        navigation_->popToViewController(home_, false);
        uit::settle();
    };
    backFromSettings(false);
    EXPECT_EQ(topClass(), "QZHomeVeyViewController");
    backFromSettings(true);
    // The flag set on the settings reopens them on return and is cleared.
    EXPECT_EQ(topClass(), "QZMainSettingVeyViewController") << "back on the settings the language changed on";
    EXPECT_EQ(navigation_->viewControllers().size(), 2u);
    EXPECT_FALSE(store().isChangeLanguage());
    navigation_->popViewControllerAnimated(false);
    uit::settle();
    // Popping the reopened settings lands on the home for good.
    EXPECT_EQ(topClass(), "QZHomeVeyViewController") << "once";
}

// ---- the ticks

TEST_F(HomeVeyTest, BelowSystem11AFinishedInstallKeepsItsPlaceAndDropsThePie) {
    ui::Device::current().setSystemVersion("10.3");
    auto& workspace = sys::Workspace::defaultWorkspace();
    for (const char* p : {"a", "c"}) ASSERT_TRUE(workspace.installApplication(Value::dict({{"CFBundleIdentifier", p}})));
    ASSERT_TRUE(workspace.beginInstallingApplication(Value::dict({{"CFBundleIdentifier", "b"}})));
    write(clicked(), {app("a"), app("b"), app("c")});
    write(installedTable(), {app("a"), app("c")});
    show();
    // b is clicked and installing but not in the installed table, so it comes last, with the only
    // pie.
    EXPECT_EQ(names(home_->allDataArray()), (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_EQ(pies(), (std::vector<bool>{false, false, true}));
    const auto before = home_->selectedbtnArray();

    home_->refreshTimerMethond();  // nothing changed: the tiles stay as they are
    // A tick with nothing changed keeps the same tile objects, compared by pointer.
    EXPECT_EQ(home_->selectedbtnArray(), before);

    ASSERT_TRUE(workspace.finishInstallingApplication("b"));
    // After b finishes, the tick keeps its slot, drops its pie, counts 3 apps and rewrites the
    // installed table with b last.
    home_->refreshTimerMethond();
    EXPECT_EQ(names(home_->allDataArray()), (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_EQ(pies(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(home_->appCountHome(), 3);
    EXPECT_EQ(sqlite("SELECT pkgName FROM " + installedTable() + ";"), "a\nc\nb\n");
}

TEST_F(HomeVeyTest, OnSystem11InstallingLastsTwentySecondsAfterTheClick) {
    ui::Device::current().setSystemVersion("11.4");
    auto record = app("com.t");
    record->urlScheme = "tavrix123";
    // An empty container directory for com.t under the sandbox's applications.
    std::filesystem::create_directories(foundation::sandbox::applications() / "com.t");  // its container
    ui::Application::shared().setCanOpenScheme("tavrix123");
    // A sandboxed application that answers to the same scheme: the scheme alone proves nothing.
    ASSERT_TRUE(sys::Workspace::defaultWorkspace().installApplication(
        Value::dict({{"CFBundleIdentifier", "com.t.other"},
                     {"CFBundleShortVersionString", "1.0#qze5"},
                     {"CFBundleURLTypes", Value::Array{Value::dict({{"CFBundleURLSchemes", Value::Array{Value("tavrix123")}}})}}}),
        {Value::dict({{"CFBundleIdentifier", "com.t.other.qzex"}})}));
    // The click time starts the 20 seconds during which com.t counts as installing.
    QZDatabaseOperation::sharedInstance().recordButtonClickedTime("com.t");
    write(clicked(), {record});
    show();
    EXPECT_EQ(pies(), std::vector<bool>{true});
    advance(10s);
    // 10 seconds after the click the pie remains.
    home_->refreshHomeVC();

    EXPECT_EQ(pies(), std::vector<bool>{true});
    advance(15s);
    home_->refreshHomeVC();
    // At 25 seconds, past the 20, the pie is gone and com.t is installed.
    EXPECT_EQ(pies(), std::vector<bool>{false});
    EXPECT_EQ(names(home_->installedArray()), std::vector<std::string>{"com.t"});
}

TEST_F(HomeVeyTest, OnSystem12PlugInHostsAndKnownInstallsAndAnUninstallRewritesTheTable) {
    // On system 12 an app with a plug-in is seen as installed directly.
    installWithPlugin("com.p", "1.0");
    write(clicked(), {app("com.p"), app("com.k"), app("com.none")});
    show();
    // What the change request found in the shared container.
    QZGetAppChangesRequest::sharedInstance()->setIOS11InstalledArray(
        std::make_shared<const Value::Array>(Value::Array{Value::dict({{"pkgName", "com.k"}})}));
    home_->refreshHomeVC();
    EXPECT_EQ(names(home_->allDataArray()), (std::vector<std::string>{"com.p", "com.k"}));
    EXPECT_EQ(sqlite("SELECT pkgName FROM " + installedTable() + ";"), "com.p\ncom.k\n");
    // The refresh also sends the device report.
    ASSERT_TRUE(runUntil([&] { return server_->requests(kReport).size() >= 1; }, 20s));

    ASSERT_TRUE(sys::Workspace::defaultWorkspace().uninstallApplication("com.p"));
    // The plug-in list is asked again at most every 3 seconds, in the background.
    for (int i = 0; i < 3; ++i) {
        // Each round moves the clock 5 seconds, past the 3-second limit, runs a tick and waits for
        // its background work, so the uninstall is noticed within the three rounds.
        advance(5s);
        home_->refreshTimerMethond();
        ASSERT_TRUE(dispatch::waitForBackgroundWork());
        dispatch::mainloop::drain();
    }
    EXPECT_EQ(names(home_->allDataArray()), std::vector<std::string>{"com.k"});
    EXPECT_EQ(home_->selectedbtnArray().size(), 1u);
    EXPECT_EQ(sqlite("SELECT pkgName FROM " + installedTable() + ";"), "com.k\n");
}

TEST_F(HomeVeyTest, BadRecordsAndNobodySignedInCrashNothing) {
    // A record without pkgName, and one with no icon id and a 10000-character name.
    auto nameless = std::make_shared<QZModelAppCommonInfo>();
    nameless->appName = "nameless";
    auto nullIcon = app("com.null");
    nullIcon->appName = std::string(10000, 'w');
    write(clicked(), {nameless, nullIcon});
    write(installedTable(), {nameless, nullIcon});
    // An order table name that is no identifier is refused, not run.
    store().setSortedArrDB("sortedArrDBName; DROP TABLE " + installedTable());
    show();
    // The installed table still exists after the screen loaded with the refused order table name.
    EXPECT_EQ(sqlite("SELECT count(*) FROM sqlite_master WHERE name = '" + installedTable() + "';"), "1\n");
    // The change list holds com.null and an entry with a null package name; only com.null is
    // shown, with an empty icon URL since its record has no icon id.
    QZGetAppChangesRequest::sharedInstance()->setIOS11InstalledArray(std::make_shared<const Value::Array>(
        Value::Array{Value::dict({{"pkgName", "com.null"}}), Value::dict({{"pkgName", Value()}})}));
    home_->refreshHomeVC();
    EXPECT_EQ(names(home_->allDataArray()), std::vector<std::string>{"com.null"});
    EXPECT_TRUE(home_->selectedbtnArray().front()->iconImageView()->imageURL().empty());

    // With no user id the appearance, refresh and disappearance must simply return.
    store().setClientUserId(std::nullopt);
    home_->viewWillAppear(false);
    home_->refreshHomeVC();
    home_->viewWillDisappear(false);
}

// ---- edit mode, drag and deletion

class HomeVeyEditTest : public HomeVeyTest {
protected:
    // a, b, c, d installed (below system 11) and shown in that order.
    void showFour(const std::vector<std::string>& packages = {"a", "b", "c", "d"}) {
        // Below system 11 the installed state comes from the workspace.
        ui::Device::current().setSystemVersion("10.3");
        Records records;
        for (const auto& p : packages) {
            ASSERT_TRUE(sys::Workspace::defaultWorkspace().installApplication(Value::dict({{"CFBundleIdentifier", p}})));
            records.push_back(app(p));
        }
        write(clicked(), records);
        write(installedTable(), records);
        show();
        // Stops the setup if the grid does not show the packages in the given order.
        ASSERT_EQ(names(home_->allDataArray()), packages);
    }
    std::shared_ptr<YbButton> tile(std::size_t i) { return home_->selectedbtnArray().at(i); }
    // A tile's centre in window coordinates.
    ui::Point centre(const std::shared_ptr<YbButton>& t) {
        const auto b = t->bounds();
        // Window coordinates are where the simulated touches are placed.
        return t->convertPointTo({b.midX(), b.midY()}, window_.get());
    }
    std::vector<std::string> order() {
        std::vector<std::string> out;
        for (const auto& t : home_->selectedbtnArray())
            out.push_back(t == home_->blankBtn() ? "_" : t->accessibilityLabel().substr(4));
        return out;
    }
    void enterEditMode() {
        // A long press on the first tile enters edit mode once lifted.
        uit::LongPress press(tile(0));
        ASSERT_TRUE(press.pressed());
        press.lift();
        ASSERT_TRUE(home_->headerEdittingView());
    }
};

TEST_F(HomeVeyEditTest, DragsSwapWithTheTileEnteredAndSaveTheOrderEachTime) {
    showFour();
    enterEditMode();
    // In edit mode the settings icon hides and the other tiles edit too.
    EXPECT_TRUE(home_->settingImageView()->isHidden());
    EXPECT_TRUE(tile(1)->isEditing());
    auto bar = home_->headerEdittingView();
    // The edit bar sits right under the 217.5-point header, 44 high, across the width.
    EXPECT_EQ(bar->frame(), (ui::Rect{0, 0.58 * 375, 375, 44}));
    EXPECT_TRUE(uit::findByText(bar, "Edit"));
    EXPECT_TRUE(uit::findByText(bar, "Done"));
    // A long press in edit mode does nothing more: one bar.
    { uit::LongPress again(tile(2)); again.lift(); }
    EXPECT_EQ(home_->headerEdittingView(), bar);

    // A onto C, straight there: C and A swap, B and D stay.
    auto a = tile(0);
    {
        uit::LongPress drag(a, 0.2);
        // The 2-point nudge after reaching c's centre gives the drag a move inside c, which makes
        // the swap.
        drag.moveTo(centre(tile(2))).moveBy(2, 2);
        EXPECT_EQ(a->alpha(), 0.5);
        // While dragged the tile is at half alpha and grown from 60 to 66, 1.1 times.
        EXPECT_NEAR(a->frame().size.width, 66, 1e-9);
        EXPECT_NEAR(a->iconImageView()->frame().size.height, 66, 1e-9);
        // c slides into a's slot and the blank takes c's old slot, where a will land.
        EXPECT_EQ(order(), (std::vector<std::string>{"c", "b", "_", "d"}));
        // Resting in the tile swaps once.
        drag.moveBy(1, 1, 4).rest(1.0);
        EXPECT_EQ(order(), (std::vector<std::string>{"c", "b", "_", "d"}));
        // A tick under the drag leaves the grid alone.
        home_->refreshTimerMethond();
        EXPECT_EQ(order(), (std::vector<std::string>{"c", "b", "_", "d"}));
        drag.lift();
    }
    // 0.6 seconds lets the drop animation end; a then fills slot 2 with its normal frame and
    // alpha, and the order is saved to the data and the order table.
    uit::advance(0.6);
    EXPECT_EQ(order(), (std::vector<std::string>{"c", "b", "a", "d"}));
    EXPECT_EQ(names(home_->allDataArray()), (std::vector<std::string>{"c", "b", "a", "d"}));
    EXPECT_EQ(a->frame(), QZHomeVeyViewController::tileFrame(375, 4, 2));
    EXPECT_EQ(a->alpha(), 1);
    // The order table name is stored so the order is found again on reload.
    EXPECT_EQ(store().sortedArrDB(), "sortedArrDBName");
    EXPECT_EQ(sqlite("SELECT pkgName FROM sortedArrDBName;"), "c\nb\na\nd\n");

    // Back again: swaps again.
    {
        uit::LongPress drag(a, 0.2);
        drag.moveTo(centre(tile(0))).moveBy(2, 2);
        drag.lift();
    }
    uit::advance(0.6);
    EXPECT_EQ(order(), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(sqlite("SELECT pkgName FROM sortedArrDBName;"), "a\nb\nc\nd\n");

    // Cancelled: size, alpha and slot come back.
    {
        uit::LongPress drag(tile(3), 0.2);
        // Moving by −30, 40 in 3 steps enters no neighbour, so only tile 3's own slot turns blank.
        drag.moveBy(-30, 40, 3);
        EXPECT_EQ(order(), (std::vector<std::string>{"a", "b", "c", "_"}));
        drag.cancel();
    }
    uit::advance(0.6);
    EXPECT_EQ(order(), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(tile(3)->frame(), QZHomeVeyViewController::tileFrame(375, 4, 3));
    EXPECT_EQ(tile(3)->alpha(), 1);

    // Kept after leaving and coming back, still in edit mode; done ends it.
    home_->viewWillAppear(false);
    EXPECT_EQ(order(), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_TRUE(tile(0)->isEditing());
    // The finish button removes the bar, shows the settings icon and stops the shake.
    ASSERT_TRUE(uit::tap(uit::findById(home_->view(), "finishEdittingButton")));
    EXPECT_FALSE(home_->headerEdittingView());
    EXPECT_FALSE(bar->superview());
    EXPECT_FALSE(home_->settingImageView()->isHidden());
    EXPECT_FALSE(tile(0)->isEditing());
}

TEST_F(HomeVeyEditTest, DeletionAsksThenRemovesOnlyItsRowAndTheCountRewritesAtEveryAppearance) {
    // The apostrophe in "o'b" must survive the alert text, the table rewrite and the sqlite3 read.
    showFour({"a", "o'b", "c"});
    ASSERT_TRUE(runUntil([&] { return server_->requests(kReport).size() >= 1; }, 20s));
    // Reports so far, the baseline for the appearances at the end.
    const auto reports = server_->requests(kReport).size();

    home_->deleteButton(*tile(1));
    auto alerts = ui::AlertView::visibleAlertViews();
    ASSERT_EQ(alerts.size(), 1u);
    auto alert = alerts.front();
    EXPECT_EQ(alert->tag(), QZHomeVeyViewController::kDeleteAlertTag);
    // The message is built from the app name, "App o'b".
    EXPECT_EQ(alert->message(), "Delete App o'b吗?");
    EXPECT_EQ(home_->targetButton(), tile(1));
    // Cancel, or another alert's index 1, does nothing.
    alert->clickButtonAtIndex(0);
    uit::settle();
    ui::AlertView other("", "", {}, std::string("x"), {"y"});
    home_->alertViewClickedButtonAtIndex(other, 1);
    EXPECT_EQ(home_->selectedbtnArray().size(), 3u);

    home_->deleteButton(*tile(1));
    auto target = home_->targetButton();
    ASSERT_EQ(ui::AlertView::visibleAlertViews().size(), 1u);
    // Index 1 on the delete alert removes the tile from the grid and its superview, drops its
    // observers and deletes only its row from the installed table.
    ui::AlertView::visibleAlertViews().front()->clickButtonAtIndex(1);
    uit::settle();
    EXPECT_EQ(order(), (std::vector<std::string>{"a", "c"}));
    EXPECT_FALSE(target->superview());
    EXPECT_EQ(target->observerCount(), 0u);
    EXPECT_EQ(sqlite("SELECT pkgName FROM " + installedTable() + ";"), "a\nc\n");

    // Still installed: the next merge brings the tile back, the next rewrite its row.
    home_->refreshTimerMethond();
    EXPECT_EQ(order(), (std::vector<std::string>{"a", "c", "o'b"}));
    home_->viewWillDisappear(false);
    // ORDER BY keeps the check independent of the row order the rewrite used.
    EXPECT_EQ(sqlite("SELECT pkgName FROM " + installedTable() + " ORDER BY pkgName;"), "a\nc\no'b\n");
    home_->viewWillAppear(false);
    // Two more appearances, two more reports.
    home_->viewWillAppear(false);
    EXPECT_TRUE(runUntil([&] { return server_->requests(kReport).size() >= reports + 2; }, 20s))
        << "every appearance reports";
}

// ---- the column editor

TEST_F(HomeVeyTest, ColumnEditorGridToggleFooterDragAndBackgrounds) {
    // An empty list makes no tiles.
    EXPECT_TRUE(YbView::initWithFrame({0, 0, 320, 568}, {})->selectedbtnArray().empty());
    auto editor = YbView::initWithFrame({0, 0, 320, 568}, {"a", "b", "c", "d", "e"});
    std::vector<ui::Point> origins;
    for (const auto& t : editor->selectedbtnArray()) {
        origins.push_back(t->frame().origin);
        EXPECT_EQ(t->noteLabel()->text(), "安全邮箱");
        EXPECT_EQ(t->frame().size, (ui::Size{68, 90}));
    }
    // Columns step 77 (68 + 9) from 9 and rows step 99 (90 + 9) from 55; the fifth tile wraps to
    // 9, 154.
    EXPECT_EQ(origins, (std::vector<ui::Point>{{9, 55}, {86, 55}, {163, 55}, {240, 55}, {9, 154}}));

    // Without the strips only the tiles change.
    editor->allBtnIsEditing(true);
    EXPECT_TRUE(editor->selectedbtnArray().back()->isEditing());
    editor->allBtnIsEditing(false);
    editor->setupTopView();
    editor->setupBottomView();
    // The footer starts at 244, the bottom of the second row (154 + 90), and takes the screen's
    // 375 × 667 rather than the editor's 320 width.
    EXPECT_EQ(editor->bottomView()->frame(), (ui::Rect{0, 244, 375, 667 - 244}));  // the screen's size
    EXPECT_EQ(editor->subviews().back(), editor->bottomView());
    auto& toggle = *editor->deleteBtn();
    EXPECT_EQ(toggle.currentTitle(), "排序删除");
    // The toggle switches to "完成", hides the footer and starts editing; pressed again it restores
    // all three.
    editor->deleteAndCompletionBtnClick(toggle);
    EXPECT_EQ(toggle.currentTitle(), "完成");
    EXPECT_TRUE(editor->bottomView()->isHidden());
    EXPECT_TRUE(editor->selectedbtnArray().front()->isEditing());
    editor->deleteAndCompletionBtnClick(toggle);
    EXPECT_EQ(toggle.currentTitle(), "排序删除");
    EXPECT_FALSE(editor->bottomView()->isHidden());
    EXPECT_FALSE(editor->selectedbtnArray().front()->isEditing());

    // In a window: a long press enters edit mode, a drag over the right-hand
    // neighbour moves it into the empty cell, let go the tile takes its cell.
    auto screen = std::make_shared<ui::ViewController>();
    window_ = uit::showInWindow(screen);
    screen->view()->addSubview(editor);
    uit::settle();
    auto first = editor->selectedbtnArray().at(0);
    auto second = editor->selectedbtnArray().at(1);
    { uit::LongPress press(first); press.lift(); }
    // A long press in the window enters edit mode, which flips the toggle's title.
    EXPECT_EQ(toggle.currentTitle(), "完成");
    {
        uit::LongPress drag(first, 0.2);
        const auto b = second->bounds();
        drag.moveTo(second->convertPointTo({b.midX(), b.midY()}, window_.get())).moveBy(2, 2);
        drag.lift();
    }
    uit::advance(0.6);
    EXPECT_EQ(editor->selectedbtnArray().at(0), second);
    EXPECT_EQ(editor->selectedbtnArray().at(1), first);
    // first took the second cell at x 86 and got its alpha back.
    EXPECT_EQ(first->frame(), (ui::Rect{86, 55, 68, 90}));
    EXPECT_EQ(first->alpha(), 1);
    editor->addBtnClick(*first);  // nothing

    // Deleting the only tile leaves the footer at y 70.
    auto single = YbView::initWithFrame({0, 0, 320, 568}, {"x"});
    single->setupBottomView();
    auto only = single->selectedbtnArray().front();
    single->deleteButton(*only);
    uit::advance(0.6);
    EXPECT_TRUE(single->selectedbtnArray().empty());
    // With no tiles left the footer moves to y 70, 200 high, while an editor made empty reports 0
    // from getBottomViewY.
    EXPECT_EQ(single->bottomView()->frame(), (ui::Rect{0, 70, 375, 200}));
    EXPECT_FALSE(only->superview());
    EXPECT_EQ(only->observerCount(), 0u);
    EXPECT_EQ(YbView::initWithFrame({0, 0, 320, 568}, {}).get()->getBottomViewY(), 0);

    // Background views: YES hides from the end, NO shows from the start.
    single->isHideBtnBg(true);  // none: nothing
    std::vector<std::shared_ptr<ui::View>> backs{std::make_shared<ui::View>(), std::make_shared<ui::View>(),
                                                std::make_shared<ui::View>()};
    single->btnBgArray() = backs;
    const auto hidden = [&] {
        std::vector<bool> out;
        for (const auto& v : backs) out.push_back(v->isHidden());
        return out;
    };
    // true hides one more view from the end; false shows the first hidden one from the start.
    single->isHideBtnBg(true);
    EXPECT_EQ(hidden(), (std::vector<bool>{false, false, true}));
    single->isHideBtnBg(true);
    EXPECT_EQ(hidden(), (std::vector<bool>{false, true, true}));
    single->isHideBtnBg(false);
    EXPECT_EQ(hidden(), (std::vector<bool>{false, false, true}));
}

// ---- the side panel

TEST_F(HomeVeyTest, SwipesOpenAndCloseTheSidePanelWithTheInstalledPolicies) {
    auto mail = app("com.mail");
    mail->iconFid = "icon-1";
    // Two permissions in the config give two policy rows in the panel.
    mail->appPolicyConfig = R"({"content":{"permission":{"clipboard":{"ctl":2},"watermark":{"ctl":2}}}})";
    write(installedTable(), {mail});
    write("appPolicyListu7", {mail});
    // The policy list is read from the table named in the store.
    store().setUserInstalledWithPolicyName(std::string("appPolicyListu7"));
    show();
    auto view = home_->view();
    // No panel exists until the first swipe.
    EXPECT_FALSE(home_->sliderView());

    ASSERT_TRUE(uit::swipe(view, uit::Direction::Right));
    uit::advance(0.3);
    auto panel = home_->sliderView();
    ASSERT_TRUE(panel && home_->isSliderShown());
    // The panel and its container are 0.85 × 375 = 318.75 wide and full height, the container at x
    // 0 once slid in.
    EXPECT_EQ(panel->frame(), (ui::Rect{0, 0, 375 * 0.85, 667}));
    EXPECT_EQ(panel->superview()->frame(), (ui::Rect{0, 0, 375 * 0.85, 667})) << "slid in";
    ASSERT_TRUE(panel->policyView());
    EXPECT_EQ(uit::findAll<QZPolicyDisplayAllView>(panel->policyView()).size(), 2u);
    EXPECT_EQ(panel->perSecMesArray(), std::vector<std::string>{"No messages"});

    // A tap beside the panel closes it; a left swipe too.
    ASSERT_TRUE(uit::tapAt(uit::findById("sliderCloseButton"), {360, 300}));
    uit::advance(0.3);
    EXPECT_FALSE(home_->isSliderShown());
    // Closing takes the panel's container hierarchy off the screen.
    EXPECT_FALSE(panel->superview()->superview()->superview()) << "off the screen";
    ASSERT_TRUE(uit::swipe(view, uit::Direction::Right));
    uit::advance(0.3);
    // A second swipe reuses the panel made the first time.
    EXPECT_EQ(home_->sliderView(), panel) << "one panel, made once";
    ASSERT_TRUE(uit::swipe(panel, uit::Direction::Left));
    uit::advance(0.3);
    EXPECT_FALSE(home_->isSliderShown());
    // A left swipe slides the container out to x −318.75.
    EXPECT_DOUBLE_EQ(panel->superview()->frame().x(), -375 * 0.85);

    // A published count refreshes the panel from the installed list.
    write("appPolicyListu7", {});
    home_->observeValueForKeyPath("count", home_->countModelHome().get(), Value(1));
    EXPECT_FALSE(panel->policyView());
}

}  // namespace
