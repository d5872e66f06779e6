// The install, update and open flow of the operation button, for the list's
// and the detail's variant, against the loopback company server: what a press
// does by install state and network, the refusal dialogs, both request bodies
// and the order of the steps, what the policy reply stores (read back with
// sqlite3 and plistutil) and hands to the framework, the install link or the
// H5 download, two installs in flight, the same-scheme cleanup, and bad replies.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "controllers/applist/QZAppInstallFlow.h"
#include "controllers/h5/QZH5AppViewController.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/Workspace.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "tests/applist/AppCenterFixture.h"
#include "tests/support/RunCommand.h"
#include "utility/appGroup/QZAppGroupUtil.h"
#include "utility/downloadH5App/QZDownloadH5FileHandle.h"
#include "veskit/QZRuntime.h"
#include "veskit/QZSandboxSDK.h"

namespace {

using namespace std::chrono_literals;
using namespace applist_test;
namespace fs = std::filesystem;

// The app group is set for the framework in SetUp, and storedPolicy builds its path from it.
constexpr const char* kGroup = "group.com.tavrix.flowtest";
constexpr const char* kPolicyPath = "/tavrix/ryn/app/rest/v1/detail";
constexpr const char* kCallbackPath = "/tavrix/ryn/base/rest/download/callback";
// The url parameter of this link carries a two-pair query, which the flow escapes when it opens
// the link (kEscapedLink).
constexpr const char* kLink = "itms-services://?action=download-manifest&url=https://f.example/m.plist?a=1&b=2";
constexpr const char* kEscapedLink =
    "itms-services://?action=download-manifest&url=https://f.example/m.plist%3Fa%3D1%26b%3D2";

// A policy text whose JSON names the package. The escaped slash lets checks see whether the text
// reaches the framework exactly as sent.
std::string policyOf(const std::string& pkg) { return R"({"content":{"app":{"pkg":")" + pkg + R"("}},"v":"a\/b"})"; }

// The screen side: a plain screen on a navigation, and what the flow told it.
struct Host : QZAppInstallFlowHost {
    // Records each callback as a string such as "start com.t.mail", so checks can count how often
    // an event was heard.
    std::shared_ptr<ui::ViewController> screen = std::make_shared<ui::ViewController>();
    std::vector<std::string> events;
    // At the start of the install: whether the busy overlay and the clicked row were there already.
    bool overlayAtStart = false, clickedAtStart = false;
    std::function<bool()> overlayShows;
    std::function<bool(const std::string&)> clickedWritten;

    std::shared_ptr<ui::ViewController> installFlowScreen() override { return screen; }
    // Both probes are sampled when the flow reports the start. A probe that is unset counts as
    // false.
    void installFlowDidStart(const Record& r) override {
        events.push_back("start " + r->pkgName.value_or(""));
        overlayAtStart = overlayShows && overlayShows();
        clickedAtStart = clickedWritten && clickedWritten(r->pkgName.value_or(""));
    }
    void installFlowDidFinish(const Record& r) override { events.push_back("finish " + r->pkgName.value_or("")); }
    void installFlowDidFail(const Record& r) override { events.push_back("fail " + r->pkgName.value_or("")); }
    void installFlowMarkInstall() override { events.push_back("mark"); }
    // Counts the identical event strings heard so far.
    long count(const std::string& event) const { return std::count(events.begin(), events.end(), event); }
};

// The fixture runs the flow on a plain screen inside a navigation controller. It answers reports
// with code 10 and policy requests with policyReply, unless scriptPolicy replaces that answer.
// flow_ keeps the last flow made alive until a test resets it.
class AppInstallFlowTest : public AppCenterTest {
protected:
    void SetUp() override {
        AppCenterTest::SetUp();
        // Points the framework's app group at kGroup, where storedPolicy looks.
        veskit::QZSandboxSDK::setAppGroupIdentifier(kGroup);
        // System 13.0 is the default; tests that need another band set it themselves.
        ui::Device::current().setSystemVersion("13.0");
        store().setSessionToken("token-1");
        host_ = std::make_shared<Host>();
        // The probes read the host screen's overlay and the clicked table at the moment the flow
        // starts.
        host_->overlayShows = [this] { return overlayOn(host_->screen); };
        host_->clickedWritten = [this](const std::string& pkg) {
            const auto rows = rowsOf(table(store().userClickedAppListName()));
            return std::any_of(rows.begin(), rows.end(), [&](const Record& r) { return r->pkgName == pkg; });
        };
        // This is the name of the policy table, whose rows are read back in the checks.
        store().setUserInstalledWithPolicyName("appPolicyListu7");
        navigation_ = std::make_shared<ui::NavigationController>(host_->screen);
        window_ = uit::showInWindow(navigation_);
        server_->on("POST", kCallbackPath, [](const test::RecordedRequest&) { return json(Value::dict({{"code", 10}})); });
        // The handler takes the mutex and uses the reply set through scriptPolicy when there is
        // one. Otherwise it answers policyReply for the request's pkgName, or for an empty name if
        // the body is not JSON.
        server_->on("POST", kPolicyPath, [this](const test::RecordedRequest& r) {
            std::lock_guard lock(policyMutex_);
            if (policyReply_) return policyReply_(r);
            auto body = Value::fromJson(r.body);
            return json(policyReply(body ? (*body)["pkgName"].stringValue() : ""));
        });
    }
    void TearDown() override {
        // Waits up to 20 s for any H5 package download to stop before releasing the flow and the
        // base fixture.
        runUntil([] { return !QZDownloadH5FileHandle::sharedInstance()->isDownLoad(); }, 20s);
        flow_.reset();
        AppCenterTest::TearDown();
    }

