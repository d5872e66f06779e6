// The login form: life cycle, the form set-up, the two login modes, the text
// rules, the QR entry and the form's moves.
#include "controllers/login/QZLoginFormViewController.h"

#include <algorithm>

#include "controllers/base/QZScreenSteps.h"
#include "controllers/login/QZLoginQRContent.h"
#include "controllers/login/QZLoginViewController2010.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "utility/appGroup/QZAppGroupUtil.h"
#include "utility/device/SSHardwareInfo.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/skin/QZHandleSkinTool.h"
#include "utility/time/QZTimeCalculate.h"
#include "utility/uuid/QZGlobalValue.h"
#include "view/QZImageTool.h"
#include "view/hud/ProgressHUD.h"

namespace {

// Both an empty optional and an empty string count as absent.
bool present(const std::optional<std::string>& text) { return text && !text->empty(); }

// Only the space character is removed; for example "AB 12 3" becomes "AB123", while tabs are kept.
std::string withoutSpaces(std::string text) {
    std::erase(text, ' ');
    return text;
}

// An empty string passes, so deletions (an empty replacement) are always allowed in digit-only
// fields.
bool onlyDigits(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
}

// Does nothing for a missing field; the placeholder text is localised from the key and drawn in
// the given colour.
void setPlaceholder(const std::shared_ptr<ui::TextField>& field, const std::string& key, ui::Color colour) {
    if (!field) return;
    ui::TextAttributes attributes;
    attributes.foregroundColor = colour;
    field->setAttributedPlaceholder(ui::AttributedString(QZLocalizedString(key), attributes));
}

void setImage(const std::shared_ptr<ui::ImageView>& view, const std::string& name) {
    if (view) view->setImage(QZImageTool::imageFormBundleImageName(name));
}

// What a login mode shows.
struct ModeLook {
    // Icon image names, looked up through QZImageTool.
    const char* userIcon;
    const char* passwordIcon;
    // Localisation keys of the two fields' placeholders.
    const char* userPlaceholder;
    const char* passwordPlaceholder;
    // The mode button names the other mode.
    const char* switchTitle;
    // Used for both the user and the password field.
    ui::KeyboardType keyboard;
    // Constant given to passwordTFConstrains: 0 in password mode, -90 in SMS mode.
    double passwordRow;
};
// Password mode: default keyboard and the password row at 0.
const ModeLook kPasswordMode{"ic_用户名", "ic_密码", "QZLoginViewController_user_name",
                             "QZLoginViewController_user_password", "QZLoginViewController_login_by_phone",
                             ui::KeyboardType::Default, 0};
// SMS mode: number pad for both fields and the password row moved by -90.
const ModeLook kSmsMode{"ic_login_phone", "ic_login_number", "QZLoginViewController_login_input_username",
                        "QZLoginViewController_login_input_Code", "QZLoginViewController_login_by_username",
                        ui::KeyboardType::NumberPad, -90};

// A view without a superview is left where it is.
void bringToFront(const std::shared_ptr<ui::View>& view) {
    if (!view) return;
    if (auto parent = view->superview()) parent->bringSubviewToFront(view);
}

}  // namespace

// Only these two exact screen sizes in points count; every other size is treated as not notched.
bool QZLoginFormViewController::isNotchedScreen() {
    const auto size = ui::Screen::main().bounds().size;
    return (size.width == 375 && size.height == 812) || (size.width == 414 && size.height == 896);
}

double QZLoginFormViewController::userRowConstant(const std::string& deviceModel, bool notched) {
    // Reads as (model contains "Plus" or notched) ? 95 : 55, so either condition alone gives 95.
    return deviceModel.find("Plus") != std::string::npos || notched ? 95 : 55;
}

QZLoginFormViewController::QZLoginFormViewController(std::string nibName, const QZLoginFormVariant& variant)
    : ui::ViewController(std::move(nibName)), variant_(variant) {}

// Stops the timer so it fires no more ticks after the controller is gone.
QZLoginFormViewController::~QZLoginFormViewController() {
    if (countDownTimer_) countDownTimer_->invalidate();
}

// ---- life cycle ------------------------------------------------------------------

void QZLoginFormViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // The check state is reset here once, while setupUI on each appearance may mark a stored code
    // as right again.
    QZAppGroupUtil::setAppLaunchedForPotralWithLowerRYN(false);
    deviceType_ = "iOS";
    isRightCompanyCode_ = false;
    isReRequestURLCloud_ = false;
    rightCompanyCode_.clear();
    // Registers the text-change observer, not keyboard events.
    registerForKeyboardNotifications();
    // Makes the first setupUI restore the login mode that was stored.
    isFirstLoadView_ = true;
}

void QZLoginFormViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Hidden here and shown again in viewWillDisappear.
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, true);
    // Coming back from the scanner re-enables company checks.
    isTurnToScanQR_ = false;
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // A stored unlock-failure tip is shown once and then cleared.
    if (auto tip = store.unLockFailedTipString(); present(tip)) {
        ProgressHUD::displayHudError(*tip);
        store.setUnLockFailedTipString(std::nullopt);
    }
    store.setIsChangeLanguage(false);
    qzscreen::setBackTitle(*this, "QZAccountAndSafeViewController_back_button_title");
    view()->setBackgroundColor(ui::Color::white(1));
    view()->endEditing(true);
    // Runs on every appearance, which is why the title image and the language button are created
    // only once inside it.
    setupUI();
}

void QZLoginFormViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    hideOverlays();
}

void QZLoginFormViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    putTheViewToBeginSatuation();
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
    view()->endEditing(true);
}

