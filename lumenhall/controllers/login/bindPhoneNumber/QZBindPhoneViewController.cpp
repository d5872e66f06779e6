/*
 * Takes a mobile number and asks the server for a verification code, then pushes the code-entry
 * screen. viewDidLoad builds a white panel: the region and +86 prefix are fixed, untappable
 * buttons, followed by the number field and a next button that starts grey and disabled. Typing
 * enables the button once the trimmed text passes strict validation, and handleNextAction either
 * sends requestGetVerifyCode or, within 60 seconds of the last request, pushes the code screen
 * with the seconds left. A QZBindPhoneVariant sets the back title, panel placement, bar hiding,
 * clear button and refusal messages; kPlain is the default. awaited_ counts code requests in
 * flight.
 */
#include "controllers/login/bindPhoneNumber/QZBindPhoneViewController.h"

#include <algorithm>

#include "controllers/base/QZScreenSteps.h"
#include "controllers/login/forgetPassword/QZRecoveryReply.h"
#include "controllers/login/forgetPassword/getVerify/QZGetVerifyCodeViewController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Utf16.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/string/QZPhoneValidateObject.h"
#include "utility/time/QZTimeCalculate.h"
#include "view/hud/ProgressHUD.h"
#include "view/hud/ProgressOverlay+QZ.h"

namespace {

using foundation::Value;

// The next button's two looks; setNextEnabled always switches the colour and tappability together.
const ui::Color kEnabled = ui::Color::rgb(78, 161, 255);
const ui::Color kDisabled = ui::Color::rgb(221, 221, 221);

// Trims white space and line ends at both ends.
std::string trimmed(const std::string& text) {
    const char* blank = " \t\n\r\v\f";
    const auto first = text.find_first_not_of(blank);
    // Empty or all-blank text gives an empty string.
    if (first == std::string::npos) return {};
    // For example, "  138 " has first 2 and last 4, so substr(2, 3) yields "138".
    return text.substr(first, text.find_last_not_of(blank) - first + 1);
}

// Black, left-aligned titles with interaction off, so the region and prefix read as labels and
// never take a tap.
std::shared_ptr<ui::Button> fixedButton(const std::string& title, double fontSize) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    button->setTitle(title, ui::ControlStateNormal);
    button->setTitleColor(ui::Color::black(), ui::ControlStateNormal);
    button->titleLabel()->setFont(ui::Font::systemFont(fontSize));
    button->setContentHorizontalAlignment(ui::ControlContentHorizontalAlignment::Left);
    button->setUserInteractionEnabled(false);
    return button;
}

// Result codes of a refused code request, paired with the localized message keys that
// qzrecovery::showRefusal gets through the variant.
constexpr qzrecovery::CodeMessage kRequestMessages[] = {
    {30, "QZLoginViewController_companyCode_no_exit"},
    {32, "QZErrorInvalidTokenHandler_accunt_forbidden"},
    {33, "QZForgetPwd_User_Not_Exist"},
    {34, "QZLoginViewController_count_locked"},
    {37, "QZForgetPwd_Input_PhoneNumber_NotFound"},
    {53, "QZForgetPwd_MessageFailedToSend"},
    {54, "QZForgetPwd_TooManyTimesToGetVerificationcode"},
    {57, "QZBindPhoneViewController_bind_bound"},
    {90, "QZLoginViewController_device_state_error"},
    {92, "QZLoginViewController_device_binding_much"},
};

}  // namespace

// The default variant: an empty back button, a panel offset that follows bar translucency, the bar
// hidden on leaving, a clear button while editing, and the table above.
const QZBindPhoneVariant QZBindPhoneViewController::kPlain{
    .backTitleKey = nullptr,
    .panelBelowBars = false,
    .hidesBarOnDisappear = true,
    .clearButton = true,
    .codeRequestMessages = kRequestMessages,
};

QZBindPhoneViewController::QZBindPhoneViewController() : QZBindPhoneViewController(kPlain) {}

QZBindPhoneViewController::QZBindPhoneViewController(const QZBindPhoneVariant& variant) : variant_(variant) {}

