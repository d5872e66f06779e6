// The app-center list's install-state monitor on the manual clock against the
// loopback company server: when it ticks, what a tick finds on system 12
// (applications put on the device with the engine's plug-in), the installed
// table (read with sqlite3) and the installed-application report exactly when
// the count changes and on each appearance, and the rows and update list.

#include <gtest/gtest.h>

#include <chrono>

#include "platform/dispatch/Queue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/system/Workspace.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "tests/applist/AppCenterFixture.h"
#include "tests/support/RunCommand.h"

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
    // A wrapped application on the device: its engine's plug-in makes it a plug-in host.
    static void installWrapped(const std::string& id, const std::string& version) {
        ASSERT_TRUE(sys::Workspace::defaultWorkspace().installApplication(
            Value::dict({{"CFBundleIdentifier", id}, {"CFBundleShortVersionString", version}}),
            {Value::dict({{"CFBundleIdentifier", id + ".qzex"}})}));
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
