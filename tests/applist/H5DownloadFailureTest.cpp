// An H5 application whose package the loopback file server does not deliver
// (a missing file, a dropped connection, a corrupt package, an entry outside
// its folder), installed from an app-center row and from the detail on
// system 13: the download's end only writes the log, the row leaves "Wait"
// and the button "Loading..." for "Install" again (never stuck on installing),
// nothing is written outside the package's folder, and the next press
// installs the package once the server has it.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "common/DataManager/QZH5Applications.h"
#include "controllers/applist/controllers/QZAppCenterTableViewCell.h"
#include "platform/dispatch/Queue.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "tests/applist/AppDetailFixture.h"
#include "tests/support/H5PackageReplies.h"
#include "tests/support/LogCapture.h"
#include "utility/downloadH5App/QZDownloadH5FileHandle.h"

namespace {

using namespace std::chrono_literals;
using namespace applist_test;
namespace fs = std::filesystem;

constexpr const char* kPackage = "com.t.hr";
constexpr const char* kFilePath = "/file/download";
constexpr const char* kFid = "hr-package";

class H5DownloadFailureTest : public AppDetailTest {
protected:
    void SetUp() override {
        AppDetailTest::SetUp();
        store().setSessionToken("token-1");
        store().setFileServerAddr(server_->baseUrl() + kFilePath);
        server_->on("POST", "/tavrix/ryn/base/rest/download/callback", json(Value::dict({{"code", 10}})));
        answerDetail(reply(hrRecord()));
    }
    void TearDown() override {
        runUntil([] { return !QZDownloadH5FileHandle::sharedInstance()->isDownLoad(); }, 20s);
        AppDetailTest::TearDown();
    }

    static Value hrRecord() {
        return Value::dict({{"pkgName", kPackage},
                            {"appName", "HR"},
                            {"appId", 24},
                            {"iconFid", "icon-24"},
                            {"versionName", "1.0"},
                            {"versionCode", "1"},
                            {"appSort", "0"},
                            {"platform", "3"},
                            {"appFid", kFid},
                            {"appPolicyConfig", policyOf(kPackage)}});
    }
    // The package as the file server answers it (icons are served as before).
    void serve(const test::ScriptedReply& reply) {
        server_->on("GET", kFilePath, [reply](const test::RecordedRequest& request) {
            return request.queryValue("fId") == kFid ? reply : test::packageReply("no such file", 404);
        });
    }
    std::size_t packageAsked() const {
        std::size_t n = 0;
        for (const auto& request : server_->requests(kFilePath)) n += request.queryValue("fId") == kFid;
        return n;
    }
    // After a press: the package was asked for once more and its download has
    // ended, then the 5 s after the policy reply.
    void downloadEnds(std::size_t asked) {
        ASSERT_TRUE(runUntil(
            [&] { return packageAsked() > asked && !QZDownloadH5FileHandle::sharedInstance()->isDownLoad(); }, 20s));
        advance(5s);
        uit::settle();
    }
    // Neither a HUD nor an alert shows.
    static bool saysNothing() {
        auto window = ui::Window::keyWindow();
        for (const auto& child : window ? window->subviews() : std::vector<std::shared_ptr<ui::View>>{})
            if (std::dynamic_pointer_cast<ProgressHUD>(child) && !child->isHidden()) return false;
        return ui::AlertView::visibleAlertViews().empty();
    }
    // A screen's install button.
    struct Button {
        std::function<void()> press;
        std::function<std::string()> title;
        std::string pending;        // its title while the install starts
        std::function<void()> tick;  // a look of the screen's monitor
    };
    // From "Install", for each failing answer: a press shows the pending
    // title; once the download has ended and the 5 s after the policy reply
    // have passed, "Install" again, also after a tick; no HUD or alert, the
    // log says "fail", nothing is installed or written outside the package.
    // Then the good package: the next press installs it and "Open" shows.
    void failEachThenInstall(const Button& button) {
        ASSERT_EQ(button.title(), "Install");
        for (const auto& c : test::failedPackageReplies(kPackage)) {
            SCOPED_TRACE(c.name);
            test::LogCapture log(root() / (std::string("log-") + c.name));
            serve(c.reply);
            const auto asked = packageAsked();
            button.press();
            EXPECT_EQ(button.title(), button.pending);
            downloadEnds(asked);
            EXPECT_EQ(button.title(), "Install");
            button.tick();
            EXPECT_EQ(button.title(), "Install");
            EXPECT_TRUE(saysNothing());
            EXPECT_NE(log.text().find("] logInfo:fail"), std::string::npos) << log.text();
            EXPECT_FALSE(QZH5Applications::installedVersion(kPackage));
            EXPECT_FALSE(escaped());
        }
        serve(test::packageReply(test::h5Package(kPackage, "1.0")));
        const auto asked = packageAsked();
        button.press();
        downloadEnds(asked);
        EXPECT_EQ(QZH5Applications::installedVersion(kPackage), "1.0");
        EXPECT_EQ(button.title(), "Open");
    }
    bool escaped() const {
        for (const auto& entry : fs::recursive_directory_iterator(root()))
            if (entry.path().filename() == "outside.html") return true;
        return false;
    }
};

TEST_F(H5DownloadFailureTest, TheRowGoesBackToInstallAndTheNextPressInstalls) {
    scriptList(lastPage({hrRecord()}));
    AppCenterTest::open();
    auto row = [&] {
        return std::dynamic_pointer_cast<QZAppCenterTableViewCell>(screen_->tableView()->cellForRowAtIndexPath({0, 0}));
    };
    ASSERT_TRUE(row());
    failEachThenInstall({[&] { row()->clickButton(*row()->cellButton()); },
                         [&] { return uit::textOf(*row()->cellButton()); },
                         "Wait",
                         [&] {
                             screen_->refreshTimerMethond();
                             (void)dispatch::waitForBackgroundWork();
                             uit::settle();
                             EXPECT_TRUE(screen_->appListInstallingArray().empty());
                         }});
}

TEST_F(H5DownloadFailureTest, TheDetailButtonGoesBackToInstallAndTheNextPressInstalls) {
    open(hrRecord(), 1);
    failEachThenInstall({[&] { detail_->clickButtonToOperationMethond(*detail_->operationButton()); },
                         [&] { return buttonTitle(); },
                         "Loading...",
                         [&] {
                             EXPECT_TRUE(detail_->operationButton()->isUserInteractionEnabled());
                             detail_->refreshTimerMethond();
                         }});
}

}  // namespace
