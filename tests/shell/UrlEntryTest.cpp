// URL entry (pairs, markers, calls of other applications) and the VoIP push
// callbacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "AppDelegate.h"
#include "ShellProgramSupport.h"
#include "platform/dispatch/Queue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/system/UserNotificationCenter.h"
#include "platform/system/Workspace.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationMain.h"
#include "platform/foundation/Sandbox.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunCommand.h"
#include "utility/appGroup/QZAppGroupUtil.h"
#include "utility/language/QZLanguageUtil.h"
#include "veskit/QZAppUtil.h"
#include "veskit/QZSandboxSDK.h"

namespace {

using foundation::Value;

// Fixture for URL entry and push tests: each test gets a fresh AppDelegate and a log capture under
// root()/"logs", which logCount reads.
class UrlEntryTest : public test::LumenhallTest {
protected:
    // The base SetUp runs first so that root() exists before the log capture is created beneath
    // it.
    void SetUp() override {
        LumenhallTest::SetUp();
        logs_ = std::make_unique<test::LogCapture>(root() / "logs");
        delegate_ = std::make_shared<AppDelegate>();
    }
    void TearDown() override {
        // Waits for queued background work before the log capture and root are torn down, so late
        // work cannot write into a removed directory. A false return from the wait fails the test.
        EXPECT_TRUE(dispatch::waitForBackgroundWork());
        logs_.reset();
        LumenhallTest::TearDown();
    }
    // A managed application with the URL scheme "demomail": installed, with
    // its record in the shared container.
    void installManagedApp() {
        // When an app group identifier is configured, the SDK is given it before the install, so
        // both sides use the same shared container.
        if (auto group = QZAppGroupUtil::appGroupIdentifier()) veskit::QZSandboxSDK::setAppGroupIdentifier(*group);
        auto schemes = Value::array({Value("demomail")});
        // The install record declares "demomail" as the app's URL scheme. The request tests later
        // check that answers go to that scheme and that another scheme is refused.
        ASSERT_TRUE(sys::Workspace::defaultWorkspace().installApplication(Value::dict(
            {{"CFBundleIdentifier", "com.demo.mail"},
             {"CFBundleShortVersionString", "1.0#qze2.1"},
             {"CFBundleURLTypes", Value::array({Value::dict({{"CFBundleURLSchemes", schemes}})})}})));
        // Its engine leaves the application's record in the shared container.
        auto group = QZAppGroupUtil::appGroupIdentifier();
        ASSERT_TRUE(group);
        // The record sits at <group container>/group/info/com.demo.mail.xml. The directories are
        // created first so that the writer has a place to put the file.
        const auto info = foundation::sandbox::appGroupContainer(*group) / "group" / "info";
        std::filesystem::create_directories(info);
        const auto record = Value::dict({{"CFBundleIdentifier", "com.demo.mail"},
                                         {"CFBundleShortVersionString", "1.0#qze2.1"},
                                         {"CFBundleDisplayName", "Mail"},
                                         {"CFBundleURLSchemes", schemes}});
        // Runs the external record writer with single-quoted arguments: the target path, the type
        // "dictionary" and the record as JSON.
        auto [status, output] = test::runCommand(std::string("'") + VESKIT_RECORD_WRITER + "' '" +
                                                 (info / "com.demo.mail.xml").string() + "' dictionary '" +
                                                 *record.toJson() + "'");
        ASSERT_EQ(status, 0) << output;
        // The app list must now contain exactly this one record, or the source checks in later
        // tests would have nothing to match against.
        ASSERT_EQ(veskit::QZAppUtil::getAppList().size(), 1u);
    }
    // With a source, the caller's identifier goes under the source-application option key. Passing
    // nullopt leaves the options empty, which is how the tests model an open with no caller.
    bool open(const std::string& url, std::optional<std::string> source) {
        Value::Dictionary options;
        if (source) options[ui::kOpenURLOptionsSourceApplicationKey] = Value(*source);
        return delegate_->openURL(url, Value(options));
    }
    // URLs the portal opened that start with `prefix`.
    std::size_t answers(const std::string& prefix) {
        const auto& urls = ui::Application::shared().openedURLs();
        // rfind(prefix, 0) == 0 is a starts-with test. An empty prefix therefore counts every URL
        // the application opened.
        return std::count_if(urls.begin(), urls.end(), [&](const std::string& u) { return u.rfind(prefix, 0) == 0; });
    }
    std::size_t logCount(const std::string& text) {
        const auto log = logs_->text();
        std::size_t n = 0;
        // The next search starts at at + 1, so overlapping matches count: "aa" in "aaa" counts 2.
        for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    }
    QZLocalPersistenceUtil& store() { return QZLocalPersistenceUtil::sharedInstance(); }