    // A native record of the catalogue; "1" as sort makes it sandbox-wrapped.
    static Record native(const std::string& pkg, long id = 1, const std::string& sort = "0") {
        auto r = std::make_shared<QZModelAppCommonInfo>();
        r->pkgName = pkg;
        r->appId = id;
        r->appName = "Mail";
        r->versionName = "2.0";
        r->versionCode = "200";
        r->appSort = sort;
        // The scheme is derived from the package, so two records share a scheme only when a check
        // copies it, as the cleanup cases do.
        r->urlScheme = "scheme-" + pkg;
        r->platform = "1";
        return r;
    }
    static Record h5(const std::string& pkg, long id = 9) {
        auto r = native(pkg, id);
        // An H5 record is platform "3", has no scheme, and takes id 9 by default.
        r->platform = "3";
        r->urlScheme.reset();
        return r;
    }
    // The detail reply of a package: its record with policy and install link, and a profile.
    static Value policyReply(const std::string& pkg, Value policy = Value()) {
        // An unset policy argument (isNothing) means the package's JSON policy text. Any other
        // value, null and the empty string included, is sent as given.
        return Value::dict({{"code", 10},
                            {"app", Value::dict({{"pkgName", pkg},
                                                 {"appId", 1},
                                                 {"versionName", "2.0"},
                                                 {"versionCode", "200"},
                                                 {"appFid", kLink},
                                                 {"appPolicyConfig", policy.isNothing() ? Value(policyOf(pkg)) : policy}})},
                            {"userInfo", Value::dict({{"userType", "3"}, {"userName", "Ann"}})}});
    }
    // Replaces the handler's answer for the rest of the test, under the same mutex the handler
    // takes.
    void scriptPolicy(std::function<test::ScriptedReply(const test::RecordedRequest&)> reply) {
        std::lock_guard lock(policyMutex_);
        policyReply_ = std::move(reply);
    }

    std::shared_ptr<QZAppInstallFlow> makeFlow(const QZAppInstallVariant& variant) {
        // Keeping the flow in flow_ holds it alive until it is reset, which is how checks see what
        // happens once the flow is gone.
        flow_ = QZAppInstallFlow::create(variant, std::static_pointer_cast<QZAppInstallFlowHost>(host_));
        return flow_;
    }
    static bool overlayOn(const std::shared_ptr<ui::ViewController>& screen) {
        // Only direct children of the screen's view are searched; an overlay nested deeper is not
        // found.
        for (const auto& child : screen->view()->subviews())
            if (auto overlay = std::dynamic_pointer_cast<ui::ProgressOverlay>(child);
                overlay && !overlay->isHidden() && overlay->alpha() > 0.05)  // a hiding overlay fades from 0.02
                return true;
        return false;
    }
    static void setReachability(int status) {
        auto& r = net::Reachability::shared();
        // A negative status stops monitoring and leaves the last status as it was. Otherwise the
        // status is set first and monitoring started after it.
        if (status < 0) {
            r.stopMonitoring();
            return;
        }
        r.setNetworkStatus(static_cast<net::ReachabilityStatus>(status));
        r.startMonitoring();
    }
    // Removes every HUD from the key window, so the next hudShows can only find a new one.
    static void clearHuds() {
        if (auto window = ui::Window::keyWindow())
            for (const auto& child : window->subviews())
                if (std::dynamic_pointer_cast<ProgressHUD>(child)) child->removeFromSuperview();
    }
    std::shared_ptr<ui::AlertController> presentedAlert() const {
        auto root = window_->rootViewController();
        return root ? std::dynamic_pointer_cast<ui::AlertController>(root->presentedViewController()) : nullptr;
    }
    void dismissAlert() {
        // Dismisses without animation and then settles, so the next press finds nothing presented.
        if (auto root = window_->rootViewController(); root && root->presentedViewController())
            root->dismissViewControllerAnimated(false);
        uit::settle();
    }
    std::size_t served(const std::string& path) const { return server_->requests(path).size(); }
    // The group record file lives in the app-group container; the base path is empty when there is
    // no container.
    static fs::path groupRecordFile() { return QZAppGroupUtil().containerURL().value_or(fs::path()) / "rynInfoEdition"; }
    static fs::path defaultsFile() {
        return foundation::sandbox::preferences() / (foundation::UserDefaults::standardUserDefaults().domainName() + ".plist");
    }
    // As with the other fixtures' sqlite3 output, every row ends in "\n", so a count reads "1\n".
    static std::string sql(const std::string& query) {
        return test::runCommand("sqlite3 '" + (foundation::sandbox::documents() / "zid.sqlite").string() + "' \"" + query +
                                "\"")
            .second;
    }
    static std::string plist(const fs::path& file) {
        // Converts the plist to XML on standard output, so checks search for <key> and <string>
        // elements.
        return test::runCommand("plistutil -i '" + file.string() + "' -f xml -o -").second;
    }
    // The policy text the framework keeps for the application, through its own reader.
    static std::string storedPolicy(const std::string& pkg) {
        // The framework's reader is looked up by name at run time; "<no reader>" means it could
        // not be found.
        auto read = veskit::QZRuntime::classOperation("NSMutableDictionaryqzwriteto", "objectWithContentOfPath:");
        if (!read) return "<no reader>";
        // The policy sits at group/dir/<package>/policy/policy.json in the container of kGroup.
        const auto file = foundation::sandbox::appGroupContainer(kGroup) / "group" / "dir" / pkg / "policy" / "policy.json";
        const Value stored = read(Value(file.string()));
        return stored.isNothing() ? "<none>" : stored.isDictionary() ? *stored.toJson() : stored.stringValue();
    }
    // Runs until the host heard `event` (or the time is up).
    bool waitFor(const std::string& event) {
        return runUntil([&] { return host_->count(event) > 0; }, 20s);
    }

