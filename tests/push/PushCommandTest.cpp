// Command documents of the MQTT client and the JSON push-command handler:
// refreshes, the VPN account, erase and disable of this device only, the
// device report, and bad input.

#include <chrono>

#include "common/QZAppStatus.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/SharedInstances.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/push/PushFixture.h"
#include "tests/support/HttpsTestServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/UiTestHelpers.h"
#include "utility/mqtt/QZMQTTClient.h"
#include "utility/notificationManager/QZHandleNotification.h"
#include "utility/uuid/QZGlobalValue.h"
#include "veskit/QZSandboxSDK.h"

namespace push_test {
namespace {

using foundation::Value;
using namespace std::chrono_literals;

// The path the device report is posted to. The test server answers it with code "10".
constexpr const char* kReportPath = "/tavrix/ryn/device/rest/appDeviceCallBack";

// Device reports go to an HTTPS test server. Its CA file is made the client's system CA, and its
// base URL is stored under IPTextField. A root controller in a window receives alerts, and every
// "logOut" post is counted.
class PushCommandTest : public PushFixture {
protected:
    void SetUp() override {
        PushFixture::SetUp();
        server_ = std::make_unique<test::HttpsTestServer>();
        server_->on("POST", kReportPath, [] { test::ScriptedReply r; r.body = R"({"code":"10"})"; return r; }());
        net::HttpClient::shared().setSystemCaFile(server_->caCertPath());
        QZLocalPersistenceUtil::setObject(Value(server_->baseUrl()), QZSettingsKey::IPTextField);
        root_ = std::make_shared<ui::ViewController>();
        window_ = test::uitest::showInWindow(root_);
        foundation::NotificationCenter::defaultCenter().addObserver(observer_, "logOut",
                                                                    [this](const auto&) { ++logOuts_; });
    }
    // The main loop is drained before resetAll so that queued work does not run against reset
    // singletons. The server is stopped last.
    void TearDown() override {
        dispatch::mainloop::drain();
        foundation::SharedInstances::resetAll();
        server_.reset();
        PushFixture::TearDown();
    }

    // Text that does not parse becomes an empty Value, so a bad document still reaches the
    // handler.
    static Value json(const std::string& text) { return Value::fromJson(text).value_or(Value()); }
    std::string me() const { return QZGlobalValue::uuid(); }

    std::shared_ptr<ui::AlertController> shownAlert() {
        dispatch::mainloop::drain();
        return std::dynamic_pointer_cast<ui::AlertController>(root_->presentedViewController());
    }
    // The report bodies the server received, after waiting for `count` of them.
    std::vector<Value> reports(std::size_t count) {
        if (count) {
            EXPECT_TRUE(server_->waitForRequests(count, 10s));
        }
        std::vector<Value> bodies;
        for (const auto& r : server_->requests(kReportPath)) bodies.push_back(json(r.body));
        return bodies;
    }

