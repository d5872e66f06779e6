// The alternative login screen's form: made by class name with the fixed
// company, its colours, the text rules, the lift, the screen-size constants,
// the QR entry, the screens it opens, and its server information page.
#include <gtest/gtest.h>

#include "VeyLoginFixture.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "utility/encrypt/NSStringEncrypto.h"
#include "veycontrollers/login/QZServerInfoVeyView.h"
#include "veycontrollers/login/QZServerInformationVeyViewController.h"

namespace {

using logintest::kLookupPath;

// Uses the fixture unchanged.
class VeyLoginScreenTest : public logintest::VeyLoginFixture {};

// A stored company of "other" is replaced by the fixed "Kuvo" when the screen loads.
TEST_F(VeyLoginScreenTest, MadeByClassNameItShowsTheFixedCompanyInAFieldThatTakesNoTouches) {
    store().setLoginCompanyCode(std::string("other"));
    showVey();
    EXPECT_EQ(vey_->nibName(), "QZLoginVeyViewController");
    // Each identifier must be found in the screen's view tree, the root view's own included.
    for (const char* id : {"QZLoginVeyViewController", "companyCodeTextField", "userNameTextField", "passwdTextField",
                           "loginButton", "firstLogIn", "forgetPwd", "scanQRButton", "versionLabel",
                           "logInTitleImageView", "languageButton"})
        EXPECT_TRUE(test::uitest::findById(vey_->view(), id)) << id;
    EXPECT_EQ(store().loginCompanyCode(), std::optional<std::string>("Kuvo"));
    EXPECT_EQ(o().companyCodeTextField->text(), "Kuvo");
    // The field takes no touches, so a tap never makes it first responder.
    EXPECT_FALSE(o().companyCodeTextField->isUserInteractionEnabled());
    EXPECT_FALSE(test::uitest::tap(o().companyCodeTextField) && o().companyCodeTextField->isFirstResponder());
    // The fixture's default directory reply confirms the code.
    EXPECT_TRUE(vey_->isRightCompanyCode());
    // The white form in its own colours.
    EXPECT_EQ(o().loginBackgroundView->backgroundColor(), ui::Color::white(1));
    EXPECT_EQ(o().loginButton->backgroundColor(), ui::Color::rgb(221, 221, 221));
    EXPECT_EQ(o().firstLogIn->currentTitleColor(), ui::Color::rgb(78, 161, 255));
    EXPECT_EQ(vey_->languageButton()->currentTitleColor(), ui::Color::rgb(78, 161, 255));
    const auto placeholder = o().userNameTextField->attributedPlaceholder();
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->string(), QZLocalizedString("QZLoginViewController_user_name"));
}