    std::shared_ptr<Host> host_;
    std::shared_ptr<QZAppInstallFlow> flow_;

private:
    // Guards policyReply_, which the server's handler reads while checks replace it.
    std::mutex policyMutex_;
    std::function<test::ScriptedReply(const test::RecordedRequest&)> policyReply_;  // guarded by policyMutex_
};

// ---- the press: install state × reachability × screen

TEST_F(AppInstallFlowTest, StateTimesReachabilityTimesScreen) {
    // The application is on the device (a native one, so the kind check lets it through).
    ASSERT_TRUE(sys::Workspace::defaultWorkspace().installApplication(
        Value::dict({{"CFBundleIdentifier", "com.t.mail"}, {"CFBundleShortVersionString", "2.0"}})));
    // Every policy reply here is code 20, so each install that starts ends in a failure, and the
    // loop waits for that failure before the next press.
    scriptPolicy([](const test::RecordedRequest&) { return json(Value::dict({{"code", 20}})); });
    enum Outcome { Nothing, Hud, Question, Install, Open };
    const std::string noNet = "The network is not available";
    for (const auto* variant : {&QZAppInstallVariant::kList, &QZAppInstallVariant::kDetail}) {
        const bool detail = variant == &QZAppInstallVariant::kDetail;
        // Two variants, six states and four reachabilities make 48 presses, each on a new flow.
        for (std::uint64_t state : {0u, 1u, 2u, 3u, 4u, 6u}) {
            // By the expectations below, 0 gives the no-network HUD, 1 the mobile-data question, 2
            // the install, and -1, with monitoring stopped, nothing.
            for (int reach : {0, 1, 2, -1}) {
                const std::string label = std::string(detail ? "detail" : "list") + " state " + std::to_string(state) +
                                          " reachability " + std::to_string(reach);
                auto flow = makeFlow(*variant);
                host_->events.clear();
                setReachability(reach);
                auto defaults = foundation::UserDefaults::standardUserDefaults();
                // The update mark is removed before each press, so only that press can have set
                // it.
                defaults.removeObjectForKey("com.t.mail" + std::string("update"));
                const auto opened = sys::Workspace::defaultWorkspace().openedApplications().size();
                const auto policies = served(kPolicyPath), callbacks = served(kCallbackPath);

                flow->buttonPressed(native("com.t.mail"), state);
                uit::settle();

                Outcome expected = Nothing;
                // State 2 opens the installed application whatever the network. States 0, 4 and 6
                // do nothing.
                if (state == 2) expected = Open;
                if (state == 1 || state == 3)
                    expected = reach == 0 ? Hud : reach == 1 ? Question : reach == 2 ? Install : Nothing;
                // The detail's HUD text ends in "(10005)", while the list's carries no code.
                const bool hud = hudShows(detail ? noNet + "(10005)" : noNet);
                EXPECT_EQ(hud, expected == Hud) << label;
                EXPECT_EQ(presentedAlert() != nullptr, expected == Question) << label;
                EXPECT_EQ(host_->count("start com.t.mail"), expected == Install ? 1 : 0) << label;
                EXPECT_EQ(sys::Workspace::defaultWorkspace().openedApplications().size() - opened,
                          expected == Open ? 1u : 0u)
                    << label;
                // Only the detail marks the install, and only for state 1, whatever the network
                // turns out to be.
                EXPECT_EQ(host_->count("mark"), detail && state == 1 ? 1 : 0) << label;
                // The update mark follows the network check whatever it found.
                EXPECT_EQ(defaults.objectForKey("com.t.mailupdate").isString(), state == 3) << label;
                if (expected == Question) {
                    // Cancelled: nothing is sent, nothing starts.
                    auto alert = presentedAlert();
                    // The question has two actions, cancel first.
                    ASSERT_EQ(alert->actions().size(), 2u);
                    EXPECT_EQ(alert->alertTitle(), "You are not on Wi-Fi. Download over the mobile network?");
                    EXPECT_FALSE(alert->message());
                    alert->tapAction(alert->actions()[0]);
                    advance(1s);
                    uit::settle();
                    // After a cancel, the only event allowed is the detail's mark.
                    EXPECT_TRUE(host_->events.empty() || host_->events == std::vector<std::string>{"mark"}) << label;
                }
                if (expected == Install) {
                    EXPECT_TRUE(runUntil([&] { return served(kPolicyPath) > policies && served(kCallbackPath) > callbacks; }))
                        << label;
                } else {
                    // Every outcome other than an install sends no policy request.
                    EXPECT_EQ(served(kPolicyPath), policies) << label;
                }
                dismissAlert();
                clearHuds();
                // Waits for the failure that code 20 causes, so no install is still running into
                // the next case.
                if (expected == Install) { ASSERT_TRUE(waitFor("fail com.t.mail")) << label; }
            }
        }
    }
}

TEST_F(AppInstallFlowTest, TheMobileDataQuestionConfirmedInstallsAndGoneWithItsScreenDoesNothing) {
    setReachability(1);
    auto flow = makeFlow(QZAppInstallVariant::kList);
    flow->buttonPressed(native("com.t.mail"), 1);
    uit::settle();
    auto alert = presentedAlert();
    ASSERT_TRUE(alert);
    // The confirming action is the second one.
    const auto& sure = alert->actions()[1];
    EXPECT_EQ(sure->title(), "OK");
    EXPECT_EQ(sure->style(), ui::AlertActionStyle::Default);
    // Its title colour is kept as an associated value holding a ui::Color, here (78, 161, 255) at
    // full alpha.
    const auto* colour = sure->associatedValue("titleTextColor");
    ASSERT_TRUE(colour && colour->type() == typeid(ui::Color));
    EXPECT_EQ(std::any_cast<ui::Color>(*colour), ui::Color::rgb(78, 161, 255, 1));
    alert->tapAction(sure);
    advance(1s);
    uit::settle();
    EXPECT_EQ(host_->count("start com.t.mail"), 1);
    // Confirming starts one install. The wait lasts until its policy request is served and the
    // overlay is gone.
    ASSERT_TRUE(runUntil([&] { return served(kPolicyPath) == 1 && !overlayOn(host_->screen); }, 20s));

    // The screen left while the question showed: the confirmation does nothing.
    flow->buttonPressed(native("com.t.other", 2), 1);
    uit::settle();
    auto second = presentedAlert();
    ASSERT_TRUE(second);
    // Both references to the flow are dropped while the second question shows. Confirming
    // afterwards starts nothing.
    flow_.reset();
    flow.reset();
    second->tapAction(second->actions()[1]);
    advance(1s);
    uit::settle();
    EXPECT_EQ(host_->count("start com.t.other"), 0);
}

TEST_F(AppInstallFlowTest, AWrappedApplicationOnTheDeviceIsRefusedWithTheScreensDialog) {
    ASSERT_TRUE(sys::Workspace::defaultWorkspace().installApplication(
        Value::dict({{"CFBundleIdentifier", "com.t.wrapped"}, {"CFBundleShortVersionString", "2.0#qze2.1.2"}})));
    const struct {
        const QZAppInstallVariant* variant;
        const char* title;
        const char* message;
    } cases[] = {
        {&QZAppInstallVariant::kList, "Cannot install",
         "An application of the same name is already on the device; delete it first"},
        {&QZAppInstallVariant::kDetail, "Cannot install",
         "An application of the same name is already on the device; delete it first(10002)"},
    };
    for (const auto& c : cases) {
        auto flow = makeFlow(*c.variant);
        // Sort "1" makes the record sandbox-wrapped, so a state-1 install of it meets the wrapped
        // build already on the device.
        flow->buttonPressed(native("com.t.wrapped", 3, "1"), 1);
        uit::settle();
        auto dialog = presentedAlert();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->alertTitle(), c.title);
        // The detail's message ends in "(10002)", the list's carries no code.
        EXPECT_EQ(dialog->message(), c.message);
        dismissAlert();
        // An update is not kind-checked.
        flow->buttonPressed(native("com.t.wrapped", 3, "1"), 3);
        uit::settle();
        EXPECT_FALSE(presentedAlert());
    }
    // One start per variant, both from the update presses.
    EXPECT_EQ(host_->count("start com.t.wrapped"), 2);
    // Both updates send a policy request, and the wait ends when both are served and the overlay
    // is gone.
    EXPECT_TRUE(runUntil([&] { return served(kPolicyPath) == 2 && !overlayOn(host_->screen); }, 20s));
}

