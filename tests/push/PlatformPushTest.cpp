// The stand-in platform's push side: APNS and VoIP registration with tokens,
// payload delivery into the application delegate, legacy local notices, and
// the user-notification centre with authorisation, immediate notices and the
// opened-notice callback.

#include <gtest/gtest.h>

#include "platform/dispatch/Queue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/system/PushRegistry.h"
#include "platform/system/RemoteNotifications.h"
#include "platform/system/UserNotificationCenter.h"
#include "platform/ui/Application.h"
#include "tests/support/LumenhallTest.h"

namespace push_test {
namespace {

using foundation::Value;

// Records every callback the platform makes, in order of arrival. Completions are called at once,
// and willPresentNotification always answers with the alert option.
struct AppDelegate : sys::ApplicationPushDelegate, sys::PushRegistryDelegate, sys::UserNotificationCenterDelegate {
    std::vector<foundation::Data> tokens;
    std::vector<std::string> failures;
    std::vector<Value> remote;
    std::vector<std::string> local;
    // Optional, so that "never called" can be told apart from a grant of no types, which is 0.
    std::optional<unsigned> grantedTypes;
    std::vector<std::pair<foundation::Data, std::string>> voipTokens;
    std::vector<Value> voipPushes;
    std::vector<std::string> presented;
    std::vector<std::string> opened;

