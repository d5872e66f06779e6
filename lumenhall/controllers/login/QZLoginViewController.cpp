// The plain login screen: life cycle, the form set-up, the two login modes,
// the text rules, the QR entry and the form's moves.
#include "controllers/login/QZLoginViewController.h"

#include <algorithm>

#include "common/DataManager/QZDataManager.h"
#include "controllers/login/QZLoginQRContent.h"
#include "controllers/login/QZLoginScreenSteps.h"
#include "controllers/login/QZLoginViewController2010.h"
#include "library/Scanlet/ScanletViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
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

bool present(const std::optional<std::string>& text) { return text && !text->empty(); }

std::string withoutSpaces(std::string text) {
    std::erase(text, ' ');
    return text;
}

bool onlyDigits(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
}

bool isNotchedScreen() {
    const auto size = ui::Screen::main().bounds().size;
    return (size.width == 375 && size.height == 812) || (size.width == 414 && size.height == 896);
}

const ui::Color kPlaceholder = ui::Color::white(1, 0.4);
const ui::Color kLine = ui::Color::rgb(0.8 * 255, 0.8 * 255, 0.8 * 255, 0.4);

void setPlaceholder(const std::shared_ptr<ui::TextField>& field, const std::string& key) {
    if (!field) return;
    ui::TextAttributes attributes;
    attributes.foregroundColor = kPlaceholder;
    field->setAttributedPlaceholder(ui::AttributedString(QZLocalizedString(key), attributes));
}

void setImage(const std::shared_ptr<ui::ImageView>& view, const std::string& name) {
    if (view) view->setImage(QZImageTool::imageFormBundleImageName(name));
}

}  // namespace

QZLoginViewController::QZLoginViewController() : QZLoginViewController(kLayoutName) {}

QZLoginViewController::QZLoginViewController(std::string nibName) : ui::ViewController(std::move(nibName)) {}

QZLoginViewController::~QZLoginViewController() {
    if (countDownTimer_) countDownTimer_->invalidate();
}

// ---- life cycle ------------------------------------------------------------------

void QZLoginViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    QZAppGroupUtil::setAppLaunchedForPotralWithLowerRYN(false);
    deviceType_ = "iOS";
    isRightCompanyCode_ = false;
    isReRequestURLCloud_ = false;
    rightCompanyCode_.clear();
    registerForKeyboardNotifications();
    isFirstLoadView_ = true;
    const double height = ui::Screen::main().bounds().size.height;
    if (height < 667 && outlets_.imgBottom) outlets_.imgBottom->setConstant(height - 667);
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    if (!store.isSetLanguageSwitch()) store.setUserLanguageSwitch(std::string("0"));
    QZDataManager::shareInstance().handleLogout();
}

void QZLoginViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, true);
    isTurnToScanQR_ = false;
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    if (auto tip = store.unLockFailedTipString(); present(tip)) {
        ProgressHUD::displayHudError(*tip);
        store.setUnLockFailedTipString(std::nullopt);
    }
    store.setIsChangeLanguage(false);
    navigationItem()->setBackBarButtonItem(std::make_shared<ui::BarButtonItem>(
        QZLocalizedString("QZAccountAndSafeViewController_back_button_title"), ui::BarButtonItemStyle::Plain, nullptr));
    view()->setBackgroundColor(ui::Color::white(1));
    view()->endEditing(true);
    if (outlets_.passwdTextField) outlets_.passwdTextField->setText("");
    setupUI();

    if (store.isEraseDevice() == std::optional<std::string>("YES")) {
        auto alert = ui::AlertController::create(std::nullopt, QZLocalizedString("QZErrorHandler_erase_device"),
                                                 ui::AlertControllerStyle::Alert);
        alert->addAction(ui::AlertAction::create(QZLocalizedString("alertView_sure_button_title"),
                                                 ui::AlertActionStyle::Cancel, [](ui::AlertAction&) {
                                                     foundation::NotificationCenter::defaultCenter().post(
                                                         "notigicationPushToLogin");
                                                 }));
        auto window = ui::Window::keyWindow();
        if (auto root = window ? window->rootViewController() : nullptr)
            root->presentViewController(alert, true);
        else
            QZLOG("login: no key window to show the erase notice on");
        store.setIsEraseDevice(std::string("NO"));
    }
}

void QZLoginViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    hideOverlays();
}

void QZLoginViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    putTheViewToBeginSatuation();
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
    view()->endEditing(true);
}