// The three properties let a screen created by class name be set up without calling the setters
// directly.
void QZBindPhoneViewController::registerClass() {
    auto& r = ui::ClassRegistry::shared();
    r.registerClass<QZBindPhoneViewController>("QZBindPhoneViewController", "ViewController");
    r.property("QZBindPhoneViewController", "onlyBack", &QZBindPhoneViewController::setOnlyBack,
               &QZBindPhoneViewController::onlyBack);
    r.property("QZBindPhoneViewController", "isRegisted", &QZBindPhoneViewController::setIsRegisted,
               &QZBindPhoneViewController::isRegisted);
    r.property("QZBindPhoneViewController", "verifyType", &QZBindPhoneViewController::setVerifyType,
               &QZBindPhoneViewController::verifyType);
}

void QZBindPhoneViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setTitleLookup(QZLocalizedLookup("QZBindPhoneViewController_bind_phoneNumber"));
    // With no key, an empty-titled back item makes the back button of any screen pushed on top
    // show no text.
    if (variant_.backTitleKey)
        qzscreen::setBackTitle(*this, variant_.backTitleKey);
    else
        navigationItem()->setBackBarButtonItem(
            std::make_shared<ui::BarButtonItem>(std::string(), ui::BarButtonItemStyle::Plain, nullptr));
    view()->setBackgroundColor(ui::Color::rgb(245, 245, 245));
    viewSetUp();
    // When onlyBack is set, the navigation stack is left as it is.
    if (onlyBack_) return;
    if (auto navigation = navigationController()) {
        const auto& stack = navigation->viewControllers();
        // With three or more screens, the stack is cut, animated, to its first screen and this
        // one, so going back skips every screen in between.
        if (stack.size() >= 3)
            navigation->setViewControllers({stack.front(), sharedAs<QZBindPhoneViewController>()}, true);
    }
}

void QZBindPhoneViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // The navigation bar is hidden on leaving only when onlyBack is off and the variant asks for
    // it.
    if (onlyBack_ || !variant_.hidesBarOnDisappear) return;
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, animated);
}