// In password mode spaces are dropped and other characters kept. In SMS mode only digits stay, and
// the same rule applies to both fields.
TEST_F(VeyLoginScreenTest, TextRulesAndTheLoginButtonFollowTheMode) {
    showVey();
    const struct {
        bool sms;
        const char* typed;
        const char* user;     // what the user field keeps
        const char* password;
    } cases[] = {{false, "a b!", "ab!", "ab!"}, {true, "13 9a", "139", "139"}, {true, "12 34", "1234", "1234"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The mode is switched only when it differs from the case.
        if (vey_->isLoginByPhone() != c.sms) vey_->loginMethondChoose(nullptr);
        for (const auto& field : {o().userNameTextField, o().passwdTextField}) field->setText("");
        // Emptying both fields and reporting the change must disable the login button.
        vey_->textFieldChanged({});
        EXPECT_FALSE(o().loginButton->isUserInteractionEnabled());
        ASSERT_TRUE(test::uitest::type(o().userNameTextField, c.typed));
        ASSERT_TRUE(test::uitest::type(o().passwdTextField, c.typed));
        (void)o().passwdTextField->resignFirstResponder();
        EXPECT_EQ(o().userNameTextField->text(), c.user);
        EXPECT_EQ(o().passwdTextField->text(), c.password);
        // With both fields filled the button is enabled and turns from grey (221,221,221) to blue
        // (78,161,255).
        EXPECT_TRUE(o().loginButton->isUserInteractionEnabled());
        EXPECT_EQ(o().loginButton->backgroundColor(), ui::Color::rgb(78, 161, 255));
        // SMS mode shows the code in clear text and hides the forgotten-password link.
        EXPECT_EQ(o().passwdTextField->isSecureTextEntry(), !c.sms);
        EXPECT_EQ(o().forgetPwd->isHidden(), c.sms);
    }
}

// Tapping the user field lifts the form to -83 on heights 480 and 568 and leaves it at 0 on 667
// and 812. A touch elsewhere always returns it to 0.
TEST_F(VeyLoginScreenTest, TheFormLiftsBy83OnTheTwoSmallHeightsOnly) {
    const struct {
        double height;
        double lifted;
    } cases[] = {{480, -83}, {568, -83}, {667, 0}, {812, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        // Width is 375 for the 812 height and 320 for the rest.
        ui::Screen::main().setSize({c.height == 812 ? 375.0 : 320.0, c.height});
        showVey();
        ASSERT_TRUE(test::uitest::tap(o().userNameTextField));
        // The 0.6 s lets the lift animation finish before the constant is read.
        test::uitest::advance(0.6);
        EXPECT_EQ(o().topConstraint->constant(), c.lifted);
        vey_->touchesBegan({}, {});
        test::uitest::advance(0.6);
        EXPECT_EQ(o().topConstraint->constant(), 0);
    }
}

// The static layout functions are checked by model string first, then on a shown screen.
TEST_F(VeyLoginScreenTest, NotchAndPlusModelsSetTheTitleImageAndTheUserRow) {
    const struct {
        const char* model;
        bool notched;
        double userRow, scale, top;
    } cases[] = {{"iPhone 8", false, 55, 0.5, 70},     {"iPhone 8 Plus", false, 95, 0.6, 70},
                 {"iPhone 8 plus", false, 55, 0.5, 70}, {"iPhone X", true, 95, 0.5, 90},
                 {"iPad Air", false, 55, 0.5, 70}};
    // Only the exact spelling "iPhone 8 Plus" gets row 95 and scale 0.6, and the lower-case "plus"
    // falls back to 55 and 0.5. A notched model gets row 95, top 90 and scale 0.5. Example:
    // 200x100 at 0.6 is 120x60, centred at x = (375 - 120) / 2 = 127.5.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        EXPECT_EQ(QZLoginFormViewController::userRowConstant(c.model, c.notched), c.userRow);
        const ui::Rect frame = QZLoginVeyViewController::titleImageFrame({200, 100}, 375, c.model, c.notched);
        EXPECT_EQ(frame.size.width, 200 * c.scale);
        EXPECT_EQ(frame.size.height, 100 * c.scale);
        EXPECT_EQ(frame.origin.x, (375 - 200 * c.scale) / 2);
        EXPECT_EQ(frame.origin.y, c.top);
    }
    // On the screen: a notched one and an ordinary one.
    for (const ui::Size size : {ui::Size{375, 812}, ui::Size{375, 667}}) {
        SCOPED_TRACE(size.height);
        ui::Screen::main().setSize(size);
        showVey();
        // Here the 812 height stands for the notched screen.
        const bool notched = size.height == 812;
        EXPECT_EQ(o().usernameViewContrains->constant(), notched ? 95 : 55);
        EXPECT_EQ(vey_->logInTitleImageView()->frame().origin.y, notched ? 90 : 70);
        // The language button's position is read after layout: 38 when notched, 23 otherwise.
        window_->layoutIfNeeded();
        EXPECT_EQ(vey_->languageButton()->frame().origin.y, notched ? 38 : 23);
    }
}

// Each case opens the scanner and delivers a text, and only the first changes company and server.
// `expected` carries the last accepted address forward, so every refused case must leave it as it
// was.
TEST_F(VeyLoginScreenTest, ScannedCodesSetCompanyAndServerOrChangeNothing) {
    showVey();
    setAddress("https://before.example");
    const auto checks = server_->requests(kLookupPath).size();
    std::string expected = "https://before.example";
    const struct {
        std::optional<std::string> text;
        const char* server;   // nullptr: refused
        const char* company;
    } cases[] = {
        {NSStringEncrypto::AES128Encrypt("pushUrl=x&serverAPI=https://qr.example/p&companyCode=Ku vo"),
         "https://qr.example/p", "Kuvo"},
        {std::string("not enciphered"), nullptr, nullptr},
        {NSStringEncrypto::AES128Encrypt("serverAPI=https://qr.example/p"), nullptr, nullptr},
        {NSStringEncrypto::AES128Encrypt("serverAPI=https://qr.example/p&companyCode="), nullptr, nullptr},
        // Both keys in one part: it counts as the server, and the company is missing.
        {NSStringEncrypto::AES128Encrypt("serverAPI=https://qr.example/pcompanyCode=Kuvo"), nullptr, nullptr},
        {NSStringEncrypto::AES128Encrypt("serverAPI=http://plain.example&companyCode=Kuvo"), nullptr, nullptr},
        {std::string(100 * 1024, 'A'), nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text->substr(0, 40) : "nothing");
        // The company is reset to "Kuvo" per case so a refused scan can be shown to keep it.
        store().setLoginCompanyCode(std::string("Kuvo"));
        vey_->scanQRcodeView(*o().scanQRButton);
        test::uitest::advance(0.5);
        EXPECT_TRUE(vey_->isTurnToScanQR());
        vey_->scanQRcodeCompletion(c.text);
        test::uitest::advance(0.5);
        EXPECT_FALSE(vey_->isTurnToScanQR());
        // Whatever the result, the scanner must be gone and the login screen on top.
        EXPECT_EQ(vey_->navigationController()->topViewController(), vey_);
        if (c.server) {
            // The scanned "Ku vo" comes out as "Kuvo", its space removed.
            expected = c.server;
            EXPECT_EQ(vey_->rightCompanyCode(), c.company);
            EXPECT_EQ(store().loginCompanyCode(), std::optional<std::string>(c.company));
            EXPECT_EQ(o().companyCodeTextField->text(), c.company);
        } else {
            // Every refused text shows the QR alert as the long message: plain text, a missing or
            // empty company, the keys run together, an http address, or 100 KiB of 'A'.
            EXPECT_TRUE(showsLong(QZLocalizedString("QZLoginViewController_alert_QRcode")));
            EXPECT_EQ(vey_->rightCompanyCode(), "Kuvo");
        }
        EXPECT_EQ(address(), expected);
        clearMessages();
    }
    // After all cases the address is still the one from the first case.
    EXPECT_EQ(address(), "https://qr.example/p");
    // Scanning never sends a lookup.
    EXPECT_EQ(server_->requests(kLookupPath).size(), checks);
}

// Each action must push a screen with the given heading, which is then popped. A row with an empty
// heading would expect the login screen to stay on top.
TEST_F(VeyLoginScreenTest, ItOpensTheAlternativeScreensByName) {
    showVey();
    auto top = [&] { return vey_->navigationController()->topViewController(); };
    const struct {
        std::function<void()> action;
        std::string heading;  // empty: nothing is registered under the name, nothing opens
    } cases[] = {
        {[&] { vey_->setLanguageMethond(*vey_->languageButton()); }, "Language"},
        {[&] { vey_->tapGestureAboutAction(); }, QZLocalizedString("QZMainSettingsViewController_about_us")},
        {[&] { vey_->forgetPwd(*o().forgetPwd); }, "Verification"},
    };
    for (const auto& c : cases) {
        c.action();
        // One second lets the push finish.
        test::uitest::advance(1);
        if (!c.heading.empty()) {
            ASSERT_NE(top(), vey_);
            EXPECT_EQ(top()->navigationItem()->title(), c.heading);
            vey_->navigationController()->popViewControllerAnimated(false);
            test::uitest::settle();
        } else {
            EXPECT_EQ(top(), vey_);
        }
    }
    EXPECT_TRUE(ui::ClassRegistry::shared().hasClass("QZSetLanguageSwitchVeyViewController"));
}

// The server page, made by class name, is shown on its own navigation stack.
TEST_F(VeyLoginScreenTest, TheServerPageShowsItsStripAndStoresTheCloudAddress) {
    QZProjectInfo::sharedInstance().setServerURL("https://cloud.example.com:8443/dir");
    auto page = std::dynamic_pointer_cast<QZServerInformationVeyViewController>(
        ui::ClassRegistry::shared().create("QZServerInformationVeyViewController"));
    ASSERT_TRUE(page);
    window_ = test::uitest::showInWindow(std::make_shared<ui::NavigationController>(page));
    auto strip = std::dynamic_pointer_cast<QZServerInfoVeyView>(page->infoView());
    ASSERT_TRUE(strip);
    EXPECT_EQ(page->title(), "服务器信息");
    EXPECT_EQ(strip->labelServerInfo()->text(), "服务器信息: /cloud.exampl");
    window_->layoutIfNeeded();
    // After layout the strip's background sits 10 from its top, 50 high, across the strip's full
    // width.
    EXPECT_EQ(strip->viewBackground()->frame(), (ui::Rect{0, 10, strip->frame().size.width, 50}));
    // Showing the page stores the server URL set beforehand, unchanged, as the base URL.
    EXPECT_EQ(store().baseURL(), "https://cloud.example.com:8443/dir");
    EXPECT_FALSE(page->navigationController()->isNavigationBarHidden());
}

}  // namespace