void QZLoginFormViewController::setupUI() {
    auto& o = outlets_;
    const auto& v = variant_;
    // Without any of these six outlets nothing is set up, so the code below can use them without
    // testing.
    if (!o.loginBackgroundView || !o.companyCodeTextField || !o.userNameTextField || !o.passwdTextField ||
        !o.loginButton || !o.firstLogIn) {
        QZLOGF("%s: the form's interface is missing; nothing to set up", v.logPrefix);
        return;
    }
    auto self = sharedAs<QZLoginFormViewController>();
    for (const auto& field : {o.companyCodeTextField, o.userNameTextField, o.passwdTextField})
        field->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(self));
    // The password is cleared on every appearance, so the rule below always disables the login
    // button at this point.
    o.passwdTextField->setText("");
    o.loginButton->layer()->setBorderWidth(1);
    o.loginButton->layer()->setBorderColor(v.loginBorder);
    o.loginButton->layer()->setCornerRadius(8);
    o.loginButton->setClipsToBounds(true);
    if (o.companyMarkLabel) o.companyMarkLabel->setText(QZLocalizedString("QZLoginViewController_note"));
    if (o.versionLabel) {
        // The version label reads "V" followed by the app version.
        std::string version = "V";
        version += QZGlobalValue::appVersion();
        o.versionLabel->setText(version);
        if (v.versionText) o.versionLabel->setTextColor(*v.versionText);
    }
    setPlaceholder(o.companyCodeTextField, "QZLoginViewController_company_code", v.placeholder);
    setPlaceholder(o.userNameTextField, "QZLoginViewController_user_name", v.placeholder);
    setPlaceholder(o.passwdTextField, "QZLoginViewController_user_password", v.placeholder);
    o.loginButton->setTitle(QZLocalizedString("QZLoginViewController_login_button"), ui::ControlStateNormal);
    applyLoginButtonRule();
    if (o.forgetPassWordBtn)
        o.forgetPassWordBtn->setTitle(QZLocalizedString("QZLoginViewController_forget_password"),
                                      ui::ControlStateNormal);
    if (o.loginImageView) o.loginImageView->removeFromSuperview();

    // Built only on the first set-up; later appearances reuse the same views.
    if (!logInTitleImageView_) {
        const bool notched = isNotchedScreen();
        auto container = o.loginBackgroundView;
        logInTitleImageView_ =
            std::make_shared<ui::ImageView>(QZHandleSkinTool::sharedInstance().imageFromConfigFileWithKey("logInTitle"));
        logInTitleImageView_->setAccessibilityIdentifier("logInTitleImageView");
        container->addSubview(logInTitleImageView_);
        placeTitleImage(*logInTitleImageView_, *container, notched);
        if (o.usernameViewContrains)
            o.usernameViewContrains->setConstant(userRowConstant(SSHardwareInfo::systemDeviceTypeFormatted(true), notched));

        languageButton_ = std::make_shared<ui::Button>(ui::ButtonType::Custom);
        languageButton_->setAccessibilityIdentifier("languageButton");
        languageButton_->setBackgroundColor(ui::Color::clear());
        languageButton_->setTitleColor(v.languageTitle, ui::ControlStateNormal);
        languageButton_->setTitleColor(v.languageTitleHighlighted, ui::ControlStateHighlighted);
        languageButton_->titleLabel()->setFont(ui::Font::systemFont(v.languageFontSize));
        languageButton_->addTarget(self, &QZLoginFormViewController::setLanguageMethond, ui::ControlEventTouchUpInside);
        languageButton_->setTranslatesAutoresizingMaskIntoConstraints(false);
        container->addSubview(languageButton_);
        // Pinned to the container's top right: 38 points down on notched screens and 23 otherwise,
        // 100 by 44 points.
        ui::LayoutConstraint::activate(
            {languageButton_->topAnchor().constraintEqualTo(container->topAnchor(), notched ? 38 : 23),
             languageButton_->widthAnchor().constraintEqualToConstant(100),
             languageButton_->heightAnchor().constraintEqualToConstant(44),
             languageButton_->rightAnchor().constraintEqualTo(container->rightAnchor())});
    }
    // Titles are set on every appearance so a language change shows on return.
    languageButton_->setTitle(QZLocalizedString("QZLoginViewController_language_set"), ui::ControlStateNormal);
    languageButton_->setTitle(QZLocalizedString("QZLoginViewController_language_set"), ui::ControlStateHighlighted);

    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // A stored company code counts as already verified, so SMS requests do not wait for a check
    // and the same code is not checked again when its field ends editing.
    if (auto code = store.loginCompanyCode()) {
        o.companyCodeTextField->setText(*code);
        companyCode_ = *code;
        isRightCompanyCode_ = true;
        rightCompanyCode_ = *code;
    }
    const auto name = store.clientUserName();
    // The stored user name fills the field only in password mode, but it is still kept for
    // switching modes.
    if (name && !isLoginByPhone_) {
        o.userNameTextField->setText(*name);
        userName_ = *name;
    }
    // Remembered per mode so loginMethondChoose can refill the user field.
    if (present(name)) tempUserName_ = *name;
    const auto phone = store.userPhoneNumber();
    if (present(phone)) tempPhoneNumber_ = *phone;

    bringToFront(o.companyLineView);
    if (v.rowLines)
        for (const auto& line : {o.companyLineView, o.userNameLineView, o.passwdLineView})
            if (line) line->setBackgroundColor(*v.rowLines);
    for (const auto& row : {o.passwdBackView, o.userNameBackView, o.companycodebackView}) bringToFront(row);
    if (o.forgetPwd) {
        o.forgetPwd->setTitle(QZLocalizedString("QZLoginViewController_forget_password"), ui::ControlStateNormal);
        o.forgetPwd->setTitleColor(v.forgetPwdTitle, ui::ControlStateNormal);
    }
    // The form starts in password mode, whose mode button names the phone login.
    o.firstLogIn->setTitle(QZLocalizedString("QZLoginViewController_login_by_phone"), ui::ControlStateNormal);
    o.firstLogIn->setTitleColor(v.modeTitle, ui::ControlStateNormal);

    if (isFirstLoadView_) {
        // On first load a stored phone mode is entered, since isLoginByPhone_ is still false, and
        // the stored number replaces the field's text.
        if (store.isLoginByPhone()) {
            loginMethondChoose(nullptr);
            if (present(phone)) {
                o.userNameTextField->setText(*phone);
                userName_ = *phone;
            }
        }
    } else if (isLoginByPhone_) {
        // On later appearances the flag is lowered so the switch lands on SMS again and redoes its
        // look over the password-mode titles and placeholders set above.
        isLoginByPhone_ = false;
        loginMethondChoose(nullptr);
    }
    isFirstLoadView_ = false;
}