void QZLoginViewController::setupUI() {
    auto& o = outlets_;
    if (!o.loginBackgroundView || !o.companyCodeTextField || !o.userNameTextField || !o.passwdTextField ||
        !o.loginButton || !o.firstLogIn) {
        QZLOG("login: the form's interface is missing; nothing to set up");
        return;
    }
    auto self = sharedAs<QZLoginViewController>();
    for (const auto& field : {o.companyCodeTextField, o.userNameTextField, o.passwdTextField})
        field->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(self));
    o.loginButton->layer()->setBorderWidth(1);
    o.loginButton->layer()->setBorderColor(ui::Color::clear());
    o.loginButton->layer()->setCornerRadius(8);
    o.loginButton->setClipsToBounds(true);
    if (o.companyMarkLabel) o.companyMarkLabel->setText(QZLocalizedString("QZLoginViewController_note"));
    if (o.versionLabel) {
        std::string version = "V";
        version += QZGlobalValue::appVersion();
        o.versionLabel->setText(version);
        o.versionLabel->setTextColor(ui::Color::white(1));
    }
    setPlaceholder(o.companyCodeTextField, "QZLoginViewController_company_code");
    setPlaceholder(o.userNameTextField, "QZLoginViewController_user_name");
    setPlaceholder(o.passwdTextField, "QZLoginViewController_user_password");
    o.loginButton->setTitle(QZLocalizedString("QZLoginViewController_login_button"), ui::ControlStateNormal);
    applyLoginButtonRule();
    if (o.forgetPassWordBtn)
        o.forgetPassWordBtn->setTitle(QZLocalizedString("QZLoginViewController_forget_password"),
                                      ui::ControlStateNormal);
    if (o.loginImageView) o.loginImageView->removeFromSuperview();

    if (!logInTitleImageView_) {
        const bool notched = isNotchedScreen();
        auto container = o.loginBackgroundView;
        logInTitleImageView_ =
            std::make_shared<ui::ImageView>(QZHandleSkinTool::sharedInstance().imageFromConfigFileWithKey("logInTitle"));
        logInTitleImageView_->setAccessibilityIdentifier("logInTitleImageView");
        logInTitleImageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
        logInTitleImageView_->setTranslatesAutoresizingMaskIntoConstraints(false);
        container->addSubview(logInTitleImageView_);
        ui::LayoutConstraint::activate(
            {logInTitleImageView_->centerXAnchor().constraintEqualTo(container->centerXAnchor()),
             logInTitleImageView_->widthAnchor().constraintEqualToConstant(64),
             logInTitleImageView_->heightAnchor().constraintEqualToConstant(64),
             logInTitleImageView_->topAnchor().constraintEqualTo(container->topAnchor(), notched ? 100 : 90)});
        const bool plus = SSHardwareInfo::systemDeviceTypeFormatted(true).find("Plus") != std::string::npos;
        if (o.usernameViewContrains) o.usernameViewContrains->setConstant(plus || notched ? 95 : 55);

        languageButton_ = std::make_shared<ui::Button>(ui::ButtonType::Custom);
        languageButton_->setAccessibilityIdentifier("languageButton");
        languageButton_->setBackgroundColor(ui::Color::clear());
        languageButton_->setTitleColor(ui::Color::white(1), ui::ControlStateNormal);
        languageButton_->setTitleColor(ui::Color::white(1, 0.3), ui::ControlStateHighlighted);
        languageButton_->titleLabel()->setFont(ui::Font::systemFont(12));
        languageButton_->addTarget(self, &QZLoginViewController::setLanguageMethond, ui::ControlEventTouchUpInside);
        languageButton_->setTranslatesAutoresizingMaskIntoConstraints(false);
        container->addSubview(languageButton_);
        ui::LayoutConstraint::activate(
            {languageButton_->topAnchor().constraintEqualTo(container->topAnchor(), notched ? 38 : 23),
             languageButton_->widthAnchor().constraintEqualToConstant(100),
             languageButton_->heightAnchor().constraintEqualToConstant(44),
             languageButton_->rightAnchor().constraintEqualTo(container->rightAnchor())});
    }
    languageButton_->setTitle(QZLocalizedString("QZLoginViewController_language_set"), ui::ControlStateNormal);
    languageButton_->setTitle(QZLocalizedString("QZLoginViewController_language_set"), ui::ControlStateHighlighted);

    auto& store = QZLocalPersistenceUtil::sharedInstance();
    if (auto code = store.loginCompanyCode()) {
        o.companyCodeTextField->setText(*code);
        companyCode_ = *code;
        isRightCompanyCode_ = true;
        rightCompanyCode_ = *code;
    }
    const auto name = store.clientUserName();
    if (name && !isLoginByPhone_) {
        o.userNameTextField->setText(*name);
        userName_ = *name;
    }
    if (present(name)) tempUserName_ = *name;
    const auto phone = store.userPhoneNumber();
    if (present(phone)) tempPhoneNumber_ = *phone;

    if (o.companyLineView) {
        if (auto parent = o.companyLineView->superview()) parent->bringSubviewToFront(o.companyLineView);
    }
    for (const auto& line : {o.companyLineView, o.userNameLineView, o.passwdLineView})
        if (line) line->setBackgroundColor(kLine);
    for (const auto& row : {o.passwdBackView, o.userNameBackView, o.companycodebackView})
        if (row)
            if (auto parent = row->superview()) parent->bringSubviewToFront(row);
    if (o.forgetPwd) {
        o.forgetPwd->setTitle(QZLocalizedString("QZLoginViewController_forget_password"), ui::ControlStateNormal);
        o.forgetPwd->setTitleColor(ui::Color::white(1, 0.9), ui::ControlStateNormal);
    }
    o.firstLogIn->setTitle(QZLocalizedString("QZLoginViewController_login_by_phone"), ui::ControlStateNormal);
    o.firstLogIn->setTitleColor(ui::Color::white(1, 0.9), ui::ControlStateNormal);

    if (isFirstLoadView_) {
        if (store.isLoginByPhone()) {
            loginMethondChoose(nullptr);
            if (present(phone)) {
                o.userNameTextField->setText(*phone);
                userName_ = *phone;
            }
        }
    } else if (isLoginByPhone_) {
        isLoginByPhone_ = false;
        loginMethondChoose(nullptr);
    }
    isFirstLoadView_ = false;
}

