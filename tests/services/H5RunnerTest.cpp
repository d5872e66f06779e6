// The H5 application runner: the start page's address, the failed loads it
// ignores and the one failure view it shows, back and forward following the
// web view's history, and closing.

#include <gtest/gtest.h>

#include "controllers/h5/QZH5AppViewController.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/system/H5ApplicationManager.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/UiTestHelpers.h"
#include "tests/support/ZipFixtures.h"
#include "utility/language/QZLanguageUtil.h"

namespace {

using foundation::Value;
namespace uitest = test::uitest;

// A minimal dictionary with just application.id and application.index, enough for loadRequest.
Value withIndex(const std::string& index) {
    return Value::dict({{"application", Value::dict({{"id", Value("com.dorlo.h5.attendance")}, {"index", Value(index)}})}});
}

class H5RunnerTest : public test::LumenhallTest {
protected:
    void TearDown() override {
        // Scripted failures outlive a test unless removed, so they are cleared before the next
        // one.
        ui::WebView::removeScriptedFailures();
        window_.reset();
        test::LumenhallTest::TearDown();
    }

    // Installs a two-page H5 application and opens the runner on it.
    std::shared_ptr<QZH5AppViewController> open() {
        // Two pages, so a link gives the web view a history for back and forward.
        const auto zip = test::makeZip({
            {"manifest.json", R"({"id":"com.dorlo.h5.attendance","versionCode":"1","versionName":"1.0.0","index":"index.html"})"},
            {"index.html", "<title>考勤</title><a href=\"next.html\">next</a>"},
            {"next.html", "<title>打卡</title>"},
        });
        const auto path = foundation::sandbox::caches() / "attendance.zip";
        EXPECT_TRUE(foundation::files::writeFileAtomic(path, zip));
        const Value info = sys::H5ApplicationManager::defaultManager().unzipFileAtPath(path.string(), "cn");
        EXPECT_FALSE(info.isNil());
        auto app = std::make_shared<QZModelAppCommonInfo>();
        app->appName = "考勤";
        app->pkgName = "com.dorlo.h5.attendance";
        auto runner = std::make_shared<QZH5AppViewController>();
        runner->setAppModel(app);
        runner->setH5AppDictionary(info);
        navigation_ = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
        window_ = uitest::showInWindow(navigation_);
        navigation_->pushViewController(runner, false);
        uitest::settle();
        return runner;
    }
    void settleLoad(const std::shared_ptr<QZH5AppViewController>& runner) {
        // Waits out the current load, then lets the UI settle so bar items and subviews reflect
        // it.
        runUntil([&] { return !runner->webView()->isLoading(); });
        uitest::settle();
    }
    // How many failure views lie over the web view.
    static int failureViews(const std::shared_ptr<QZH5AppViewController>& runner) {
        int count = 0;
        // A bool adds 0 or 1, so the sum counts views whose identifier is "h5NoDataView".
        for (const auto& sub : runner->view()->subviews()) count += sub->accessibilityIdentifier() == "h5NoDataView";
        return count;
    }

    std::shared_ptr<ui::NavigationController> navigation_;
    std::shared_ptr<ui::Window> window_;
};

TEST_F(H5RunnerTest, TheStartPagesPathIsPercentEncodedOnlyWhereItStandsDecoded) {
    struct Case {
        const char* index;
        std::optional<std::string> address;
    };
    // A decoded path is encoded (space to %20, "{}|^`\"[]\\<>" to escapes, a bare % to %25) while
    // the query and fragment stay as written; already-encoded text is left alone, and an index
    // without a scheme, or an empty one, gives no address.
    const std::vector<Case> cases = {
        {"file:///data/H5 Apps/app/index.html", "file:///data/H5%20Apps/app/index.html"},
        {"https://h5.example/a{b}|c^`\"[x]\\<y>/p.html?q=a{b}#top",
         "https://h5.example/a%7Bb%7D%7Cc%5E%60%22%5Bx%5D%5C%3Cy%3E/p.html?q=a{b}#top"},
        {"file:///data/app/100%/index.html", "file:///data/app/100%25/index.html"},
        // Already encoded: the decoded path does not stand in the text.
        {"file:///data/H5%20Apps/index.html", "file:///data/H5%20Apps/index.html"},
        {"https://h5.example", "https://h5.example"},
        // No address at all: nothing to load.
        {"index.html", std::nullopt},
        {"", std::nullopt},
    };
    // One runner serves every case; each setH5AppDictionary replaces the previous dictionary.
    QZH5AppViewController runner;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        runner.setH5AppDictionary(withIndex(c.index));
        EXPECT_EQ(runner.loadRequest(), c.address);
    }
    // An application entry without an index also gives no address.
    runner.setH5AppDictionary(Value::dict({{"application", Value::dict({})}}));
    EXPECT_EQ(runner.loadRequest(), std::nullopt);
}

