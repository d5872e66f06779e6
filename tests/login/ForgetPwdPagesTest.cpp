// The password-retrieval web page against the loopback HTTPS server, and the
// static phone verification form.
#include <gtest/gtest.h>

#include "RecoveryFixture.h"
#include "controllers/login/forgetPassword/forgetPwd/QZForgetPwdWebViewController.h"
#include "controllers/login/forgetPassword/phoneVerify/QZPhoneVerifyViewController.h"
#include "controllers/login/forgetPassword/phoneVerify/QZPhoneVerifyViews.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextField.h"

namespace {

// Builds each screen by its registered class name, as the app does, and counts what the load
// callbacks leave on screen: overlays and the load-failure view.
class ForgetPwdPagesTest : public recoverytest::RecoveryFixture {
protected:
    template <class T>
    std::shared_ptr<T> open(const std::string& className) {
        // A class name that is not registered, or that makes a type other than T, gives null here;
        // the EXPECT records the name and callers stop at their own ASSERT.
        auto screen = std::dynamic_pointer_cast<T>(ui::ClassRegistry::shared().create(className));
        EXPECT_TRUE(screen) << className;
        if (!screen) return nullptr;
        // A plain screen sits below the one under test, so popping it has somewhere to go back to.
        showStack({std::make_shared<ui::ViewController>(), screen});
        return screen;
    }
    std::size_t overlays(const std::shared_ptr<ui::ViewController>& screen) {
        // Counts every overlay anywhere under the screen's view, so overlays stacked by repeated
        // starts are counted one by one.
        return test::uitest::findAll<ui::ProgressOverlay>(screen->view()).size();
    }
    std::size_t failedViewsShown(const std::shared_ptr<QZForgetPwdWebViewController>& page) {
        std::size_t count = 0;
        // Counts direct subviews that are the failure view itself, so a view added twice would
        // count 2; null subviews add nothing.
        for (const auto& sub : page->view()->subviews()) count += sub && sub == page->loadFailedView();
        return count;
    }
};

TEST_F(ForgetPwdPagesTest, ThePageLoadsTheConfiguredAddressAsItIsWithAnOverlayWhileItLoads) {
    test::ScriptedReply page;
    page.body = "<html><body>retrieve</body></html>";
    page.contentType = "text/html";
    server_->on("GET", "/retrieve/", page);
    // The address ends in a slash; the web view's URL must equal it exactly, so nothing may be
    // added or rewritten.
    const std::string address = server_->baseUrl() + "/retrieve/";
    QZProjectInfo::sharedInstance().setRetrieveURL(address);
    auto web = open<QZForgetPwdWebViewController>("QZForgetPwdWebViewController");
    ASSERT_TRUE(web);
    EXPECT_EQ(web->navigationItem()->title(), QZLocalizedString("QZLoginViewController_forget_password"));
    EXPECT_EQ(web->webView()->url(), address);
    // The overlay is up right after opening, before the server has answered.
    EXPECT_EQ(overlays(web), 1u);
    ASSERT_TRUE(runUntil([&] { return web->webView()->content() == page.body; }));
    // One second lets the overlay's hide finish before it is counted.
    test::uitest::advance(1);
    EXPECT_EQ(overlays(web), 0u);
    EXPECT_EQ(failedViewsShown(web), 0u);
    const auto requests = server_->requests("/retrieve/");
    ASSERT_EQ(requests.size(), 1u);
    // The page is fetched bare: no query string and no Authorization header.
    EXPECT_TRUE(requests.front().query.empty());
    EXPECT_FALSE(requests.front().header("Authorization"));
    // Back to the screen below.
    navigation_->popViewControllerAnimated(false);
    // The blank screen placed by open is now on top.
    EXPECT_NE(navigation_->topViewController(), web);
}

TEST_F(ForgetPwdPagesTest, EveryStartedLoadShowsAnOverlayAndAnyEndHidesThemAll) {
    QZProjectInfo::sharedInstance().setRetrieveURL(std::string("https://127.0.0.1:1/retrieve/"));  // nothing listens
    auto web = open<QZForgetPwdWebViewController>("QZForgetPwdWebViewController");
    ASSERT_TRUE(web);
    // Port 1 refuses the connection, so the first load fails and the failure view is shown.
    ASSERT_TRUE(runUntil([&] { return failedViewsShown(web) == 1; }));
    test::uitest::advance(1);
    EXPECT_EQ(overlays(web), 0u);
    // Sub-frames: three starts, one end.
    for (int i = 0; i < 3; ++i) web->didStartLoad(*web->webView());
    // Each start adds its own overlay; three starts give three.
    EXPECT_EQ(overlays(web), 3u);
    // A single failure ends all three overlays at once, not just one.
    web->didFailLoad(*web->webView(), foundation::Error(ui::WebView::kErrorDomain, ui::WebView::kCannotConnect, {}));
    test::uitest::advance(1);
    EXPECT_EQ(overlays(web), 0u);
    // The failure view was already shown after the first failure; this second failure does not add
    // it again.
    EXPECT_EQ(failedViewsShown(web), 1u);  // added once
    // The failure view takes the web view's frame, so it covers exactly the page area.
    EXPECT_EQ(web->loadFailedView()->frame(), web->webView()->frame());
    EXPECT_TRUE(test::uitest::findByText(web->view(), QZLocalizedString("QZRequest_no_net")));
    // A later load that finishes takes the failure view away.
    web->didStartLoad(*web->webView());
    web->didStartLoad(*web->webView());
    // Two starts and one finish still clear every overlay, and the finish removes the failure
    // view.
    web->didFinishLoad(*web->webView());
    test::uitest::advance(1);
    EXPECT_EQ(overlays(web), 0u);
    EXPECT_EQ(failedViewsShown(web), 0u);
}

TEST_F(ForgetPwdPagesTest, LeavingWhileALoadNeverAnswersCrashesNothing) {
    test::ScriptedReply never;
    never.body = "late";
    never.delay = std::chrono::seconds(60);  // cut short when the server stops
    server_->on("GET", "/retrieve/", never);
    QZProjectInfo::sharedInstance().setRetrieveURL(server_->baseUrl() + "/retrieve/");
    // A weak reference checks that the controller is freed once the screen is left.
    std::weak_ptr<QZForgetPwdWebViewController> gone;
    {
        auto web = open<QZForgetPwdWebViewController>("QZForgetPwdWebViewController");
        ASSERT_TRUE(web);
        gone = web;
        test::uitest::advance(0.5);
        EXPECT_TRUE(web->webView()->isLoading());
        EXPECT_EQ(overlays(web), 1u);  // still loading
        navigation_->popViewControllerAnimated(false);
        test::uitest::settle();
    }
    navigation_.reset();
    // With the navigation and the window dropped, the weak reference is the only one the test
    // still holds.
    window_.reset();
    test::uitest::settle();
    // Expired shows that the unanswered load keeps no strong hold on the controller.
    EXPECT_TRUE(gone.expired());
    server_->stop();
    // Stopping the server cuts the delayed reply; the advance lets any late callback run after the
    // controller is gone.
    test::uitest::advance(1);
}

TEST_F(ForgetPwdPagesTest, ThePhoneVerificationFormIsStaticAndTheEmptyScreenShowsTheBar) {
    auto form = open<QZPhoneVerifyViewController>("QZPhoneVerifyViewController");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->title(), "手机验证");
    EXPECT_FALSE(navigation_->isNavigationBarHidden());
    auto number = std::dynamic_pointer_cast<ui::TextField>(test::uitest::findById(form->view(), "phoneNumTextField"));
    auto code = std::dynamic_pointer_cast<ui::TextField>(test::uitest::findById(form->view(), "verifyCodeField"));
    ASSERT_TRUE(number && code);
    EXPECT_EQ(number->placeholder(), "请输入11位手机号码");
    EXPECT_EQ(code->placeholder(), "请输入6位验证码");
    EXPECT_EQ(number->keyboardType(), ui::KeyboardType::NumberPad);
    // The code field is 375 minus 131, that is 244, wide.
    EXPECT_EQ(code->frame(), (ui::Rect{15, 10, 375 - 131, 24}));
    auto send = test::uitest::findByText(form->view(), "发送验证码");
    ASSERT_TRUE(send);
    // The button follows the code view's own width (the cell's when the view was made).
    EXPECT_EQ(send->frame(), (ui::Rect{send->superview()->bounds().size.width - 105, 10, 90, 24}));
    ASSERT_TRUE(form->btnNextPV());
    // The Next button spans the width less 15 on each side: 345.
    EXPECT_EQ(form->btnNextPV()->frame(), (ui::Rect{15, 80, 375 - 30, 44}));
    // Taps and typing change nothing else on the screen and send nothing.
    EXPECT_TRUE(test::uitest::tap(send));
    EXPECT_TRUE(test::uitest::tap(form->btnNextPV()));
    ASSERT_TRUE(test::uitest::type(number, "13800138000"));
    test::uitest::advance(1);
    EXPECT_EQ(navigation_->topViewController(), form);
    // Neither tap nor typing sends any request; the server has logged none.
    EXPECT_TRUE(server_->requests().empty());
    EXPECT_EQ(number->text(), "13800138000");

    // A cell configured again adds its row view again; other rows add nothing.
    auto cell = std::make_shared<QZPhoneVerifyTableViewCell>();
    // Row 5 is not one of the form's rows, so its cell gets no subviews.
    cell->cellConfig({}, ui::IndexPath{0, 5});
    EXPECT_TRUE(cell->contentView()->subviews().empty());

    auto empty = open<QZForgetPasswordViewController>("QZForgetPasswordViewController");
    ASSERT_TRUE(empty);
    navigation_->setNavigationBarHidden(true, false);
    // The screen shows the bar again on appearing, even if a screen before it hid the bar.
    empty->viewWillAppear(false);
    EXPECT_FALSE(navigation_->isNavigationBarHidden());
}

}  // namespace