// ---- the install on the server, step by step

TEST_F(AppInstallFlowTest, BodiesOrderAndWhatTheReplyStores) {
    for (const auto* variant :
         {&QZAppInstallVariant::kList, &QZAppInstallVariant::kDetail, &QZAppInstallVariant::kAlternativeList}) {
        const bool detail = variant == &QZAppInstallVariant::kDetail;
        const bool alternative = variant == &QZAppInstallVariant::kAlternativeList;
        // Each variant gets its own package and id, so its rows and records can be told apart.
        const std::string pkg = detail ? "com.t.detail" : alternative ? "com.t.alternative" : "com.t.list";
        const long id = detail ? 12 : alternative ? 14 : 11;
        auto flow = makeFlow(*variant);
        const auto policies = served(kPolicyPath), callbacks = served(kCallbackPath);
        flow->buttonPressed(native(pkg, id), 1);
        // The alternative list installs when the network monitor reports Wi-Fi.
        if (alternative) uit::settle();

        // The order of the steps: the lists show the record pending after the
        // policy request and the clicked row, the detail before both.
        EXPECT_EQ(host_->overlayAtStart, !detail) << pkg;
        EXPECT_EQ(host_->clickedAtStart, !detail) << pkg;
        if (!alternative) {
            // For the two lists, the overlay is already up when buttonPressed returns.
            EXPECT_TRUE(overlayOn(host_->screen)) << pkg;
        }

        ASSERT_TRUE(runUntil([&] { return served(kPolicyPath) > policies && served(kCallbackPath) > callbacks; }, 20s));
        const auto callback = Value::fromJson(server_->requests(kCallbackPath).back().body);
        const auto policy = Value::fromJson(server_->requests(kPolicyPath).back().body);
        ASSERT_TRUE(callback && policy);
        // The alternative list reports the version code, the others the version name.
        EXPECT_EQ(*callback, Value::dict({{"appID", id}, {"appName", "Mail"}, {"versionCode", alternative ? "200" : "2.0"}}))
            << pkg;
        // The policy request sends the version name under both version keys, and appID as a
        // number.
        EXPECT_EQ(*policy, Value::dict({{"pkgName", pkg}, {"versionName", "2.0"}, {"versionCode", "2.0"}, {"appID", id}}))
            << pkg;
        EXPECT_TRUE((*callback)["appID"].isNumber() && (*policy)["appID"].isNumber());

        // The reply: the install link opened with its tail escaped, the overlay gone.
        ASSERT_TRUE(runUntil([&] { return !overlayOn(host_->screen); }, 20s));
        uit::settle();
        ASSERT_FALSE(ui::Application::shared().openedURLs().empty());
        // The query of the url parameter is escaped: "?a=1&b=2" becomes "%3Fa%3D1%26b%3D2".
        EXPECT_EQ(ui::Application::shared().openedURLs().back(), kEscapedLink);
        EXPECT_EQ(storedPolicy(pkg), policyOf(pkg)) << "a policy that is JSON reaches the framework as sent";
        // The reply's userType "3" makes the session a common user, and its user name is stored.
        EXPECT_TRUE(store().isCommonUser());
        EXPECT_EQ(store().userRealName().value_or(""), "Ann");

        // What the install recorded, read back by the outside tools.
        EXPECT_NE(sql("select pkgName from " + table(store().userClickedAppListName())).find(pkg), std::string::npos);
        // List and detail write one policy row for the package. The alternative list writes none.
        EXPECT_EQ(sql("select count(*) from " + table(store().userInstalledWithPolicyName()) + " where pkgName = '" + pkg +
                      "'") == "1\n",
                  !alternative)
            << "the policy row, which the alternative list does not write";
        // The group record holds the package as a key and the version code 200 as a string.
        const auto group = plist(groupRecordFile());
        EXPECT_NE(group.find("<key>" + pkg + "</key>"), std::string::npos) << group;
        EXPECT_NE(group.find("<string>200</string>"), std::string::npos) << group;
        const auto defaults = plist(defaultsFile());
        // The defaults file holds the clicked time and an entry keyed by the package.
        EXPECT_NE(defaults.find("<key>__QZClickedTime</key>"), std::string::npos) << defaults;
        EXPECT_NE(defaults.find("<key>" + pkg + "</key>"), std::string::npos) << defaults;

        // 5 s later the screen hears of it again, not before.
        advance(4900ms);
        // At 4.9 s there is no finish yet; at exactly 5.0 s there is one.
        EXPECT_EQ(host_->count("finish " + pkg), 0);
        advance(100ms);
        uit::settle();
        EXPECT_EQ(host_->count("finish " + pkg), 1);
    }
    // An update press stores its mark in the defaults file.
    makeFlow(QZAppInstallVariant::kList)->buttonPressed(native("com.t.upd", 13), 3);
    // The key is the package name followed directly by "update".
    EXPECT_NE(plist(defaultsFile()).find("<key>com.t.updupdate</key>"), std::string::npos);
    // Four policy requests in all: one per variant and one for the update.
    ASSERT_TRUE(runUntil([&] { return served(kPolicyPath) == 4; }, 20s));
    ASSERT_TRUE(runUntil([&] { return !overlayOn(host_->screen); }, 20s));
}

