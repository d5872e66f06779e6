/*
 * Gives the shared login form this screen's look, colours, screen class names and result tables,
 * then adds the steps unique to the fixed-company screen. Both constructors hand kVariant to
 * QZLoginFormViewController, and registerClass ties the interface name to a builder made from
 * kLook. viewDidLoad runs the form's own steps first, then stores the company code, shows it and
 * asks the server to check it. A successful login works out the first-login choices from the
 * reply, stores the session and records, and only then changes screen. The title image's frame and
 * the SMS-code refusal messages are this screen's overrides.
 */
#include "veycontrollers/login/QZLoginVeyViewController.h"

#include "controllers/login/QZLoginFormInterface.h"
#include "controllers/login/QZLoginSuccessSteps.h"
#include "controllers/login/forgetPassword/QZRecoveryReply.h"
#include "model/reply/QZReplyModels.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "utility/device/SSHardwareInfo.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/logOut/QZLogout.h"
#include "veycontrollers/QZVeyConstants.h"

namespace {

// kBlue is shared by the look (accent, icon ground) and the variant (enabled login button,
// language and mode titles), so changing it recolours all of them together.
const ui::Color kBlue = ui::Color::rgb(78, 161, 255);
const ui::Color kDarkTitle = ui::Color::rgb(52, 52, 52);

// The look's name is kLayoutName, so the built interface and the one the constructor loads by name
// are the same.
const QZLoginFormLook kLook{
    .name = QZLoginVeyViewController::kLayoutName,
    .ground = ui::Color::white(1),
    .band = ui::Color::rgb(245, 249, 252),
    .text = kDarkTitle,
    .loginTitle = ui::Color::white(1),
    .accent = kBlue,
    .note = ui::Color::rgb(153, 153, 153),
    .rowGround = ui::Color::white(1),
    .line = ui::Color::rgb(221, 221, 221),
    .iconGround = kBlue,
};

// The messages of a refused SMS code (92 in the error HUD, the others in the overlay).
constexpr qzrecovery::CodeMessage kSmsCodeMessages[] = {
    {30, "QZLoginViewController_companyCode_no_exit"},
    {32, "QZErrorInvalidTokenHandler_accunt_forbidden"},
    {33, "QZForgetPwd_User_Not_Exist"},
    {34, "QZLoginViewController_count_locked"},
    {37, "QZForgetPwd_Input_Correct_PhoneNumber"},
    {53, "QZForgetPwd_MessageFailedToSend"},
    {54, "QZForgetPwd_TooManyTimesToGetVerificationcode"},
    {90, "QZLoginViewController_device_state_error"},
    {92, "QZLoginViewController_device_binding_much"},
};

using qzloginscreen::ReplyLog;

// The answers to refused logins; each message ends in the code.
constexpr qzloginscreen::LoginCodeMessage kLoginCodes[] = {
    {32, "QZLoginViewController_account_not_allow", false, false, ReplyLog::BeforeMessage},
    {100010, "QZLoginViewController_account_not_allow", false, false, ReplyLog::BeforeMessage},
    {100011, "QZLoginViewController_account_not_allow", false, false, ReplyLog::BeforeMessage},
    {33, "QZLoginViewController_input_wrong_username", false, false, ReplyLog::Never},
    {34, "QZLoginViewController_count_locked", false, false, ReplyLog::Never},
    {35, "QZRequest_server_connect_error", false, false, ReplyLog::AfterMessage},
    {37, "QZForgetPwd_Input_Correct_PhoneNumber", false, true, ReplyLog::Never},
    {40, "QZLoginViewController_device_state_error", false, false, ReplyLog::BeforeMessage},
    {51, "QZForgetPwd_InputWrongVerifyCodeTooManyTimes", false, true, ReplyLog::Never},
    {52, "QZForgetPwd_VerificationCodeTimeout", false, true, ReplyLog::Never},
    {53, "QZForgetPwd_MessageFailedToSend", false, true, ReplyLog::Never},
    {54, "QZForgetPwd_TooManyTimesToGetVerificationcode", false, true, ReplyLog::Never},
    {55, "QZForgetPwd_VerifyCodeIncorrect", false, true, ReplyLog::Never},
    {90, "QZLoginViewController_device_state_error", false, false, ReplyLog::BeforeMessage},
    {91, "QZLoginViewController_device_already_binding", false, false, ReplyLog::BeforeMessage},
    {92, "QZLoginViewController_device_binding_much", false, false, ReplyLog::BeforeMessage},
    {100, "QZRequest_server_connect_error", false, false, ReplyLog::BeforeMessage},
    {999, "QZLoginViewController_account_not_right", false, false, ReplyLog::BeforeMessage},
};

}  // namespace

