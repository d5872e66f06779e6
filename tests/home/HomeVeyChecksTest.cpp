// The alternative home's server checks (shared with the live home) and its
// notices: the update replies as one table, the token and re-login chain
// against a loopback server, bad replies, the update notice with its "next
// time" that only closes, and the compatibility notice by system version.

#include <gtest/gtest.h>

#include <chrono>

#include "common/DataManager/QZDataManager.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "common/QZAppStatus.h"
#include "controllers/home/QZHomeServerChecks.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/Reachability.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "shell/QZPlaceholderScreens.h"
#include "tests/support/LogCapture.h"
#include "tests/support/UiTestHelpers.h"
#include "utility/uuid/QZGlobalValue.h"
#include "tests/home/HomeVeyFixture.h"
#include "veycontrollers/home/QZHomeVeyViewController.h"

namespace {

using namespace homevey_test;

// The endpoints the loopback server answers; the tests learn what the home sent by counting and
// reading the requests recorded per path.
constexpr const char* kToken = "/user/checkValid";
constexpr const char* kLogin = "/tavrix/ryn/base/rest/login";
constexpr const char* kUpgrade = "/tavrix/ryn/device/rest/clientUpgrade";
constexpr const char* kSkin = "/tavrix/ryn/device/rest/resource";

class HomeVeyChecksTest : public HomeVeyTest {
protected:
    void SetUp() override {
        HomeVeyTest::SetUp();
        // Name, password and push token feed the re-login; the token chain checks the password is
        // absent from the log and, by clearing the push token, that nothing is sent without it.
        store().setClientUserName("alice");
        store().setClientPassword("secret-pw");
        store().setPushToken("push-1");
        // 2.9 is the running version the update replies are compared with: a reply naming 2.10
        // raises the notice, one naming 2.9 does not.
        QZGlobalValue::sharedInstance().setAppVersion("2.9");
        // Answered before show so the skin request that follows a reply without a notice finds a
        // reply; the update table counts these requests.
        server_->on("POST", kSkin, reply(R"({"code":10})"));
        show();
    }
    std::size_t served(const char* path) { return server_->requests(path).size(); }
    // Polls for up to 20 seconds until n requests have reached the path, then drains the main loop
    // so the reply's handling has run before the caller looks.
    void waitServed(const char* path, std::size_t n) {
        ASSERT_TRUE(runUntil([&] { return served(path) >= n; }, 20s)) << path;
        dispatch::mainloop::drain();
    }
    std::shared_ptr<ui::AlertController> alert() { return uit::presentedAlert(*home_); }
    std::vector<std::string> titles() { return uit::alertActionTitles(*home_); }
    // The result of answerAlert is dropped, so a title that is not offered shows up only in the
    // checks that follow.
    void answer(const std::string& title) { (void)uit::answerAlert(*home_, title); }
    // Closes what the home presents without animation and moves the clock half a second, so the
    // next case starts with no alert; a notice offering only "Update" is left open by its case and
    // closed here.
    void dismiss() {
        if (home_->presentedViewController()) home_->dismissViewControllerAnimated(false);
        uit::advance(0.5);
    }
    // A reply handed to the update handler as the request's result.
    void updateReply(const std::string& json) {
        // Builds the request by name and sets its parsed result, then hands it to the update
        // handler with kStyleCheckUpdate, so the reply path runs without a network round trip;
        // settle lets any notice present.
        auto request = QZRequest::requestWithName("checkUpadateRequest");
        ASSERT_TRUE(request);
        const auto parsed = Value::fromJson(json);
        // A table entry whose JSON does not parse fails here with its text shown instead of
        // reaching the handler.
        ASSERT_TRUE(parsed) << json;
        request->setResult(*parsed);
        home_->checks().requestSucceedMethond(*request, QZHomeServerChecks::kStyleCheckUpdate);
        uit::settle();
    }
    bool overlayShown() {
        // Only direct subviews of the home's view are looked at.
        for (const auto& sub : home_->view()->subviews())
            if (std::dynamic_pointer_cast<ui::ProgressOverlay>(sub)) return true;
        return false;
    }
};

TEST_F(HomeVeyChecksTest, UpdateRepliesAsOneTable) {
    // The update check of viewDidLoad went out with an empty body and found no reply to read.
    waitServed(kUpgrade, 1);
    // The load's update check carries the empty JSON object as its body.
    EXPECT_EQ(server_->requests(kUpgrade).at(0).body, "{}");
    EXPECT_EQ(home_->requestStyle(), QZHomeServerChecks::kStyleCheckUpdate);
    // Closes anything the load showed so the table starts with no alert.
    dismiss();

    // Read by row: forceUpgrade 0 with a desc gives "Next time" and "Update" and the desc as
    // message; 1 leaves "Update" alone; 2 adds "update now?" to the title; 7 behaves as 0; without
    // a desc the message is two spaces. A reply naming 2.9, or code 72, shows nothing and asks for
    // the skin; the three unreadable replies do neither.
    const struct {
        const char* reply;
        bool notice;                // else: the skin is asked for (unless unreadable)
        bool skin;
        const char* title;
        std::vector<std::string> actions;
        const char* message;
    } cases[] = {
        {R"({"code":10,"app":{"clientVersionCode":"2.10","forceUpgrade":0,"updateTime":1,"desc":"Faster.","clientFid":"x"}})",
         true, false, "New version found: 2.10", {"Next time", "Update"}, "Faster."},
        {R"({"code":10,"app":{"clientVersionCode":"2.10","forceUpgrade":1,"updateTime":1}})", true, false,
         "New version found: 2.10", {"Update"}, "  "},
        {R"({"code":10,"app":{"clientVersionCode":"2.10","forceUpgrade":2,"updateTime":1}})", true, false,
         "New version found: 2.10, update now?", {"Next time", "Update"}, "  "},
        {R"({"code":10,"app":{"clientVersionCode":"2.10","forceUpgrade":7,"updateTime":1}})", true, false,
         "New version found: 2.10", {"Next time", "Update"}, "  "},
        {R"({"code":10,"app":{"clientVersionCode":"2.9","forceUpgrade":2,"updateTime":1}})", false, true, "", {}, ""},
        {R"({"code":72,"app":{"clientVersionCode":"2.10","forceUpgrade":0,"updateTime":1}})", false, true, "", {}, ""},
        // Unreadable: "forceUpgrade" as a word, no "app", no "code".
        {R"({"code":10,"app":{"clientVersionCode":"2.10","forceUpgrade":"soon","updateTime":1}})", false, false, "", {}, ""},
        {R"({"code":10})", false, false, "", {}, ""},
        {R"({"msg":"x"})", false, false, "", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // Counting from the requests seen so far lets each case check for exactly one more skin
        // request, or none.
        const auto skins = served(kSkin);
        updateReply(c.reply);
        if (c.skin) {
            waitServed(kSkin, skins + 1);
        } else {
            // With no request expected, draining the main loop gives a wrongly sent one its chance
            // to show in the count.
            dispatch::mainloop::drain();
            EXPECT_EQ(served(kSkin), skins);
        }
        // Fatal, since the lines below dereference alert().
        ASSERT_EQ(static_cast<bool>(alert()), c.notice);
        if (!c.notice) continue;
        EXPECT_EQ(alert()->alertTitle(), c.title);
        EXPECT_EQ(alert()->message(), c.message);
        EXPECT_EQ(titles(), c.actions);
        // Only two-action notices offer "Next time"; answering it closes the notice and pushes
        // nothing, so the home stays on top.
        if (c.actions.size() == 2) {
            answer("Next time");  // it only closes
            EXPECT_FALSE(alert());
            EXPECT_EQ(navigation_->topViewController(), home_);
        }
        dismiss();
    }
}

TEST_F(HomeVeyChecksTest, TokenAndReLoginChain) {
    // The log is captured under the test's root so its text can be searched for redacted secrets
    // and the exception line at the end.
    test::LogCapture log(root() / "log");
    std::vector<std::string> failed;
    // The shared int only gives the observer an identity, used to remove it at the end.
    auto owner = std::make_shared<int>(0);
    foundation::NotificationCenter::defaultCenter().addObserver(
        owner, "ReLoginFailed", [&](const foundation::Notification& n) { failed.push_back(n.name); });
    // Cleared first so the wait below sees the dialog flag raised by this reply, not a leftover.
    QZDatabaseOperation::sharedInstance().setIsShowTheError(false);
    // Starts at Home so the unreadable re-login reply can be seen moving the status to Login.
    QZAppStatusStore::set(QZAppStatus::Home);

    // No "deviceId": the dialog only.
    server_->on("POST", kToken, reply(R"({"code":10,"status":{"code":"10","userId":"u8","userName":"bob"}})"));
    home_->requestOfcheckTheTokenValid();
    EXPECT_EQ(home_->requestStyle(), QZHomeServerChecks::kStyleCheckToken);
    waitServed(kToken, 1);
    // A code-10 status without "deviceId" only raises the error dialog: no login request, the
    // token is not marked right, and the stored user id stays u7 instead of the reply's u8.
    EXPECT_TRUE(runUntil([] { return QZDatabaseOperation::sharedInstance().isShowTheError(); }, 5s));
    EXPECT_EQ(served(kLogin), 0u);
    EXPECT_FALSE(home_->isRightToken());
    EXPECT_EQ(store().clientUserId(), "u7");
    // The request body carries the token and company code the fixture stored.
    const auto body = Value::fromJson(server_->requests(kToken).at(0).body);
    EXPECT_EQ((*body)["token"].stringValue(), "token-1");
    EXPECT_EQ((*body)["companyCode"].stringValue(), "ACME");
    QZDatabaseOperation::sharedInstance().setIsShowTheError(false);

    // Code 10 with an empty name: stored as it is.
    server_->on("POST", kToken, reply(R"({"code":10,"status":{"code":"10","userId":"u8","deviceId":"d1","userName":""}})"));
    home_->requestOfcheckTheTokenValid();
    waitServed(kToken, 2);
    // With deviceId present the reply is accepted even with an empty user name, which replaces the
    // stored "alice" with "".
    EXPECT_TRUE(runUntil([&] { return home_->isRightToken(); }, 5s));
    EXPECT_EQ(store().clientUserId(), "u8");
    EXPECT_EQ(store().clientUserName(), "");
    // Restored so the steps below start from the fixture's name.
    store().setClientUserName("alice");

    // Code 11: the re-login at once, under an overlay; accepted, its fields are stored.
    auto slow = reply(R"({"code":10,"status":{"code":"10","token":"t2","userID":"u9","deviceId":"d2","userName":"alice"}})");
    // The 300 ms delay holds the login reply back long enough for the overlay to be seen first.
    slow.delay = 300ms;
    server_->on("POST", kLogin, slow);
    // Status code "11" sends the re-login at once and switches the request style to kStyleReLogin.
    server_->on("POST", kToken, reply(R"({"code":10,"status":{"code":"11","userId":"u8","deviceId":"d1","userName":"a"}})"));
    home_->requestOfcheckTheTokenValid();
    waitServed(kToken, 3);
    EXPECT_TRUE(runUntil([&] { return overlayShown(); }, 5s));
    EXPECT_EQ(home_->requestStyle(), QZHomeServerChecks::kStyleReLogin);
    waitServed(kLogin, 1);
    // The accepted re-login stores its token t2 and its device id d2.
    EXPECT_TRUE(runUntil([&] { return store().sessionToken() == "t2"; }, 10s));
    // The clock moves a second so the fade ends before the overlay's absence is checked.
    uit::advance(1.0);  // the overlay fades
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(store().deviceId(), "d2");
    EXPECT_TRUE(failed.empty());
    // The bodies reach the log redacted.
    EXPECT_EQ(log.text().find("token-1"), std::string::npos);
    EXPECT_EQ(log.text().find("secret-pw"), std::string::npos);

    // Refused: "ReLoginFailed".
    server_->on("POST", kLogin, reply(R"({"code":10,"status":{"code":"12"}})"));
    home_->requestOfReLogin();
    waitServed(kLogin, 2);
    EXPECT_TRUE(runUntil([&] { return failed.size() == 1; }, 5s));

    // Unreadable ("status" a list): application status 1 and the dialog, no notification.
    server_->on("POST", kLogin, reply(R"({"code":10,"status":["10"]})"));
    home_->requestOfReLogin();
    waitServed(kLogin, 3);
    EXPECT_TRUE(runUntil([] { return QZAppStatusStore::current() == QZAppStatus::Login; }, 5s));
    EXPECT_TRUE(QZDatabaseOperation::sharedInstance().isShowTheError());
    EXPECT_EQ(failed.size(), 1u);
    QZDatabaseOperation::sharedInstance().setIsShowTheError(false);

    // No push token: nothing is sent and the overlay goes again.
    store().setPushToken(std::nullopt);
    home_->requestOfReLogin();
    uit::settle();
    EXPECT_EQ(served(kLogin), 3u);
    uit::advance(1.0);
    EXPECT_FALSE(overlayShown());
    EXPECT_NE(log.text().find("checkTokenException: "), std::string::npos);
    // Removed through the same owner so the lambda, which refers to the local vector, is not
    // called after the test.
    foundation::NotificationCenter::defaultCenter().removeObserver(owner.get());
}

// The token check goes with whatever token is stored, the empty one and none
// at all included; only a missing company code keeps it back.
TEST_F(HomeVeyChecksTest, TheTokenCheckSendsWhateverTokenIsStored) {
    test::LogCapture log(root() / "log");
    server_->on("POST", kToken,
                reply(R"({"code":10,"status":{"code":"10","userId":"u7","deviceId":"d1","userName":"alice"}})"));
    // stored is the token put in the store, or nullopt to delete it; sent is the token expected in
    // the body.
    const struct {
        const char* name;
        std::optional<std::string> stored;  // nothing: no token stored at all
        const char* sent;
    } cases[] = {{"a token", "token-2", "token-2"}, {"the empty token", "", ""}, {"no token", std::nullopt, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // deleteSessionToken covers the no-token case, where the body still carries the empty
        // string.
        if (c.stored)
            store().setSessionToken(*c.stored);
        else
            store().deleteSessionToken();
        const auto before = served(kToken);
        home_->requestOfcheckTheTokenValid();
        waitServed(kToken, before + 1);
        // Index before picks this case's request, the one added since the count was taken.
        const auto body = Value::fromJson(server_->requests(kToken).at(before).body);
        ASSERT_TRUE(body);
        EXPECT_TRUE((*body)["token"].isString());
        EXPECT_EQ((*body)["token"].stringValue(), c.sent);
        EXPECT_EQ((*body)["companyCode"].stringValue(), "ACME");
        EXPECT_TRUE(runUntil([&] { return home_->isRightToken(); }, 5s)) << "the reply is handled as any other";
    }
    // None of the three accepted replies led to a login request.
    EXPECT_EQ(served(kLogin), 0u);

    // No company code: nothing is sent, the log says why.
    store().setLoginCompanyCode(std::nullopt);
    const auto before = served(kToken);
    home_->requestOfcheckTheTokenValid();
    uit::settle();
    // The last case left the flag true, so reading false shows the call clears it even when it
    // then sends nothing.
    EXPECT_FALSE(home_->isRightToken());
    EXPECT_EQ(served(kToken), before);
    EXPECT_NE(log.text().find("checkTokenException: no company code"), std::string::npos);
}

TEST_F(HomeVeyChecksTest, TheUpdateActionAndTheCompatibilityNotice) {
    // Waits for the load's update check and closes whatever it showed, so the alerts below are the
    // only ones.
    waitServed(kUpgrade, 1);
    dismiss();
    const std::string link = "itms-services://?action=download-manifest&url=https://files.example/portal.plist";
    // Lets itms-services open; the exit handler records exit codes instead of ending the test
    // process.
    ui::Application::shared().setCanOpenScheme("itms-services");
    std::vector<int> exits;
    ui::Application::shared().setExitHandler([&](int code) { exits.push_back(code); });
    auto& net = net::Reachability::shared();
    net.startMonitoring();
    // Wi-Fi is the network state the update action is taken under.
    net.setNetworkStatus(net::ReachabilityStatus::ReachableViaWiFi);
    uit::settle();

    // Wi-Fi: the link opens, and from 11.0 on the process ends; a link without
    // "plist" opens nothing and ends nothing.
    const struct {
        const char* system;
        std::string link;
        bool opens, exits;
    } cases[] = {{"11.0", link, true, true}, {"10.3", link, true, false}, {"12.0", "https://files.example/portal.ipa", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.system + std::string(" ") + c.link);
        ui::Device::current().setSystemVersion(c.system);
        exits.clear();
        const auto before = ui::Application::shared().openedURLs().size();
        // A forced notice carrying the case's link as clientPath; answering "Update" takes the
        // action at once.
        home_->popAlertViewController({{"content", Value("New")}, {"forceUpgrade", Value("YES")}, {"clientPath", Value(c.link)}});
        answer("Update");
        EXPECT_EQ(ui::Application::shared().openedURLs().size() - before, c.opens ? 1u : 0u);
        EXPECT_EQ(exits, c.exits ? std::vector<int>{0} : std::vector<int>{});
    }

    // The compatibility notice: never below 13 (the flag stays NO); from 13
    // on not at the first check, then on every check while an old engine lives.
    QZDataManager::shareInstance().setAppDicArray({Value::dict({{"engineVersion", "2.1.2.512"}})});
    // The engine record set above is what lets the notice appear; the third check passes show
    // false and sees nothing though the flag is already set.
    const struct {
        const char* system;
        bool show;
        bool shown;
        bool flagAfter;
    } checks[] = {{"12.0", true, false, false}, {"13.0", true, false, true}, {"13.0", false, false, true},
                  {"13.0", true, true, true}, {"13.0", true, true, true}};
    for (const auto& c : checks) {
        SCOPED_TRACE(c.system);
        ui::Device::current().setSystemVersion(c.system);
        home_->presentUpdateAppsInformation(c.show);
        uit::settle();
        EXPECT_EQ(static_cast<bool>(alert()), c.shown);
        EXPECT_EQ(QZLocalPersistenceUtil::boolForKey("updateNotFirstLaunchnedTh"), c.flagAfter);
        if (alert()) dismiss();
    }
    home_->presentUpdateAppsInformation(true);
    uit::settle();
    EXPECT_EQ(alert()->alertTitle(), "Compatibility notes for iOS 13");
    // OK on the notice leads to the application centre, on top once the clock has moved a second.
    answer("OK");
    uit::advance(1.0);
    auto top = navigation_->topViewController();
    ASSERT_TRUE(top);
    const ui::ViewController& shown = *top;
    EXPECT_EQ(ui::ClassRegistry::shared().nameOf(typeid(shown)), "QZAPPCenterVeyViewController");
}

}  // namespace