TEST_F(H5RunnerTest, IgnoredFailuresShowNothingOthersShowOneFailureViewThatAGoodLoadRemoves) {
    test::LogCapture log(root() / "log");
    auto runner = open();
    settleLoad(runner);
    const std::string start = *runner->loadRequest();
    EXPECT_EQ(runner->webView()->url(), start);
    EXPECT_EQ(runner->webView()->title(), "考勤");
    EXPECT_EQ(runner->navigationItem()->title(), "考勤");
    EXPECT_FALSE(runner->backwardBarItem()->isEnabled());
    EXPECT_FALSE(runner->forwardBarItem()->isEnabled());

    struct Case {
        const char* domain;
        std::int64_t code;
        bool shown;
        const char* logged;
    };
    // Cancellation, WebKit 102 and 204 and any QuickLook error are only logged with their prefix;
    // the other three put up the failure view.
    const std::vector<Case> cases = {
        {"NSURLErrorDomain", -999, false, "Canceled request: "},
        {"WebKitErrorDomain", 102, false, "ignore: "},
        {"WebKitErrorDomain", 204, false, "ignore: "},
        {"QuickLookErrorDomain", 1, false, "quickLookError: "},
        {"WebKitErrorDomain", 101, true, nullptr},
        {"NSURLErrorDomain", -1009, true, nullptr},
        {"NSURLErrorDomain", -1001, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.domain) + " " + std::to_string(c.code));
        // The next load of the start page fails with this error instead of loading.
        ui::WebView::scriptFailure(start, foundation::Error(c.domain, c.code));
        runner->refresh();
        settleLoad(runner);
        // The shown cases run one after another, so the count stays 1 rather than growing with
        // each failure.
        EXPECT_EQ(failureViews(runner), c.shown ? 1 : 0);  // once, however often it fails
        if (c.logged) {
            EXPECT_NE(log.text().find(c.logged), std::string::npos);
        }
    }
    auto failed = runner->noDataView();
    EXPECT_TRUE(uitest::findByText(failed, QZLocalizedString("QZAPPCenterViewController_no_net_no_date_note")));

    // Tapping the failure view reloads; the good load takes it away.
    ui::WebView::removeScriptedFailures();
    EXPECT_TRUE(uitest::tap(failed));
    settleLoad(runner);
    EXPECT_EQ(failureViews(runner), 0);
    EXPECT_EQ(runner->webView()->title(), "考勤");
}

TEST_F(H5RunnerTest, BackAndForwardFollowTheHistoryAndClosingHidesTheBar) {
    auto runner = open();
    settleLoad(runner);
    const std::string start = *runner->loadRequest();
    // The start page's folder plus "/next.html", the second page of the package.
    const std::string next = start.substr(0, start.rfind('/')) + "/next.html";
    // Loaded as a clicked link, so it is pushed onto the web view's history.
    runner->webView()->loadRequest(next, ui::WebViewNavigationType::LinkClicked);
    settleLoad(runner);
    EXPECT_TRUE(runner->backwardBarItem()->isEnabled());
    EXPECT_FALSE(runner->forwardBarItem()->isEnabled());
    runner->backward();
    settleLoad(runner);
    EXPECT_EQ(runner->webView()->title(), "考勤");
    EXPECT_FALSE(runner->backwardBarItem()->isEnabled());
    EXPECT_TRUE(runner->forwardBarItem()->isEnabled());
    runner->forward();
    settleLoad(runner);
    EXPECT_EQ(runner->webView()->title(), "打卡");

    EXPECT_TRUE(ui::renderToPng(*window_, root() / "h5-runner.png", 2));
    // The image-only close button is found, and tapped, by its label.
    std::shared_ptr<ui::Button> close;
    // The close button shows only an image, so it is found by its accessibility label.
    for (const auto& button : uitest::findAll<ui::Button>(navigation_->navigationBar()))
        if (button->accessibilityLabel() == QZLocalizedString("QZH5AppViewController_close_item")) close = button;
    ASSERT_TRUE(close);
    EXPECT_FALSE(close->accessibilityLabel().empty());
    EXPECT_TRUE(uitest::tap(close));
    uitest::settle();
    // Closing hides the bar, keeps its shadow image and pops back to the root view controller.
    EXPECT_TRUE(navigation_->isNavigationBarHidden());
    ASSERT_TRUE(navigation_->navigationBar()->shadowImage());
    EXPECT_EQ(navigation_->topViewController(), navigation_->viewControllers().front());
}

}  // namespace