// smsCodeWaitsForCheck false lets the SMS request go out before the company check answers, and
// failureShowsErrorCode true appends the code to each refusal message from kLoginCodes.
const QZLoginFormVariant QZLoginVeyViewController::kVariant{
    .logPrefix = "vey login",
    .forgetPwdScreen = "QZForgetPwdVeyViewController",
    .aboutScreen = "QZAboutVeyViewController",
    .languageScreen = "QZSetLanguageSwitchVeyViewController",
    .smsCodeWaitsForCheck = false,
    .failureShowsErrorCode = true,
    .placeholder = ui::Color::rgb(187, 187, 187),
    .loginEnabled = kBlue,
    .loginDisabled = ui::Color::rgb(221, 221, 221),
    .loginBorder = ui::Color::rgb(245, 249, 252),
    .loginTitleEnabled = std::nullopt,
    .loginTitleDisabled = std::nullopt,
    .rowLines = std::nullopt,
    .versionText = std::nullopt,
    .languageTitle = kBlue,
    .languageTitleHighlighted = kBlue,
    .languageFontSize = 14,
    .forgetPwdTitle = ui::Color::gray(),
    .modeTitle = kBlue,
    .codeButtonTitle = kDarkTitle,
    .codeButtonSeparator = ui::Color::rgb(191, 191, 191),
    .loginCodes = {kLoginCodes, true, "vey login"},
    .erasePreset = &QZEraseOptions::alternativeLoginScreen,
};

// Delegating with kLayoutName makes the screen from the interface that registerClass registers, so
// registerClass has to run before the first screen is made.
QZLoginVeyViewController::QZLoginVeyViewController() : QZLoginVeyViewController(kLayoutName) {}

QZLoginVeyViewController::QZLoginVeyViewController(std::string nibName)
    : QZLoginFormViewController(std::move(nibName), kVariant) {}

void QZLoginVeyViewController::registerClass() {
    auto& registry = ui::ClassRegistry::shared();
    registry.registerClass<QZLoginVeyViewController>("QZLoginVeyViewController", "ViewController");
    registry.property("QZLoginVeyViewController", "delegate", &QZLoginVeyViewController::setDelegate,
                      &QZLoginVeyViewController::delegate);
    // The lambda runs for each owner, so every loaded interface gets its own views from kLook.
    registry.registerInterface(kLayoutName, [](const std::shared_ptr<ui::Object>& owner) { return kLook.build(owner); });
}

void QZLoginVeyViewController::viewDidLoad() {
    // The base steps run first so the outlets exist before the company field is touched below.
    QZLoginFormViewController::viewDidLoad();
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    store.setLoginCompanyCode(std::string(qzvey::kCompanyCode));
    if (const auto& field = outlets_.companyCodeTextField) {
        field->setUserInteractionEnabled(false);
        // The field shows what the store hands back rather than the constant, and an empty
        // optional shows as an empty string.
        field->setText(store.loginCompanyCode().value_or(""));
    }
    // The check is sent after the store holds the code, so it checks the fixed company.
    requestCheckTheServer();
}

void QZLoginVeyViewController::requestLogInSuccess(const QZLogInModel& model) {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // This runs before any of the new session is stored, comparing the reply's user with the
    // previous login's user.
    compateUserNameWithLastTimeNowUser(model.userID, store.userIdLogInLastTime());
    if (model.userID) store.setClientUserId(*model.userID);

    // This screen's first-login rule; the next screen shows once everything is stored.
    const bool firstLogin = model.firstLogin == std::optional<std::string>("1");
    // Likewise only "0" marks the phone unverified; a missing field counts as verified.
    const bool phoneUnverified = model.phoneValid == std::optional<std::string>("0");
    // For example, a first login in password mode with phoneValid "0" gives true, while the same
    // reply after a phone login gives false.
    const bool needSetPhone = firstLogin && !isLoginByPhone_ && phoneUnverified;
    const auto next = qzloginsuccess::chooseFirstLoginScreen(firstLogin, phoneUnverified, !needSetPhone);

    // The session, launch records and gesture hand-off all finish before any screen is pushed.
    qzloginsuccess::storeSession(model, password_, companyCode_);
    qzloginsuccess::storeLaunchRecordsAndSignIn(isLoginByPhone_, userName_);
    qzloginsuccess::handGestureToFramework();

    // When no first-login screen is pushed, the form's usual next screen follows.
    if (!qzloginsuccess::pushFirstLoginScreen(navigationController(), next, model, needSetPhone,
                                              qzloginsuccess::ScreenSet::Alternative))
        pushNextViewController();
}

ui::Rect QZLoginVeyViewController::titleImageFrame(ui::Size image, double screenWidth, const std::string& deviceModel,
                                                   bool notched) {
    // With a 300 × 100 image on a 375-wide, non-Plus, un-notched screen: scale 0.5 gives 150 × 50,
    // x = (375 − 150) / 2 = 112.5, y = 70.
    const double scale = deviceModel.find("Plus") != std::string::npos ? 0.6 : 0.5;
    const double top = notched ? 90 : 70;
    return {(screenWidth - scale * image.width) / 2, top, scale * image.width, scale * image.height};
}

void QZLoginVeyViewController::placeTitleImage(ui::ImageView& image, ui::View&, bool notched) {
    const auto picture = image.image();
    image.setContentMode(ui::ContentMode::ScaleToFill);
    // Without an image the size is zero, which leaves a zero-sized frame at the screen's
    // horizontal centre.
    image.setFrame(titleImageFrame(picture ? picture->size() : ui::Size{}, ui::Screen::main().bounds().size.width,
                                   SSHardwareInfo::systemDeviceTypeFormatted(true), notched));
}

void QZLoginVeyViewController::showSmsCodeRefusal(std::int64_t code, const foundation::Value& reply) {
    // Each refused code is looked up in kSmsCodeMessages together with the reply.
    qzrecovery::showRefusal(kSmsCodeMessages, code, reply);
}
