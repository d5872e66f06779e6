// The plain login screen: its variant of the login form, its own load steps,
// the erase notice and the keyboard handlers nothing subscribes.
#include "controllers/login/QZLoginViewController.h"

#include "common/DataManager/QZDataManager.h"
#include "controllers/login/forgetPassword/QZRecoveryReply.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/logOut/QZLogout.h"
#include "view/hud/ProgressHUD.h"
#include "view/hud/ProgressOverlay+QZ.h"

namespace {

// The divider colour: each channel is 0.8 * 255 = 204, at alpha 0.4; the form variant uses it for
// both the row lines and the code-button separator.
const ui::Color kLine = ui::Color::rgb(0.8 * 255, 0.8 * 255, 0.8 * 255, 0.4);

using qzloginscreen::ReplyLog;

// The answers to refused logins, without the code.
constexpr qzloginscreen::LoginCodeMessage kLoginCodes[] = {
    {32, "QZLoginViewController_account_not_allow", false, false, ReplyLog::BeforeMessage},
    {100010, "QZLoginViewController_account_not_allow", false, false, ReplyLog::BeforeMessage},
    {100011, "QZLoginViewController_account_not_allow", false, false, ReplyLog::BeforeMessage},
    {33, "QZLoginViewController_input_wrong_username", false, false, ReplyLog::AfterMessage},
    {34, "QZLoginViewController_count_locked", false, false, ReplyLog::AfterMessage},
    {35, "QZRequest_server_connect_error", false, false, ReplyLog::AfterMessage},
    {37, "QZForgetPwd_Input_PhoneNumber_NotFound", false, true, ReplyLog::AfterMessage},
    {40, "设备状态异常，请联系管理员", true, false, ReplyLog::BeforeMessage},
    {51, "QZForgetPwd_InputWrongVerifyCodeTooManyTimes", false, true, ReplyLog::AfterMessage},
    {52, "QZForgetPwd_VerificationCodeTimeout", false, true, ReplyLog::AfterMessage},
    {53, "QZForgetPwd_MessageFailedToSend", false, true, ReplyLog::AfterMessage},
    {54, "QZForgetPwd_TooManyTimesToGetVerificationcode", false, true, ReplyLog::AfterMessage},
    {55, "QZForgetPwd_VerifyCodeIncorrect", false, true, ReplyLog::AfterMessage},
    {90, "QZLoginViewController_device_state_error", false, false, ReplyLog::BeforeMessage},
    {91, "QZLoginViewController_device_already_binding", false, false, ReplyLog::BeforeMessage},
    {92, "QZLoginViewController_device_binding_much", false, false, ReplyLog::BeforeMessage},
    {100, "QZRequest_server_connect_error", false, false, ReplyLog::BeforeMessage},
    {999, "您的账号无登录权限", true, false, ReplyLog::BeforeMessage},
};

}  // namespace

// The plain screen's settings for the shared form. loginCodes pairs the table above with false and
// the log name "login", and failureShowsErrorCode is false, so a refused login shows its message
// without the numeric code.
const QZLoginFormVariant QZLoginViewController::kVariant{
    .logPrefix = "login",
    .forgetPwdScreen = "QZForgetPwdViewController",
    .aboutScreen = "QZAboutViewController",
    .languageScreen = "QZSetLanguageSwitchViewController",
    .smsCodeWaitsForCheck = true,
    .failureShowsErrorCode = false,
    .placeholder = ui::Color::white(1, 0.4),
    .loginEnabled = ui::Color::rgb(77, 123, 254, 0.9),
    .loginDisabled = ui::Color::rgb(216, 226, 255, 0.1),
    .loginBorder = ui::Color::clear(),
    .loginTitleEnabled = ui::Color::white(1),
    .loginTitleDisabled = ui::Color::white(1, 0.2),
    .rowLines = kLine,
    .versionText = ui::Color::white(1),
    .languageTitle = ui::Color::white(1),
    .languageTitleHighlighted = ui::Color::white(1, 0.3),
    .languageFontSize = 12,
    .forgetPwdTitle = ui::Color::white(1, 0.9),
    .modeTitle = ui::Color::white(1, 0.9),
    .codeButtonTitle = ui::Color::white(1, 0.9),
    .codeButtonSeparator = kLine,
    .loginCodes = {kLoginCodes, false, "login"},
    .erasePreset = &QZEraseOptions::loginScreen,
};

// Delegates to the named constructor, so a screen made without arguments is built from the
// interface kLayoutName.
QZLoginViewController::QZLoginViewController() : QZLoginViewController(kLayoutName) {}

// The form variant is always kVariant; only the interface name varies.
QZLoginViewController::QZLoginViewController(std::string nibName)
    : QZLoginFormViewController(std::move(nibName), kVariant) {}

// ---- life cycle ------------------------------------------------------------------

void QZLoginViewController::viewDidLoad() {
    // The shared form steps run first, and this screen's own steps follow.
    QZLoginFormViewController::viewDidLoad();
    // Lifts the title image on short screens. For a height of 568 the bottom constraint becomes
    // 568 - 667 = -99. At 667 or more it stays as the interface set it, and nothing changes when
    // the outlet is missing.
    const double height = ui::Screen::main().bounds().size.height;
    if (height < 667 && outlets_.imgBottom) outlets_.imgBottom->setConstant(height - 667);
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // Sets the language switch to "0" only when none was stored, so an earlier choice is kept.
    if (!store.isSetLanguageSwitch()) store.setUserLanguageSwitch(std::string("0"));
    // Every load of this view runs the data manager's logout handling.
    QZDataManager::shareInstance().handleLogout();
}

