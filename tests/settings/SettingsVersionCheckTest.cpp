// The version row's check of both settings lists against a loopback server:
// the reply's dialogs (up to date, also for code 10 without a readable "app",
// a newer client optional or forced, refused with the code, a failure, and
// the replies without a code taken as failures), the overlay over the list, and the update action by network and
// system version, where an install link that cannot be opened keeps the
// portal running with the failure dialog.

#include <gtest/gtest.h>

#include <limits>

#include "common/IOC/IOCInstanceLoader.h"
#include "controllers/setting/settingMainVC/QZMainSettingsViewController.h"
#include "controllers/setting/settingMainVC/QZMainSettingsVeyViewController.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/net/Reachability.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "tests/session/SessionFixture.h"
#include "utility/clientUpdate/QZClientUpdateCheck.h"
#include "utility/uuid/QZGlobalValue.h"
#include "view/alert/QZAlertView.h"

namespace {

using namespace session_test;
using foundation::Value;
using requests_test::json;
namespace uit = test::uitest;

// Every check posts to this path, and the server's requests are counted by it.
constexpr const char* kPath = "/tavrix/ryn/device/rest/clientUpgrade";
// An install link with the itms-services scheme. The update test marks that scheme as openable.
constexpr const char* kLink = "itms-services://?action=download-manifest&url=https://files.example/portal.plist";

// A reply of code 10 for the client `version` with the further members of "app".
std::string upgrade(const std::string& version, const std::string& more = "") {
    // The text in `more` is pasted straight after "forceUpgrade":0 inside "app". A later
    // "forceUpgrade" in it therefore repeats the key, and the forced cases expect the later value
    // to count. For example, upgrade("2.4") gives
    // {"code":10,"msg":"ok","app":{"clientVersionCode":"2.4","updateTime":1765000000000,"forceUpgrade":0}}.
    return R"({"code":10,"msg":"ok","app":{"clientVersionCode":")" + version +
           R"(","updateTime":1765000000000,"forceUpgrade":0)" + more + "}}";
}

// The parameter is the registry name of the list class. Both names must create a
// QZSettingsListViewController, and the cast below is asserted.
class SettingsVersionCheckTest : public SessionFixture, public testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        ioc::registerClasses();
        signIn();
        // Every reply is compared with 2.3.9. So 2.3.10, 2.4 and 3.0.0 count as newer and 2.3.9
        // does not.
        QZGlobalValue::sharedInstance().setAppVersion("2.3.9");
        screen_ = std::dynamic_pointer_cast<QZSettingsListViewController>(ui::ClassRegistry::shared().create(GetParam()));
        ASSERT_TRUE(screen_);
        // The screen becomes the root of a navigation controller in the window, so its alerts, the
        // refusal on the root controller and the overlay all attach to a live hierarchy.
        window_->setRootViewController(std::make_shared<ui::NavigationController>(screen_));
        uit::settle();
        // Exits are recorded instead of ending the process, so a test can see the update path end
        // the portal with code 0.
        ui::Application::shared().setExitHandler([this](int code) { exits_.push_back(code); });
        // setNetwork changes the monitored status later, before a dialog is answered.
        net::Reachability::shared().startMonitoring();
    }

    // Returns only a system alert presented by the screen itself, or null for anything else.
    std::shared_ptr<ui::AlertController> alert() {
        return std::dynamic_pointer_cast<ui::AlertController>(screen_->presentedViewController());
    }
    // Returns the first QZAlertView in the window, the kind the main list uses to say the app is
    // up to date.
    std::shared_ptr<QZAlertView> ownAlert() {
        auto all = uit::findAll<QZAlertView>(window_);
        return all.empty() ? nullptr : all.front();
    }
    std::vector<std::string> titles() { return uit::alertActionTitles(*screen_); }
    void answer(const std::string& title) {
        // The button title goes into the failure message, so a missing dialog shows which answer
        // was expected.
        ASSERT_TRUE(alert()) << title;
        uit::answerAlert(*screen_, title, 1);
    }
    // Taps the version row with `reply` on the server; runs until a dialog shows.
    void check(test::ScriptedReply reply) {
        server_->on("POST", kPath, reply);
        // Section 3, row 2 is the version row. Selecting it starts the check and sets requestStyle
        // to 3, which marks the check as the screen's current request.
        screen_->tableViewSetting()->userSelectRowAtIndexPath({3, 2});
        EXPECT_EQ(screen_->requestStyle(), 3);
        EXPECT_FALSE(uit::findAll<ui::ProgressOverlay>(screen_->view()).empty()) << "the overlay over the list";
        // Any of three dialogs ends the wait: the screen's system alert, its own alert, or an
        // alert presented by the root navigation controller, where the refusal shows.
        const auto dialog = [&] {
            return alert() || ownAlert() || std::dynamic_pointer_cast<ui::AlertController>(
                                                 window_->rootViewController()->presentedViewController());
        };
        EXPECT_TRUE(runUntil(dialog, std::chrono::seconds(30)));
        uit::advance(1);
    }
    // The system alert is dismissed first and the own alert last, because dismissing the own alert
    // may bring up the next queued one.
    void dismissAll() {
        if (auto a = alert()) {
            a->dismissViewControllerAnimated(false);
            uit::settle();
        }
        if (auto own = ownAlert()) own->dismiss();  // the next queued alert may show
    }
    void setNetwork(net::ReachabilityStatus status) {
        net::Reachability::shared().setNetworkStatus(status);
        uit::settle();
    }

    // The alternative list says "up to date" in a system alert without title.
    bool alternative() const { return std::string(GetParam()) == "QZMainSettingsVeyViewController"; }

    std::shared_ptr<QZSettingsListViewController> screen_;
    std::vector<int> exits_;
};