TEST_F(AppInstallFlowTest, PolicyTextsReachTheFrameworkDecodedFirstAndEmptyNotAtAll) {
    // The policy as escaped JSON text, each quote preceded by a backslash.
    const std::string escaped = R"({\"content\":{\"app\":{\"pkg\":\"com.t.esc\"}}})";
    const struct {
        std::string pkg;
        Value policy;
        std::string stored;
    } cases[] = {
        {"com.t.json", Value(policyOf("com.t.json")), policyOf("com.t.json")},
        {"com.t.esc", Value(escaped), R"({"content":{"app":{"pkg":"com.t.esc"}}})"},
        {"com.t.empty", Value(""), "<none>"},
    };
    for (const auto& c : cases) {
        // Each case scripts its own reply, with the case captured by value.
        scriptPolicy([c](const test::RecordedRequest&) { return json(policyReply(c.pkg, c.policy)); });
        auto flow = makeFlow(QZAppInstallVariant::kDetail);
        const auto urls = ui::Application::shared().openedURLs().size();
        flow->buttonPressed(native(c.pkg), 1);
        ASSERT_TRUE(runUntil([&] { return ui::Application::shared().openedURLs().size() > urls; }, 20s)) << c.pkg;
        EXPECT_EQ(storedPolicy(c.pkg), c.stored) << c.pkg;
    }
}

