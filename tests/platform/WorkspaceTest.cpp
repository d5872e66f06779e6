/*
 * Tests the workspace's plain behaviour on the sandbox applications folder. It covers which
 * Info.plist entries are listed or skipped, along with their plug-ins, URL schemes and icons, and
 * opening applications with the state notifications that follow. It also covers refusing unsafe
 * identifiers, observers, reading the system version, and installs that take time and show as
 * placeholders. The fixture captures the log into a file under root() for each test, so skipped
 * entries can be checked by their log text.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Value.h"
#include "platform/system/Workspace.h"
#include "platform/ui/Application.h"
#include "platform/ui/Color.h"
#include "platform/ui/Device.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Image.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/RunCommand.h"

namespace {

namespace fs = std::filesystem;
using foundation::Value;
using sys::Workspace;

// The display name is always "App <id>". SBAppTags is set only when tags are given, so an
// application without tags has no appTags.
Value info(const std::string& id, const std::string& version, std::initializer_list<Value> schemes = {},
           std::initializer_list<Value> tags = {}) {
    Value dict = Value::dict({{"CFBundleIdentifier", id},
                              {"CFBundleShortVersionString", version},
                              {"CFBundleDisplayName", "App " + id},
                              {"CFBundleURLTypes", Value::array({Value::dict({{"CFBundleURLSchemes", Value::array(schemes)}})})}});
    if (tags.size() > 0) dict.set("SBAppTags", Value::array(tags));
    return dict;
}

// A missing identifier is listed as "?".
std::vector<std::string> identifiers(const std::vector<sys::ApplicationProxy>& apps) {
    std::vector<std::string> ids;
    for (const auto& app : apps) ids.push_back(app.bundleIdentifier.value_or("?"));
    return ids;
}

class WorkspaceTest : public test::LumenhallTest {
protected:
    void SetUp() override {
        LumenhallTest::SetUp();
        // Created after the base SetUp and reset in TearDown before the base TearDown, the reverse
        // of the setup order.
        log_ = std::make_unique<test::LogCapture>(root() / "xlog");
    }
    void TearDown() override {
        log_.reset();
        LumenhallTest::TearDown();
    }
    void writeRaw(const std::string& folder, const std::string& bytes) {
        // Writes the bytes as the bundle's Info.plist without any installation step; a failure
        // returns from this helper only.
        ASSERT_TRUE(foundation::files::writeFileAtomic(foundation::sandbox::applications() / folder / "Info.plist", bytes));
    }
    Workspace& workspace() { return Workspace::defaultWorkspace(); }
    std::unique_ptr<test::LogCapture> log_;
};

TEST_F(WorkspaceTest, ListsReadableApplicationsAndTheirPlugIns) {
    // A 4×4 red PNG passed as com.mail's icon at install.
    auto icon = ui::pngData(*ui::Image::withColor(ui::Color::rgb(1, 0, 0), {4, 4}));
    Value mail = info("com.mail", "2.0#qze1.3", {"mailto", "mail"});
    mail.set("SBAppTags", Value::array({"beta"}));
    mail.set("GroupIdentifiers", Value::array({"group.mail"}));
    ASSERT_TRUE(workspace().installApplication(mail, {Value::dict({{"CFBundleIdentifier", "com.mail.share"}}),
                                                      Value::dict({{"CFBundleIdentifier", "com.mail.today"}})},
                                               icon));
    ASSERT_TRUE(workspace().installApplication(info("com.hidden", "1.0", {"hid"}, {"hidden"}),
                                               {Value::dict({{"CFBundleIdentifier", "com.hidden.ext"}})}));
    // A binary Info.plist made by an outside tool, as an installer may leave it.
    const fs::path xml = root() / "plain.xml";
    // The XML source is written first and converted to a binary plist by plistutil below.
    ASSERT_TRUE(foundation::files::writeFileAtomic(
        xml, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
             "<key>CFBundleIdentifier</key><string>com.plain</string><key>CFBundleName</key><string>Plain</string>"
             "</dict></plist>"));
    const fs::path plainInfo = foundation::sandbox::applications() / "com.plain" / "Info.plist";
    fs::create_directories(plainInfo.parent_path());
    ASSERT_EQ(test::runCommand("plistutil -f bin -i '" + xml.string() + "' -o '" + plainInfo.string() + "'").first, 0);
    // Confirms the conversion really produced the binary format before the workspace reads it.
    ASSERT_EQ(foundation::files::readFile(plainInfo)->substr(0, 6), "bplist");
    // Entries that are skipped: no identifier, not a plist, a foreign identifier, a loose file.
    writeRaw("com.noid", *Value::dict({{"CFBundleName", "No id"}}).toXmlPlist());
    writeRaw("com.garbage", "not a plist");
    writeRaw("com.mismatch", *Value::dict({{"CFBundleIdentifier", "com.other"}}).toXmlPlist());
    writeRaw("com.dots", *Value::dict({{"CFBundleIdentifier", ".."}}).toXmlPlist());
    ASSERT_TRUE(foundation::files::writeFileAtomic(foundation::sandbox::applications() / "loose.txt", "x"));

    auto apps = workspace().allApplications();
    // Only the three valid bundles are listed, in identifier order; com.hidden is listed despite
    // its "hidden" tag.
    EXPECT_EQ(identifiers(apps), (std::vector<std::string>{"com.hidden", "com.mail", "com.plain"}));
    // Index 1 is com.mail, given the order checked above.
    const auto& m = apps[1];
    EXPECT_EQ(m.applicationIdentifier, "com.mail");
    EXPECT_EQ(m.shortVersionString, "2.0#qze1.3");
    EXPECT_EQ(m.localizedName, "App com.mail");
    EXPECT_EQ(m.urlSchemes, (std::vector<std::string>{"mailto", "mail"}));
    EXPECT_EQ(m.appTags, (std::vector<std::string>{"beta"}));
    EXPECT_EQ(m.groupIdentifiers, (std::vector<std::string>{"group.mail"}));
    EXPECT_GT(m.staticDiskUsage.value_or(0), 0);
    // com.plain was written without SBAppTags, so appTags is empty rather than an empty list.
    EXPECT_FALSE(apps[2].appTags);  // no tags: the proxy does not answer them
    // The short name comes from the CFBundleName in the binary plist.
    EXPECT_EQ(apps[2].localizedShortName, "Plain");

    auto plugIns = workspace().installedPlugins();
    // com.hidden's one plug-in and com.mail's two, in identifier order here.
    ASSERT_EQ(plugIns.size(), 3u);
    EXPECT_EQ(plugIns[0].bundleIdentifier, "com.hidden.ext");
    EXPECT_EQ(plugIns[1].bundleIdentifier, "com.mail.share");
    EXPECT_EQ(plugIns[2].bundleIdentifier, "com.mail.today");
    EXPECT_EQ(plugIns[2].containingBundle->bundleIdentifier, "com.mail");

    // The public list comes back sorted, not in declaration order.
    EXPECT_EQ(workspace().publicURLSchemes(), (std::vector<std::string>{"mail", "mailto"}));
    // com.hidden carries the "hidden" tag, and its scheme is listed as private rather than public.
    EXPECT_EQ(workspace().privateURLSchemes(), (std::vector<std::string>{"hid"}));

    auto image = workspace().applicationIconImageForBundleIdentifier("com.mail", 10, 2.0);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->scale(), 2.0);
    EXPECT_EQ(image->size().width, 2);
    EXPECT_TRUE(workspace().iconForResourceProxy(m, 10));
    // com.plain was installed without an icon, so no image is returned.
    EXPECT_FALSE(workspace().iconForResourceProxy(apps[2], 10));

    const std::string log = log_->text();
    // Every skipped entry must be named in the log.
    for (const char* skipped : {"com.noid", "com.garbage", "com.mismatch", "com.dots"})
        EXPECT_NE(log.find(skipped), std::string::npos) << skipped;
}

// An application opened, by identifier or by a URL that it declares, comes to
// the front: the portal resigns active and enters the background, once the
// main run loop turns. A refused launch, and a URL of our own, leave it active.
TEST_F(WorkspaceTest, OpeningAnotherApplicationSendsThePortalToTheBackground) {
    ASSERT_TRUE(workspace().installApplication(info("com.a", "1.0", {"alpha"})));
    auto& application = ui::Application::shared();
    std::vector<std::string> heard;
    // The observers are registered under this owner object.
    auto owner = std::make_shared<int>(0);
    for (const char* name : {ui::Application::WillResignActiveNotification, ui::Application::DidEnterBackgroundNotification})
        foundation::NotificationCenter::defaultCenter().addObserver(
            owner, name, [&heard, name](const foundation::Notification&) { heard.push_back(name); });

    EXPECT_FALSE(workspace().openApplicationWithBundleID("com.missing"));
    // A scheme handled by this process itself opens without sending the portal away.
    application.registerURLHandler("ours", [](const std::string&) { return true; });
    (void)application.openURL("ours://x");
    // Turns the main loop so that any deferred state change would have happened before the checks.
    dispatch::mainloop::drain();
    EXPECT_EQ(application.applicationState(), ui::ApplicationState::Active);
    EXPECT_TRUE(heard.empty());

    ASSERT_TRUE(workspace().openApplicationWithBundleID("com.a"));
    // The move to the background waits for the main loop to turn.
    EXPECT_EQ(application.applicationState(), ui::ApplicationState::Active);  // not before the loop turns
    dispatch::mainloop::drain();
    EXPECT_EQ(application.applicationState(), ui::ApplicationState::Background);
    EXPECT_EQ(heard, (std::vector<std::string>{ui::Application::WillResignActiveNotification,
                                               ui::Application::DidEnterBackgroundNotification}));

    // Reset to active so that opening by URL is checked on its own; alpha is com.a's declared
    // scheme.
    application.setApplicationState(ui::ApplicationState::Active);
    EXPECT_TRUE(application.openURL("alpha://answer"));
    dispatch::mainloop::drain();
    EXPECT_EQ(application.applicationState(), ui::ApplicationState::Background);
}

TEST_F(WorkspaceTest, LookupsContainersAndOpeningRefuseUnsafeIdentifiers) {
    ASSERT_TRUE(workspace().installApplication(info("com.a", "1.0")));
    fs::create_directories(foundation::sandbox::applications() / "com.bare");  // a container without bundle

    EXPECT_TRUE(workspace().applicationIsInstalled("com.a"));
    // A folder without an Info.plist is not an installed application, yet it still counts as a
    // container.
    EXPECT_FALSE(workspace().applicationIsInstalled("com.bare"));
    EXPECT_EQ(workspace().containerWithIdentifier("com.a"), foundation::sandbox::applications() / "com.a");
    EXPECT_TRUE(workspace().containerWithIdentifier("com.bare"));
    EXPECT_TRUE(workspace().openApplicationWithBundleID("com.a"));
    EXPECT_FALSE(workspace().openApplicationWithBundleID("com.missing"));
    EXPECT_EQ(workspace().openedApplications(), (std::vector<std::string>{"com.a"}));

    // Empty, dot-only, path-escaping and backslash identifiers are refused by every lookup and by
    // install and uninstall.
    for (const char* bad : {"", ".", "..", "../com.a", "com.a/..", "a\\b"}) {
        EXPECT_FALSE(workspace().applicationProxyForIdentifier(bad)) << bad;
        EXPECT_FALSE(workspace().containerWithIdentifier(bad)) << bad;
        EXPECT_FALSE(workspace().installApplication(info(bad, "1.0"))) << bad;
        EXPECT_FALSE(workspace().uninstallApplication(bad)) << bad;
    }
    // One plug-in with a path in its identifier makes the whole install fail, and the check below
    // confirms nothing was written for com.b.
    EXPECT_FALSE(workspace().installApplication(info("com.b", "1"), {Value::dict({{"CFBundleIdentifier", "x/y"}})}));
    EXPECT_FALSE(workspace().installApplication(Value::dict({{"CFBundleName", "no id"}})));
    EXPECT_FALSE(fs::exists(foundation::sandbox::applications() / "com.b"));
    EXPECT_TRUE(fs::exists(foundation::sandbox::applications() / "com.a"));  // nothing outside was touched
}

struct Recorder : sys::WorkspaceObserver {
    std::vector<std::string> events;
    // Records only the first identifier of each call; ids.at(0) throws if a call carries none.
    void applicationsDidInstall(const std::vector<std::string>& ids) override { events.push_back("+" + ids.at(0)); }
    void applicationsDidUninstall(const std::vector<std::string>& ids) override { events.push_back("-" + ids.at(0)); }
};

TEST_F(WorkspaceTest, ObserversHearInstallsUntilRemoved) {
    auto recorder = std::make_shared<Recorder>();
    workspace().addObserver(recorder);
    ASSERT_TRUE(workspace().installApplication(info("com.a", "1.0")));
    ASSERT_TRUE(workspace().uninstallApplication("com.a"));
    // A second uninstall fails, and the recorded events below show it produced no event.
    EXPECT_FALSE(workspace().uninstallApplication("com.a"));
    workspace().removeObserver(recorder);
    ASSERT_TRUE(workspace().installApplication(info("com.b", "1.0")));
    // The install after removeObserver is not recorded.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"+com.a", "-com.a"}));
    EXPECT_FALSE(workspace().applicationIsInstalled("com.a"));
}

TEST_F(WorkspaceTest, SystemVersionReadsAsItsLeadingNumber) {
    const struct {
        const char* text;
        double number;
    } cases[] = {{"10", 10}, {"10.3.3", 10.3}, {"11.4", 11.4}, {"13", 13}, {"", 0}, {"beta", 0}};
    for (const auto& c : cases) {
        ui::Device::current().setSystemVersion(c.text);
        EXPECT_DOUBLE_EQ(Workspace::systemVersionNumber(), c.number) << c.text;
    }
}

TEST_F(WorkspaceTest, AnInstallingApplicationIsAPlaceholderWithAContainerUntilItEnds) {
    Value plugIn = Value::dict({{"CFBundleIdentifier", "com.n.qzex"}});
    // advance() moves the fixture's clock; the install completes once 8 seconds have passed.
    workspace().setInstallingDuration(std::chrono::seconds(8));
    ASSERT_TRUE(workspace().installApplicationOverTime(info("com.n", "2.0#qze1", {Value("Tavrix101")}), {plugIn}));

    auto& app = ui::Application::shared();
    // While installing, the application is a placeholder with a container, but it is not
    // installed, listed, or openable by URL.
    EXPECT_EQ(identifiers(workspace().placeholderApplications()), (std::vector<std::string>{"com.n"}));
    EXPECT_EQ(workspace().placeholderApplications().at(0).shortVersionString, "2.0#qze1");
    EXPECT_TRUE(workspace().containerWithIdentifier("com.n"));
    EXPECT_FALSE(workspace().applicationIsInstalled("com.n"));
    EXPECT_TRUE(workspace().allApplications().empty());
    EXPECT_TRUE(workspace().installedPlugins().empty());
    EXPECT_FALSE(app.canOpenURL("tavrix101://"));

    // At 7 seconds it is still installing; one more second completes it.
    advance(std::chrono::seconds(7));
    EXPECT_FALSE(workspace().applicationIsInstalled("com.n"));
    advance(std::chrono::seconds(1));
    EXPECT_TRUE(workspace().placeholderApplications().empty());
    EXPECT_TRUE(workspace().applicationIsInstalled("com.n"));
    ASSERT_EQ(workspace().installedPlugins().size(), 1u);
    EXPECT_TRUE(app.canOpenURL("tavrix101://"));  // declared schemes open, in any case
    EXPECT_TRUE(app.canOpenURL("TAVRIX101://x"));
    EXPECT_FALSE(app.canOpenURL("tavrix102://"));

    // An update in progress hides the installed copy until it ends.
    ASSERT_TRUE(workspace().beginInstallingApplication(info("com.n", "3.0#qze1")));
    EXPECT_FALSE(workspace().applicationIsInstalled("com.n"));
    EXPECT_FALSE(app.canOpenURL("tavrix101://"));
    ASSERT_TRUE(workspace().finishInstallingApplication("com.n"));
    EXPECT_EQ(workspace().applicationProxyForIdentifier("com.n")->shortVersionString, "3.0#qze1");
    EXPECT_FALSE(workspace().finishInstallingApplication("com.n"));  // none begun
    EXPECT_FALSE(workspace().beginInstallingApplication(info("../x", "1")));
    // The refused "../x" left nothing next to the applications folder.
    EXPECT_FALSE(fs::exists(foundation::sandbox::applications().parent_path() / "x"));
}

}  // namespace
