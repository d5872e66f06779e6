// The consent page, the licence agreement page (fetched from a loopback HTTPS
// server) and the server information page.
#include <gtest/gtest.h>

#include "controllers/login/QZAgreementViewController.h"
#include "controllers/login/QZAuthorizationViewController.h"
#include "controllers/login/QZServerInfoView.h"
#include "controllers/login/QZServerInformationViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/MachineIdentifier.h"
#include "platform/ui/Application.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Screen.h"
#include "tests/login/LoginFixture.h"

namespace {

// TearDown clears the machine identifier set by the layout test and drops the navigation
// controller before the base fixture tears down, so no page outlives its test.
class ConsentPagesTest : public logintest::LoginFixture {
protected:
    void TearDown() override {
        sys::setMachineIdentifier("");
        navigation_.reset();
        LoginFixture::TearDown();
    }
    // A screen of the registered class as the root of a navigation controller in a key window.
    template <class T>
    std::shared_ptr<T> showScreen(const std::string& className) {
        // EXPECT_TRUE is used here because gtest's ASSERT macros need a void function; on a failed
        // cast the caller gets null.
        auto screen = std::dynamic_pointer_cast<T>(ui::ClassRegistry::shared().create(className));
        EXPECT_TRUE(screen) << className;
        // Each call replaces navigation_ and window_, so only the latest screen is on show.
        navigation_ = std::make_shared<ui::NavigationController>(screen);
        window_ = test::uitest::showInWindow(navigation_);
        test::uitest::settle();
        return screen;
    }
    // Records the notifications the page posts.
    void listen() {
        // Both notification names are recorded as posted. listener_ serves only as the observer
        // identity that removeObserver is given.
        for (const char* name : {"push_to_main_vc", "notigicationPushToLogin"})
            foundation::NotificationCenter::defaultCenter().addObserver(
                listener_, name, [this, name](const foundation::Notification&) { heard_.push_back(name); });
    }
    std::size_t failedViewsShown(const std::shared_ptr<QZAgreementViewController>& page) {
        std::size_t count = 0;
        // Counts the subviews that are the same object as the load-failed view, so a count of 2
        // would show it was added twice.
        for (const auto& sub : page->view()->subviews()) count += sub == page->loadFailedView();
        return count;
    }