    void didRegisterUserNotificationSettings(const sys::UserNotificationSettings& s) override { grantedTypes = s.types; }
    void didRegisterForRemoteNotificationsWithDeviceToken(const foundation::Data& t) override { tokens.push_back(t); }
    void didFailToRegisterForRemoteNotificationsWithError(const foundation::Error& e) override {
        failures.push_back(e.domain());
    }
    void didReceiveRemoteNotification(const Value& info) override { remote.push_back(info); }
    void didReceiveLocalNotification(const sys::LocalNotification& n) override { local.push_back(n.alertBody); }
    void didUpdatePushCredentials(sys::PushRegistry&, const foundation::Data& t, const std::string& type) override {
        voipTokens.emplace_back(t, type);
    }
    void didReceiveIncomingPushWithPayload(sys::PushRegistry&, const Value& payload, const std::string&,
                                           std::function<void()> completion) override {
        voipPushes.push_back(payload);
        completion();
    }
    void willPresentNotification(const sys::Notification& n, std::function<void(unsigned)> completion) override {
        presented.push_back(n.request.identifier);
        completion(sys::NotificationOptionAlert);
    }
    void didReceiveNotificationResponse(const sys::NotificationResponse& r, std::function<void()> completion) override {
        opened.push_back(r.notification.request.identifier);
        completion();
    }
};

// Both the remote-notification side and the user-notification centre report to the same recorder.
// app_ is shared because the platform holds its delegates by shared pointer.
class PlatformPushTest : public test::LumenhallTest {
protected:
    void SetUp() override {
        LumenhallTest::SetUp();
        sys::RemoteNotifications::shared().setDelegate(app_);
        sys::UserNotificationCenter::current().setDelegate(app_);
    }
    std::shared_ptr<AppDelegate> app_ = std::make_shared<AppDelegate>();
};

// The token reaches the delegate only once the main loop is drained. After a registration error is
// set, a new registration reports the error's domain and adds no token.
TEST_F(PlatformPushTest, RemoteRegistrationHandsOutTheTokenOrTheError) {
    auto& push = sys::RemoteNotifications::shared();
    push.setDeviceToken({0x01, 0xab});
    push.registerForRemoteNotifications();
    EXPECT_TRUE(app_->tokens.empty()) << "delivered from inside the call";
    dispatch::mainloop::drain();
    ASSERT_EQ(app_->tokens.size(), 1u);
    EXPECT_EQ(app_->tokens[0], (foundation::Data{0x01, 0xab}));
    EXPECT_TRUE(push.isRegisteredForRemoteNotifications());

    push.setRegistrationError(foundation::Error::make("NSCocoaErrorDomain", 3010, "no push service"));
    push.registerForRemoteNotifications();
    dispatch::mainloop::drain();
    EXPECT_EQ(app_->tokens.size(), 1u);
    EXPECT_EQ(app_->failures, std::vector<std::string>{"NSCocoaErrorDomain"});
}

// A remote payload reaches the delegate unchanged, and the fetch completion gets NoData. When the
// user refuses, the granted types are 0.
TEST_F(PlatformPushTest, PayloadsAndLegacyNoticesReachTheDelegate) {
    auto& push = sys::RemoteNotifications::shared();
    std::optional<sys::BackgroundFetchResult> fetch;
    push.deliverRemoteNotification(Value::dict({{"aps", Value::dict({{"alert", Value("hi")}})}}),
                                   [&](sys::BackgroundFetchResult r) { fetch = r; });
    dispatch::mainloop::drain();
    ASSERT_EQ(app_->remote.size(), 1u);
    EXPECT_EQ(app_->remote[0]["aps"]["alert"].stringValue(), "hi");
    EXPECT_EQ(fetch, sys::BackgroundFetchResult::NoData);

    push.setUserAllowsNotifications(false);
    push.registerUserNotificationSettings({sys::UserNotificationTypeAlert | sys::UserNotificationTypeBadge});
    dispatch::mainloop::drain();
    EXPECT_EQ(app_->grantedTypes, 0u);

    // Presented while active: heard at once. Opened from the background later: heard again.
    push.presentLocalNotificationNow({"first", sys::kLocalNotificationDefaultSoundName, {}, {}});
    dispatch::mainloop::drain();
    ui::Application::shared().setApplicationState(ui::ApplicationState::Background);
    push.presentLocalNotificationNow({"second", "", {}, {}});
    dispatch::mainloop::drain();
    EXPECT_EQ(app_->local, std::vector<std::string>{"first"});
    ASSERT_TRUE(push.openLocalNotification(1));
    EXPECT_FALSE(push.openLocalNotification(2));
    dispatch::mainloop::drain();
    EXPECT_EQ(app_->local, (std::vector<std::string>{"first", "second"}));
}

// deliverIncomingPush returns how many registries took the push. That is 0 before any type is
// wanted, 1 once VoIP is wanted, and 0 again after the registry is released.
TEST_F(PlatformPushTest, VoipRegistryGetsItsTokenAndIncomingPushes) {
    sys::PushRegistry::setVoIPToken({0x42});
    auto registry = sys::PushRegistry::create();
    registry->setDelegate(app_);
    EXPECT_EQ(sys::PushRegistry::deliverIncomingPush(Value::dict()), 0) << "no type wanted yet";
    registry->setDesiredPushTypes({sys::kPushTypeVoIP});
    EXPECT_EQ(registry->pushTokenForType(sys::kPushTypeVoIP), foundation::Data{0x42});
    EXPECT_EQ(sys::PushRegistry::deliverIncomingPush(Value::dict({{"code", Value("13")}})), 1);
    dispatch::mainloop::drain();
    ASSERT_EQ(app_->voipTokens.size(), 1u);
    EXPECT_EQ(app_->voipTokens[0].second, sys::kPushTypeVoIP);
    ASSERT_EQ(app_->voipPushes.size(), 1u);
    EXPECT_EQ(app_->voipPushes[0]["code"].stringValue(), "13");

    registry.reset();
    EXPECT_EQ(sys::PushRegistry::deliverIncomingPush(Value::dict()), 0) << "a released registry still gets pushes";
}

// The user is asked only once: after a refusal, a later "yes" answer still yields false, and a
// notice added while unauthorised is never delivered.
TEST_F(PlatformPushTest, NoticesNeedAuthorisationAndReportWhenOpened) {
    auto& centre = sys::UserNotificationCenter::current();
    sys::NotificationRequest request{"RYNUpdateNotification", {"New apps", "Mail was published", true, {}}};

    centre.setAuthorizationAnswer(false);
    std::optional<bool> granted;
    centre.requestAuthorizationWithOptions(sys::NotificationOptionAlert, [&](bool g, auto) { granted = g; });
    ASSERT_TRUE(dispatch::waitForBackgroundWork());
    EXPECT_EQ(granted, false);
    centre.addNotificationRequest(request);
    EXPECT_TRUE(centre.deliveredNotifications().empty());
    centre.setAuthorizationAnswer(true);
    centre.requestAuthorizationWithOptions(sys::NotificationOptionAlert, [&](bool g, auto) { granted = g; });
    ASSERT_TRUE(dispatch::waitForBackgroundWork());
    EXPECT_EQ(granted, false) << "the user is asked once";

    // A fresh centre whose user allows: the notice is delivered, presented in front, and opened.
    foundation::SharedInstances::resetAll();
    auto& fresh = sys::UserNotificationCenter::current();
    fresh.setDelegate(app_);
    fresh.requestAuthorizationWithOptions(sys::NotificationOptionAlert | sys::NotificationOptionSound,
                                          [&](bool g, auto) { granted = g; });
    ASSERT_TRUE(dispatch::waitForBackgroundWork());
    EXPECT_EQ(granted, true);
    bool added = false;
    fresh.addNotificationRequest(request, [&](auto error) { added = !error; });
    fresh.addNotificationRequest(request);  // same identifier: replaces
    ASSERT_TRUE(dispatch::waitForBackgroundWork());
    EXPECT_TRUE(added);
    dispatch::mainloop::drain();
    auto delivered = fresh.deliveredNotifications();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].request.content.title, "New apps");
    EXPECT_EQ(delivered[0].request.content.body, "Mail was published");
    EXPECT_TRUE(delivered[0].request.content.defaultSound);
    // The delivered notice keeps the option that willPresentNotification gave back.
    EXPECT_EQ(delivered[0].presentationOptions, sys::NotificationOptionAlert);
    EXPECT_EQ(app_->presented.size(), 2u);

    EXPECT_FALSE(fresh.openNotification("other"));
    ASSERT_TRUE(fresh.openNotification("RYNUpdateNotification"));
    dispatch::mainloop::drain();
    EXPECT_EQ(app_->opened, std::vector<std::string>{"RYNUpdateNotification"});
}

// For a key with no translation the key itself is used, and each %@ is filled in order: "no such
// key %@" with "x" gives "no such key x".
TEST_F(PlatformPushTest, LocalizedNoticeTextFillsArgumentsOrKeepsTheKey) {
    EXPECT_EQ(sys::UserNotificationCenter::localizedUserNotificationStringForKey("no such key %@", {"x"}),
              "no such key x");
}

}  // namespace
}  // namespace push_test
