// The requests of the plain login screen: the company-code check, the SMS
// code with its countdown, the login with its result codes, the push
// subscription; and what a successful login or an erase order does.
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

// ---- overlays and requests --------------------------------------------------------

void QZLoginViewController::showOverlay() { qzloginscreen::showOverlay(*this); }

void QZLoginViewController::hideOverlays() { qzloginscreen::hideOverlays(*this); }

void QZLoginViewController::startRequest(const std::shared_ptr<QZRequest>& request, std::uint64_t style) {
    sentStyles_[request.get()] = style;
    request->setDelegate(sharedAs<QZLoginViewController>(), &QZLoginViewController::requestSucceedMethond,
                         &QZLoginViewController::requestFail);
    request->start();
}

// ---- company-code check -----------------------------------------------------------

void QZLoginViewController::requestCheckTheServer() {
    if (outlets_.companyCodeTextField) companyCode_ = outlets_.companyCodeTextField->text();
    if (isTurnToScanQR_) return;
    showOverlay();
    requestStyle_ = kStyleCheckServer;
    companyCode_ = qzcompanycheck::withoutBlanks(companyCode_.value_or(""));
    auto request = QZRequest::requestWithName("checkTheServer");
    if (!request) {
        QZLOG("login: the company-code check cannot be made");
        hideOverlays();
        return;
    }
    request->setHttpBody(qzcompanycheck::body(*companyCode_));
    QZProjectInfo::sharedInstance().setIsURLCloud(true);
    startRequest(request, kStyleCheckServer);
    QZLOGF("company-code check sent %s", QZTimeCalculate::sharedInstance().getCurrentTime().c_str());
}

void QZLoginViewController::requestReCheckTheServer() {
    if (outlets_.companyCodeTextField) companyCode_ = outlets_.companyCodeTextField->text();
    if (isTurnToScanQR_) return;
    isReRequestURLCloud_ = true;
    requestCheckTheServer();
}

void QZLoginViewController::requestCheckServerResponseDataProcess(QZRequest& request) {
    auto model = qzcompanycheck::acceptedRecord(request, "login");
    if (!model) {
        hideOverlays();
        isRightCompanyCode_ = false;
        rightCompanyCode_.clear();
        hud("QZLoginViewController_companyCode_no_exit");
        return;
    }
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    isRightCompanyCode_ = true;
    rightCompanyCode_ = companyCode_.value_or("");
    if (present(model->orgCode) && outlets_.companyCodeTextField)
        outlets_.companyCodeTextField->setText(*model->orgCode);
    if (isReRequestURLCloud_) {
        isReRequestURLCloud_ = false;
        requestLogin();
    }
    if (isRequestVerCode_) {
        isRequestVerCode_ = false;
        requestSMGCode();
    }
    if (companyCode_) store.setLoginCompanyCode(*companyCode_);
}

// ---- SMS code and countdown ---------------------------------------------------------

std::shared_ptr<dispatch::Timer> QZLoginViewController::countDownTimer() {
    if (!countDownTimer_) {
        std::weak_ptr<QZLoginViewController> weak = sharedAs<QZLoginViewController>();
        countDownTimer_ = dispatch::Timer::scheduled(std::chrono::seconds(1), true, [weak](dispatch::Timer&) {
            if (auto self = weak.lock()) self->timeFireMethod();
        });
    }
    return countDownTimer_;
}

void QZLoginViewController::stopCountDown(const char* titleKey) {
    secondsCountDown_ = 0;
    if (countDownTimer_) countDownTimer_->invalidate();
    countDownTimer_.reset();
    if (getVerCodeBtn_) {
        getVerCodeBtn_->setTitle(QZLocalizedString(titleKey), ui::ControlStateNormal);
        getVerCodeBtn_->setUserInteractionEnabled(true);
    }
}

void QZLoginViewController::timeFireMethod() {
    --secondsCountDown_;
    if (getVerCodeBtn_) {
        getVerCodeBtn_->setTitle(QZLoginViewController2010::countDownTitle(secondsCountDown_), ui::ControlStateNormal);
        getVerCodeBtn_->setUserInteractionEnabled(false);
    }
    if (secondsCountDown_ <= 0) stopCountDown("QZForgetPwd_RecaptureVerifycationCode");
}

void QZLoginViewController::getCerMethond() {
    if (isViewLoaded()) view()->endEditing(true);
    putTheViewToBeginSatuation();
    const std::string company = outlets_.companyCodeTextField ? outlets_.companyCodeTextField->text() : std::string();
    const std::string number = outlets_.userNameTextField ? outlets_.userNameTextField->text() : std::string();
    if (qzloginscreen::smsCodeChecksPass(company, number)) {
        requestSMGCode();
        requestWrongTime_ = 1;
    }
}

