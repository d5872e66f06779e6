// The detail's install-state ticks: the state each device finding gives on
// system 12 and later, the H5 lookups (installing while the package
// downloads), an update of an off-shelf application,
// the skip flag, the installed row and report written once for an install
// seen through, the band below 11, and the timer waiting while the table is
// dragged.

#include "common/DataManager/QZH5Applications.h"
#include "platform/ui/Button.h"
#include "tests/applist/AppDetailFixture.h"
#include "utility/downloadH5App/QZDownloadH5FileHandle.h"
#include "utility/getAppChanges/QZGetAppChangesRequest.h"

namespace {

using namespace applist_test;
using State = std::uint64_t;

class AppDetailMonitorTest : public AppDetailTest {
protected:
    void SetUp() override {
        AppDetailTest::SetUp();
        answerDetail(reply(mailRecord()));
    }
    // One tick after the first 0.5 s: the timer made and fired.
    void firstTicks() { uit::advance(0.6); }
};

TEST_F(AppDetailMonitorTest, PlugInHostVersionsGiveTheStateOnSystem12AndLater) {
    // The server's version is 1.0.0 with the engine 2.1.2.512.
    const struct {
        const char* installed;  // nothing: no host
        State state;
        const char* title;
    } cases[] = {{"1.0.0#qze2.1.2.512", 2, "Open"},   {"1.0.0", 1, "Install"},
                 {"0.9.0#qze2.1.2.512", 3, "Update"}, {"1.0.0#qze2.1.2.400", 3, "Update"},
                 {"1.0.0#qze2.1.3.1", 1, "Install"},   {nullptr, 1, "Install"}};
    for (const auto& c : cases) {
        (void)sys::Workspace::defaultWorkspace().uninstallApplication("com.a.mail");
        if (c.installed) installApp("com.a.mail", c.installed);
        else (void)QZDatabaseOperation::sharedInstance().refreshPlugins();
        open(mailRecord());
        firstTicks();
        EXPECT_EQ(detail_->appState(), c.state) << (c.installed ? c.installed : "none");
        EXPECT_EQ(buttonTitle(), c.title);
        EXPECT_TRUE(detail_->operationButton()->isUserInteractionEnabled());
    }
}

TEST_F(AppDetailMonitorTest, MissingFromTheScanButRecordedGivesAnUpdateUnlessOffShelf) {
    QZGetAppChangesRequest::sharedInstance()->setIOS11InstalledArray(
        std::make_shared<const Value::Array>(Value::Array{Value::dict({{"pkgName", "com.a.mail"}})}));
    open(mailRecord());
    firstTicks();
    EXPECT_EQ(detail_->appState(), 3u);

    // Off the shelf (and still on the device), an update shows as not installed.
    installApp("com.a.mail", "0.9.0#qze2.1.2.512");
    write(table(store().deleteAppsName()), {model(mailRecord())});
    write(table(store().clientUserFileName()), {model(mailRecord())});
    open(mailRecord());
    firstTicks();
    EXPECT_EQ(detail_->appState(), 1u);
}

TEST_F(AppDetailMonitorTest, WhileOffTimerATickChangesNothingNotEvenTheButton) {
    open(mailRecord());
    firstTicks();
    ASSERT_EQ(buttonTitle(), "Install");
    detail_->setIsOffTimer(true);
    detail_->operationButton()->setTitle("pressed", ui::ControlStateNormal);
    installApp("com.a.mail", "1.0.0#qze2.1.2.512");
    uit::advance(10);
    EXPECT_EQ(detail_->appState(), 1u);
    EXPECT_EQ(buttonTitle(), "pressed");
    detail_->setIsOffTimer(false);
    uit::advance(5);
    EXPECT_EQ(detail_->appState(), 2u);
}

TEST_F(AppDetailMonitorTest, AnInstallSeenThroughWritesTheRowAndOneReport) {
    const std::string installed = table(store().clientUserFileName());
    open(mailRecord());
    firstTicks();
    detail_->setMarkInstall(1);
    const auto reports = server_->requests(kReportPath).size();
    installApp("com.a.mail", "1.0.0#qze2.1.2.512");
    uit::advance(5);
    ASSERT_TRUE(runUntil([&] { return server_->requests(kReportPath).size() > reports; }));
    EXPECT_EQ(detail_->markInstall(), 0);
    ASSERT_EQ(rowsOf(installed).size(), 1u);
    EXPECT_EQ(rowsOf(installed)[0]->pkgName, "com.a.mail");
    uit::advance(10);
    dispatch::mainloop::drain();
    EXPECT_EQ(server_->requests(kReportPath).size(), reports + 1) << "one report per install";
    EXPECT_EQ(rowsOf(installed).size(), 1u);
}

TEST_F(AppDetailMonitorTest, H5StatesFollowTheH5Host) {
    Value h5 = mailRecord();
    h5.set("pkgName", "com.a.h5");
    h5.set("platform", "3");
    h5.set("appSort", "0");
    answerDetail(reply(h5));
    open(h5);
    EXPECT_EQ(detail_->appState(), 1u);
    EXPECT_FALSE(detail_->navigationItem()->rightBarButtonItem());
    // Installing only while its package downloads.
    detail_->setIsInstallingH5App(true);
    detail_->refreshTimerMethond();
    EXPECT_EQ(detail_->appState(), 1u);
    EXPECT_FALSE(detail_->isInstallingH5App());
    // The file server answers only when it stops.
    store().setFileServerAddr(server_->baseUrl() + "/file/download");
    test::ScriptedReply late;
    late.delay = std::chrono::seconds(60);
    server_->on("GET", "/file/download", late);
    QZDownloadH5FileHandle::sharedInstance()->downloadResourceFile(model(h5), nullptr);
    detail_->setIsInstallingH5App(true);
    firstTicks();
    EXPECT_EQ(detail_->appState(), 4u);
    EXPECT_FALSE(detail_->operationButton()->isUserInteractionEnabled());
    installH5("com.a.h5", "0.9.0");  // older than the record's 1.0.0
    uit::advance(5);
    EXPECT_EQ(detail_->appState(), 3u);
    EXPECT_FALSE(detail_->isInstallingH5App());
    installH5("com.a.h5", "1.0.0");
    uit::advance(5);
    EXPECT_EQ(detail_->appState(), 2u);
    EXPECT_TRUE(detail_->navigationItem()->rightBarButtonItem());
    server_->stop();
    EXPECT_TRUE(runUntil([] { return !QZDownloadH5FileHandle::sharedInstance()->isDownLoad(); }, std::chrono::seconds(20)));
}

TEST_F(AppDetailMonitorTest, BelowSystem11AWrappedRecordWithAPlainCopyIsNotInstalled) {
    ui::Device::current().setSystemVersion("10.3");
    installApp("com.a.mail", "1.0.0");
    open(mailRecord());
    EXPECT_EQ(detail_->appState(), 1u);  // the tick at load
    EXPECT_EQ(buttonTitle(), "Install");
}

// The detail's timer runs in the default mode: while its table is dragged it
// waits, and it fires once the table has settled.
TEST_F(AppDetailMonitorTest, TicksWaitWhileTheTableIsDragged) {
    open(mailRecord());
    firstTicks();
    ASSERT_EQ(detail_->appState(), 1u);
    installApp("com.a.mail", "1.0.0#qze2.1.2.512");
    {
        uit::LongPress finger(detail_->tableView(), ui::Point{180, 300}, 0);
        finger.moveBy(0, -30, 2, 0.02);
        uit::advance(11);
        EXPECT_EQ(detail_->appState(), 1u);
        finger.lift();
    }
    uit::advance(1);
    EXPECT_EQ(detail_->appState(), 2u);
}

}  // namespace