void QZLoginViewController::applyLoginButtonRule() {
    const auto& o = outlets_;
    if (!o.loginButton) return;
    const auto filled = [](const std::shared_ptr<ui::TextField>& field) { return field && !field->text().empty(); };
    const bool all = filled(o.companyCodeTextField) && filled(o.userNameTextField) && filled(o.passwdTextField);
    o.loginButton->setBackgroundColor(all ? ui::Color::rgb(77, 123, 254, 0.9) : ui::Color::rgb(216, 226, 255, 0.1));
    o.loginButton->setUserInteractionEnabled(all);
    o.loginButton->setTitleColor(all ? ui::Color::white(1) : ui::Color::white(1, 0.2), ui::ControlStateNormal);
}

// ---- the two login modes ---------------------------------------------------------------

void QZLoginViewController::loginMethondChoose(ui::Control*) {
    auto& o = outlets_;
    if (!o.userNameTextField || !o.passwdTextField || !o.firstLogIn) return;
    if (isLoginByPhone_) {
        if (o.passwordTFConstrains) o.passwordTFConstrains->setConstant(0);
        setImage(o.usrMarkImage, "ic_用户名");
        setImage(o.pasMarkImage, "ic_密码");
        setPlaceholder(o.userNameTextField, "QZLoginViewController_user_name");
        setPlaceholder(o.passwdTextField, "QZLoginViewController_user_password");
        o.passwdTextField->setSecureTextEntry(true);
        o.userNameTextField->setText(tempUserName_);
        o.passwdTextField->setText("");
        o.userNameTextField->setKeyboardType(ui::KeyboardType::Default);
        o.passwdTextField->setKeyboardType(ui::KeyboardType::Default);
        o.firstLogIn->setTitle(QZLocalizedString("QZLoginViewController_login_by_phone"), ui::ControlStateNormal);
        isLoginByPhone_ = false;
        if (o.forgetPwd) o.forgetPwd->setHidden(false);
        if (getVerCodeBtn_) {
            getVerCodeBtn_->setHidden(true);
            getVerCodeBtn_->setUserInteractionEnabled(false);
        }
    } else {
        setImage(o.usrMarkImage, "ic_login_phone");
        setImage(o.pasMarkImage, "ic_login_number");
        setPlaceholder(o.userNameTextField, "QZLoginViewController_login_input_username");
        setPlaceholder(o.passwdTextField, "QZLoginViewController_login_input_Code");
        o.passwdTextField->setSecureTextEntry(false);
        o.userNameTextField->setText(tempPhoneNumber_);
        o.passwdTextField->setText("");
        o.userNameTextField->setKeyboardType(ui::KeyboardType::NumberPad);
        o.passwdTextField->setKeyboardType(ui::KeyboardType::NumberPad);
        if (o.passwordTFConstrains) o.passwordTFConstrains->setConstant(-90);
        o.firstLogIn->setTitle(QZLocalizedString("QZLoginViewController_login_by_username"), ui::ControlStateNormal);
        isLoginByPhone_ = true;
        if (o.forgetPwd) o.forgetPwd->setHidden(true);
        if (!getVerCodeBtn_) {
            auto parent = o.passwdTextField->superview();
            if (parent) parent->layoutIfNeeded();
            const ui::Rect field = o.passwdTextField->frame();
            const double width = ui::Screen::main().bounds().size.width;
            getVerCodeBtn_ = std::make_shared<ui::Button>(ui::ButtonType::Custom);
            getVerCodeBtn_->setAccessibilityIdentifier("getVerCodeBtn");
            getVerCodeBtn_->setFrame({0.8 * width - 80, field.origin.y + 6, 90, field.size.height - 12});
            getVerCodeBtn_->setTitleColor(ui::Color::white(1, 0.9), ui::ControlStateNormal);
            getVerCodeBtn_->setBackgroundColor(ui::Color::clear());
            getVerCodeBtn_->titleLabel()->setFont(ui::Font::systemFont(14));
            std::weak_ptr<QZLoginViewController> weak = sharedAs<QZLoginViewController>();
            getVerCodeBtn_->addTarget(
                std::static_pointer_cast<const void>(sharedAs<QZLoginViewController>()),
                [weak](ui::Control&) {
                    if (auto self = weak.lock()) self->getCerMethond();
                },
                ui::ControlEventTouchUpInside);
            auto separator = std::make_shared<ui::View>(
                ui::Rect{1, field.origin.y + 7, 1, field.size.height - 25});
            separator->setBackgroundColor(kLine);
            getVerCodeBtn_->addSubview(separator);
            if (parent) parent->addSubview(getVerCodeBtn_);
        }
        getVerCodeBtn_->setHidden(false);
        getVerCodeBtn_->setUserInteractionEnabled(true);
        getVerCodeBtn_->setTitle(QZLocalizedString("QZForgetPwd_GetVerifycationCode"), ui::ControlStateNormal);
        // Resume the countdown of a code asked for less than a minute ago.
        auto& store = QZLocalPersistenceUtil::sharedInstance();
        if (auto last = store.countCerRecordTime(); present(last)) {
            auto& time = QZTimeCalculate::sharedInstance();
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
    textFieldChanged({});
}

// ---- actions -------------------------------------------------------------------

void QZLoginViewController::login(ui::Control&) {
    view()->endEditing(true);
    requestLogin();
}

void QZLoginViewController::pushScreenNamed(const std::string& className) {
    qzloginscreen::pushScreenNamed(*this, className, "login");
}

void QZLoginViewController::forgetPwd(ui::Control&) { pushScreenNamed("QZForgetPwdViewController"); }

void QZLoginViewController::setLanguageMethond(ui::Control&) {
    navigationItem()->setBackBarButtonItem(std::make_shared<ui::BarButtonItem>(
        QZLocalizedString("QZSetLanguageSwitchViewController_back"), ui::BarButtonItemStyle::Plain, nullptr));
    pushScreenNamed("QZSetLanguageSwitchViewController");
}

void QZLoginViewController::tapGestureAboutAction() { pushScreenNamed("QZAboutViewController"); }

void QZLoginViewController::scanQRcodeView(ui::Control&) {
    QZLOG("scanQRCodeMethond");
    isTurnToScanQR_ = true;
    std::weak_ptr<QZLoginViewController> weak = sharedAs<QZLoginViewController>();
    QZLoginQRContent::pushScanner(*this, [weak](const std::optional<std::string>& result) {
        if (auto self = weak.lock()) self->scanQRcodeCompletion(result);
    });
}

void QZLoginViewController::scanQRcodeCompletion(const std::optional<std::string>& result) {
    if (auto content = QZLoginQRContent::fromScannedText(result)) {
        if (outlets_.companyCodeTextField) outlets_.companyCodeTextField->setText(content->companyCode);
        isRightCompanyCode_ = true;
        companyCode_ = withoutSpaces(content->companyCode);
        rightCompanyCode_ = *companyCode_;
        QZLoginQRContent::storeServerAndCompany(content->serverAPI, *companyCode_);
    } else {
        ProgressHUD::displayHudError(QZLocalizedString("QZLoginViewController_alert_QRcode"));
    }
    isTurnToScanQR_ = false;
    applyLoginButtonRule();
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

// ---- text fields ----------------------------------------------------------------

void QZLoginViewController::registerForKeyboardNotifications() {
    // The changes of the form's own three fields, not of every field of the application.
    std::weak_ptr<QZLoginViewController> weak = sharedAs<QZLoginViewController>();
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

void QZLoginViewController::textFieldChanged(const foundation::Notification&) {
    for (const auto* field : {&outlets_.companyCodeTextField, &outlets_.userNameTextField, &outlets_.passwdTextField})
        if (*field && (*field)->text().find(' ') != std::string::npos)
            (*field)->setText(withoutSpaces((*field)->text()));
    applyLoginButtonRule();
}

bool QZLoginViewController::textFieldShouldChangeCharacters(ui::TextField& field, ui::TextRange,
                                                            const std::string& replacement) {
    const bool smsField = outlets_.userNameTextField.get() == &field || outlets_.passwdTextField.get() == &field;
    if (isLoginByPhone_ && smsField) return onlyDigits(replacement);
    return true;
}

bool QZLoginViewController::textFieldShouldReturn(ui::TextField& field) {
    (void)field.resignFirstResponder();
    return false;
}

void QZLoginViewController::textFieldDidBeginEditing(ui::TextField&) { bringTheViewToUpSituation(); }

void QZLoginViewController::textFieldDidEndEditing(ui::TextField& field) {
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
        password_ = field.text();
    }
}

void QZLoginViewController::touchesBegan(const ui::TouchSet&, const ui::Event&) {
    if (isViewLoaded()) view()->endEditing(true);
    putTheViewToBeginSatuation();
}

// ---- form moves -------------------------------------------------------------------

double QZLoginViewController::liftForScreenHeight(double height) { return height > 450 && height <= 633 ? kLift : 0; }

void QZLoginViewController::moveForm(double constant, double seconds) {
    if (!isViewLoaded() || !outlets_.topConstraint) return;
    std::weak_ptr<QZLoginViewController> weak = sharedAs<QZLoginViewController>();
    ui::View::animate(seconds, [weak, constant] {
        auto self = weak.lock();
        if (!self || !self->outlets_.topConstraint) return;
        self->outlets_.topConstraint->setConstant(constant);
        self->view()->layoutSubviews();
    });
}

void QZLoginViewController::bringTheViewToUpSituation() {
    moveForm(-liftForScreenHeight(ui::Screen::main().bounds().size.height), 0.5);
}

void QZLoginViewController::putTheViewToBeginSatuation() {
    for (const auto& field : {outlets_.companyCodeTextField, outlets_.userNameTextField, outlets_.passwdTextField})
        if (field && field->isFirstResponder()) return;
    moveForm(0, 0.5);
}

void QZLoginViewController::keyboardWillShow(const foundation::Notification& notification) {
    if (!isViewLoaded() || !outlets_.loginBackgroundView) return;
    const double keyboard = ui::Keyboard::rectFromValue(notification.userInfo[ui::Keyboard::kFrameEndKey]).size.height;
    moveForm(keyboard - (view()->frame().size.height - outlets_.loginBackgroundView->frame().size.height), 0.5);
}

void QZLoginViewController::keyboardWillHide(const foundation::Notification& notification) {
    moveForm(0, notification.userInfo[ui::Keyboard::kAnimationDurationKey].doubleValue());
}

void QZLoginViewController::keyboardWillChangeFrame(const foundation::Notification& notification) {
    if (!isViewLoaded() || !outlets_.loginBackgroundView || !outlets_.loginButton) return;
    auto root = view();
    const ui::Rect button = outlets_.loginButton->frame();
    const double y = root->convertPointTo(button.origin, outlets_.loginBackgroundView.get()).y;
    const double keyboard = ui::Keyboard::rectFromValue(notification.userInfo[ui::Keyboard::kFrameEndKey]).size.height;
    const double rootHeight = root->frame().size.height;
    const double target = rootHeight - keyboard > y + button.size.height
                              ? 0
                              : (rootHeight - outlets_.loginBackgroundView->frame().size.height) - keyboard + 120;
    moveForm(target, 0.3);
}

void QZLoginViewController::keyboardDidHidden(const foundation::Notification&) { moveForm(0, 0.2); }