TEST_F(AppInstallFlowTest, AnH5ApplicationDownloadsItsPackageAndOpensInTheRunner) {
    auto app = h5("com.t.h5");
    auto flow = makeFlow(QZAppInstallVariant::kList);
    const auto urls = ui::Application::shared().openedURLs().size();
    flow->buttonPressed(app, 1);
    // The download handle takes the very record that was pressed, compared by pointer.
    ASSERT_TRUE(runUntil([&] { return QZDownloadH5FileHandle::sharedInstance()->appModel() == app; }, 20s));
    EXPECT_EQ(ui::Application::shared().openedURLs().size(), urls) << "no install link for an H5 application";
    // The finish comes 5 s after the start, as it does for native applications.
    advance(5s);
    uit::settle();
    EXPECT_EQ(host_->count("finish com.t.h5"), 1);

    // Open: the runner with the record and the H5 host's information.
    flow->buttonPressed(app, 2);
    uit::settle();
    auto runner = std::dynamic_pointer_cast<QZH5AppViewController>(navigation_->topViewController());
    ASSERT_TRUE(runner);
    EXPECT_EQ(runner->appModel(), app);
}

// ---- the list's rows

TEST_F(AppInstallFlowTest, ListRowsWaitInTheirOwnPendingEntriesUntilTheirReplyIsHandled) {
    auto dict = [](const Record& r) { return r->toJSONDictionary(); };
    // The list shows two rows, a native record in section 0 and an H5 record in section 1.
    scriptList(Value::dict({{"code", 10},
                            {"apps", Value::array({dict(native("com.t.slow", 1)), dict(h5("com.t.web", 2))})},
                            {"hasMore", 0}}));
    scriptPolicy([](const test::RecordedRequest& r) {
        auto body = Value::fromJson(r.body);
        const auto pkg = body ? (*body)["pkgName"].stringValue() : "";
        auto reply = json(policyReply(pkg));
        // The native package's policy reply is delayed 1.5 s, so the H5 reply is handled first.
        if (pkg == "com.t.slow") reply.delay = 1500ms;
        return reply;
    });
    // The H5 package downloads until the file server stops.
    store().setFileServerAddr(server_->baseUrl() + "/file/download");
    test::ScriptedReply late;
    late.delay = 60s;
    // The package GET is delayed 60 s, so the H5 download stays in progress until server_->stop at
    // the end.
    server_->on("GET", "/file/download", late);
    open();
    for (long section : {0, 1}) {
        auto row = std::dynamic_pointer_cast<QZAppCenterTableViewCell>(
            screen_->tableView()->cellForRowAtIndexPath({section, 0}));
        ASSERT_TRUE(row);
        // The row buttons are pressed in section order: the slow native row, then the H5 row.
        row->clickButton(*row->cellButton());
    }
    // The latest press leads the pending list and becomes the target model.
    EXPECT_EQ(names(screen_->tempInstallingArray()), (std::vector<std::string>{"com.t.web", "com.t.slow"}));
    EXPECT_EQ(screen_->targetModel()->pkgName, "com.t.web");

    // The H5 reply comes first and, 5 s later, ends its own entry and joins the installing list.
    ASSERT_TRUE(runUntil([&] { return QZDownloadH5FileHandle::sharedInstance()->appModel() != nullptr; }, 20s));
    advance(5s);
    uit::settle();
    // The H5 entry leaves the pending list for the installing list, while the native entry is
    // still waiting.
    EXPECT_EQ(names(screen_->tempInstallingArray()), (std::vector<std::string>{"com.t.slow"}));
    EXPECT_EQ(names(screen_->appListInstallingArray()), (std::vector<std::string>{"com.t.web"}));
    // The native one's reply opens its link; 5 s later its entry goes too.
    ASSERT_TRUE(runUntil([&] { return !ui::Application::shared().openedURLs().empty(); }, 20s));
    advance(5s);
    uit::settle();
    // The native entry leaves the pending list too, but it is not added to the installing list.
    EXPECT_TRUE(screen_->tempInstallingArray().empty());
    EXPECT_EQ(names(screen_->appListInstallingArray()), (std::vector<std::string>{"com.t.web"}));
    // The clicked list of the data manager was read again after each install.
    EXPECT_EQ(QZDataManager::shareInstance().appClickedStoreArray().size(), 2u);
    server_->stop();
}

// ---- overlapping installs and failures

TEST_F(AppInstallFlowTest, EachReplyOrFailureEndsItsOwnInstall) {
    // The second application's reply comes first; the first one's policy fails.
    scriptPolicy([](const test::RecordedRequest& r) {
        auto body = Value::fromJson(r.body);
        const auto pkg = body ? (*body)["pkgName"].stringValue() : "";
        // The first package fails with HTTP 500 after 1.5 s, while every other package gets a
        // normal reply at once.
        if (pkg == "com.t.first") {
            test::ScriptedReply failed;
            failed.status = 500;
            failed.delay = 1500ms;
            return failed;
        }
        return json(policyReply(pkg));
    });
    auto flow = makeFlow(QZAppInstallVariant::kDetail);
    // Both packages are pressed on one detail flow before either reply arrives.
    flow->buttonPressed(native("com.t.first", 1), 1);
    flow->buttonPressed(native("com.t.second", 2), 1);
    ASSERT_TRUE(runUntil([&] { return !ui::Application::shared().openedURLs().empty(); }, 20s));
    EXPECT_EQ(host_->count("fail com.t.first"), 0) << "the second reply came first";
    // The first failure ends only its own install, and the second gets no failure event.
    ASSERT_TRUE(waitFor("fail com.t.first"));
    EXPECT_EQ(host_->count("fail com.t.second"), 0);
    // The failure HUD carries the code -1011. It may already be showing, or it may still come.
    EXPECT_TRUE(hudShows("Could not get the application's policy(-1011)") ||
                runUntil([&] { return hudShows("Could not get the application's policy(-1011)"); }));
    advance(5s);
    uit::settle();
    // Only the successful install finishes after 5 s.
    EXPECT_EQ(host_->count("finish com.t.second"), 1);
    EXPECT_EQ(host_->count("finish com.t.first"), 0);
}