void QZBindPhoneViewController::viewSetUp() {
    auto root = view();
    // English gets 12-point text; any other language, or none stored, gets 16.
    const double fontSize =
        QZLocalPersistenceUtil::sharedInstance().userLanguageResource() == std::optional<std::string>("en") ? 12 : 16;

    contentView_ = std::make_shared<ui::View>();
    contentView_->setBackgroundColor(ui::Color::white());
    contentView_->setAccessibilityIdentifier("contentView");
    root->addSubview(contentView_);

    countryLabel_ = std::make_shared<ui::Label>();
    countryLabel_->setText(QZLocalizedString("QZForgetPwdRegion_And_District"));
    countryLabel_->setTextColor(ui::Color::black());
    countryLabel_->setTextAlignment(ui::TextAlignment::Left);
    countryLabel_->setFont(ui::Font::systemFont(fontSize));
    countryLabel_->setAccessibilityIdentifier("countryLabel");
    contryBtn_ = fixedButton(QZLocalizedString("QZForgetPwd_China"), fontSize);
    contryBtn_->setAccessibilityIdentifier("contryBtn");
    lineView_ = std::make_shared<ui::View>();
    lineView_->setBackgroundColor(ui::Color::white(0.3, 0.3));
    extralBtn_ = fixedButton("+86", fontSize);
    extralBtn_->setAccessibilityIdentifier("extralBtn");
    phoneNumberField_ = std::make_shared<ui::TextField>();
    phoneNumberField_->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(sharedAs<QZBindPhoneViewController>()));
    phoneNumberField_->setTextColor(ui::Color::black());
    phoneNumberField_->setTextAlignment(ui::TextAlignment::Left);
    if (variant_.clearButton) phoneNumberField_->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    phoneNumberField_->setPlaceholder(QZLocalizedString("QZForgetPwd_PleaseEnterPhoneNumber"));
    phoneNumberField_->setFont(ui::Font::systemFont(fontSize));
    phoneNumberField_->setAccessibilityIdentifier("phoneNumberField");
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{countryLabel_, contryBtn_, lineView_,
                                                                          extralBtn_, phoneNumberField_})
        contentView_->addSubview(v);

    nextBtn_ = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    nextBtn_->setTitle(QZLocalizedString("QZSetGestureCodeViewController_button_title"), ui::ControlStateNormal);
    nextBtn_->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
    nextBtn_->titleLabel()->setFont(ui::Font::systemFont(16));
    // Starts disabled; only setNextEnabled or handleNextAction turn tapping back on.
    nextBtn_->setBackgroundColor(kDisabled);
    nextBtn_->setUserInteractionEnabled(false);
    nextBtn_->layer()->setCornerRadius(5);
    nextBtn_->setAccessibilityIdentifier("nextBtn");
    nextBtn_->addTarget(sharedAs<QZBindPhoneViewController>(), &QZBindPhoneViewController::handleNextAction,
                        ui::ControlEventTouchUpInside);
    root->addSubview(nextBtn_);

    // When the variant asks for it or the bar is translucent, the status bar and navigation bar
    // heights are added to the 10-point offset. For example, 20 plus 44 gives 74.
    double top = 10;
    if (auto navigation = navigationController();
        navigation && (variant_.panelBelowBars || navigation->navigationBar()->isTranslucent()))
        top += ui::Screen::main().statusBarFrame().size.height + navigation->navigationBar()->frame().size.height;
    auto block = contentView_;
    block->makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading().trailing().equalTo(root);
        make.top().equalTo(root).offset(top);
    });
    countryLabel_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading().equalTo(block).offset(15);
        make.top().equalTo(block);
        make.height().equalTo(44);
        // Capping the width at 120 keeps each label left of the 120-point column where the button
        // and field begin.
        make.width().lessThanOrEqualTo(120);
    });
    auto region = countryLabel_;
    contryBtn_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading().equalTo(block).offset(120);
        make.trailing().equalTo(block).offset(-15);
        make.centerY().equalTo(region);
        make.height().equalTo(44);
    });
    lineView_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading().equalTo(block).offset(15);
        make.trailing().equalTo(block);
        make.top().equalTo(region->bottomAnchor()).offset(1);
        make.height().equalTo(0.5);
    });
    auto line = lineView_;
    extralBtn_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading().equalTo(block).offset(15);
        make.top().equalTo(line->bottomAnchor()).offset(1);
        make.height().equalTo(44);
        make.width().lessThanOrEqualTo(120);
    });
    auto code = extralBtn_;
    phoneNumberField_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading().equalTo(block).offset(120);
        make.trailing().equalTo(block).offset(-15);
        make.centerY().equalTo(code);
        make.height().equalTo(44);
        // Pinning the field's bottom gives the panel its height: a 44-point row, a 1-point gap, a
        // 0.5 line, a 1-point gap, a 44-point row and 1 point below, which is 91.5.
        make.bottom().equalTo(block).offset(-1);
    });
    nextBtn_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading().equalTo(root).offset(40);
        make.trailing().equalTo(root).offset(-40);
        // The next button sits 15 points under the panel and 40 points in from each side.
        make.top().equalTo(block->bottomAnchor()).offset(15);
        make.height().equalTo(44);
    });
}

void QZBindPhoneViewController::setNextEnabled(bool enabled) {
    nextBtn_->setBackgroundColor(enabled ? kEnabled : kDisabled);
    nextBtn_->setUserInteractionEnabled(enabled);
}

bool QZBindPhoneViewController::textFieldShouldChangeCharacters(ui::TextField& field, ui::TextRange range,
                                                                const std::string& replacement) {
    // A typed single space is refused; any other edit is checked on the field's would-be text,
    // trimmed.
    if (replacement == " ") return false;
    const std::string text = trimmed(ui::utf16::replace(field.text(), range, replacement));
    // From six UTF-16 units on, the button's state follows validateMobileNoStrict on each edit.
    if (ui::utf16::length(text) >= 6) setNextEnabled(QZPhoneValidateObject::validateMobileNoStrict(text));
    return true;
}

bool QZBindPhoneViewController::textFieldShouldReturn(ui::TextField& field) {
    (void)field.resignFirstResponder();
    return true;
}