// When a case has no title, the app is up to date. The main list then shows its own alert with an
// empty title and "Got it", while the alternative list shows a system alert with no title, the
// same message and "Got it". The first reply has a newer forced version under a code other than 10
// and still reads as up to date. A forceUpgrade of 1 leaves only "Update". A value of 2 adds the
// question to the title. A missing or empty desc gives a two-space message. A reply with no code,
// or one that is not JSON, gives the failure alert.
TEST_P(SettingsVersionCheckTest, RepliesGiveTheirDialogs) {
    const std::string failure = "Could not check for updates. Please try again later.";
    const struct {
        const char* name;
        std::string body;
        const char* title;  // of the system alert; nullptr: the own alert "up to date"
        const char* message;
        std::vector<std::string> actions;
    } cases[] = {
        {"72", R"({"code":72,"app":{"clientVersionCode":"9.9.9","forceUpgrade":1}})", nullptr, "", {}},
        {"not newer", upgrade("2.3.9", R"(,"desc":"x","clientFid":")" + std::string(kLink) + "\""),
         "You are using the latest version", "", {"Got it"}},
        {"2.3.10 is newer", upgrade("2.3.10", R"(,"desc":"Faster.")"), "New version found: 2.3.10", "Faster.",
         {"Next time", "Update"}},
        {"forced", upgrade("2.4", R"(,"desc":"Faster.","forceUpgrade":1)"), "New version found: 2.4", "Faster.",
         {"Update"}},
        {"forced, not newer", upgrade("2.3.9", R"(,"forceUpgrade":1)"), "You are using the latest version", "",
         {"Got it"}},
        {"optional with question", upgrade("3.0.0", R"(,"desc":"New look.","forceUpgrade":2)"),
         "New version found: 3.0.0, update now?", "New look.", {"Next time", "Update"}},
        {"no desc", upgrade("3.0.0"), "New version found: 3.0.0", "  ", {"Next time", "Update"}},
        {"empty desc", upgrade("3.0.0", R"(,"desc":"")"), "New version found: 3.0.0", "  ", {"Next time", "Update"}},
        {"no code", R"({"msg":"ok","app":{"clientVersionCode":"3.0.0","updateTime":1,"forceUpgrade":0}})",
         failure.c_str(), "", {"Got it"}},
        // Code 10 without a readable "app": nothing newer, up to date.
        {"no app", R"({"code":10,"msg":"ok"})", nullptr, "", {}},
        {"app null", R"({"code":10,"app":null})", nullptr, "", {}},
        {"app without forceUpgrade", R"({"code":10,"app":{"clientVersionCode":"3.0.0","updateTime":1}})", nullptr,
         "", {}},
        {"app without updateTime", R"({"code":10,"app":{"clientVersionCode":"3.0.0","forceUpgrade":1}})", nullptr,
         "", {}},
        {"app not a dictionary", R"({"code":10,"app":"3.0.0"})", nullptr, "", {}},
        {"not JSON", "<html>busy</html>", failure.c_str(), "", {"Got it"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case scripts a new reply on the same path before tapping the row.
        check(json(c.body));
        if (!c.title && alternative()) {
            ASSERT_TRUE(alert());
            EXPECT_FALSE(alert()->alertTitle());
            EXPECT_EQ(alert()->message().value_or(""), "You are using the latest version");
            EXPECT_EQ(titles(), std::vector<std::string>{"Got it"});
            EXPECT_FALSE(ownAlert());
        } else if (!c.title) {
            auto own = ownAlert();
            ASSERT_TRUE(own);
            EXPECT_EQ(own->title(), "");
            EXPECT_EQ(own->message(), "You are using the latest version");
            EXPECT_EQ(own->otherButtonTitle(), std::optional<std::string>("Got it"));
            EXPECT_FALSE(alert());
        } else {
            ASSERT_TRUE(alert());
            EXPECT_EQ(alert()->alertTitle(), c.title);
            EXPECT_EQ(alert()->message().value_or(""), c.message);
            EXPECT_EQ(titles(), c.actions);
        }
        EXPECT_TRUE(uit::findAll<ui::ProgressOverlay>(screen_->view()).empty()) << "the overlay is hidden";
        // Without this, alert() and ownAlert() would still find the last case's dialog.
        dismissAll();
    }
    // One request per case, so no case was retried or skipped.
    EXPECT_EQ(server_->requests(kPath).size(), std::size(cases));
    // Only the first two characters are compared, and they must be an empty JSON object.
    EXPECT_EQ(server_->requests(kPath).front().body.substr(0, 2), "{}") << "an empty JSON body";
}

// A refusal with code 99 shows the code in an alert on the root controller rather than the screen.
// A dropped connection gives the failure alert on the screen. A reply that arrives while
// requestStyle is 0 brings no dialog.
TEST_P(SettingsVersionCheckTest, RefusalShowsTheCodeAndTransportFailureTheFailureDialog) {
    check(json(R"({"code":99,"msg":"no"})"));
    auto refusal = std::dynamic_pointer_cast<ui::AlertController>(window_->rootViewController()->presentedViewController());
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->message().value_or(""), "The update check was refused(99)");
    // Tapping the only action closes the refusal before the next check.
    refusal->tapAction(refusal->actions().front());
    uit::advance(1);

    test::ScriptedReply dropped;
    // The server closes the connection without sending a reply.
    dropped.closeConnection = true;
    check(dropped);
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->alertTitle(), "Could not check for updates. Please try again later.");
    EXPECT_EQ(titles(), (std::vector<std::string>{"Got it"}));
    EXPECT_TRUE(uit::findAll<ui::ProgressOverlay>(screen_->view()).empty());

    // A reply after the screen started another kind of request is not its own.
    dismissAll();
    screen_->setRequestStyle(0);
    server_->on("POST", kPath, json(upgrade("3.0.0")));
    auto request = QZRequest::requestWithName("checkUpadateRequest");
    ASSERT_TRUE(request);
    // The screen's own success and failure methods receive this reply, just as they would after a
    // tap.
    request->setDelegate(screen_, &QZSettingsListViewController::requestSuccessMS,
                         &QZSettingsListViewController::requestFailedMS);
    request->start();
    // The third request follows the refusal and the dropped check.
    EXPECT_TRUE(runUntil([&] { return server_->requests(kPath).size() == 3; }, std::chrono::seconds(30)));
    // Two seconds give the reply time to be handled before checking that no alert came of it.
    uit::advance(2);
    EXPECT_FALSE(alert());
}

