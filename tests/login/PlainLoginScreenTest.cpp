// The plain login screen's form: made by class name from its interface, the
// two login modes with their texts, the get-code button and the countdown
// resume, the form's lift, the screen-size rules, the QR entry and the
// erase notice.
#include <gtest/gtest.h>

#include <chrono>

#include "PlainLoginFixture.h"
#include "library/Scanlet/ScanletViewController.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Screen.h"
#include "utility/encrypt/NSStringEncrypto.h"
#include "utility/time/QZTimeCalculate.h"
#include "view/QZImageTool.h"

namespace {

class PlainLoginScreenTest : public logintest::PlainLoginFixture {};

// The company code and user name are stored before showPlain, so the form reads them on its first
// appearance. The screen is expected to load the iPad-named interface.
TEST_F(PlainLoginScreenTest, MadeByClassNameFromItsInterfaceWithTheStoredValuesAndPasswordMode) {
    store().setLoginCompanyCode(std::string("acme"));
    store().setClientUserName(std::string("alice"));
    showPlain();
    EXPECT_EQ(plain_->nibName(), "QZLoginViewController_iPad");
    // Each identifier must be found in the loaded view tree. The streamed id names whichever one
    // is missing.
    for (const char* id : {"loginBackgroundView", "companyCodeTextField", "userNameTextField", "passwdTextField",
                           "loginButton", "firstLogIn", "forgetPwd", "scanQRButton", "versionLabel",
                           "logInTitleImageView", "languageButton"})
        EXPECT_TRUE(test::uitest::findById(plain_->view(), id)) << id;
    EXPECT_EQ(o().companyCodeTextField->text(), "acme");
    // A stored company code is taken as already verified, so rightCompanyCode equals the field's
    // text without any lookup.
    EXPECT_TRUE(plain_->isRightCompanyCode());
    EXPECT_EQ(plain_->rightCompanyCode(), "acme");
    EXPECT_EQ(o().userNameTextField->text(), "alice");
    EXPECT_FALSE(plain_->isLoginByPhone());
    EXPECT_EQ(o().firstLogIn->currentTitle(), QZLocalizedString("QZLoginViewController_login_by_phone"));
    EXPECT_FALSE(o().firstLogIn->isHidden());
    EXPECT_TRUE(o().passwdTextField->isSecureTextEntry());
    // The password field is still empty, so the login button must not take touches yet.
    EXPECT_FALSE(o().loginButton->isUserInteractionEnabled());
    // The get-code button does not exist until SMS mode is first entered. The later tests check
    // that the same instance is then kept.
    EXPECT_FALSE(plain_->getVerCodeBtn());
    // The password mode's row icons from the first appearance on.
    ASSERT_TRUE(o().usrMarkImage && o().usrMarkImage->image());
    ASSERT_TRUE(o().pasMarkImage && o().pasMarkImage->image());
    // The icons are compared by the names of the bundle images, not by object identity.
    EXPECT_EQ(o().usrMarkImage->image()->name(), QZImageTool::imageFormBundleImageName("ic_用户名")->name());
    EXPECT_EQ(o().pasMarkImage->image()->name(), QZImageTool::imageFormBundleImageName("ic_密码")->name());
    // The form is set up again at every appearance, but its made parts once.
    const auto title = plain_->logInTitleImageView();
    // A second viewWillAppear must hand back the very same title image view, which shows it is
    // made only once.
    plain_->viewWillAppear(false);
    EXPECT_EQ(plain_->logInTitleImageView(), title);
}

TEST_F(PlainLoginScreenTest, EachModeRestoresItsUserTextEmptiesThePasswordAndKeepsItsTextRules) {
    store().setClientUserId(std::string("1001"));
    store().setClientUserName(std::string("alice"));
    store().setUserPhoneNumber(std::string("13800138000"));
    showPlain();
    // A password is typed first so the switch can be seen to empty it.
    enter(o().passwdTextField, "secret");
    toSmsMode();
    ASSERT_TRUE(plain_->isLoginByPhone());
    EXPECT_EQ(o().userNameTextField->text(), "13800138000");
    EXPECT_EQ(o().passwdTextField->text(), "");
    EXPECT_FALSE(o().passwdTextField->isSecureTextEntry());
    // The password row's constraint moves to -90 in SMS mode and back to 0 in password mode.
    EXPECT_EQ(o().passwordTFConstrains->constant(), -90);
    EXPECT_TRUE(o().forgetPwd->isHidden());
    EXPECT_EQ(o().firstLogIn->currentTitle(), QZLocalizedString("QZLoginViewController_login_by_username"));
    auto code = plain_->getVerCodeBtn();
    ASSERT_TRUE(code);
    EXPECT_FALSE(code->isHidden());
    EXPECT_TRUE(code->isUserInteractionEnabled());
    EXPECT_EQ(code->currentTitle(), QZLocalizedString("QZForgetPwd_GetVerifycationCode"));
    // Digits only in SMS mode, whole replacements; deleting works.
    for (const auto& field : {o().userNameTextField, o().passwdTextField}) {
        field->setText("");
        ASSERT_TRUE(field->becomeFirstResponder());
        // A mixed insertion is refused as a whole rather than filtered down to "124". "1234" is
        // accepted, and one deleteBackward leaves "123".
        EXPECT_FALSE(field->insertText("12a4"));
        EXPECT_TRUE(field->insertText("1234"));
        EXPECT_TRUE(field->deleteBackward());
        EXPECT_EQ(field->text(), "123");
        (void)field->resignFirstResponder();
    }
    // The field is focused with an empty entry, then filled directly, and textFieldDidEndEditing
    // is called by hand. That step is what records tempPhoneNumber, which the later switch back to
    // SMS shows instead of the stored number.
    enter(o().userNameTextField, "");
    o().userNameTextField->setText("13900139000");
    plain_->textFieldDidEndEditing(*o().userNameTextField);
    EXPECT_EQ(plain_->tempPhoneNumber(), "13900139000");

    // loginMethondChoose with a null sender toggles the mode. settle lets the resulting UI updates
    // finish before they are checked.
    plain_->loginMethondChoose(nullptr);
    test::uitest::settle();
    EXPECT_EQ(o().userNameTextField->text(), "alice");
    EXPECT_EQ(o().passwdTextField->text(), "");
    EXPECT_TRUE(o().passwdTextField->isSecureTextEntry());
    EXPECT_EQ(o().passwordTFConstrains->constant(), 0);
    EXPECT_TRUE(code->isHidden());
    EXPECT_FALSE(code->isUserInteractionEnabled());
    EXPECT_FALSE(o().forgetPwd->isHidden());
    // Any character in password mode; spaces vanish from every field.
    ASSERT_TRUE(test::uitest::type(o().passwdTextField, "a b!"));
    EXPECT_EQ(o().passwdTextField->text(), "ab!");
    // Leaving SMS mode hides the button but keeps the same instance.
    EXPECT_EQ(plain_->getVerCodeBtn(), code);
    toSmsMode();
    EXPECT_EQ(o().userNameTextField->text(), "13900139000");
}

TEST_F(PlainLoginScreenTest, TheLoginButtonTakesTouchesOnlyWithAllThreeFields) {
    showPlain();
    // The company code is set directly after focusing. That raises no change of its own, so the
    // button stays off until a typed change happens.
    enter(o().companyCodeTextField, "");
    o().companyCodeTextField->setText("acme");
    // The space in "al ice" is removed as it is typed.
    enter(o().userNameTextField, "al ice");
    EXPECT_EQ(o().userNameTextField->text(), "alice");
    EXPECT_FALSE(o().loginButton->isUserInteractionEnabled());
    EXPECT_EQ(o().loginButton->backgroundColor(), ui::Color::rgb(216, 226, 255, 0.1));
    // A field elsewhere in the application does not count as one of the form's.
    auto other = std::make_shared<ui::TextField>();
    plain_->view()->window()->addSubview(other);
    // The password is set directly, so all three fields now hold text. Typing in the other field
    // must still not enable the login button.
    o().passwdTextField->setText("pw");
    ASSERT_TRUE(test::uitest::type(other, "x"));
    EXPECT_FALSE(o().loginButton->isUserInteractionEnabled()) << "another field's change was taken for the form's";
    other->removeFromSuperview();
    // The password is cleared and then typed for real, so the form's own field raises the change
    // that enables the button.
    o().passwdTextField->setText("");
    ASSERT_TRUE(test::uitest::type(o().passwdTextField, "pw"));
    EXPECT_TRUE(o().loginButton->isUserInteractionEnabled());
    EXPECT_EQ(o().loginButton->backgroundColor(), ui::Color::rgb(77, 123, 254, 0.9));
    EXPECT_EQ(o().loginButton->currentTitleColor(), ui::Color::white(1));
}

TEST_F(PlainLoginScreenTest, SmsModeResumesACountdownOfACodeAskedForLessThanAMinuteAgo) {
    // The language switch is stored so the expected "NS" titles match.
    store().setUserLanguageSwitch(std::string("3"));  // English
    const struct {
        int secondsAgo;
        const char* title;
        bool free;
    } cases[] = {{45, "15S", false}, {60, nullptr, true}, {90, nullptr, true}};
    store().setClientUserId(std::string("1001"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.secondsAgo);
        showPlain();
        auto& time = QZTimeCalculate::sharedInstance();
        // The request time is recorded as now, and then the clock is moved forward by the case's
        // seconds.
        store().setCountCerRecordTime(time.getCurrentTime());
        advance(std::chrono::seconds(c.secondsAgo));
        // Switching from the default password mode into SMS mode is what checks the stored time
        // and resumes any countdown.
        plain_->loginMethondChoose(nullptr);
        auto code = plain_->getVerCodeBtn();
        ASSERT_TRUE(code);
        EXPECT_EQ(code->currentTitle(), c.title ? std::string(c.title) : QZLocalizedString("QZForgetPwd_GetVerifycationCode"));
        EXPECT_EQ(code->isUserInteractionEnabled(), c.free);
        if (!c.free) {
            // A zero advance runs the timer's immediate fire, taking 15 down to 14.
            advance(std::chrono::seconds(0));  // the resumed timer fires at once
            EXPECT_EQ(code->currentTitle(), "14S");
            // Fourteen more seconds reach zero. The title turns to the recapture text, the button
            // frees, and the screen no longer holds a timer.
            advance(std::chrono::seconds(14));
            EXPECT_EQ(code->currentTitle(), QZLocalizedString("QZForgetPwd_RecaptureVerifycationCode"));
            EXPECT_TRUE(code->isUserInteractionEnabled());
            EXPECT_FALSE(plain_->heldCountDownTimer());
        }
    }
}

TEST_F(PlainLoginScreenTest, TheFormLiftsBy83OnScreensAbove450UpTo633AndReturnsOnlyWhenNoFieldEdits) {
    // These are the bounds: 450 gives no lift, 451 through 633 give 83, and 634 gives none again.
    for (double height : {451.0, 480.0, 568.0, 633.0}) EXPECT_EQ(QZLoginViewController::liftForScreenHeight(height), 83) << height;
    for (double height : {450.0, 634.0, 667.0, 736.0, 812.0, 1024.0})
        EXPECT_EQ(QZLoginViewController::liftForScreenHeight(height), 0) << height;

    // A 568-high screen is inside the lift range. On this size imgBottom is also -99.
    ui::Screen::main().setSize({320, 568});
    showPlain();
    EXPECT_EQ(o().imgBottom->constant(), -99);
    ASSERT_TRUE(test::uitest::tap(o().userNameTextField));
    // Advancing 0.6 seconds lets the lift animation finish before the constraint is read.
    test::uitest::advance(0.6);
    EXPECT_EQ(o().topConstraint->constant(), -83);
    // No return while a field edits.
    plain_->putTheViewToBeginSatuation();
    test::uitest::advance(0.6);
    EXPECT_EQ(o().topConstraint->constant(), -83);
    // A touch with empty sets ends editing first, and only then does the form drop back to 0.
    plain_->touchesBegan({}, {});
    test::uitest::advance(0.6);
    EXPECT_FALSE(o().userNameTextField->isFirstResponder());
    EXPECT_EQ(o().topConstraint->constant(), 0);
}

TEST_F(PlainLoginScreenTest, ScreenSizesPlaceTheTitleTheLanguageButtonAndTheUserRow) {
    const struct {
        ui::Size size;
        double imgBottom, titleTop, languageTop, userRow;
    } cases[] = {{{375, 812}, 0, 100, 38, 95}, {{414, 896}, 0, 100, 38, 95}, {{375, 667}, 0, 90, 23, 55},
                 {{768, 1024}, 0, 90, 23, 55}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size.height);
        ui::Screen::main().setSize(c.size);
        showPlain();
        EXPECT_EQ(o().imgBottom->constant(), c.imgBottom);
        EXPECT_EQ(o().usernameViewContrains->constant(), c.userRow);
        // Layout is forced so that the frames reflect the constraints before they are read.
        window_->layoutIfNeeded();
        EXPECT_EQ(plain_->logInTitleImageView()->frame().origin.y, c.titleTop);
        EXPECT_EQ(plain_->languageButton()->frame().origin.y, c.languageTop);
        // The language button is 100 wide on every size.
        EXPECT_EQ(plain_->languageButton()->frame().size.width, 100);
    }
}

