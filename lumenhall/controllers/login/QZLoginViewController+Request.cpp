// The plain login screen's login with its result codes, and what a
// successful login or an erase order does.
#include <chrono>
#include <cstdlib>
#include <utility>

#include "AppDelegate.h"
#include "QZLoginDelegate.h"
#include "common/QZAppStatus.h"
#include "common/QZResultCode.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "controllers/login/QZCompanyCodeCheck.h"
#include "controllers/login/QZLoginScreenSteps.h"
#include "controllers/login/QZLoginSuccessSteps.h"
#include "controllers/login/QZLoginViewController.h"
#include "controllers/login/QZLoginViewController2010.h"
#include "controllers/login/forgetPassword/QZRecoveryReply.h"
#include "model/reply/QZReplyModels.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ApplicationMain.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "utility/LoginMethond/QZLoginMethond.h"
#include "utility/device/SSHardwareInfo.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/localPersistence/QZSettingsTable.h"
#include "utility/log/LogHelper.h"
#include "utility/logOut/QZEraseTimeStamp.h"
#include "utility/logOut/QZLogout.h"
#include "utility/projectInfo/QZProjectInfo.h"
#include "utility/settings/QZKeySettings.h"
#include "utility/string/QZPhoneValidateObject.h"
#include "utility/time/QZTimeCalculate.h"
#include "view/dialog/UIUtils.h"
#include "view/hud/ProgressHUD.h"
#include "view/hud/ProgressOverlay+QZ.h"

namespace {

using foundation::Value;

bool present(const std::optional<std::string>& text) { return text && !text->empty(); }

long long integerOf(const std::optional<std::string>& text) {
    return text ? std::strtoll(text->c_str(), nullptr, 10) : 0;
}

void hud(const std::string& key) { ProgressHUD::displayHudError(QZLocalizedString(key)); }

std::string redacted(const Value& value) { return QZLoginMethond::redactedForLog(value); }

// How a login reply's code is answered (code 31 and 93 have their own branches).
struct LoginCodeMessage {
    std::int64_t code;
    const char* text;  // a key of the string table, or the fixed text
    bool fixedText;
    bool notice;       // the overlay notice instead of the error HUD
    bool logFirst;     // the reply is logged before the message
};
constexpr LoginCodeMessage kLoginCodes[] = {
    {32, "QZLoginViewController_account_not_allow", false, false, true},
    {100010, "QZLoginViewController_account_not_allow", false, false, true},
    {100011, "QZLoginViewController_account_not_allow", false, false, true},
    {33, "QZLoginViewController_input_wrong_username", false, false, false},
    {34, "QZLoginViewController_count_locked", false, false, false},
    {35, "QZRequest_server_connect_error", false, false, false},
    {37, "QZForgetPwd_Input_PhoneNumber_NotFound", false, true, false},
    {40, "设备状态异常，请联系管理员", true, false, true},
    {51, "QZForgetPwd_InputWrongVerifyCodeTooManyTimes", false, true, false},
    {52, "QZForgetPwd_VerificationCodeTimeout", false, true, false},
    {53, "QZForgetPwd_MessageFailedToSend", false, true, false},
    {54, "QZForgetPwd_TooManyTimesToGetVerificationcode", false, true, false},
    {55, "QZForgetPwd_VerifyCodeIncorrect", false, true, false},
    {90, "QZLoginViewController_device_state_error", false, false, true},
    {91, "QZLoginViewController_device_already_binding", false, false, true},
    {92, "QZLoginViewController_device_binding_much", false, false, true},
    {100, "QZRequest_server_connect_error", false, false, true},
    {999, "您的账号无登录权限", true, false, true},
};

void plainAlert(const std::string& key) {
    auto alert = std::make_shared<ui::AlertView>(QZLocalizedString("alertView_remind_top_title"), QZLocalizedString(key),
                                                 std::weak_ptr<ui::AlertViewDelegate>(),
                                                 QZLocalizedString("alertView_sure_button_title"));
    alert->show();
}

void unreadableLoginReply(const std::string& why) {
    QZLOGF("login: unreadable login reply: %s", why.c_str());
    QZAppStatusStore::set(QZAppStatus::Login);
    UIUtils::dialogWithTitle(QZLocalizedString("alertView_remind_top_title"),
                             QZLocalizedString("model_login_dataToModel_fail") + "，" +
                                 QZLocalizedString("QZErrorInvalidTokenHandler_login_again") + "！");
}

}  // namespace