    std::unique_ptr<test::HttpsTestServer> server_;
    std::shared_ptr<ui::ViewController> root_;
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<int> observer_ = std::make_shared<int>();
    int logOuts_ = 0;
};

// Policy and app updates request changes only for bundle ids that are both installed and in the
// user's table. The non-string 7 is skipped. The hostile name is installed but is not in the
// table, so it is never requested. Skin and policy updates need a signed-in user.
TEST_F(PushCommandTest, MqttCommandsAsATable) {
    const struct {
        const char* name;
        bool signedIn;
        std::string document;
        std::vector<std::vector<std::string>> changes;
        int skins;
    } cases[] = {
        {"token only", true, R"({"token":"t1"})", {}, 0},
        {"skin needs a user", false, R"({"commands":{"resourceUpdate":[1]}})", {}, 0},
        {"skin", true, R"({"commands":{"resourceUpdate":[1]}})", {}, 1},
        {"empty lists", true, R"({"commands":{"resourceUpdate":[],"policyUpdate":[],"appUpdate":[]}})", {}, 0},
        // Installed and in the table; installed but not in the table; in the table, not installed; a hostile name.
        {"policy", true,
         R"({"commands":{"policyUpdate":["com.example.mail","com.example.gone","com.example.notes","x' OR '1'='1",7]}})",
         {{"com.example.mail"}}, 0},
        {"apps", true, R"({"commands":{"appUpdate":["com.example.mail"]}})", {{"com.example.mail"}}, 0},
        {"nothing left", true, R"({"commands":{"appUpdate":["com.example.notes"]}})", {}, 0},
        {"policy needs a user", false, R"({"commands":{"policyUpdate":["com.example.mail"]}})", {}, 0},
        {"commands not an object", true, R"({"commands":"policyUpdate"})", {}, 0},
    };
    install("com.example.mail");
    install("com.example.gone");
    install("x' OR '1'='1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The password is cleared before each case so that a signed-out case does not inherit the
        // previous case's sign-in.
        store().setClientPassword(std::nullopt);
        signIn({"com.example.mail", "com.example.notes"}, c.signedIn);
        *rec_ = ServiceRecorder{};
        QZMQTTClient::sharedInstance()->handleNotificationUserInfo(json(c.document));
        EXPECT_EQ(rec_->changeRequests, c.changes);
        EXPECT_EQ(rec_->skinRequests, c.skins);
        EXPECT_TRUE(reports(0).empty());
    }
    // The token from the first case is still there after all the others, which carry no token.
    EXPECT_EQ(store().deviceEraseToken(), std::optional<std::string>("t1"));
}

// The VPN account changes only when both username and password are strings. An empty username, a
// missing password and a numeric username all leave "vpn-a".
TEST_F(PushCommandTest, MqttVpnAccountNeedsUserNameAndPassword) {
    signIn({});
    auto client = QZMQTTClient::sharedInstance();
    client->handleNotificationUserInfo(json(R"({"commands":{"upn":{"username":"vpn-a","password":"pw-a"}}})"));
    auto account = veskit::QZSandboxSDK::getVPNAcountInfo();
    EXPECT_EQ(account[veskit::qzKeyVPNAccount].stringValue(), "vpn-a");
    EXPECT_EQ(account[veskit::qzKeyVPNPasscode].stringValue(), "pw-a");
    for (const char* doc : {R"({"commands":{"upn":{"username":""}}})", R"({"commands":{"upn":{"username":"vpn-b"}}})",
                            R"({"commands":{"upn":{"username":7,"password":"x"}}})"}) {
        client->handleNotificationUserInfo(json(doc));
        EXPECT_EQ(veskit::QZSandboxSDK::getVPNAcountInfo()[veskit::qzKeyVPNAccount].stringValue(), "vpn-a") << doc;
    }
}

// An erase runs only when it names this device and carries a newer timestamp. It marks each
// signed-in app for no-trace and drops the user tables at once. It reports code "2" with the
// command's token as connectToken. The settings are wiped 500 ms later.
TEST_F(PushCommandTest, MqttEraseRunsOncePerTimestampForThisDeviceOnly) {
    signIn({"com.example.mail", "com.example.notes"});
    store().setSessionToken("session-1");
    auto client = QZMQTTClient::sharedInstance();
    const auto tables = std::vector{store().clientUserFileName(), store().userAppListName(),
                                    store().userClickedAppListName()};

    // Another device's erase, and an erase without a newer time stamp: nothing.
    client->handleNotificationUserInfo(json(R"({"timestamp":5,"commands":{"deviceUpdate":[{"other-device":"deviceErase"}]}})"));
    client->handleNotificationUserInfo(json(R"({"commands":{"deviceUpdate":[{")" + me() + R"(":"deviceErase"}]}})"));
    EXPECT_FALSE(veskit::QZSandboxSDK::getNoTraceControlStatusWithBundleIdentifier("com.example.mail"));
    for (const auto& t : tables) EXPECT_TRUE(tableExists(t));

    const std::string erase =
        R"({"token":"erase-tok","timestamp":"1700000000123","commands":{"deviceUpdate":[{")" + me() + R"(":"deviceErase"}]}})";
    client->handleNotificationUserInfo(json(erase));
    // The same document again within half a second neither erases nor reports a second time.
    client->handleNotificationUserInfo(json(erase));  // within the half second: not again
    for (const char* id : {"com.example.mail", "com.example.notes"})
        EXPECT_TRUE(veskit::QZSandboxSDK::getNoTraceControlStatusWithBundleIdentifier(id)) << id;
    for (const auto& t : tables) EXPECT_FALSE(tableExists(t));
    EXPECT_TRUE(store().clientPassword()) << "the settings are wiped only half a second later";

    auto bodies = reports(1);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0]["callbackCode"].stringValue(), "2");
    EXPECT_TRUE(bodies[0]["clientIP"].isString());
    EXPECT_FALSE(bodies[0]["deviceName"].stringValue().empty());
    EXPECT_EQ(server_->requests(kReportPath)[0].header("connectToken"), std::optional<std::string>("erase-tok"));