    std::shared_ptr<ui::NavigationController> navigation_;
    std::shared_ptr<int> listener_ = std::make_shared<int>(0);
    std::vector<std::string> heard_;
};

// Agreeing sets isReadTheProtocol. With a stored password the status becomes 4 and push_to_main_vc
// is posted; without one it becomes 1 and notigicationPushToLogin is posted. The status starts at
// 12 so that the change is visible.
TEST_F(ConsentPagesTest, AgreeingMovesOnByWhetherAPasswordIsStored) {
    const struct {
        std::optional<std::string> password;
        int status;
        const char* notification;
    } cases[] = {{std::string("stored"), 4, "push_to_main_vc"}, {std::nullopt, 1, "notigicationPushToLogin"}};
    for (const auto& c : cases) {
        heard_.clear();
        store().setClientPassword(c.password);
        store().setAppStatus(12);
        listen();
        auto page = showScreen<QZAuthorizationViewController>("QZAuthorizationViewController");
        EXPECT_TRUE(navigation_->isNavigationBarHidden());
        ASSERT_TRUE(test::uitest::tapText("同意"));
        EXPECT_TRUE(store().isReadTheProtocol());
        EXPECT_EQ(store().appStatus(), c.status);
        EXPECT_EQ(heard_, (std::vector<std::string>{c.notification}));
        // listen() adds observers again on each row, so they are removed here to keep the second
        // row's heard_ to its own post.
        foundation::NotificationCenter::defaultCenter().removeObserver(listener_.get());
    }
}

TEST_F(ConsentPagesTest, DisagreeingStoresNoAndEndsThroughTheExitHook) {
    std::vector<int> exits;
    // The handler records the exit codes, so the test can check that disagreeing asks to exit with
    // 0.
    ui::Application::shared().setExitHandler([&](int code) { exits.push_back(code); });
    store().setIsReadTheProtocol(true);
    listen();
    showScreen<QZAuthorizationViewController>("QZAuthorizationViewController");
    // Disagreeing clears the stored consent even though it was set beforehand, and posts neither
    // notification.
    ASSERT_TRUE(test::uitest::tapText("不同意"));
    EXPECT_FALSE(store().isReadTheProtocol());
    EXPECT_EQ(exits, (std::vector<int>{0}));
    EXPECT_TRUE(heard_.empty());
}

// The consent HTML is the first load and is accepted. A link-click navigation pushes an agreement
// page with its bar shown and is never loaded in the consent web view; popping back hides the bar
// again.
TEST_F(ConsentPagesTest, ALinkPushesTheLicencePageAndTheTextItselfLoads) {
    auto page = showScreen<QZAuthorizationViewController>("QZAuthorizationViewController");
    auto web = page->authorizationWebView();
    ASSERT_TRUE(runUntil([&] { return !web->isLoading(); }));
    EXPECT_EQ(web->content(), QZAuthorizationViewController::kConsentHTML);  // the first load is allowed
    EXPECT_NE(web->content().find("/#/license"), std::string::npos);
    web->loadRequest("https://elsewhere.example/terms", ui::WebViewNavigationType::LinkClicked);
    test::uitest::advance(0.5);
    EXPECT_TRUE(std::dynamic_pointer_cast<QZAgreementViewController>(navigation_->topViewController()));
    EXPECT_FALSE(navigation_->isNavigationBarHidden());  // the licence page has its bar and back button
    EXPECT_EQ(web->content(), QZAuthorizationViewController::kConsentHTML);  // the link itself never loads
    navigation_->popViewControllerAnimated(true);
    test::uitest::advance(0.5);
    EXPECT_TRUE(navigation_->isNavigationBarHidden());
}

// On a 375-wide screen the web view and the strip together fill 667 points. "iPhone7,1" gets a
// 70-point strip and the other model 50, so 597 + 70 = 667 and 617 + 50 = 667. A 40-point status
// bar takes 20 more points (597), and a changed navigation takes another 20 (577).
TEST_F(ConsentPagesTest, TheStripIsTallerOnPlusModelsAndTheWebViewShorterUnderATallStatusBar) {
    const struct {
        const char* machine;
        double statusBar;
        bool navigationChanged;
        double strip, webHeight;
    } cases[] = {{"iPhone7,1", 20, false, 70, 597},   // "iPhone 6 Plus"
                 {"iPhone8,1", 20, false, 50, 617},   // "iPhone 6s"
                 {"iPhone8,1", 40, false, 50, 597},   // a call in progress
                 {"iPhone8,1", 40, true, 50, 577}};
    for (const auto& c : cases) {
        sys::setMachineIdentifier(c.machine);
        ui::Screen::main().setStatusBarHeight(c.statusBar);
        store().setIsNavgationChanged(c.navigationChanged);
        auto page = showScreen<QZAuthorizationViewController>("QZAuthorizationViewController");
        EXPECT_EQ(page->authorizationWebView()->frame(), (ui::Rect{0, 0, 375, c.webHeight})) << c.machine;
        EXPECT_EQ(page->operationView()->frame(), (ui::Rect{0, c.webHeight, 375, c.strip})) << c.machine;
        ASSERT_EQ(page->operationView()->subviews().size(), 3u);
        // The strip splits into two 186.5-point buttons on either side of a 1-point divider at x
        // 187.5, with gaps of 1 point: 186.5 + 1 + 1 + 1 + 186.5 = 376 would overrun, so the right
        // button starts at 188.5 and ends at 375. The divider is inset 3 points at top and bottom.
        EXPECT_EQ(page->operationView()->subviews()[0]->frame(), (ui::Rect{0, 0, 186.5, c.strip}));
        EXPECT_EQ(page->operationView()->subviews()[1]->frame(), (ui::Rect{187.5, 3, 1, c.strip - 6}));
        EXPECT_EQ(page->operationView()->subviews()[2]->frame(), (ui::Rect{188.5, 0, 186.5, c.strip}));
    }
    // A status bar change lays the page out again.
    auto page = showScreen<QZAuthorizationViewController>("QZAuthorizationViewController");
    // The page shown here starts from the last row's settings, a 40-point bar with the navigation
    // changed, giving 577. Resetting both and posting the status-bar notification must lay it out
    // again at 617.
    ui::Screen::main().setStatusBarHeight(20);
    store().setIsNavgationChanged(false);
    foundation::NotificationCenter::defaultCenter().post(ui::Application::DidChangeStatusBarFrameNotification);
    EXPECT_EQ(page->authorizationWebView()->frame().height(), 617);
}

TEST_F(ConsentPagesTest, TheLicenceAddressIsTheStoredServerWithLicenseAppended) {
    auto defaults = foundation::UserDefaults::standardUserDefaults();
    // The stored address is used as it is, so a trailing slash gives "//#/license". Once the key
    // is removed, the address falls back to the test server's base URL.
    ASSERT_TRUE(defaults.setObject(foundation::Value("https://h:1/"), "__IPTextField"));
    EXPECT_EQ(QZAgreementViewController::licenceAddress(), "https://h:1//#/license");
    defaults.removeObjectForKey("__IPTextField");
    EXPECT_EQ(QZAgreementViewController::licenceAddress(), server_->baseUrl() + "/#/license");
}

// The server answers GET "/" with a small page. A progress overlay must appear while it loads and
// be gone a second after the content arrives, and the failed view is never added.
TEST_F(ConsentPagesTest, TheLicencePageLoadsFromTheServerWithAnOverlayWhileItLoads) {
    test::ScriptedReply page;
    page.body = "<html><body>licence</body></html>";
    page.contentType = "text/html";
    server_->on("GET", "/", page);
    auto licence = showScreen<QZAgreementViewController>("QZAgreementViewController");
    EXPECT_EQ(licence->navigationItem()->title(), QZLocalizedString("QZAboutViewController_agreement_barItem_title"));
    ASSERT_TRUE(runUntil([&] { return !test::uitest::findAll<ui::ProgressOverlay>(licence->view()).empty(); }));
    ASSERT_TRUE(runUntil([&] { return licence->webView()->content() == page.body; }));
    test::uitest::advance(1);
    EXPECT_TRUE(test::uitest::findAll<ui::ProgressOverlay>(licence->view()).empty());
    EXPECT_EQ(failedViewsShown(licence), 0u);
}

// The built-in licence text: twelve paragraphs in three paragraph styles, in
// its own text view, which the page itself never shows.
TEST_F(ConsentPagesTest, TheBuiltInLicenceTextHasItsThreeParagraphStylesAndIsNeverShown) {
    const auto text = QZAgreementViewController::attributedStrings();
    // The twelve runs open with the first style and then alternate content and title, which the
    // expected list spells out.
    ASSERT_EQ(text.runs().size(), 12u);
    const auto first = QZAgreementViewController::firstContentStyle();
    const auto content = QZAgreementViewController::secContentStyle();
    const auto title = QZAgreementViewController::secTitleStyle();
    const std::vector<ui::TextAttributes> expected = {first,   content, title,   content, title, content,
                                                      title,   content, title,   content, title, content};
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(text.runs()[i].attributes, expected[i]) << i;
    const struct {
        ui::TextAttributes style;
        double size, before, lineHeight;
        ui::Color colour;
    } styles[] = {{first, 16, 15, 30, ui::Color::black()},
                  {content, 14, 0, 15, ui::Color::lightGray()},
                  {title, 16, 1, 20, ui::Color::black()}};
    for (const auto& s : styles) {
        EXPECT_EQ(s.style.font->size, s.size);
        EXPECT_EQ(s.style.foregroundColor, s.colour);
        EXPECT_EQ(s.style.lineSpacing, 3);
        EXPECT_EQ(s.style.paragraphSpacing, 10);
        EXPECT_EQ(s.style.paragraphSpacingBefore, s.before);
        EXPECT_EQ(s.style.minimumLineHeight, s.lineHeight);
        EXPECT_EQ(s.style.firstLineHeadIndent, 28);
        EXPECT_EQ(s.style.alignment, ui::TextAlignment::Justified);
    }
    // Passing true as the first argument gives centred text in place of justified.
    EXPECT_EQ(QZAgreementViewController::paragraphStyleIsCenter(true, 0, 0, 12, ui::Color::black(), 0).alignment,
              ui::TextAlignment::Center);

    auto licence = showScreen<QZAgreementViewController>("QZAgreementViewController");
    // The page builds no text view of its own; makeContentView creates one holding the same
    // attributed text, not editable, with insets 15, 15, 20, 15.
    EXPECT_FALSE(licence->textView()) << "the page shows the web page only";
    licence->makeContentView();
    ASSERT_TRUE(licence->textView());
    EXPECT_EQ(licence->textView()->attributedText(), text);
    EXPECT_FALSE(licence->textView()->isEditable());
    EXPECT_EQ(licence->textView()->textContainerInset(), (ui::EdgeInsets{15, 15, 20, 15}));
}

TEST_F(ConsentPagesTest, AFailedLoadShowsTheNoNetworkViewOnceUntilALaterLoadFinishes) {
    auto defaults = foundation::UserDefaults::standardUserDefaults();
    // Port 1 on loopback has nothing listening, so the first load fails and adds the failed view.
    ASSERT_TRUE(defaults.setObject(foundation::Value("https://127.0.0.1:1"), "__IPTextField"));  // nothing listens
    auto licence = showScreen<QZAgreementViewController>("QZAgreementViewController");
    ASSERT_TRUE(runUntil([&] { return failedViewsShown(licence) == 1; }));
    // A second failing load must not add a second copy; the failed view takes the web view's frame
    // and shows the no-network text.
    licence->webView()->loadRequest("https://127.0.0.1:1/again");
    ASSERT_TRUE(runUntil([&] { return !licence->webView()->isLoading(); }));
    test::uitest::settle();
    EXPECT_EQ(failedViewsShown(licence), 1u);  // added once
    EXPECT_EQ(licence->loadFailedView()->frame(), licence->webView()->frame());
    EXPECT_TRUE(test::uitest::findByText(licence->view(), QZLocalizedString("QZRequest_no_net")));

    test::ScriptedReply page;
    page.body = "<html>ok</html>";
    page.contentType = "text/html";
    server_->on("GET", "/", page);
    // A later load that finishes removes the failed view again.
    licence->webView()->loadRequest(server_->baseUrl() + "/");
    ASSERT_TRUE(runUntil([&] { return licence->webView()->content() == page.body; }));
    EXPECT_EQ(failedViewsShown(licence), 0u);
}

TEST_F(ConsentPagesTest, TheServerPageShowsThirteenCharactersAndRecordsTheBaseAddress) {
    const struct {
        const char* address;
        const char* shown;
    } cases[] = {{"https://cloud.lumenhall.example:9999", "服务器信息: /cloud.lumenh"},
                 {"http://192.168.100.200:9999", "服务器信息: 192.168.100.2"},
                 {"https://short", "服务器信息: /short"},
                 {"https:", "服务器信息: "}};
    for (const auto& c : cases)
        EXPECT_EQ(QZServerInformationViewController::labelTextForAddress(c.address), c.shown) << c.address;

    // The page reads this server URL from QZProjectInfo, shows it on its label and records it as
    // store().baseURL.
    QZProjectInfo::sharedInstance().setServerURL(std::string("http://192.168.100.200:9999"));
    auto root = std::make_shared<ui::ViewController>();
    navigation_ = std::make_shared<ui::NavigationController>(root);
    // The root hides the bar, so the bar shown after the push comes from the server page itself.
    navigation_->setNavigationBarHidden(true, false);
    window_ = test::uitest::showInWindow(navigation_);
    auto page = std::dynamic_pointer_cast<QZServerInformationViewController>(
        ui::ClassRegistry::shared().create("QZServerInformationViewController"));
    ASSERT_TRUE(page);
    navigation_->pushViewController(page, true);
    test::uitest::advance(0.5);
    EXPECT_FALSE(navigation_->isNavigationBarHidden());
    EXPECT_EQ(page->title(), "服务器信息");
    EXPECT_EQ(page->infoView()->labelServerInfo()->text(), "服务器信息: 192.168.100.2");
    EXPECT_EQ(store().baseURL(), "http://192.168.100.200:9999");
    // The white strip starts 20 points down; the label keeps 10 points on each side.
    EXPECT_EQ(page->infoView()->viewBackground()->frame(), (ui::Rect{0, 10, 375, 50}));
    // The label's frame is inside the strip: 10 + 355 + 10 = 375.
    EXPECT_EQ(page->infoView()->labelServerInfo()->frame(), (ui::Rect{10, 0, 355, 50}));
}

}  // namespace