void QZBindPhoneViewController::handleNextAction(ui::Control&) {
    // Tapping is blocked at once against repeat taps. Every path re-enables it: the invalid number
    // and recent-request paths here, the missing-request path, or the request callbacks.
    nextBtn_->setUserInteractionEnabled(false);
    (void)phoneNumberField_->resignFirstResponder();
    const std::string number = trimmed(phoneNumberField_->text());
    if (!QZPhoneValidateObject::validateMobileNoStrict(number)) {
        qzoverlay::displayHudError(QZLocalizedString("QZForgetPwd_Input_Correct_PhoneNumber"));
        nextBtn_->setUserInteractionEnabled(true);
        return;
    }
    phoneNumberText_ = number;
    const auto elapsed = qzrecovery::secondsSinceLastCodeRequest();
    // If no earlier request is known or it was more than 59 seconds ago, a new code is requested.
    // Otherwise the code screen resumes the countdown: 20 seconds elapsed gives 40.
    if (!elapsed || *elapsed > 59) {
        requestSMGCode();
        return;
    }
    pushCodeScreen(60 - *elapsed);
    nextBtn_->setUserInteractionEnabled(true);
}

void QZBindPhoneViewController::pushCodeScreen(std::int32_t countNum) {
    auto code = makeCodeScreen();
    code->setPhoneNumber(phoneNumberText_);
    code->setCountNum(countNum);
    code->setIsRegisted(isRegisted_);
    code->setVerifyType(verifyType_);
    // Without a navigation controller the code screen is made but never shown.
    if (auto navigation = navigationController()) navigation->pushViewController(code, true);
}

void QZBindPhoneViewController::requestSMGCode() {
    auto request = QZRequest::requestWithName("requestGetVerifyCode");
    // An unregistered request name is logged and the button is restored, so the screen does not
    // stay blocked.
    if (!request) {
        QZLOG("bind screen: no request \"requestGetVerifyCode\"; nothing is sent");
        nextBtn_->setUserInteractionEnabled(true);
        return;
    }
    request->setHttpBody({{"phoneNum", Value(phoneNumberText_)}, {"isRegisted", Value(isRegisted_)}});
    request->setDelegate(sharedAs<QZBindPhoneViewController>(), &QZBindPhoneViewController::requestSucceedMethond,
                         &QZBindPhoneViewController::requestFail);
    // awaited_ is counted before start, and hideOverlay takes it back in both callbacks.
    ++awaited_;
    request->start();
    (void)qzoverlay::showOverlay(*this);
}

void QZBindPhoneViewController::hideOverlay() {
    // The count never goes below zero. Only the first progress overlay among the root view's
    // direct subviews is hidden, and only once the view is loaded.
    if (awaited_ > 0) --awaited_;
    if (!isViewLoaded()) return;
    for (const auto& sub : view()->subviews())
        if (auto overlay = std::dynamic_pointer_cast<ui::ProgressOverlay>(sub)) {
            overlay->hide(true);
            break;
        }
}

void QZBindPhoneViewController::requestSucceedMethond(QZRequest& request) {
    qzrecovery::logReply("bind screen:", request);
    hideOverlay();
    nextBtn_->setUserInteractionEnabled(true);
    const auto code = request.resultCode();
    const auto& reply = request.result();
    // Code 10 stores a non-empty userId together with the current time as the count record time.
    // The code screen is pushed with a full 60 seconds even when userId is missing.
    if (code == 10) {
        const auto userId = qzrecovery::dataText(reply, "userId");
        if (userId && !userId->empty()) {
            auto& store = QZLocalPersistenceUtil::sharedInstance();
            store.setClientUserId(*userId);
            store.setCountRecordTime(QZTimeCalculate::sharedInstance().getCurrentTime());
        }
        pushCodeScreen(60);
        return;
    }
    // Any other reply shows the variant's refusal message for its code; a reply without a code is
    // treated as code 0.
    qzrecovery::showRefusal(variant_.codeRequestMessages, code.value_or(0), reply);
}

std::shared_ptr<QZGetVerifyCodeViewController> QZBindPhoneViewController::makeCodeScreen() {
    return std::make_shared<QZGetVerifyCodeViewController>();
}

void QZBindPhoneViewController::requestFail(QZRequest& request) {
    hideOverlay();
    nextBtn_->setUserInteractionEnabled(true);
    // The connection error text carries the request error's code, or 0 when there is no error
    // object.
    const long code = request.error() ? static_cast<long>(request.error()->code()) : 0;
    ProgressHUD::displayHudError(qzrecovery::withCode("QZRequest_server_connect_error", code));
    qzrecovery::logFailure("bind screen:", request);
}