void QZLoginFormViewController::applyLoginButtonRule() {
    const auto& o = outlets_;
    const auto& v = variant_;
    if (!o.loginButton) return;
    const auto filled = [](const std::shared_ptr<ui::TextField>& field) { return field && !field->text().empty(); };
    // The login button is enabled only when all three fields are present and non-empty.
    const bool all = filled(o.companyCodeTextField) && filled(o.userNameTextField) && filled(o.passwdTextField);
    o.loginButton->setBackgroundColor(all ? v.loginEnabled : v.loginDisabled);
    o.loginButton->setUserInteractionEnabled(all);
    // The title colour changes only when the variant gives one for that state.
    if (const auto& title = all ? v.loginTitleEnabled : v.loginTitleDisabled)
        o.loginButton->setTitleColor(*title, ui::ControlStateNormal);
}

// ---- the two login modes ---------------------------------------------------------------

void QZLoginFormViewController::loginMethondChoose(ui::Control*) {
    auto& o = outlets_;
    const auto& v = variant_;
    if (!o.userNameTextField || !o.passwdTextField || !o.firstLogIn) return;
    // Each switch goes to the other mode.
    const bool toSms = !isLoginByPhone_;
    // Chosen before isLoginByPhone_ is updated at the end of the method.
    const ModeLook& mode = toSms ? kSmsMode : kPasswordMode;
    if (o.passwordTFConstrains) o.passwordTFConstrains->setConstant(mode.passwordRow);
    setImage(o.usrMarkImage, mode.userIcon);
    setImage(o.pasMarkImage, mode.passwordIcon);
    setPlaceholder(o.userNameTextField, mode.userPlaceholder, v.placeholder);
    setPlaceholder(o.passwdTextField, mode.passwordPlaceholder, v.placeholder);
    // Only the password is masked; the SMS code is shown as typed.
    o.passwdTextField->setSecureTextEntry(!toSms);
    // Each mode refills the user field from its own remembered value, which textFieldDidEndEditing
    // keeps current.
    o.userNameTextField->setText(toSms ? tempPhoneNumber_ : tempUserName_);
    o.passwdTextField->setText("");
    o.userNameTextField->setKeyboardType(mode.keyboard);
    o.passwdTextField->setKeyboardType(mode.keyboard);
    o.firstLogIn->setTitle(QZLocalizedString(mode.switchTitle), ui::ControlStateNormal);
    isLoginByPhone_ = toSms;
    if (o.forgetPwd) o.forgetPwd->setHidden(toSms);
    if (!toSms) {
        if (getVerCodeBtn_) {
            getVerCodeBtn_->setHidden(true);
            getVerCodeBtn_->setUserInteractionEnabled(false);
        }
    } else {
        // The code button is created once, after a layout pass so the password field's frame is
        // current.
        if (!getVerCodeBtn_) {
            auto parent = o.passwdTextField->superview();
            if (parent) parent->layoutIfNeeded();
            const ui::Rect field = o.passwdTextField->frame();
            const double width = ui::Screen::main().bounds().size.width;
            getVerCodeBtn_ = std::make_shared<ui::Button>(ui::ButtonType::Custom);
            getVerCodeBtn_->setAccessibilityIdentifier("getVerCodeBtn");
            // Placed from the screen width: on a 375-point screen x is 0.8*375-80 = 220, 90 points
            // wide, 6 points inside the field's height at top and bottom.
            getVerCodeBtn_->setFrame({0.8 * width - 80, field.origin.y + 6, 90, field.size.height - 12});
            getVerCodeBtn_->setTitleColor(v.codeButtonTitle, ui::ControlStateNormal);
            getVerCodeBtn_->setBackgroundColor(ui::Color::clear());
            getVerCodeBtn_->titleLabel()->setFont(ui::Font::systemFont(14));
            std::weak_ptr<QZLoginFormViewController> weak = sharedAs<QZLoginFormViewController>();
            // The action captures the controller weakly, so the button does not keep it alive.
            getVerCodeBtn_->addTarget(
                std::static_pointer_cast<const void>(sharedAs<QZLoginFormViewController>()),
                [weak](ui::Control&) {
                    if (auto self = weak.lock()) self->getCerMethond();
                },
                ui::ControlEventTouchUpInside);
            // A one-point separator drawn inside the button.
            auto separator = std::make_shared<ui::View>(
                ui::Rect{1, field.origin.y + 7, 1, field.size.height - 25});
            separator->setBackgroundColor(v.codeButtonSeparator);
            getVerCodeBtn_->addSubview(separator);
            if (parent) parent->addSubview(getVerCodeBtn_);
        }
        getVerCodeBtn_->setHidden(false);
        getVerCodeBtn_->setUserInteractionEnabled(true);
        // The plain title is set first; a countdown still running replaces it just below.
        getVerCodeBtn_->setTitle(QZLocalizedString("QZForgetPwd_GetVerifycationCode"), ui::ControlStateNormal);
        // Resume the countdown of a code asked for less than a minute ago.
        auto& store = QZLocalPersistenceUtil::sharedInstance();
        if (auto last = store.countCerRecordTime(); present(last)) {
            auto& time = QZTimeCalculate::sharedInstance();
            // Seconds between the stored request time and now; for example 20 seconds gives a
            // countdown of 40, while 75 gives 0 and no timer.
            const long elapsed = time.getDifferenceValueBeginTime(*last, time.getCurrentTime());
            // A clock set back counts as no time passed.
            secondsCountDown_ = elapsed < 60 ? 60 - std::max(elapsed, 0L) : 0;
            if (secondsCountDown_ > 0) {
                getVerCodeBtn_->setTitle(QZLoginViewController2010::countDownTitle(secondsCountDown_),
                                         ui::ControlStateNormal);
                getVerCodeBtn_->setUserInteractionEnabled(false);
                countDownTimer()->setFireDate(std::chrono::steady_clock::time_point::min());
            }
        }
    }
    (void)o.userNameTextField->resignFirstResponder();
    (void)o.passwdTextField->resignFirstResponder();
    // Strips spaces and reapplies the login-button rule for the refilled fields.
    textFieldChanged({});
}

