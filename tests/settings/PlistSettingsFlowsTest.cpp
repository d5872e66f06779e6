// The plist-driven settings lists' own flows against a loopback server: the
// version row's check (replies, the update action by network and system
// version, the check-update chain firing on touch-down) and log out (the
// alternative list also clears the managed applications' lock passcode).

#include <gtest/gtest.h>

#include "common/IOC/IOCInstanceLoader.h"
#include "controllers/setting/settingMainVC/QZSettingMainRowViews.h"
#include "platform/net/Reachability.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "tests/session/SessionFixture.h"
#include "utility/uuid/QZGlobalValue.h"
#include "veskit/QZAppUtil.h"
#include "veycontrollers/setting/settingMainVC/QZMainSettingVeyViewController.h"

namespace {

using namespace session_test;
using requests_test::json;
namespace uit = test::uitest;

// The version check's endpoint, the logout endpoint, an install link, and the text of the
// failed-check dialog.
constexpr const char* kPath = "/tavrix/ryn/device/rest/clientUpgrade";
constexpr const char* kLogoutPath = "/tavrix/ryn/base/rest/logout";
constexpr const char* kLink = "itms-services://?action=download-manifest&url=https://files.example/portal.plist";
const std::string kFailed = "Could not check for updates. Please try again later.";

// Builds a code-10 reply with the app fields. `more` is added before the app's closing brace, so
// its keys follow the defaults. For example, upgrade("3.0") gives
// {"code":10,"app":{"clientVersionCode":"3.0","updateTime":1,"forceUpgrade":0}}, and the
// expectations treat a repeated forceUpgrade in `more` as the value that is read.
std::string upgrade(const std::string& version, const std::string& more = "") {
    return R"({"code":10,"app":{"clientVersionCode":")" + version + R"(","updateTime":1,"forceUpgrade":0)" + more + "}}";
}

class PlistSettingsFlowsTest : public SessionFixture {
protected:
    // Signs in, sets the running version to 2.9.1, shows the Vey list, records exit codes instead
    // of exiting, and starts reachability monitoring.
    void SetUp() override {
        SessionFixture::SetUp();
        ioc::registerClasses();
        signIn();
        QZGlobalValue::sharedInstance().setAppVersion("2.9.1");
        show<QZMainSettingVeyViewController>();
        // Exit codes are collected so the update tests can check for an exit with 0.
        ui::Application::shared().setExitHandler([this](int code) { exits_.push_back(code); });
        net::Reachability::shared().startMonitoring();
    }

    template <class Screen>
    void show() {
        screen_ = std::make_shared<Screen>();
        window_->setRootViewController(std::make_shared<ui::NavigationController>(screen_));
        uit::settle();
    }
    std::shared_ptr<ui::AlertController> alert() {
        return std::dynamic_pointer_cast<ui::AlertController>(screen_->presentedViewController());
    }
    // Some dialogs are presented from the root controller rather than from the list, so this falls
    // back to the root's presented alert.
    std::shared_ptr<ui::AlertController> anyAlert() {
        if (auto a = alert()) return a;
        return std::dynamic_pointer_cast<ui::AlertController>(window_->rootViewController()->presentedViewController());
    }
    std::vector<std::string> titles() { return uit::alertActionTitles(*screen_); }
    // Taps the action of the alert shown (the screen's, else the root screen's).
    void answer(const std::string& title) {
        ASSERT_TRUE(anyAlert()) << title;
        uit::answerAlert(alert() ? *screen_ : *window_->rootViewController(), title, 1);
    }
    // Touches down on the version row's button with `reply` on the server; runs until a dialog shows.
    void check(test::ScriptedReply reply, int style) {
        server_->on("POST", kPath, reply);
        auto button = uit::findById(screen_->view(), "checkUpdateButton");
        ASSERT_TRUE(button);
        std::static_pointer_cast<ui::Control>(button)->sendActionsForControlEvents(ui::ControlEventTouchDown);
        // The request style is set at touch-down: 6 on the Vey list and 5 on the plain list.
        EXPECT_EQ(screen_->requestStyle(), style);
        EXPECT_FALSE(uit::findAll<ui::ProgressOverlay>(screen_->view()).empty()) << "the overlay over the list";
        // Waits for any alert, then steps the clock so the alert's presentation finishes.
        EXPECT_TRUE(runUntil([&] { return bool(anyAlert()); }, std::chrono::seconds(30)));
        uit::advance(1);
    }
    void dismiss() {
        if (auto a = anyAlert()) {
            a->dismissViewControllerAnimated(false);
            uit::settle();
        }
    }