    advance(499ms);
    EXPECT_TRUE(store().clientPassword());
    advance(1ms);
    EXPECT_FALSE(store().clientPassword()) << "the settings wipe";
    // The wipe keeps the erase timestamp, the clear-device flag and the company code, and it does
    // not post logOut.
    EXPECT_EQ(store().eraseTimestamp(), std::optional<std::string>("1700000000123"));
    EXPECT_TRUE(store().isGetThNoteToClearDevice());
    EXPECT_EQ(store().loginCompanyCode(), std::optional<std::string>("acme"));
    EXPECT_EQ(logOuts_, 0);

    // The same order again, now stored: nothing.
    store().setClientPassword("secret");
    client->handleNotificationUserInfo(json(erase));
    advance(1s);
    EXPECT_TRUE(store().clientPassword()) << "not wiped again";
    EXPECT_EQ(reports(0).size(), 1u);
}

// The first entry for this device decides: deviceDisable goes to Login, keeps the last user's name
// and id, and shows an alert with one action and no message. The later deviceErase for this device
// is not run. Tapping the action posts logOut.
TEST_F(PushCommandTest, MqttDisableSkipsOtherDevicesAndShowsTheAlert) {
    signIn({"com.example.mail"});
    QZAppStatusStore::set(QZAppStatus::Home);
    QZMQTTClient::sharedInstance()->handleNotificationUserInfo(json(
        R"({"commands":{"deviceUpdate":[{"other":"deviceErase"},{")" + me() + R"(":"deviceDisable"},{")" + me() +
        R"(":"deviceErase"}]}})"));
    EXPECT_FALSE(veskit::QZSandboxSDK::getNoTraceControlStatusWithBundleIdentifier("com.example.mail"));
    EXPECT_EQ(QZAppStatusStore::current(), QZAppStatus::Login);
    EXPECT_EQ(store().userNameLogInLastTime(), std::optional<std::string>("alice"));
    EXPECT_EQ(store().userIdLogInLastTime(), std::optional<std::string>("u1"));
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_FALSE(alert->message());
    alert->tapAction(alert->actions()[0]);
    advance(1s);  // the alert's closing animation
    EXPECT_EQ(logOuts_, 1);
}