void QZLoginViewController::requestSMGCode() {
    if (!isRightCompanyCode_) {
        requestCheckTheServer();
        isRequestVerCode_ = true;
        return;
    }
    auto request = QZRequest::requestWithName("requestGetVerifyCode");
    if (!request) {
        QZLOG("login: the SMS code request cannot be made");
        return;
    }
    const std::string number = outlets_.userNameTextField ? outlets_.userNameTextField->text() : std::string();
    request->setHttpBody({{"phoneNum", Value(number)}, {"isRegisted", Value(true)}});
    request->setIsForgetPwd(true);
    request->setDelegate(sharedAs<QZLoginViewController>(), &QZLoginViewController::requestSucceedSMGMethond,
                         &QZLoginViewController::requestSMGFail);
    ++smsRequestsAwaited_;
    request->start();
    QZLOGF("SMS code request sent %s", QZTimeCalculate::sharedInstance().getCurrentTime().c_str());
    showOverlay();
}

void QZLoginViewController::requestSucceedSMGMethond(QZRequest& request) {
    if (smsRequestsAwaited_ > 0) --smsRequestsAwaited_;
    const Value& reply = request.result();
    QZLOGF("SMS code reply: body %s reply %s", redacted(Value(request.httpBody())).c_str(), redacted(reply).c_str());
    hideOverlays();
    const std::int64_t code = reply["code"].intValue();
    if (code == QZResultCode::Success) {
        if (!qzloginscreen::storeSmsCodeReply(reply)) return;
        secondsCountDown_ = 60;
        if (getVerCodeBtn_) {
            getVerCodeBtn_->setTitle(QZLoginViewController2010::countDownTitle(secondsCountDown_),
                                     ui::ControlStateNormal);
            getVerCodeBtn_->setUserInteractionEnabled(false);
        }
        // The first step comes on the next pass of the loop.
        countDownTimer()->setFireDate(std::chrono::steady_clock::time_point::min());
        return;
    }
    if (code == 92) {
        QZLOGF("SMS code 92: reply %s", redacted(reply).c_str());
        hud("QZLoginViewController_device_binding_much");
        return;
    }
    // Another code shows the server's text as it is.
    std::string text = reply["msg"].isString() ? reply["msg"].stringValue() : std::string();
    for (const auto& row : qzrecovery::kCodeRequestMessages)
        if (row.code == code) text = QZLocalizedString(row.key);
    qzoverlay::displayHudError(text);
}

void QZLoginViewController::requestSMGFail(QZRequest& request) {
    if (smsRequestsAwaited_ > 0) --smsRequestsAwaited_;
    hideOverlays();
    hud("QZRequest_server_connect_error");
    QZLOGF("SMS code failed: body %s error %s", redacted(Value(request.httpBody())).c_str(),
           request.error() ? request.error()->description().c_str() : "(null)");
}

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

void QZLoginViewController::requestSucceedMethond(QZRequest& request) {
    QZLOGF("body %s reply %s", redacted(Value(request.httpBody())).c_str(), redacted(request.result()).c_str());
    hideOverlays();
    const auto sent = sentStyles_.find(&request);
    if (sent == sentStyles_.end()) {
        QZLOG("login: a reply to a request not sent from here is ignored");
        return;
    }
    const std::uint64_t style = sent->second;
    sentStyles_.erase(sent);
    if (style == kStyleLogin) {
        hideOverlays();
        requestLogInResponseDataProcess(request);
    } else {
        requestCheckServerResponseDataProcess(request);
    }
}

void QZLoginViewController::requestFail(QZRequest& request) {
    const auto& error = request.error();
    QZLOGF("body %s error %s", redacted(Value(request.httpBody())).c_str(),
           error ? error->description().c_str() : "(null)");
    hideOverlays();
    const auto sent = sentStyles_.find(&request);
    if (sent == sentStyles_.end()) return;
    const std::uint64_t style = sent->second;
    sentStyles_.erase(sent);
    if (style == kStyleLogin) {
        if (error && error->description().find("Code=-1202") != std::string::npos)
            hud("QZRequest_server_Https_error");
        else
            hud("QZRequest_server_connect_error");
        return;
    }
    isRightCompanyCode_ = false;
    rightCompanyCode_.clear();
    isRequestVerCode_ = false;
    const int network = QZDatabaseOperation::sharedInstance().getNetWorkReachabilityStatus();
    if (network == -1 || network == 0) {
        if (isLoginByPhone_) ++requestWrongTime_;
    } else {
        hud("QZRequest_server_connect_error");
    }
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

// ---- push subscription (nothing calls it) ------------------------------------------

void QZLoginViewController::requestPushRegist() {
    auto request = qzloginscreen::pushRegistRequest();
    if (!request) return;
    request->setDelegate(sharedAs<QZLoginViewController>(), &QZLoginViewController::requestSucceedMethondPush,
                         &QZLoginViewController::requestFailPush);
    request->start();
}

void QZLoginViewController::requestFailPush(QZRequest& request) {
    QZLOGF("push subscription failed: %s", request.error() ? request.error()->description().c_str() : "(null)");
}

void QZLoginViewController::requestSucceedMethondPush(QZRequest& request) {
    QZLOGF("push subscription: %s", redacted(request.result()).c_str());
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
