// The app-center list's install-state monitor on the manual clock against the
// loopback company server: when it ticks, what a tick finds on system 12
// (applications put on the device with the engine's plug-in), the installed
// table (read with sqlite3) and the installed-application report exactly when
// the count changes and on each appearance, and the rows and update list.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>

#include "platform/dispatch/Queue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/security/Crypto.h"
#include "platform/system/Workspace.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "tests/applist/AppCenterFixture.h"
#include "tests/support/RunCommand.h"
#include "veskit/QZSandboxSDK.h"

using namespace std::chrono_literals;

namespace applist_test {
namespace {

constexpr const char* kReport = "/tavrix/ryn/base/rest/report";

class CountingScreen : public QZAppCenterViewController2010 {
public:
    void refreshTimerMethond() override {
        ++ticks;
        QZAppCenterViewController2010::refreshTimerMethond();
    }
    int ticks = 0;
};

class AppCenterMonitorTest : public AppCenterTest {
protected:
    void SetUp() override {
        AppCenterTest::SetUp();
        ui::Device::current().setSystemVersion("12.0");
        server_->on("POST", kReport, [](const test::RecordedRequest&) {
            test::ScriptedReply r;
            r.body = R"({"code":"10"})";
            return r;
        });
    }
    void openCounting() {
        auto root = std::make_shared<ui::ViewController>();
        navigation_ = std::make_shared<ui::NavigationController>(root);
        window_ = uit::showInWindow(navigation_);
        counting_ = std::make_shared<CountingScreen>();
        screen_ = counting_;
        navigation_->pushViewController(screen_, false);
        uit::settle();
        waitForList(1);
        settleTicks();
    }
    // Lets the background halves of the ticks land on the main thread.
    void settleTicks() {
        ASSERT_TRUE(dispatch::waitForBackgroundWork());
        dispatch::mainloop::drain();
    }
    // A wrapped application on the device: its engine's plug-in makes it a
    // plug-in host; with a scheme, that scheme opens it.
    static void installWrapped(const std::string& id, const std::string& version, const std::string& scheme = {}) {
        Value info = Value::dict({{"CFBundleIdentifier", id}, {"CFBundleShortVersionString", version}});
        if (!scheme.empty())
            info.set("CFBundleURLTypes", Value::array({Value::dict({{"CFBundleURLSchemes", Value::array({scheme})}})}));
        ASSERT_TRUE(sys::Workspace::defaultWorkspace().installApplication(info, {Value::dict({{"CFBundleIdentifier", id + ".qzex"}})}));
    }
    // Ticks (5 s apart) until `done` holds; false after `most` ticks.
    bool tickUntil(const std::function<bool()>& done, int most = 6) {
        for (int i = 0; i < most && !done(); ++i) {
            advance(5s);
            settleTicks();
        }
        return done();
    }
    std::size_t reports() const { return server_->requests(kReport).size(); }
    void waitReports(std::size_t n) {
        EXPECT_TRUE(runUntil([&] { return reports() >= n; })) << "reports: " << reports();
    }
    std::string installedRows() {
        const auto db = (foundation::sandbox::documents() / "zid.sqlite").string();
        auto [code, out] = test::runCommand("sqlite3 '" + db + "' \"SELECT pkgName FROM " + table(store().clientUserFileName()) + " ORDER BY pkgName\"");
        EXPECT_EQ(code, 0) << out;
        return out;
    }
    std::uint64_t rowState(const std::string& pkg) {
        for (const auto& r : screen_->tableViewDateArray())
            if (r && r->pkgName == pkg) return screen_->appStateOfRecord(r);
        return 99;
    }