// ---- login --------------------------------------------------------------------

void QZLoginViewController::requestLogin() {
    QZLOGF("login pressed %s", QZTimeCalculate::sharedInstance().getCurrentTime().c_str());
    if (outlets_.userNameTextField) userName_ = outlets_.userNameTextField->text();
    if (outlets_.passwdTextField) password_ = outlets_.passwdTextField->text();
    putTheViewToBeginSatuation();

    const std::string number = outlets_.userNameTextField ? outlets_.userNameTextField->text() : std::string();
    if (!qzloginscreen::loginChecksPass(companyCode_, isLoginByPhone_, requestWrongTime_, number)) return;
    if (!isLoginByPhone_ && !isRightCompanyCode_) {
        requestReCheckTheServer();
        return;
    }
    if (!present(userName_) || !present(password_)) return;

    requestStyle_ = kStyleLogin;
    auto request = qzloginscreen::loginRequest(*userName_, *companyCode_, *password_, isLoginByPhone_, "login");
    if (!request) return;
    request->setIsLogIn(true);
    startRequest(request, kStyleLogin);
    showOverlay();
}

void QZLoginViewController::requestLogInFailed(QZRequest& request) {
    const auto& error = request.error();
    if (error && error->description().find("Code=-1202") != std::string::npos)
        hud("QZRequest_server_Https_error");
    else
        hud("QZRequest_server_connect_error");
}

void QZLoginViewController::requestLogInResponseDataProcess(QZRequest& request) {
    std::string parseError;
    auto model = QZModel::modelWithDictionary<QZLogInModel>(request.result(), &parseError);
    if (!model || !model->code) {
        unreadableLoginReply(parseError);
        return;
    }
    const std::int64_t code = integerOf(model->code);
    if (code == QZResultCode::Success) {
        if (const auto refused = qzloginsuccess::refusal(*model)) {
            unreadableLoginReply(*refused);
            return;
        }
        QZAppStatusStore::set(QZAppStatus::Home);
        requestLogInSuccess(*model);
    } else if (code == 31) {
        const long long count = integerOf(model->count);
        if (count == 0 || count == 2) {
            plainAlert(count == 0 ? "QZLoginViewController_count_locked" : "QZLoginViewController_input_wrong_passord");
            return;  // the two alerts leave the SMS counter alone
        }
        ProgressHUD::displayHudError(QZLocalizedString("QZLoginViewController_password_error_header") +
                                     std::to_string(count) +
                                     QZLocalizedCountString("QZLoginViewController_password_error_footer", count));
    } else if (code == QZResultCode::EraseOrdered) {
        if (QZEraseTimeStamp::orderIsNew(model->timestamp)) {
            QZLocalPersistenceUtil::sharedInstance().setSessionToken(model->token);
            eraseDevice(model->timestamp);
        }
    } else {
        const LoginCodeMessage* known = nullptr;
        for (const auto& row : kLoginCodes)
            if (row.code == code) known = &row;
        const bool logFirst = !known || known->logFirst;
        if (logFirst) QZLOGF("login reply %lld: %s", static_cast<long long>(code), redacted(request.result()).c_str());
        const std::string text = !known            ? QZLocalizedString("QZRequest_server_connect_error")
                                 : known->fixedText ? std::string(known->text)
                                                    : QZLocalizedString(known->text);
        if (known && known->notice)
            qzoverlay::displayHudError(text);
        else
            ProgressHUD::displayHudError(text);
        if (!logFirst) QZLOGF("login reply %lld: %s", static_cast<long long>(code), redacted(request.result()).c_str());
    }
    if (!isLoginByPhone_) return;

    // The SMS-login counter: at 5 the countdown stops and the code button is free again.
    if (requestWrongTime_ == 5) stopCountDown("QZForgetPwd_RecaptureVerifycationCode");
    ++requestWrongTime_;
}