// Base steps first; then the erase notice, which appears only when the stored erase flag is
// exactly "YES".
void QZLoginViewController::viewWillAppear(bool animated) {
    QZLoginFormViewController::viewWillAppear(animated);
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    if (store.isEraseDevice() == std::optional<std::string>("YES")) {
        auto alert = ui::AlertController::create(std::nullopt, QZLocalizedString("QZErrorHandler_erase_device"),
                                                 ui::AlertControllerStyle::Alert);
        alert->addAction(ui::AlertAction::create(QZLocalizedString("alertView_sure_button_title"),
                                                 ui::AlertActionStyle::Cancel, [](ui::AlertAction&) {
                                                     foundation::NotificationCenter::defaultCenter().post(
                                                         "notigicationPushToLogin");
                                                 }));
        // The notice is shown on the key window's root screen, not on this one. With no key window
        // or root, it is only logged.
        auto window = ui::Window::keyWindow();
        if (auto root = window ? window->rootViewController() : nullptr)
            root->presentViewController(alert, true);
        else
            QZLOG("login: no key window to show the erase notice on");
        // The flag is set to "NO" whether or not the notice could be shown, so each erase is
        // announced at most once.
        store.setIsEraseDevice(std::string("NO"));
    }
}

// Fits the title image as a 64 x 64 square centred in the container, placed 100 points below the
// container's top when notched and 90 otherwise.
void QZLoginViewController::placeTitleImage(ui::ImageView& image, ui::View& container, bool notched) {
    image.setContentMode(ui::ContentMode::ScaleAspectFit);
    image.setTranslatesAutoresizingMaskIntoConstraints(false);
    ui::LayoutConstraint::activate({image.centerXAnchor().constraintEqualTo(container.centerXAnchor()),
                                    image.widthAnchor().constraintEqualToConstant(64),
                                    image.heightAnchor().constraintEqualToConstant(64),
                                    image.topAnchor().constraintEqualTo(container.topAnchor(), notched ? 100 : 90)});
}

// Code 92 always shows the device-binding message on the error HUD. It returns before the table
// lookup.
void QZLoginViewController::showSmsCodeRefusal(std::int64_t code, const foundation::Value& reply) {
    if (code == 92) {
        ProgressHUD::displayHudError(QZLocalizedString("QZLoginViewController_device_binding_much"));
        return;
    }
    // Another code shows the server's text as it is.
    std::string text = qzrecovery::replyMessage(reply);
    // A later row with the same code would override an earlier one. Unlike the other login screen,
    // this screen does not add the code to the text.
    for (const auto& row : qzrecovery::kCodeRequestMessages)
        if (row.code == code) text = QZLocalizedString(row.key);
    qzoverlay::displayHudError(text);
}

// ---- keyboard handlers -------------------------------------------------------------------

void QZLoginViewController::keyboardWillShow(const foundation::Notification& notification) {
    // The keyboard handlers do nothing before the view is loaded or when the background outlet is
    // missing.
    if (!isViewLoaded() || !outlets_.loginBackgroundView) return;
    const double keyboard = ui::Keyboard::rectFromValue(notification.userInfo[ui::Keyboard::kFrameEndKey]).size.height;
    // The offset is the keyboard height minus the part of the view the background does not cover.
    // With a keyboard of 300, a view of 768 and a background of 600, it is 300 - 168 = 132, over
    // 0.5 seconds.
    moveForm(keyboard - (view()->frame().size.height - outlets_.loginBackgroundView->frame().size.height), 0.5);
}

void QZLoginViewController::keyboardWillHide(const foundation::Notification& notification) {
    // Back to offset 0, taking the keyboard's own animation duration from the notification.
    moveForm(0, notification.userInfo[ui::Keyboard::kAnimationDurationKey].doubleValue());
}

// Moves the form only when the keyboard would reach the login button.
void QZLoginViewController::keyboardWillChangeFrame(const foundation::Notification& notification) {
    if (!isViewLoaded() || !outlets_.loginBackgroundView || !outlets_.loginButton) return;
    auto root = view();
    const ui::Rect button = outlets_.loginButton->frame();
    // The button's origin is converted from the root view's coordinates into the background
    // view's, and only its y is used.
    const double y = root->convertPointTo(button.origin, outlets_.loginBackgroundView.get()).y;
    const double keyboard = ui::Keyboard::rectFromValue(notification.userInfo[ui::Keyboard::kFrameEndKey]).size.height;
    const double rootHeight = root->frame().size.height;
    // With a root of 768 and a keyboard of 400, there are 368 points of room. A button at y 300
    // and 50 high ends at 350 and fits, so the offset is 0. At y 340 it ends at 390, so the offset
    // is (768 - 600) - 400 + 120 = -112.
    const double target = rootHeight - keyboard > y + button.size.height
                              ? 0
                              : (rootHeight - outlets_.loginBackgroundView->frame().size.height) - keyboard + 120;
    moveForm(target, 0.3);
}

// After the keyboard has gone, the form returns to 0 over 0.2 seconds, whatever the notification
// holds.
void QZLoginViewController::keyboardDidHidden(const foundation::Notification&) { moveForm(0, 0.2); }