TEST_P(SettingsVersionCheckTest, OddRepliesDoNotCrash) {
    // The last body carries a desc of 1 << 20 = 1,048,576 characters. The others have a version
    // that is not a number, no version at all, and a forceUpgrade given as the string "2". Each
    // only has to end in some dialog.
    const std::string big(1 << 20, 'x');
    for (const std::string& body : {upgrade("abc"), std::string(R"({"code":10,"app":{"updateTime":1,"forceUpgrade":0}})"),
                                    std::string(R"({"code":10,"app":{"clientVersionCode":"3.0","updateTime":1,"forceUpgrade":"2"}})"),
                                    upgrade("3.0.0", R"(,"desc":")" + big + "\"")}) {
        check(json(body));
        EXPECT_TRUE(alert() || ownAlert());
        dismissAll();
    }
}

TEST_P(SettingsVersionCheckTest, UpdateActionByNetworkAndSystem) {
    using S = net::ReachabilityStatus;
    // With itms-services openable, the outcome depends only on the network, the system version and
    // whether the reply had a link.
    ui::Application::shared().setCanOpenScheme("itms-services");
    const struct {
        S status;
        const char* system;
        bool withLink;
        // On Wi-Fi with a link, the link opens, and from system 11.0 the portal also exits with 0.
        // Without a link, the failure alert shows. On mobile data, a question is asked first. With
        // no network, a HUD message shows. With an unknown status, nothing happens.
        bool opens, exits, question, hud, failure;
    } cases[] = {
        {S::ReachableViaWiFi, "10.3", true, true, false, false, false, false},
        {S::ReachableViaWiFi, "11.0", true, true, true, false, false, false},
        {S::ReachableViaWiFi, "11.0", false, false, false, false, false, true},
        {S::ReachableViaWWAN, "11.0", true, false, false, true, false, false},
        {S::NotReachable, "11.0", true, false, false, false, true, false},
        {S::Unknown, "11.0", true, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.system) + " status " + std::to_string(static_cast<int>(c.status)) +
                     (c.withLink ? " link" : " no link"));
        // The check always runs on Wi-Fi. The status changes after the dialog shows and before the
        // tap, so the action reads the network at the moment of the tap.
        setNetwork(S::ReachableViaWiFi);  // the check reaches the server; the network changes before the answer
        ui::Device::current().setSystemVersion(c.system);
        exits_.clear();
        // Earlier HUDs are cleared, so only this case's message is found.
        clearHuds();
        // Opened URLs are counted from here, so each case sees only its own.
        const auto before = ui::Application::shared().openedURLs().size();
        check(json(upgrade("3.0.0", c.withLink ? R"(,"clientFid":")" + std::string(kLink) + "\"" : "")));
        setNetwork(c.status);
        answer("Update");
        EXPECT_EQ(ui::Application::shared().openedURLs().size() - before, c.opens ? 1u : 0u);
        EXPECT_EQ(exits_, c.exits ? std::vector<int>{0} : std::vector<int>{});
        const auto huds = hudTexts();
        EXPECT_EQ(std::find(huds.begin(), huds.end(), "The network is not available") != huds.end(), c.hud);
        EXPECT_EQ(alert() && alert()->alertTitle() == "You are not on Wi-Fi. Download over the mobile network?",
                  c.question);
        EXPECT_EQ(alert() && alert()->alertTitle() == "Could not check for updates. Please try again later.", c.failure);
        if (c.question) {
            answer("Cancel");
            EXPECT_EQ(ui::Application::shared().openedURLs().size(), before) << "cancel opens nothing";
            EXPECT_TRUE(exits_.empty());
        }
        dismissAll();
    }

    // Mobile data, confirmed: the link opens and the portal ends.
    setNetwork(S::ReachableViaWWAN);
    exits_.clear();
    check(json(upgrade("3.0.0", R"(,"clientFid":")" + std::string(kLink) + "\"")));
    answer("Update");
    answer("OK");
    EXPECT_EQ(ui::Application::shared().openedURLs().back(), kLink);
    EXPECT_EQ(exits_, std::vector<int>{0});

    // On Wi-Fi a query after "plist" goes to the system escaped.
    setNetwork(S::ReachableViaWiFi);
    check(json(upgrade("3.0.0", R"(,"clientFid":")" + std::string(kLink) + "?a=1&b=2\"")));
    answer("Update");
    // Only the query is percent-encoded: "?" becomes %3F, "=" becomes %3D and "&" becomes %26. The
    // part up to "plist" stays as it is.
    EXPECT_EQ(ui::Application::shared().openedURLs().back(), std::string(kLink) + "%3Fa%3D1%26b%3D2");
}