// ---- success ------------------------------------------------------------------

void QZLoginViewController::requestLogInSuccess(const QZLogInModel& model) {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    compateUserNameWithLastTimeNowUser(model.userID, store.userIdLogInLastTime());
    if (model.userID) store.setClientUserId(*model.userID);
    if (model.userName) store.setLoginUserName(*model.userName);
    qzloginsuccess::storeSecurityParameters(model, false);

    // This screen's first-login rule; the next screen shows once everything is stored.
    const auto& sec = model.secParam;
    const bool reset = model.firstLogin == std::optional<std::string>("1") && sec &&
                       sec->firstLoginPassword == std::optional<std::string>("1");
    const bool bindingDue = model.phoneValid == std::optional<std::string>("0") && sec &&
                            sec->phoneBind == std::optional<std::string>("0");
    auto next = qzloginsuccess::FirstLoginScreen::None;
    if (reset) {
        store.setIsFirstLoginFinishedSetPhoneForLogin(false);
        store.setIsNeedModifyPwd(true);
        next = qzloginsuccess::FirstLoginScreen::ResetPassword;
    } else if (!isLoginByPhone_ && bindingDue) {
        store.setIsFirstLoginFinishedSetPhoneForLogin(false);
        next = qzloginsuccess::FirstLoginScreen::BindPhone;
    } else {
        store.setIsFirstLoginFinishedSetPhoneForLogin(true);
    }

    qzloginsuccess::storeSession(model, password_, companyCode_);
    qzloginsuccess::storeLaunchRecordsAndSignIn(isLoginByPhone_, userName_);
    qzloginsuccess::handLockStateToFramework();
    qzloginsuccess::storeProfile(model, qzloginsuccess::MissingDepartment::Clear);

    if (!qzloginsuccess::pushFirstLoginScreen(navigationController(), next, model, !isLoginByPhone_ && bindingDue))
        pushNextViewController();
}

void QZLoginViewController::pushNextViewController() {
    auto delegate = std::dynamic_pointer_cast<QZLoginDelegate>(delegate_.lock());
    if (!delegate) {
        // No root screen was given: it hears of the login by notification.
        QZLoginMethond::sharedInstance().pushNextViewController();
        return;
    }
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    if (store.gestureLockOpen() || store.isTemporaryNotSetClicked()) {
        delegate->pushToMainViewController();
        return;
    }
    store.setUnlockMarkStatus(0);
    delegate->pushToGestureUnlockViewController();
}

void QZLoginViewController::compateUserNameWithLastTimeNowUser(const std::optional<std::string>& userId,
                                                               const std::optional<std::string>& lastUserId) {
    qzloginsuccess::resetHomeOnUserSwitch(userId, lastUserId);
    if (QZLoginMethond::isSameUserAsLastTime(userId, lastUserId)) return;
    qzloginsuccess::wipeManagedData(lastUserId);
}

void QZLoginViewController::eraseDevice(const std::optional<std::string>& timeStamp) {
    QZLogout::sharedInstance()->eraseDevice(timeStamp, QZEraseOptions::loginScreen());
}

// ---- policy texts and the clicked table -------------------------------------------

std::optional<std::string> QZLoginViewController::replaceStringInDestinationRange(const std::string& policy) {
    return qzloginsuccess::replaceStringInDestinationRange(policy);
}

std::optional<std::string> QZLoginViewController::replaceStringInNo_traceRange(const std::string& policy) {
    return qzloginsuccess::replaceStringInNo_traceRange(policy);
}

void QZLoginViewController::writeSynchronousDataToUserClickedTable(Rowbase& db, const Records& rows) {
    qzloginsuccess::writeSynchronousDataToUserClickedTable(db, rows);
}
