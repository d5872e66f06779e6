// Log out from both settings lists against a loopback server: cancel changes
// nothing; confirming sends the logout signed with the ending session, ends
// the session on the device at once (the last user kept) and posts "logOut";
// without a network it logs out all the same, silently; odd replies leave the
// user logged out.

#include <gtest/gtest.h>

#include "common/IOC/IOCInstanceLoader.h"
#include "controllers/setting/settingMainVC/QZMainSettingsViewController.h"
#include "controllers/setting/settingMainVC/QZMainSettingsVeyViewController.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/net/Reachability.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "tests/session/SessionFixture.h"

namespace {

using namespace session_test;
using requests_test::json;

// The logout endpoint the loopback server answers and records.
constexpr const char* kLogoutPath = "/tavrix/ryn/base/rest/logout";

// Each test runs once per list class named by the parameter.
class SettingsLogOutTest : public SessionFixture, public testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        ioc::registerClasses();
        signIn();
        // The screen is made by name and cast to the shared list base. A name that is unregistered
        // or of another type gives null, and the ASSERT stops the test.
        screen_ = std::dynamic_pointer_cast<QZSettingsListViewController>(ui::ClassRegistry::shared().create(GetParam()));
        ASSERT_TRUE(screen_);
        window_->setRootViewController(std::make_shared<ui::NavigationController>(screen_));
        test::uitest::settle();
    }

    // Taps the log-out row; the confirmation on screen.
    std::shared_ptr<ui::AlertController> askToLogOut() {
        auto table = screen_->tableViewSetting();
        // In these lists the log-out row is section 4.
        table->userSelectRowAtIndexPath({4, 0});
        test::uitest::settle();
        return std::dynamic_pointer_cast<ui::AlertController>(screen_->presentedViewController());
    }
    // Action 0 is Cancel and action 1 is Log out, as CancelChangesNothing checks.
    void answer(const std::shared_ptr<ui::AlertController>& alert, std::size_t action) {
        alert->tapAction(alert->actions()[action]);
        advance(std::chrono::seconds(1));  // the dismissal, then the handler
    }

    // Logged out means Login status, an empty token and no password. The last user's name and id
    // ("alice", "u7") are kept, and exactly one "logOut" is posted.
    void expectLoggedOut() {
        auto& s = store();
        EXPECT_EQ(QZAppStatusStore::current(), QZAppStatus::Login);
        EXPECT_EQ(s.sessionToken(), "");
        EXPECT_FALSE(s.clientPassword());
        EXPECT_EQ(s.userNameLogInLastTime(), std::optional<std::string>("alice"));
        EXPECT_EQ(s.userIdLogInLastTime(), std::optional<std::string>("u7"));
        EXPECT_EQ(s.clientUserName(), std::optional<std::string>("alice"));
        EXPECT_EQ(s.clientUserId(), std::optional<std::string>("u7"));
        EXPECT_EQ(postedCount("logOut"), 1);
    }

    std::shared_ptr<QZSettingsListViewController> screen_;
};

TEST_P(SettingsLogOutTest, CancelChangesNothing) {
    server_->on("POST", kLogoutPath, json(R"({"code":10})"));
    auto alert = askToLogOut();
    ASSERT_TRUE(alert);
    ASSERT_TRUE(alert->attributedTitle());
    EXPECT_EQ(alert->attributedTitle()->string(), "Log out of this account?");
    // The title's first attributes carry a 16-point font.
    EXPECT_EQ(alert->attributedTitle()->attributesAt(0).font->size, 16);
    ASSERT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(alert->actions()[0]->title(), "Cancel");
    EXPECT_EQ(alert->actions()[1]->title(), "Log out");
    answer(alert, 0);
    // After Cancel the app stays on Home with the same token and password, and no request is sent.
    EXPECT_EQ(QZAppStatusStore::current(), QZAppStatus::Home);
    EXPECT_EQ(store().sessionToken(), kToken);
    EXPECT_EQ(store().clientPassword(), std::optional<std::string>("secret-pw"));
    EXPECT_EQ(postedCount("logOut"), 0);
    EXPECT_TRUE(server_->requests(kLogoutPath).empty());
}