TEST_F(AppInstallFlowTest, BadRepliesAndRecordsTakeTheFailurePath) {
    // Each reply below fails on the list flow: a profile that is a list, an id that is text, a
    // policy that is missing or null, a code other than 10, no code at all, HTTP 500, and a body
    // that is not JSON.
    const struct {
        const char* label;
        test::ScriptedReply reply;
        std::string hud;  // list texts carry no code
    } cases[] = {
        {"userInfo a list, no app", json(Value::dict({{"code", 10}, {"userInfo", Value::array({1, 2})}})), ""},
        {"appId a text", json(Value::dict({{"code", 10}, {"app", Value::dict({{"pkgName", "x"}, {"appId", "abc"}})}})), ""},
        {"no policy", json(Value::dict({{"code", 10}, {"app", Value::dict({{"pkgName", "x"}})}})), ""},
        {"null policy", json(Value::dict({{"code", 10}, {"app", Value::dict({{"pkgName", "x"}, {"appPolicyConfig", Value::null()}})}})), ""},
        {"code 11", json(Value::dict({{"code", 11}})), ""},
        {"no code", json(Value::dict({{"app", Value::dict()}})), ""},
        {"HTTP 500", [] { test::ScriptedReply r; r.status = 500; return r; }(), ""},
        {"no JSON", [] { test::ScriptedReply r; r.body = "<html>"; return r; }(), ""},
    };
    for (const auto& c : cases) {
        // The reply is copied into the lambda, so it stays valid after the case ends.
        scriptPolicy([reply = c.reply](const test::RecordedRequest&) { return reply; });
        host_->events.clear();
        // HUDs left from the previous case are removed, so the check sees only this case's HUD.
        clearHuds();
        const auto urls = ui::Application::shared().openedURLs().size();
        // Each press is on a fresh list flow, whose HUD text carries no code.
        makeFlow(QZAppInstallVariant::kList)->buttonPressed(native("com.t.bad"), 1);
        ASSERT_TRUE(waitFor("fail com.t.bad")) << c.label;
        EXPECT_TRUE(hudShows("Could not get the application's policy")) << c.label;
        EXPECT_EQ(ui::Application::shared().openedURLs().size(), urls) << c.label;
        // The failure also takes down the busy overlay.
        EXPECT_FALSE(overlayOn(host_->screen)) << c.label;
    }
    // A link without "plist" opens nothing; the install still ends.
    scriptPolicy([](const test::RecordedRequest&) {
        Value reply = policyReply("com.t.nolink");
        Value app = reply["app"];
        // A link without "plist" anywhere in it.
        app.set("appFid", "https://f.example/package.ipa");
        reply.set("app", app);
        return json(reply);
    });
    const auto urls = ui::Application::shared().openedURLs().size();
    makeFlow(QZAppInstallVariant::kList)->buttonPressed(native("com.t.nolink"), 1);
    // The policy row is still written, so the install went through even though nothing was opened.
    ASSERT_TRUE(runUntil([&] { return !rowsOf(table(store().userInstalledWithPolicyName())).empty(); }, 20s));
    EXPECT_EQ(ui::Application::shared().openedURLs().size(), urls);
    // A record without id is neither asked for nor reported: at once a failure, with the code on the detail.
    auto noId = native("com.t.noid");
    noId->appId.reset();
    const auto policies = served(kPolicyPath), callbacks = served(kCallbackPath);
    makeFlow(QZAppInstallVariant::kDetail)->buttonPressed(noId, 1);
    // The failure is reported before buttonPressed returns, since events.back() is read with no
    // wait.
    EXPECT_EQ(host_->events.back(), "fail com.t.noid");
    // The detail's HUD ends in "(10001)".
    EXPECT_TRUE(hudShows("Could not get the application's policy(10001)"));
    uit::settle();
    EXPECT_EQ(served(kPolicyPath), policies);
    EXPECT_EQ(served(kCallbackPath), callbacks);
}

TEST_F(AppInstallFlowTest, TheSameSchemeCleanupRemovesTheRecordsOwnRows) {
    auto mine = native("com.t.mine");
    auto other = native("com.t.other", 2);
    // other shares mine's scheme, while unrelated keeps a scheme of its own.
    other->urlScheme = mine->urlScheme;
    auto unrelated = native("com.t.unrelated", 3);
    auto& s = store();
    // The same three records are written to the clicked, client and application-list tables.
    for (const auto& name : {table(s.userClickedAppListName()), table(s.clientUserFileName()), table(s.userAppListName())})
        write(name, {mine, other, unrelated});
    // Because another record uses its scheme, the pressed record's rows go from all three tables,
    // while other and unrelated stay.
    QZAppInstallFlow::checkNativeAppScheme(*mine);
    for (const auto& name : {table(s.userClickedAppListName()), table(s.clientUserFileName()), table(s.userAppListName())})
        EXPECT_EQ(names(rowsOf(name)), (std::vector<std::string>{"com.t.other", "com.t.unrelated"})) << name;
    // Without another application of the scheme nothing goes.
    QZAppInstallFlow::checkNativeAppScheme(*unrelated);
    EXPECT_EQ(rowsOf(table(s.userAppListName())).size(), 2u);
}

// ---- the alternative list's variant