    std::unique_ptr<test::LogCapture> logs_;
    std::shared_ptr<AppDelegate> delegate_;
};

TEST_F(UrlEntryTest, PairsAfterTheFirstDoubleSlash) {
    struct Case {
        const char* url;
        Value::Dictionary pairs;
    };
    const Case cases[] = {
        {"tavrixportal://interfaceNum=0&userName=alice", {{"interfaceNum", Value("0")}, {"userName", Value("alice")}}},
        {"x://a=1&a=2", {{"a", Value("2")}}},                                // a later pair replaces an earlier one
        {"x://sig=YWJj==&b=2&junk&c", {{"b", Value("2")}}},                  // not exactly one "=": dropped
        {"x://a=1//b=2", {{"a", Value("1")}}},                               // a second "//" ends the text
        {"x://name=%41%20b&e=", {{"name", Value("%41%20b")}, {"e", Value("")}}},  // not decoded
        {"no-slashes?a=1", {}},
        {"", {}},
    };
    // Both sides are wrapped in Value so that whole dictionaries are compared, keys and values
    // alike.
    for (const auto& c : cases) EXPECT_EQ(Value(AppDelegate::dealWithTheUrl(c.url)), Value(c.pairs)) << c.url;
}

TEST_F(UrlEntryTest, RequestsOfAManagedApplicationStartTheirService) {
    installManagedApp();
    // Sign-in for the caller: without a company code it is answered at once in the caller's scheme.
    for (const char* url : {"tavrixportal://interfaceNum=0&userName=al&password=pw&URLSchemes=demomail",
                            "tavrixportal://interfaceNum=02&URLSchemes=demomail"}) {
        // The count is taken before each request, so each URL must add exactly one answer.
        // Draining the main loop lets an answer queued by openURL reach openedURLs first.
        const auto before = answers("demomail://");
        EXPECT_TRUE(open(url, "com.demo.mail"));
        dispatch::mainloop::drain();
        EXPECT_EQ(answers("demomail://"), before + 1) << url;
    }
    // An install request: nobody is signed in, so it is answered at once in the caller's scheme.
    for (const char* url : {"tavrixportal://interfaceNum=2&token=t&appId=7&companyCode=acme&app_pkg_name=p&"
                            "app_version_name=1&URLSchemes=demomail",
                            "tavrixportal://interfaceNum=20&URLSchemes=demomail"}) {
        const auto before = answers("demomail://");
        EXPECT_TRUE(open(url, "com.demo.mail"));
        dispatch::mainloop::drain();
        EXPECT_EQ(answers("demomail://"), before + 1) << url;
    }
}

TEST_F(UrlEntryTest, CallsOfUnknownSourcesAreIgnored) {
    installManagedApp();
    // A signed-in session lets the test show that the lock option from an unknown caller leaves it
    // intact.
    shelltest::signIn();
    struct Case {
        const char* url;
        std::optional<std::string> source;
    };
    const Case cases[] = {
        {"tavrixportal://interfaceNum=0&userName=al&URLSchemes=demomail", std::nullopt},
        {"tavrixportal://interfaceNum=0&userName=al&URLSchemes=demomail", "com.evil.app"},
        {"tavrixportal://interfaceNum=0&userName=al&URLSchemes=evilscheme", "com.demo.mail"},  // not its scheme
        {"tavrixportal://appLockOption=1", "com.evil.app"},
        {"tavrixportal://?appvalidtime=1", "com.evil.app"},  // the framework's validity window
    };
    // openURL returns true even for the ignored calls. The effect is judged only by the answers,
    // the log and the store.
    for (const auto& c : cases) EXPECT_TRUE(open(c.url, c.source));
    dispatch::mainloop::drain();
    EXPECT_EQ(answers(""), 0u);  // nobody was answered
    // Five cases, so each one must log "ignored" exactly once.
    EXPECT_EQ(logCount("ignored"), 5u);
    EXPECT_EQ(store().clientPassword(), "secret");  // the lock option did not end the session
    EXPECT_FALSE(store().isOverTime());
}

TEST_F(UrlEntryTest, LockOptionsAndValidTime) {
    installManagedApp();
    shelltest::signIn();
    // Set beforehand so that the lock option can be seen to clear it.
    store().setGestureLockOpen(true);
    // appvalidtime=1 marks the session over time. appLockOption=2 together with the open gesture
    // lock ends the session and turns the gesture lock off.
    EXPECT_TRUE(open("demomail-callback://x?appvalidtime=1&appLockOption=2", "com.demo.mail"));
    EXPECT_TRUE(store().isOverTime());
    EXPECT_FALSE(store().clientPassword());  // Touch ID refused: the session ended
    EXPECT_FALSE(store().gestureLockOpen());

    // appvalidtime=0 clears the over-time mark again.
    EXPECT_TRUE(open("demomail-callback://x?appvalidtime=0", "com.demo.mail"));
    EXPECT_FALSE(store().isOverTime());
}

TEST_F(UrlEntryTest, OnlyVpnCallbacksWithoutCredentialsAreKept) {
    struct Case {
        const char* url;
        bool kept;
    };
    const Case cases[] = {
        {"tavrixportal://vpnoption=1&bundleId=com.demo.mail", true},
        {"tavrixportal://other=1&bundleId=com.demo.mail", false},
        {"tavrixportal://vpnoption=1&password=pw&bundleId=com.demo.mail", false},
        {"tavrixportal://user:pw@host?vpnoption=1", false},
    };
    for (const auto& c : cases) {
        // Reset to nil before each case, so a URL kept by an earlier case cannot make a later one
        // pass. A kept URL is stored whole and unchanged.
        QZLocalPersistenceUtil::setObject(Value(), QZSettingsKey::vpnURL);
        open(c.url, "com.demo.mail");
        EXPECT_EQ(QZLocalPersistenceUtil::objectForKey(QZSettingsKey::vpnURL).stringValue(), c.kept ? c.url : "")
            << c.url;
    }
}

TEST_F(UrlEntryTest, HugeUrlTakesTheOrdinaryPath) {
    std::string url = "tavrixportal://interfaceNum=0";
    while (url.size() < 100 * 1024) url += "&k" + std::to_string(url.size()) + "=v";
    EXPECT_TRUE(open(url, "com.unknown"));
    EXPECT_EQ(logCount("ignored"), 1u);  // an unknown caller, however long its URL
    EXPECT_GT(AppDelegate::dealWithTheUrl(url).size(), 5000u);
    // An unknown caller's URL stores no VPN callback.
    EXPECT_TRUE(QZLocalPersistenceUtil::objectForKey(QZSettingsKey::vpnURL).isNil());
}

TEST_F(UrlEntryTest, VoipCredentialsAndPayloads) {
    // The permission prompt is answered yes, so registerNotification is allowed to deliver
    // notices.
    sys::UserNotificationCenter::current().setAuthorizationAnswer(true);
    delegate_->registerNotification();
    EXPECT_TRUE(dispatch::waitForBackgroundWork());
    delegate_->voipRegistration();
    auto& registry = *delegate_->voipRegistry();
    // The token is stored as lowercase hex, two digits per byte: {0x0a, 0xff, 0x10} becomes
    // "0aff10". Empty data stores the empty string.
    delegate_->didUpdatePushCredentials(registry, foundation::Data{0x0a, 0xff, 0x10}, sys::kPushTypeVoIP);
    EXPECT_EQ(store().voipToken(), "0aff10");
    delegate_->didUpdatePushCredentials(registry, foundation::Data{}, sys::kPushTypeVoIP);
    EXPECT_EQ(store().voipToken(), "");

    // Code 44: the home screen hears of new versions before the notice is posted.
    std::vector<std::string> order;
    auto owner = std::make_shared<int>(0);
    // The callback records how many notices had been delivered when it ran. "notification:0"
    // therefore proves that the new-version notification came before the notice was posted.
    foundation::NotificationCenter::defaultCenter().addObserver(
        owner, "QZAppNewVersionRequestNotification", [&](const foundation::Notification&) {
            order.push_back("notification:" + std::to_string(sys::UserNotificationCenter::current().deliveredNotifications().size()));
        });
    auto payload = Value::fromJson(R"({"aps":{"alert":{"msg":{"code":"44","des":"Mail"}}}})");
    delegate_->didReceiveIncomingPushWithPayload(registry, *payload, sys::kPushTypeVoIP, {});
    EXPECT_TRUE(dispatch::waitForBackgroundWork());
    // The notice arrives asynchronously, so the test waits until one has been delivered.
    runUntil([] { return !sys::UserNotificationCenter::current().deliveredNotifications().empty(); });
    ASSERT_EQ(order, std::vector<std::string>{"notification:0"});
    auto notices = sys::UserNotificationCenter::current().deliveredNotifications();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].request.identifier, "RYNUpdateNotification");
    auto body = QZLanguageUtil::localizedString("AppDelegateNotification_update_app");
    // The expected body is the localized text with its first "%@" replaced by the payload's "des"
    // value, "Mail".
    if (auto at = body.find("%@"); at != std::string::npos) body.replace(at, 2, "Mail");
    EXPECT_EQ(notices[0].request.content.body, body);

    // Payloads of other shapes post no notice but still reach the push handler.
    for (const char* text : {R"({"msg":{"code":44}})", R"({"aps":"x"})", R"({"aps":{"alert":{"msg":[44]}}})", "[]"}) {
        delegate_->didReceiveIncomingPushWithPayload(registry, *Value::fromJson(text), sys::kPushTypeVoIP, {});
    }
    EXPECT_TRUE(dispatch::waitForBackgroundWork());
    // The notice count stays at one and the order at one entry, so none of these payloads posted a
    // notice or a new-version notification.
    EXPECT_EQ(sys::UserNotificationCenter::current().deliveredNotifications().size(), 1u);
    EXPECT_EQ(order.size(), 1u);
}

}  // namespace