// ---- actions -------------------------------------------------------------------

void QZLoginFormViewController::login(ui::Control&) {
    // Editing ends before the login reads the fields.
    view()->endEditing(true);
    requestLogin();
}

void QZLoginFormViewController::pushScreenNamed(const std::string& className) {
    (void)qzscreen::pushScreenNamed(*this, className, variant_.logPrefix);
}

void QZLoginFormViewController::forgetPwd(ui::Control&) { pushScreenNamed(variant_.forgetPwdScreen); }

void QZLoginFormViewController::setLanguageMethond(ui::Control&) {
    // The back title is set before the language screen is pushed.
    qzscreen::setBackTitle(*this, "QZSetLanguageSwitchViewController_back");
    pushScreenNamed(variant_.languageScreen);
}

void QZLoginFormViewController::tapGestureAboutAction() { pushScreenNamed(variant_.aboutScreen); }

void QZLoginFormViewController::scanQRcodeView(ui::Control&) {
    QZLOG("scanQRCodeMethond");
    // While this is set, requestCheckTheServer sends nothing, for example when the company field
    // loses focus as the scanner opens.
    isTurnToScanQR_ = true;
    std::weak_ptr<QZLoginFormViewController> weak = sharedAs<QZLoginFormViewController>();
    QZLoginQRContent::pushScanner(*this, [weak](const std::optional<std::string>& result) {
        if (auto self = weak.lock()) self->scanQRcodeCompletion(result);
    });
}