    std::shared_ptr<QZMainSettingViewController> screen_;
    std::vector<int> exits_;
};

// Each reply is matched with the title, message and action titles of its dialog. A missing title
// is compared as nullopt.
TEST_F(PlistSettingsFlowsTest, RepliesGiveTheirDialogs) {
    const std::string upToDate = "You are using the latest version";
    const struct {
        const char* name;
        std::string body;
        std::optional<std::string> title;
        const char* message;
        std::vector<std::string> actions;
    } cases[] = {
        {"72", R"({"code":72})", std::nullopt, "You are using the latest version", {"Got it"}},
        {"72 as text", R"({"code":"72","app":{"clientVersionCode":"9.9.9","updateTime":1,"forceUpgrade":1}})",
         std::nullopt, "You are using the latest version", {"Got it"}},
        {"2.10.0 is newer than 2.9.1", upgrade("2.10.0", R"(,"desc":"Faster.")"), "New version found: 2.10.0",
         "Faster.", {"Next time", "Update"}},
        {"forced", upgrade("3.0", R"(,"desc":"Faster.","forceUpgrade":1)"), "New version found: 3.0", "Faster.",
         {"Update"}},
        {"optional, asked", upgrade("3.0", R"(,"desc":"New.","forceUpgrade":2)"), "New version found: 3.0, update now?",
         "New.", {"Next time", "Update"}},
        {"force 7", upgrade("3.0", R"(,"desc":"New.","forceUpgrade":7)"), "New version found: 3.0", "New.",
         {"Next time", "Update"}},
        {"forced, not newer", upgrade("2.9.1", R"(,"forceUpgrade":1)"), upToDate, "", {"Got it"}},
        {"no desc", upgrade("3.0"), "New version found: 3.0", "  ", {"Next time", "Update"}},
        {"no code", R"({"app":{"clientVersionCode":"3.0","updateTime":1,"forceUpgrade":0}})", kFailed, "", {"Got it"}},
        // Code 10 without a readable "app": nothing newer, up to date.
        {"no app", R"({"code":10})", std::nullopt, "You are using the latest version", {"Got it"}},
        {"app without forceUpgrade", R"({"code":10,"app":{"clientVersionCode":"3.0","updateTime":1}})", std::nullopt,
         "You are using the latest version", {"Got it"}},
        {"not JSON", "<html>busy</html>", kFailed, "", {"Got it"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        check(json(c.body), 6);
        ASSERT_TRUE(alert());
        EXPECT_EQ(alert()->alertTitle(), c.title);
        EXPECT_EQ(alert()->message().value_or(""), c.message);
        EXPECT_EQ(titles(), c.actions);
        EXPECT_TRUE(uit::findAll<ui::ProgressOverlay>(screen_->view()).empty()) << "the overlay is hidden";
        dismiss();
    }
    // The check posts an empty JSON object.
    EXPECT_EQ(server_->requests(kPath).front().body, "{}");

    // 2.10.0 running against 2.9.1 on the server is not newer.
    QZGlobalValue::sharedInstance().setAppVersion("2.10.0");
    check(json(upgrade("2.9.1", R"(,"desc":"x")")), 6);
    EXPECT_EQ(alert()->alertTitle(), upToDate);
    dismiss();

    // Another code: the refusal with the code; a dropped connection: the failure.
    check(json(R"({"code":99})"), 6);
    // The refusal dialog may be shown by the root controller, so it is looked up through anyAlert.
    ASSERT_TRUE(anyAlert());
    EXPECT_EQ(anyAlert()->message().value_or(""), "The update check was refused(99)");
    dismiss();
    test::ScriptedReply dropped;
    dropped.closeConnection = true;
    check(dropped, 6);
    EXPECT_EQ(alert()->alertTitle(), kFailed);
    dismiss();

    // The plain list waits with style 5; a check answered after the logout request started only hides the overlay.
    show<QZMainSettingViewController>();
    // The plain list waits with style 5.
    check(json(R"({"code":72})"), 5);
    dismiss();
    server_->on("POST", kPath, json(upgrade("3.0")));
    server_->on("POST", kLogoutPath, json(R"({"code":10})"));
    std::static_pointer_cast<ui::Control>(uit::findById(screen_->view(), "checkUpdateButton"))
        ->sendActionsForControlEvents(ui::ControlEventTouchDown);
    // Starting the logout request right after the touch-down switches the style to 6, so when the
    // check's answer arrives it only hides the overlay.
    screen_->logOutRequest();
    EXPECT_EQ(screen_->requestStyle(), 6);
    // 17 check requests in all: the 12 table cases, then the 2.10.0 check, code 99 and the dropped
    // connection bring the count to 15; the plain list's code-72 check makes 16, and this one
    // makes 17.
    EXPECT_TRUE(runUntil([&] { return !server_->requests(kLogoutPath).empty() && server_->requests(kPath).size() == 17; },
                         std::chrono::seconds(30)));
    uit::advance(2);
    EXPECT_FALSE(alert());
    EXPECT_TRUE(uit::findAll<ui::ProgressOverlay>(screen_->view()).empty());
    EXPECT_EQ(QZAppStatusStore::current(), QZAppStatus::Home) << "the logout request alone ends nothing";
}

TEST_F(PlistSettingsFlowsTest, UpdateActionByNetworkAndSystem) {
    using S = net::ReachabilityStatus;
    // The install link's scheme is marked openable, so only the network status and the system
    // version decide what Update does.
    ui::Application::shared().setCanOpenScheme("itms-services");
    const struct {
        S status;
        const char* system;
        bool withLink, opens, exits, question, hud;
    } cases[] = {
        {S::ReachableViaWiFi, "10.3", true, true, false, false, false},
        {S::ReachableViaWiFi, "11.0", true, true, true, false, false},
        {S::ReachableViaWiFi, "11.0", false, false, false, false, false},
        {S::ReachableViaWWAN, "11.0", true, false, false, true, false},
        {S::NotReachable, "11.0", true, false, false, false, true},
        {S::Unknown, "11.0", true, false, false, false, false},
    };
    // Wi-Fi on 10.3 opens the link; on 11.0 it also exits with code 0. With no link nothing
    // happens. On the mobile network a question is asked, with no network a HUD is shown, and with
    // an unknown status nothing happens.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.system) + " status " + std::to_string(static_cast<int>(c.status)));
        // The check always runs on Wi-Fi; the case's own status is set only after the dialog
        // appears, just before Update is tapped.
        net::Reachability::shared().setNetworkStatus(S::ReachableViaWiFi);
        uit::settle();
        ui::Device::current().setSystemVersion(c.system);
        exits_.clear();
        clearHuds();
        const auto before = ui::Application::shared().openedURLs().size();
        // The link is padded with blanks inside clientFid; without a link the key is left out
        // altogether.
        check(json(upgrade("3.0", c.withLink ? R"(,"clientFid":" )" + std::string(kLink) + " \"" : "")), 6);
        net::Reachability::shared().setNetworkStatus(c.status);
        uit::settle();
        answer("Update");
        EXPECT_EQ(ui::Application::shared().openedURLs().size() - before, c.opens ? 1u : 0u);
        if (c.opens) {
            EXPECT_EQ(ui::Application::shared().openedURLs().back(), kLink) << "blanks removed";
        }
        EXPECT_EQ(exits_, c.exits ? std::vector<int>{0} : std::vector<int>{});
        const auto huds = hudTexts();
        EXPECT_EQ(std::find(huds.begin(), huds.end(), "The network is not available") != huds.end(), c.hud);
        EXPECT_EQ(alert() && alert()->alertTitle() == "You are not on Wi-Fi. Download over the mobile network?", c.question);
        dismiss();
    }
}

TEST_F(PlistSettingsFlowsTest, LogOutEndsTheSessionAndClearsThePasscodeEvenWhenTheServerFails) {
    // A lock passcode is set first, so the logout can be seen clearing it.
    ASSERT_TRUE(veskit::QZAppUtil::setAppLockPasscode("1235"));
    test::ScriptedReply dropped;
    dropped.closeConnection = true;
    server_->on("POST", kLogoutPath, dropped);
    // Section 7, row 0 opens the logout confirmation.
    screen_->tableViewSetting()->userSelectRowAtIndexPath({7, 0});
    uit::settle();
    answer("Log out");
    // The server drops the connection, yet the local logout still happens: the status goes to
    // Login, the session token and the stored password are cleared, and the last user name and id
    // are kept.
    EXPECT_EQ(QZAppStatusStore::current(), QZAppStatus::Login);
    EXPECT_EQ(store().sessionToken(), "");
    EXPECT_FALSE(store().clientPassword());
    EXPECT_EQ(store().userNameLogInLastTime(), std::optional<std::string>("alice"));
    EXPECT_EQ(store().userIdLogInLastTime(), std::optional<std::string>("u7"));
    // The logout request is still sent.
    ASSERT_TRUE(server_->waitForRequests(1));
    // The passcode is cleared asynchronously, so the test waits up to 10 seconds for it to go.
    runUntil([] { return !veskit::QZAppUtil::appLockPasscode(); }, std::chrono::seconds(10));
    EXPECT_FALSE(veskit::QZAppUtil::appLockPasscode()) << "the managed applications' passcode is gone";
    // Exactly one logOut notification is posted.
    EXPECT_EQ(postedCount("logOut"), 1);
}

}  // namespace