    std::shared_ptr<CountingScreen> counting_;
};

TEST_F(AppCenterMonitorTest, TicksOnAppearingHalfASecondLaterEveryFiveSecondsAndNotInTheBackground) {
    openCounting();
    const int shown = counting_->ticks;
    EXPECT_GE(shown, 1) << "a tick when it will appear";
    EXPECT_FALSE(screen_->refreshTimer());
    advance(500ms);
    ASSERT_TRUE(screen_->refreshTimer());
    EXPECT_EQ(screen_->refreshTimer()->mode(), "common");
    EXPECT_EQ(counting_->ticks, shown + 1);
    advance(5s);
    EXPECT_EQ(counting_->ticks, shown + 2);

    ui::Application::shared().setApplicationState(ui::ApplicationState::Background);
    advance(60s);
    EXPECT_EQ(counting_->ticks, shown + 2) << "none in the background";
    ui::Application::shared().setApplicationState(ui::ApplicationState::Active);
    advance(0s);
    EXPECT_EQ(counting_->ticks, shown + 3) << "one at once on becoming active";
    settleTicks();

    // Another screen on top: the timer goes; back again, a new one.
    const auto first = screen_->refreshTimer();
    navigation_->pushViewController(std::make_shared<ui::ViewController>(), false);
    uit::settle();
    EXPECT_FALSE(screen_->refreshTimer());
    EXPECT_FALSE(first->isValid());
    const int hidden = counting_->ticks;
    advance(60s);
    EXPECT_EQ(counting_->ticks, hidden);
    (void)navigation_->popViewControllerAnimated(false);
    uit::settle();
    advance(500ms);
    ASSERT_TRUE(screen_->refreshTimer());
    EXPECT_NE(screen_->refreshTimer(), first);
    EXPECT_EQ(counting_->ticks, hidden + 2) << "one on appearing, one when the new timer fires";
    settleTicks();
}

TEST_F(AppCenterMonitorTest, TheInstalledTableAndTheReportFollowTheCountAndEachAppearance) {
    installWrapped("p1", "1.0");
    open();
    settleTicks();
    ASSERT_TRUE(tickUntil([&] { return screen_->appCount() == 1; })) << names(screen_->appListInstalledArray()).size();
    EXPECT_EQ(installedRows(), "p1\n");
    waitReports(2);  // the appearance (empty table) and the change to 1
    const auto afterChange = reports();

    // Ticks that find the same number touch neither the table nor the report.
    for (int i = 0; i < 3; ++i) {
        advance(5s);
        settleTicks();
    }
    EXPECT_EQ(screen_->appCount(), 1);
    runUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(reports(), afterChange);

    // One more installed while shown: its row changes and the table follows.
    EXPECT_EQ(rowState("p2"), 1u);
    installWrapped("p2", "1.0");
    ASSERT_TRUE(tickUntil([&] { return screen_->appCount() == 2; }));
    EXPECT_EQ(installedRows(), "p1\np2\n");
    EXPECT_EQ(rowState("p2"), 2u);
    waitReports(afterChange + 1);

    // Shown again: the count is set from the table, which sends the report once more.
    const auto beforeAppearance = reports();
    navigation_->pushViewController(std::make_shared<ui::ViewController>(), false);
    uit::settle();
    (void)navigation_->popViewControllerAnimated(false);
    uit::settle();
    settleTicks();
    waitReports(beforeAppearance + 1);
    EXPECT_EQ(installedRows(), "p1\np2\n");
}

TEST_F(AppCenterMonitorTest, RowsBadgeAndTipShowTheStatesAndTheUpdateList) {
    scriptList(lastPage(mailAndDocs()));
    installWrapped("com.mail", "1.0.0#qze2.1.2.512");
    installWrapped("com.docs", "1.0.0#qze2.1.2.512");
    open();
    settleTicks();
    ASSERT_TRUE(tickUntil([&] { return screen_->appCount() == 2; }));
    settleTicks();
    EXPECT_EQ(rowState("com.mail"), 2u);
    EXPECT_EQ(rowState("com.docs"), 3u);
    EXPECT_EQ(names(QZDataManager::shareInstance().appUpdateArray()), std::vector<std::string>{"com.docs"});
    EXPECT_TRUE(uit::findByText(screen_->tabBarView(), "1")) << "the badge counts the update list";
    ASSERT_TRUE(uit::tap(screen_->tabButton(QZAppCenterViewController2010::kTabUpdate)));
    EXPECT_EQ(names(screen_->tableViewDateArray()), std::vector<std::string>{"com.docs"});
    EXPECT_NE(screen_->tipLabel()->text().find('1'), std::string::npos) << screen_->tipLabel()->text();
}

// On system 11 each tick hands every installed wrapped application to the
// group records and their backups, and drops the group record of a listed
// one without container. Once stored, ticks in which nothing changed leave
// the files alone: the settings file is written at most once, the
// framework's record folder not at all (no record, flag or lock file), and
// rows, backups and records hold what they held, byte for byte.
TEST_F(AppCenterMonitorTest, TicksOnSystem11ThatChangeNothingWriteNothingAgain) {
    namespace fs = std::filesystem;
    ui::Device::current().setSystemVersion("11.4");
    veskit::QZSandboxSDK::setAppGroupIdentifier("group.com.lumenhall.ticks");
    const auto wrapped = [](const char* pkg, const char* version, const char* scheme) {
        return Value::dict({{"pkgName", pkg}, {"appName", pkg}, {"versionName", version}, {"versionCode", version},
                            {"engineVersion", "2.1.2.512"}, {"urlScheme", scheme}, {"appSort", "1"}, {"iconFid", "i"}});
    };
    scriptList(lastPage({wrapped("com.mail", "1.0", "tavrix201"), wrapped("com.docs", "1.1", "tavrix202"),
                         wrapped("com.gone", "1.0", "tavrix203")}));
    installWrapped("com.mail", "1.0#qze2.1.2.512", "tavrix201");  // as listed
    installWrapped("com.docs", "1.0#qze2.1.2.512", "tavrix202");  // a version behind the list
    open();
    settleTicks();
    ASSERT_TRUE(tickUntil([&] { return screen_->appCount() == 2; }));
    advance(5s);
    settleTicks();

    const fs::path settings = foundation::sandbox::preferences() /
                              (foundation::UserDefaults::standardUserDefaults().domainName() + ".plist");
    const fs::path records = foundation::sandbox::appGroupContainer("group.com.lumenhall.ticks") / "group" / "info";
    // Each file of the record folder with its identity, and the folder's own time.
    const auto recordFolder = [&] {
        std::map<std::string, foundation::files::FileIdentity> found;
        for (const auto& entry : fs::directory_iterator(records))
            found[entry.path().filename().string()] = foundation::files::regularFileIdentity(entry.path()).value_or(
                foundation::files::FileIdentity{});
        return std::pair(found, fs::last_write_time(records));
    };
    const auto folderBefore = recordFolder();
    auto settingsFile = foundation::files::regularFileIdentity(settings);
    ASSERT_TRUE(settingsFile);
    int settingsWrites = 0;
    for (int i = 0; i < 10; ++i) {
        advance(5s);
        settleTicks();
        const auto now = foundation::files::regularFileIdentity(settings);
        settingsWrites += now != settingsFile;
        settingsFile = now;
    }
    EXPECT_LE(settingsWrites, 1);
    EXPECT_EQ(recordFolder(), folderBefore) << "the record folder was written again";

    // What the code before this change left after the same ticks (the SHA-256
    // of each record file as it wrote them).
    EXPECT_EQ(installedRows(), "com.docs\ncom.mail\n");
    std::map<std::string, std::string> backups;
    for (const char* pkg : {"com.mail", "com.docs", "com.gone"})
        backups[pkg] = foundation::describe(Value(store().getGroupAppInfoBackupWithPkgName(Value(pkg)).value_or(Value::Dictionary{})));
    EXPECT_EQ(backups, (std::map<std::string, std::string>{
                           {"com.docs", R"({"CFBundleDisplayName":"com.docs","CFBundleIdentifier":"com.docs",)"
                                        R"("CFBundleShortVersionString":"1.1#qze2.1.2.512","scheme":"tavrix202"})"},
                           {"com.gone", "{}"},
                           {"com.mail", R"({"CFBundleDisplayName":"com.mail","CFBundleIdentifier":"com.mail",)"
                                        R"("CFBundleShortVersionString":"1.0#qze2.1.2.512","scheme":"tavrix201"})"}}));
    std::map<std::string, std::string> digests;
    for (const auto& entry : fs::directory_iterator(records)) {
        const auto bytes = foundation::files::readFile(entry.path()).value_or("");
        digests[entry.path().filename().string()] = security::hexEncode(security::sha256(security::asBytes(bytes)));
    }
    EXPECT_EQ(digests, (std::map<std::string, std::string>{
                           {"com.docs.xml", "feb39eaa316fbb65d8055bceb170f2774b0920fc754e1948ed11293a60287318"},
                           {"com.docs_need.json", "5a46b042ea541421f527b33cb3b3c03bf1bc4c6e33abe50dd22676d3630ecec8"},
                           {"com.gone_need.json", "5a46b042ea541421f527b33cb3b3c03bf1bc4c6e33abe50dd22676d3630ecec8"}}));
}

}  // namespace
}  // namespace applist_test

namespace applist_test {
namespace {

// A wrapped application that answers its scheme, listed and installed.
class AppCenterBandTest : public AppCenterMonitorTest, public ::testing::WithParamInterface<const char*> {
protected:
    void listAndInstallMail() {
        scriptList(Value::dict({{"code", 10},
                                {"hasMore", 0},
                                {"apps", Value::array({Value::dict({{"pkgName", "com.mail"},
                                                                    {"appName", "Mail"},
                                                                    {"versionName", "1.0"},
                                                                    {"versionCode", "1.0"},
                                                                    {"engineVersion", "2.0"},
                                                                    {"urlScheme", "tavrix201"},
                                                                    {"appSort", "1"},
                                                                    {"iconFid", "i1"}})})}}));
        ASSERT_TRUE(sys::Workspace::defaultWorkspace().installApplication(
            Value::dict({{"CFBundleIdentifier", "com.mail"},
                         {"CFBundleShortVersionString", "1.0#qze2.0"},
                         {"CFBundleURLTypes", Value::array({Value::dict(
                                                  {{"CFBundleURLSchemes", Value::array({"tavrix201"})}})})}}),
            {Value::dict({{"CFBundleIdentifier", "com.mail.qzex"}})}));
    }
};

TEST_P(AppCenterBandTest, ATickFindsTheInstalledApplicationAndTheListReplyWritesTheClickedTable) {
    ui::Device::current().setSystemVersion(GetParam());
    listAndInstallMail();
    open();
    settleTicks();
    ASSERT_TRUE(tickUntil([&] { return screen_->appCount() == 1; })) << GetParam();
    EXPECT_EQ(installedRows(), "com.mail\n");
    EXPECT_EQ(rowState("com.mail"), 2u) << GetParam();
    // After the list reply the installed wrapped application went into the clicked table.
    EXPECT_EQ(names(rowsOf(table(store().userClickedAppListName()))), std::vector<std::string>{"com.mail"});
    EXPECT_EQ(names(QZDataManager::shareInstance().appClickedStoreArray()), std::vector<std::string>{"com.mail"});
}

INSTANTIATE_TEST_SUITE_P(Bands, AppCenterBandTest, ::testing::Values("10.3", "11.4", "12.0"));

}  // namespace
}  // namespace applist_test