void QZLoginFormViewController::scanQRcodeCompletion(const std::optional<std::string>& result) {
    // A readable code fills the field, is stored without spaces and is marked right, so no server
    // check follows; unreadable content only shows the QR error.
    if (auto content = QZLoginQRContent::fromScannedText(result)) {
        if (outlets_.companyCodeTextField) outlets_.companyCodeTextField->setText(content->companyCode);
        isRightCompanyCode_ = true;
        companyCode_ = withoutSpaces(content->companyCode);
        rightCompanyCode_ = *companyCode_;
        QZLoginQRContent::storeServerAndCompany(content->serverAPI, *companyCode_);
    } else {
        ProgressHUD::displayHudError(QZLocalizedString("QZLoginViewController_alert_QRcode"));
    }
    // Cleared whatever the result, before the button rule is reapplied and the scanner is popped.
    isTurnToScanQR_ = false;
    applyLoginButtonRule();
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

// ---- text fields ----------------------------------------------------------------

void QZLoginFormViewController::registerForKeyboardNotifications() {
    // The changes of the form's own three fields, not of every field of the application.
    std::weak_ptr<QZLoginFormViewController> weak = sharedAs<QZLoginFormViewController>();
    // The observer hears every text field; the callback below passes on only changes whose object
    // is one of the form's three fields.
    foundation::NotificationCenter::defaultCenter().addObserver(
        shared_from_this(), ui::TextField::TextDidChangeNotification, [weak](const foundation::Notification& n) {
            auto self = weak.lock();
            if (!self) return;
            const auto& o = self->outlets_;
            for (const auto* field : {&o.companyCodeTextField, &o.userNameTextField, &o.passwdTextField})
                if (*field && n.object == foundation::Value(ui::objectId(field->get()))) {
                    self->textFieldChanged(n);
                    return;
                }
        });
}

void QZLoginFormViewController::textFieldChanged(const foundation::Notification&) {
    // Spaces are removed from each of the three fields, so pasted text cannot keep them.
    for (const auto* field : {&outlets_.companyCodeTextField, &outlets_.userNameTextField, &outlets_.passwdTextField})
        if (*field && (*field)->text().find(' ') != std::string::npos)
            (*field)->setText(withoutSpaces((*field)->text()));
    applyLoginButtonRule();
}

bool QZLoginFormViewController::textFieldShouldChangeCharacters(ui::TextField& field, ui::TextRange,
                                                                const std::string& replacement) {
    const bool smsField = outlets_.userNameTextField.get() == &field || outlets_.passwdTextField.get() == &field;
    // In SMS mode the user and password fields accept only digits; the company field accepts
    // anything.
    if (isLoginByPhone_ && smsField) return onlyDigits(replacement);
    return true;
}

bool QZLoginFormViewController::textFieldShouldReturn(ui::TextField& field) {
    (void)field.resignFirstResponder();
    // Returning false after resigning the keyboard.
    return false;
}

void QZLoginFormViewController::textFieldDidBeginEditing(ui::TextField&) { bringTheViewToUpSituation(); }

void QZLoginFormViewController::textFieldDidEndEditing(ui::TextField& field) {
    // The company code is re-checked only when it is non-empty and differs from the code last
    // verified; a new code first loses its verified mark.
    if (outlets_.companyCodeTextField.get() == &field) {
        const std::string code = withoutSpaces(field.text());
        field.setText(code);
        if (code.empty()) return;
        if (!rightCompanyCode_.empty() && rightCompanyCode_ == code) return;
        companyCode_ = code;
        isRightCompanyCode_ = false;
        requestCheckTheServer();
    } else if (outlets_.userNameTextField.get() == &field) {
        userName_ = field.text();
        (isLoginByPhone_ ? tempPhoneNumber_ : tempUserName_) = field.text();
    } else if (outlets_.passwdTextField.get() == &field) {
        // Stored for requestLogin, which reads the members.
        password_ = field.text();
    }
}

void QZLoginFormViewController::touchesBegan(const ui::TouchSet&, const ui::Event&) {
    if (isViewLoaded()) view()->endEditing(true);
    // A tap outside the fields ends editing and lowers the form.
    putTheViewToBeginSatuation();
}

// ---- form moves -------------------------------------------------------------------

double QZLoginFormViewController::liftForScreenHeight(double height) {
    // Only screens taller than 450 and at most 633 points lift the form; for example 568 lifts by
    // kLift, while 667 gives 0.
    return height > 450 && height <= 633 ? kLift : 0;
}

void QZLoginFormViewController::moveForm(double constant, double seconds) {
    // Does nothing before the view is loaded or without the top constraint.
    if (!isViewLoaded() || !outlets_.topConstraint) return;
    std::weak_ptr<QZLoginFormViewController> weak = sharedAs<QZLoginFormViewController>();
    ui::View::animate(seconds, [weak, constant] {
        auto self = weak.lock();
        // Checked again inside the animation, since the controller may be gone by then.
        if (!self || !self->outlets_.topConstraint) return;
        self->outlets_.topConstraint->setConstant(constant);
        self->view()->layoutSubviews();
    });
}

void QZLoginFormViewController::bringTheViewToUpSituation() {
    // A negative constant moves the form up by the lift.
    moveForm(-liftForScreenHeight(ui::Screen::main().bounds().size.height), 0.5);
}

void QZLoginFormViewController::putTheViewToBeginSatuation() {
    for (const auto& field : {outlets_.companyCodeTextField, outlets_.userNameTextField, outlets_.passwdTextField})
        if (field && field->isFirstResponder()) return;
    moveForm(0, 0.5);
}