TEST_F(PlainLoginScreenTest, AScannedCodeSetsTheCompanyAndServerWithoutACheckAndABadOneChangesNothing) {
    showPlain();
    // The number of company-code lookups is taken before scanning. It must be unchanged at the
    // end, so no scan triggers a server check.
    const auto checks = server_->requests(logintest::kLookupPath).size();
    // The helper opens the scanner, checks how it was presented, completes with the given text,
    // and checks that the scanner closed and the screen is back on top.
    auto scan = [&](const std::optional<std::string>& text) {
        plain_->scanQRcodeView(*o().scanQRButton);
        test::uitest::advance(0.5);
        EXPECT_TRUE(plain_->isTurnToScanQR());
        // Opened as every login screen opens it: a form sheet with the screen as its delegate.
        auto scanner = std::dynamic_pointer_cast<ScanletViewController>(plain_->navigationController()->topViewController());
        EXPECT_TRUE(scanner);
        if (scanner) {
            EXPECT_EQ(scanner->modalPresentationStyle(), ui::ModalPresentationStyle::FormSheet);
            EXPECT_EQ(scanner->delegate(), std::static_pointer_cast<ui::Object>(plain_));
        }
        plain_->scanQRcodeCompletion(text);
        test::uitest::advance(0.5);
        EXPECT_FALSE(plain_->isTurnToScanQR());
        EXPECT_EQ(plain_->navigationController()->topViewController(), plain_);
    };
    // The enciphered text holds three "&"-separated pairs. The company code "ac me" is stored as
    // "acme", with its space removed.
    scan(NSStringEncrypto::AES128Encrypt("pushUrl=x&serverAPI=https://qr.example:8443/p&companyCode=ac me"));
    // The form set-up after the scanner closes shows the stored code.
    EXPECT_EQ(o().companyCodeTextField->text(), "acme");
    EXPECT_EQ(plain_->companyCode(), std::optional<std::string>("acme"));
    EXPECT_EQ(plain_->rightCompanyCode(), "acme");
    EXPECT_TRUE(plain_->isRightCompanyCode());
    EXPECT_EQ(store().loginCompanyCode(), std::optional<std::string>("acme"));
    // The server address is read back from the user defaults key "__IPTextField".
    const auto address = [] {
        return foundation::UserDefaults::standardUserDefaults().objectForKey("__IPTextField").stringValue();
    };
    EXPECT_EQ(address(), "https://qr.example:8443/p");

    // Without "&", with one value only, not enciphered, or nothing at all.
    for (const std::optional<std::string>& bad :
         {std::optional<std::string>(NSStringEncrypto::AES128Encrypt("serverAPI=https://other.example")),
          std::optional<std::string>(NSStringEncrypto::AES128Encrypt("pushUrl=a&serverAddress=b&companyCode=zz")),
          std::optional<std::string>("not a code"), std::optional<std::string>()}) {
        scan(bad);
        EXPECT_TRUE(shows(QZLocalizedString("QZLoginViewController_alert_QRcode")));
        EXPECT_EQ(address(), "https://qr.example:8443/p");
        EXPECT_EQ(plain_->rightCompanyCode(), "acme");
        // Three seconds pass before the next scan starts.
        test::uitest::advance(3);
    }
    EXPECT_EQ(server_->requests(logintest::kLookupPath).size(), checks);
}

TEST_F(PlainLoginScreenTest, TheEraseNoticeShowsOnceAndItsButtonLeadsToTheLoginScreen) {
    store().setIsEraseDevice(std::string("YES"));
    showPlain();
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(window_->rootViewController()->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), std::optional<std::string>(QZLocalizedString("QZErrorHandler_erase_device")));
    // The flag is set back to "NO" when the notice shows. That is why the second showPlain below
    // presents nothing.
    EXPECT_EQ(store().isEraseDevice(), std::optional<std::string>("NO"));
    ASSERT_EQ(alert->actions().size(), 1u);
    alert->tapAction(alert->actions().front());
    test::uitest::advance(1);
    // posted_ records each posted notification name followed by ";".
    EXPECT_EQ(posted_, "notigicationPushToLogin;");

    showPlain();
    EXPECT_FALSE(window_->rootViewController()->presentedViewController());
}

}  // namespace