TEST_F(AppInstallFlowTest, TheAlternativeListFollowsTheNetworkFromAnOfflinePress) {
    auto flow = makeFlow(QZAppInstallVariant::kAlternativeList);
    // An offline press shows the HUD and sends no policy request.
    setReachability(0);
    flow->buttonPressed(native("com.t.alt", 21), 1);
    uit::settle();
    EXPECT_TRUE(hudShows("The network is not available"));
    EXPECT_EQ(served(kPolicyPath), 0u);
    clearHuds();

    // The network comes back while the screen is there: one install, no second press.
    net::Reachability::shared().setNetworkStatus(net::ReachabilityStatus::ReachableViaWiFi);
    uit::settle();
    // Wi-Fi returning starts that press's install exactly once.
    EXPECT_EQ(host_->count("start com.t.alt"), 1);
    ASSERT_TRUE(runUntil([&] { return served(kPolicyPath) == 1 && served(kCallbackPath) == 1; }, 20s));
    // The report carries the version code; no policy row is written here.
    EXPECT_EQ(*Value::fromJson(server_->requests(kCallbackPath).back().body),
              Value::dict({{"appID", 21}, {"appName", "Mail"}, {"versionCode", "200"}}));
    ASSERT_TRUE(runUntil([&] { return !overlayOn(host_->screen); }, 20s));
    // The policy table is not even created on this variant.
    EXPECT_EQ(sql("select count(*) from sqlite_master where name = '" + table(store().userInstalledWithPolicyName()) + "'"),
              "0\n");

    // Reachable again (mobile data now): nothing more starts for that press; a loss says so again.
    net::Reachability::shared().setNetworkStatus(net::ReachabilityStatus::ReachableViaWWAN);
    uit::settle();
    // Mobile data after the install asks nothing, because that press has already been used.
    EXPECT_FALSE(presentedAlert());
    net::Reachability::shared().setNetworkStatus(net::ReachabilityStatus::NotReachable);
    uit::settle();
    // Losing the network again still shows the HUD.
    EXPECT_TRUE(hudShows("The network is not available"));
    clearHuds();

    // On mobile data a press asks; cancelled, nothing happens.
    net::Reachability::shared().setNetworkStatus(net::ReachabilityStatus::ReachableViaWWAN);
    // A new press on mobile data shows the question.
    flow->buttonPressed(native("com.t.alt2", 22), 1);
    uit::settle();
    auto alert = presentedAlert();
    ASSERT_TRUE(alert);
    // The first action, cancel, is tapped.
    alert->tapAction(alert->actions()[0]);
    advance(1s);
    uit::settle();
    EXPECT_EQ(host_->count("start com.t.alt2"), 0);
    // The screen about to show again: a status reported now starts nothing.
    flow->screenWillAppear();
    net::Reachability::shared().setNetworkStatus(net::ReachabilityStatus::ReachableViaWiFi);
    uit::settle();
    EXPECT_EQ(host_->count("start com.t.alt2"), 0);
    EXPECT_EQ(served(kPolicyPath), 1u);
}

TEST_F(AppInstallFlowTest, TheAlternativeListRefusesEveryInstalledApplicationAndKnowsNoH5) {
    // A plain native build, which the list and detail variants let through.
    ASSERT_TRUE(sys::Workspace::defaultWorkspace().installApplication(
        Value::dict({{"CFBundleIdentifier", "com.t.native"}, {"CFBundleShortVersionString", "2.0"}})));
    auto flow = makeFlow(QZAppInstallVariant::kAlternativeList);
    // The alternative list refuses it, with no start and no report.
    flow->buttonPressed(native("com.t.native"), 1);
    uit::settle();
    auto dialog = presentedAlert();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->alertTitle(), "Cannot install");
    dismissAlert();
    EXPECT_EQ(host_->count("start com.t.native"), 0);
    EXPECT_EQ(served(kCallbackPath), 0u);

    // An H5 record takes the install link like any other: no package download.
    const auto urls = ui::Application::shared().openedURLs().size();
    // An H5 record on this variant gets the install link like a native one, and the download
    // handle stays empty.
    flow->buttonPressed(h5("com.t.h5alt"), 1);
    ASSERT_TRUE(runUntil([&] { return ui::Application::shared().openedURLs().size() > urls; }, 20s));
    EXPECT_FALSE(QZDownloadH5FileHandle::sharedInstance()->appModel());
}

TEST_F(AppInstallFlowTest, TheAlternativeSameSchemeCleanupClearsThePressedApplicationsPolicyFirst) {
    auto mine = native("com.t.mine");
    auto other = native("com.t.other", 2);
    other->urlScheme = mine->urlScheme;
    write(table(store().userClickedAppListName()), {mine, other});
    // The package's policy is handed to the framework first and checked through storedPolicy.
    ASSERT_TRUE(veskit::QZSandboxSDK::updatePolicy(policyOf("com.t.mine")));
    ASSERT_EQ(storedPolicy("com.t.mine"), policyOf("com.t.mine"));
    // With the flag set, the cleanup also replaces or removes the pressed record's stored policy,
    // besides removing its rows.
    QZAppInstallFlow::checkNativeAppScheme(*mine, true);
    EXPECT_NE(storedPolicy("com.t.mine"), policyOf("com.t.mine"));
    // Only the other record's clicked row remains.
    EXPECT_EQ(names(rowsOf(table(store().userClickedAppListName()))), std::vector<std::string>{"com.t.other"});
}

}  // namespace