TEST_P(SettingsLogOutTest, ConfirmSignsWithTheEndingSessionAndEndsItAtOnce) {
    server_->on("POST", kLogoutPath, json(R"({"code":10})"));
    answer(askToLogOut(), 1);
    expectLoggedOut();  // before the server answered
    ASSERT_TRUE(server_->waitForRequests(1));
    const auto request = only(kLogoutPath);
    // The logout is sent with an empty JSON object as its body.
    EXPECT_EQ(request.body, "{}");
    const auto record = test::authorizationRecord(request);
    // rfind(..., 0) == 0 holds only when the record begins with "u7|iOS|".
    EXPECT_EQ(record.rfind("u7|iOS|", 0), 0u) << record;
    EXPECT_NE(record.find(std::string("|") + kToken + "|"), std::string::npos) << "signed with the ended session";
    // The condition is never true, so this simply waits the full 200 ms for the reply.
    runUntil([] { return false; }, std::chrono::milliseconds(200));  // the reply arrives and changes nothing
    expectLoggedOut();
    EXPECT_TRUE(hudTexts().empty());
}

TEST_P(SettingsLogOutTest, WithoutANetworkTheUserIsLoggedOutSilently) {
    // Marking the network unreachable and dropping the server means no reply can come.
    net::Reachability::shared().startMonitoring();
    net::Reachability::shared().setNetworkStatus(net::ReachabilityStatus::NotReachable);
    server_.reset();  // nobody answers
    answer(askToLogOut(), 1);
    expectLoggedOut();
    runUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_TRUE(hudTexts().empty());
    // Nothing is presented over the root, so no error alert appears.
    EXPECT_EQ(window_->rootViewController()->presentedViewController(), nullptr);
}

// With no client user name, the last name is cleared even though "bob" was stored, while the last
// id stays "u7".
TEST_P(SettingsLogOutTest, WithoutAUserNameTheLastNameIsNone) {
    server_->on("POST", kLogoutPath, json(R"({"code":10})"));
    store().setUserNameLogInLastTime(std::string("bob"));
    store().setClientUserName(std::nullopt);
    answer(askToLogOut(), 1);
    EXPECT_EQ(QZAppStatusStore::current(), QZAppStatus::Login);
    EXPECT_FALSE(store().userNameLogInLastTime());
    EXPECT_EQ(store().userIdLogInLastTime(), std::optional<std::string>("u7"));
    EXPECT_EQ(postedCount("logOut"), 1);
}

TEST_P(SettingsLogOutTest, OddRepliesEndNoWorse) {
    // An erase order without a token (the device is erased, no token stored),
    // one whose token is no text, and a reply that is no JSON.
    const char* replies[] = {R"({"code":93})", R"({"code":93,"token":7})", "<html>not json</html>"};
    for (const char* body : replies) {
        SCOPED_TRACE(body);
        // Each round signs in again, because the previous round logged out.
        signIn();
        server_->on("POST", kLogoutPath, json(body));
        // The earlier count lets waitForRequests wait for exactly one more logout.
        const auto before = server_->requests(kLogoutPath).size();
        answer(askToLogOut(), 1);
        ASSERT_TRUE(server_->waitForRequests(before + 1));
        runUntil([] { return false; }, std::chrono::milliseconds(300));
        EXPECT_EQ(store().sessionToken(), "");
        EXPECT_FALSE(store().clientPassword());
        EXPECT_EQ(QZAppStatusStore::current(), QZAppStatus::Login);
        // This requires at least one "logOut", not exactly one.
        EXPECT_GE(postedCount("logOut"), 1);
        clearAlerts();
    }
}

// Runs every test above against both list classes.
INSTANTIATE_TEST_SUITE_P(BothLists, SettingsLogOutTest,
                         testing::Values("QZMainSettingsViewController", "QZMainSettingsVeyViewController"));

}  // namespace