INSTANTIATE_TEST_SUITE_P(BothLists, SettingsVersionCheckTest,
                         testing::Values("QZMainSettingsViewController", "QZMainSettingsVeyViewController"));

// Tests processDataResponseOfCheckUpdate directly through its hooks, with no server and no screen.
class VersionCheckReplyTest : public test::LumenhallTest {};

// A code without a 64-bit integer value makes the reply unreadable: the
// check failed. A forceUpgrade without one makes "app" unreadable: up to
// date. Nothing is offered either way.
TEST_F(VersionCheckReplyTest, NumbersOutOfRangeFailTheCheckOrReadAsUpToDate) {
    QZGlobalValue::sharedInstance().setAppVersion("2.3.9");
    // A 64-bit integer holds at most about 9.22e18. So 1e19, -1e19 and 9.3e18 are out of range,
    // just like NaN and -inf, while 10, 10.0 and "10" all read as 10.
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const struct {
        Value number;
        bool readable;
    } cases[] = {
        {Value(1e19), false}, {Value(-1e19), false}, {Value(9.3e18), false}, {Value(nan), false},
        {Value(-inf), false}, {Value(10), true},     {Value(10.0), true},    {Value("10"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(foundation::describe(c.number));
        const auto app = [](const Value& force) {
            return Value::dict({{"clientVersionCode", Value("3.0.0")}, {"updateTime", Value(1)}, {"forceUpgrade", force}});
        };
        const struct {
            Value reply;
            bool unreadableFails;  // else: up to date
        } replies[] = {{Value::dict({{"code", c.number}, {"app", app(Value(0))}}), true},
                       {Value::dict({{"code", Value(10)}, {"app", app(c.number)}}), false}};
        for (const auto& [reply, unreadableFails] : replies) {
            int failed = 0, upToDate = 0;
            std::vector<Value::Dictionary> offers;
            QZClientUpdateCheckHooks hooks;
            hooks.failed = [&] { ++failed; };
            hooks.upToDate = [&] { ++upToDate; };
            hooks.offer = [&](const Value::Dictionary& notice) { offers.push_back(notice); };
            QZClientUpdateCheck::processDataResponseOfCheckUpdate(reply, hooks);
            // For an unreadable number, exactly one of failed and upToDate fires, depending on
            // where the number stood. A readable number gives exactly one offer.
            EXPECT_EQ(failed, !c.readable && unreadableFails ? 1 : 0) << foundation::describe(reply);
            EXPECT_EQ(upToDate, !c.readable && !unreadableFails ? 1 : 0) << foundation::describe(reply);
            ASSERT_EQ(offers.size(), c.readable ? 1u : 0u) << foundation::describe(reply);
            if (c.readable) {
                // The offer's content names the newer version, 3.0.0.
                EXPECT_EQ(offers[0].at("content"), Value("New version found: 3.0.0"));
            }
        }
    }
}

}  // namespace