// The JSON handler turns single quotes in the commands text into double quotes before parsing.
// Text that still fails to parse, commands that are not a string, and user info that is not a
// dictionary all request nothing.
TEST_F(PushCommandTest, JsonCommandsAsATable) {
    install("com.example.mail");
    const Value nested = Value::dict({{"appUpdate", Value::array({Value("com.example.mail")})}});
    const struct {
        const char* name;
        bool signedIn;
        Value userInfo;
        std::vector<std::vector<std::string>> changes;
        int skins;
    } cases[] = {
        {"single quotes", true,
         Value::dict({{"commands", Value("{'policyUpdate':['com.example.mail','com.example.notes'],'resourceUpdate':[1]}")}}),
         {{"com.example.mail"}}, 1},
        {"needs a user", false, Value::dict({{"commands", Value("{'appUpdate':['com.example.mail']}")}}), {}, 0},
        {"not JSON after the quote change", true, Value::dict({{"commands", Value("{'policyUpdate': [com.example.mail}")}}),
         {}, 0},
        {"commands not text", true, Value::dict({{"commands", nested}}), {}, 0},
        {"no dictionary", true, Value("{'resourceUpdate':[1]}"), {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store().setClientPassword(std::nullopt);
        signIn({"com.example.mail", "com.example.notes"}, c.signedIn);
        *rec_ = ServiceRecorder{};
        // No identifier is passed; the commands come only from the user info.
        QZHandleNotification::sharedInstance()->handleNotification(std::nullopt, c.userInfo);
        EXPECT_EQ(rec_->changeRequests, c.changes);
        EXPECT_EQ(rec_->skinRequests, c.skins);
    }
    // A token is stored even when its commands do not parse.
    QZHandleNotification::sharedInstance()->handleNotification(
        std::nullopt, Value::dict({{"token", Value("tok-9")}, {"commands", Value("not json")}}));
    EXPECT_EQ(store().deviceEraseToken(), std::optional<std::string>("tok-9"));
    EXPECT_TRUE(reports(0).empty());
}

// Device commands for another id are ignored. A disable works even with nobody signed in. When
// erase comes before disable for this device, only the erase runs, and it reports code "1".
TEST_F(PushCommandTest, JsonDeviceCommandsActForThisDeviceOnly) {
    signIn({"com.example.mail"}, false);
    QZAppStatusStore::set(QZAppStatus::Home);
    auto handler = QZHandleNotification::sharedInstance();

    handler->handleNotification(std::nullopt,
                                Value::dict({{"commands", Value("{'deviceUpdate':[{'other':'deviceDisable'}]}")}}));
    EXPECT_EQ(QZAppStatusStore::current(), QZAppStatus::Home);
    EXPECT_FALSE(shownAlert());

    // Disable, written with single quotes, with nobody signed in.
    handler->handleNotification(std::nullopt, Value::dict({{"commands", Value("{'deviceUpdate':[{'" + me() +
                                                                                "':'deviceDisable'}]}")}}));
    EXPECT_EQ(QZAppStatusStore::current(), QZAppStatus::Login);
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    alert->tapAction(alert->actions()[0]);
    advance(1s);  // the alert's closing animation
    EXPECT_EQ(logOuts_, 1);

    // Erase before disable for this device: only the erase, reported with code 1.
    handler->handleNotification(std::nullopt, Value::dict({{"commands", Value("{'deviceUpdate':[{'" + me() +
                                                                                "':'deviceErase'},{'" + me() +
                                                                                "':'deviceDisable'}]}")}}));
    EXPECT_TRUE(veskit::QZSandboxSDK::getNoTraceControlStatusWithBundleIdentifier("com.example.mail"));
    EXPECT_FALSE(tableExists(store().clientUserFileName()));
    EXPECT_FALSE(shownAlert());
    auto bodies = reports(1);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0]["callbackCode"].stringValue(), "1");
    EXPECT_TRUE(store().clientUserName()) << "the settings are wiped only half a second later";
    advance(500ms);
    EXPECT_FALSE(store().clientUserName()) << "the settings wipe";
    // Unlike the MQTT erase, this path leaves the clear-device flag unset after the wipe.
    EXPECT_FALSE(store().isGetThNoteToClearDevice());
}

}  // namespace
}  // namespace push_test
