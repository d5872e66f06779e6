// The login form's requests: the company-code check, the SMS code with its
// countdown, the login with its result codes, the answers sorted by the
// request they answer, what follows a login (the user switch, the erase, the
// next screen), and the push subscription.
#include <chrono>
#include <exception>

#include "QZLoginDelegate.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "common/QZAppStatus.h"
#include "common/QZResultCode.h"
#include "controllers/login/QZCompanyCodeCheck.h"
#include "controllers/login/QZLoginFormViewController.h"
#include "controllers/login/QZLoginScreenSteps.h"
#include "utility/logOut/QZLogOffRequests.h"
#include "controllers/login/QZLoginSuccessSteps.h"
#include "controllers/login/QZLoginViewController2010.h"
#include "controllers/login/forgetPassword/QZRecoveryReply.h"
#include "model/reply/QZReplyModels.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "utility/LoginMethond/QZLoginMethond.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/logOut/QZEraseTimeStamp.h"
#include "utility/logOut/QZLogout.h"
#include "utility/time/QZTimeCalculate.h"
#include "view/hud/ProgressHUD.h"
#include "view/hud/ProgressOverlay+QZ.h"

namespace {

using foundation::Value;

// Every body and reply this file logs goes through QZLoginMethond::redactedForLog.
std::string redacted(const Value& value) { return QZLoginMethond::redactedForLog(value); }

// Time string stamped on each progress log line below.
std::string now() { return QZTimeCalculate::sharedInstance().getCurrentTime(); }

}  // namespace

// ---- overlays and requests --------------------------------------------------------

void QZLoginFormViewController::showOverlay() { (void)qzoverlay::showOverlay(*this); }

// Each request path calls this on both success and failure, so an overlay shown at the start never
// outlives its answer.
void QZLoginFormViewController::hideOverlays() { qzoverlay::hideOverlays(*this); }

// The style is stored under the request's address so requestSucceedMethond and requestFail can
// tell a login from a company-code check; each entry is erased when its answer arrives, so a
// request is dispatched at most once.
void QZLoginFormViewController::startRequest(const std::shared_ptr<QZRequest>& request, std::uint64_t style) {
    sentStyles_[request.get()] = style;
    request->setDelegate(sharedAs<QZLoginFormViewController>(), &QZLoginFormViewController::requestSucceedMethond,
                         &QZLoginFormViewController::requestFail);
    request->start();
}

// ---- company-code check -----------------------------------------------------------

void QZLoginFormViewController::requestCheckTheServer() {
    // The field is read before the scanner test, so companyCode_ follows the field even when no
    // check is sent.
    if (outlets_.companyCodeTextField) companyCode_ = outlets_.companyCodeTextField->text();
    // While the QR scanner is up no check is sent, because scanQRcodeCompletion sets the code and
    // marks it right itself.
    if (isTurnToScanQR_) return;
    showOverlay();
    requestStyle_ = kStyleCheckServer;
    // A missing code becomes the empty string before the blanks are stripped, so the dereferences
    // below always find a value.
    companyCode_ = qzcompanycheck::withoutBlanks(companyCode_.value_or(""));
    auto request = qzcompanycheck::checkServerRequest(*companyCode_);
    // When no request can be built, the overlay shown above is hidden again and the
    // unknown-company message is shown.
    if (!request) {
        QZLOGF("%s: the company-code check cannot be made", variant_.logPrefix);
        hideOverlays();
        qzcompanycheck::showUnknownCompany();
        return;
    }
    startRequest(request, kStyleCheckServer);
    QZLOGF("开始验证客户标识的请求----------------------%s", now().c_str());
}

// Same check as requestCheckTheServer, but its answer also starts a login; inside the scanner
// neither the flag nor the check is set.
void QZLoginFormViewController::requestReCheckTheServer() {
    if (outlets_.companyCodeTextField) companyCode_ = outlets_.companyCodeTextField->text();
    if (isTurnToScanQR_) return;
    isReRequestURLCloud_ = true;
    requestCheckTheServer();
}

void QZLoginFormViewController::requestCheckServerResponseDataProcess(QZRequest& request) {
    // The repeated check asks for one login at most, whatever its answer.
    const bool loginAsked = isReRequestURLCloud_;
    // The flag is cleared before the reply is judged, so a refused check also drops the pending
    // login.
    isReRequestURLCloud_ = false;
    // A null model means the code was not accepted; the company-code members are passed in with
    // the reply.
    auto model = qzcompanycheck::acceptedRecord(request, variant_.logPrefix, companyCode_, isRightCompanyCode_,
                                                rightCompanyCode_);
    if (!model) {
        hideOverlays();
        qzcompanycheck::showUnknownCompany();
        return;
    }
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // The field shows the directory's orgCode only when it is non-empty, while companyCode_ keeps
    // the code as it was checked.
    if (model->orgCode && !model->orgCode->empty() && outlets_.companyCodeTextField)
        outlets_.companyCodeTextField->setText(*model->orgCode);
    // A pending login runs before a pending SMS code request.
    if (loginAsked) requestLogin();
    if (isRequestVerCode_) {
        // Cleared before requestSMGCode runs, because that call may set it again when it still has
        // to wait for a check.
        isRequestVerCode_ = false;
        requestSMGCode();
    }
    // The code that was checked, over the directory's spelling of it.
    if (companyCode_) store.setLoginCompanyCode(*companyCode_);
}

// ---- SMS code and countdown ---------------------------------------------------------

std::shared_ptr<dispatch::Timer> QZLoginFormViewController::countDownTimer() {
    // Created lazily as a repeating one-second timer; the weak capture lets the controller go away
    // while the timer is still scheduled.
    if (!countDownTimer_) {
        std::weak_ptr<QZLoginFormViewController> weak = sharedAs<QZLoginFormViewController>();
        countDownTimer_ = dispatch::Timer::scheduled(std::chrono::seconds(1), true, [weak](dispatch::Timer&) {
            if (auto self = weak.lock()) self->timeFireMethod();
        });
    }
    return countDownTimer_;
}

// Ends any countdown: the timer is dropped so the next countDownTimer() call builds a fresh one,
// and the code button is enabled again under the given title.
void QZLoginFormViewController::stopCountDown(const char* titleKey) {
    secondsCountDown_ = 0;
    if (countDownTimer_) countDownTimer_->invalidate();
    countDownTimer_.reset();
    if (getVerCodeBtn_) {
        getVerCodeBtn_->setTitle(QZLocalizedString(titleKey), ui::ControlStateNormal);
        getVerCodeBtn_->setUserInteractionEnabled(true);
    }
}

void QZLoginFormViewController::timeFireMethod() {
    // One tick per second; from 60 the button counts 59, 58, and so on, and the tick that reaches
    // 0 calls stopCountDown.
    --secondsCountDown_;
    if (getVerCodeBtn_) {
        getVerCodeBtn_->setTitle(QZLoginViewController2010::countDownTitle(secondsCountDown_), ui::ControlStateNormal);
        getVerCodeBtn_->setUserInteractionEnabled(false);
    }
    if (secondsCountDown_ <= 0) stopCountDown("QZForgetPwd_RecaptureVerifycationCode");
}

void QZLoginFormViewController::getCerMethond() {
    if (isViewLoaded()) view()->endEditing(true);
    putTheViewToBeginSatuation();
    QZLOGF("点击开始获取验证码的请求----------------------%s", now().c_str());
    const std::string company = outlets_.companyCodeTextField ? outlets_.companyCodeTextField->text() : std::string();
    const std::string number = outlets_.userNameTextField ? outlets_.userNameTextField->text() : std::string();
    // The SMS code is asked for only when smsCodeChecksPass accepts both the company code and the
    // number in the fields.
    if (qzloginscreen::smsCodeChecksPass(company, number)) {
        requestSMGCode();
        // Resets the login-answer counter that countSmsLoginAnswer uses for its fifth-answer stop.
        requestWrongTime_ = 1;
    }
}

void QZLoginFormViewController::requestSMGCode() {
    // Variants that need a verified company first send the check instead; isRequestVerCode_ makes
    // the check's answer call this method again.
    if (variant_.smsCodeWaitsForCheck && !isRightCompanyCode_) {
        requestCheckTheServer();
        isRequestVerCode_ = true;
        return;
    }
    auto request = QZRequest::requestWithName("requestGetVerifyCode");
    if (!request) {
        QZLOGF("%s: the SMS code request cannot be made", variant_.logPrefix);
        return;
    }
    const std::string number = outlets_.userNameTextField ? outlets_.userNameTextField->text() : std::string();
    request->setHttpBody({{"phoneNum", Value(number)}, {"isRegisted", Value(true)}});
    request->setIsForgetPwd(true);
    // These own handlers bypass sentStyles_, so SMS answers never reach requestSucceedMethond.
    request->setDelegate(sharedAs<QZLoginFormViewController>(), &QZLoginFormViewController::requestSucceedSMGMethond,
                         &QZLoginFormViewController::requestSMGFail);
    // Counts SMS requests still waiting; both handlers decrement it without going below zero.
    ++smsRequestsAwaited_;
    request->start();
    QZLOGF("开始请求验证码接口----------------------%s", now().c_str());
    showOverlay();
}

void QZLoginFormViewController::requestSucceedSMGMethond(QZRequest& request) {
    if (smsRequestsAwaited_ > 0) --smsRequestsAwaited_;
    const Value& reply = request.result();
    QZLOGF("%s%s%s", request.baseURLString().c_str(), redacted(Value(request.httpBody())).c_str(),
           redacted(reply).c_str());
    QZLOGF("验证码接口成功返回处理----------------------%s", now().c_str());
    hideOverlays();
    const std::int64_t code = reply["code"].intValue();
    // A refused request shows its refusal and starts no countdown.
    if (code != QZResultCode::Success) {
        showSmsCodeRefusal(code, reply);
        return;
    }
    // If the reply cannot be stored, no countdown starts.
    if (!qzloginscreen::storeSmsCodeReply(reply)) return;
    // Sixty seconds; loginMethondChoose resumes the rest of this minute from the stored request
    // time.
    secondsCountDown_ = 60;
    if (getVerCodeBtn_) {
        getVerCodeBtn_->setTitle(QZLoginViewController2010::countDownTitle(secondsCountDown_), ui::ControlStateNormal);
        getVerCodeBtn_->setUserInteractionEnabled(false);
    }
    // The first step comes on the next pass of the loop.
    countDownTimer()->setFireDate(std::chrono::steady_clock::time_point::min());
}

void QZLoginFormViewController::requestSMGFail(QZRequest& request) {
    if (smsRequestsAwaited_ > 0) --smsRequestsAwaited_;
    QZLOGF("验证码接口-失败处理----------------------%s", now().c_str());
    hideOverlays();
    // Code 0 stands in when the request carries no error.
    const long code = request.error() ? static_cast<long>(request.error()->code()) : 0;
    ProgressHUD::displayHudError(variant_.failureShowsErrorCode
                                     ? qzrecovery::withCode("QZRequest_server_connect_error", code)
                                     : QZLocalizedString("QZRequest_server_connect_error"));
    QZLOGF("SMS code failed: body %s error %s", redacted(Value(request.httpBody())).c_str(),
           request.error() ? request.error()->description().c_str() : "(null)");
}

// ---- answers by the request they answer ------------------------------------------------

void QZLoginFormViewController::requestSucceedMethond(QZRequest& request) {
    // Logs the redacted body and reply before anything else, including replies that are ignored
    // below.
    QZLOGF("body %s reply %s", redacted(Value(request.httpBody())).c_str(), redacted(request.result()).c_str());
    hideOverlays();
    const auto sent = sentStyles_.find(&request);
    // Only requests started through startRequest are answered here.
    if (sent == sentStyles_.end()) {
        QZLOGF("%s: a reply to a request not sent from here is ignored", variant_.logPrefix);
        return;
    }
    const std::uint64_t style = sent->second;
    sentStyles_.erase(sent);
    // Only two styles are sent through startRequest, so any style other than login is a
    // company-code check.
    if (style == kStyleLogin)
        requestLogInResponseDataProcess(request);
    else
        requestCheckServerResponseDataProcess(request);
}

void QZLoginFormViewController::requestFail(QZRequest& request) {
    const auto& error = request.error();
    QZLOGF("body %s error %s", redacted(Value(request.httpBody())).c_str(),
           error ? error->description().c_str() : "(null)");
    hideOverlays();
    const auto sent = sentStyles_.find(&request);
    // A failure of a request not sent from here only hides the overlays.
    if (sent == sentStyles_.end()) return;
    const std::uint64_t style = sent->second;
    sentStyles_.erase(sent);
    if (style == kStyleLogin) {
        requestLogInFailed(request);
        return;
    }
    QZLOGF("验证客户标识码失败处理接口----------------------%s", now().c_str());
    // A failed check clears the verified code and drops any pending SMS request and login.
    isRightCompanyCode_ = false;
    rightCompanyCode_.clear();
    isRequestVerCode_ = false;
    isReRequestURLCloud_ = false;
    const int network = QZDatabaseOperation::sharedInstance().getNetWorkReachabilityStatus();
    // For reachability status -1 or 0 no error is shown; in SMS mode the failure still advances
    // the login-answer counter.
    if (network == -1 || network == 0) {
        if (isLoginByPhone_) ++requestWrongTime_;
        return;
    }
    const long code = error ? static_cast<long>(error->code()) : 0;
    ProgressHUD::displayHudError(variant_.failureShowsErrorCode
                                     ? qzrecovery::withCode("QZRequest_server_connect_error", code)
                                     : QZLocalizedString("QZRequest_server_connect_error"));
}

void QZLoginFormViewController::requestLogInFailed(QZRequest& request) {
    QZLOGF("登录失败处理接口----------------------%s", now().c_str());
    const auto& error = request.error();
    const long code = error ? static_cast<long>(error->code()) : 0;
    // Certificate failures are recognised by "Code=-1202" in the error description; for example an
    // error with code -1202 shows the HTTPS text followed by "(-1202,1202)".
    const bool certificate = error && error->description().find("Code=-1202") != std::string::npos;
    std::string text = QZLocalizedString(certificate ? "QZRequest_server_Https_error" : "QZRequest_server_connect_error");
    // Without a certificate failure, code 500 for example becomes "(500)".
    if (variant_.failureShowsErrorCode) text += "(" + std::to_string(code) + (certificate ? ",1202)" : ")");
    ProgressHUD::displayHudError(text);
}

// ---- login --------------------------------------------------------------------------

void QZLoginFormViewController::requestLogin() {
    QZLOGF("点击登录开始处理----------------------%s", now().c_str());
    // The typed values are copied into members first, because loginGate and loginRequest read the
    // members and not the fields.
    if (outlets_.userNameTextField) userName_ = outlets_.userNameTextField->text();
    if (outlets_.passwdTextField) password_ = outlets_.passwdTextField->text();
    putTheViewToBeginSatuation();

    const std::string number = outlets_.userNameTextField ? outlets_.userNameTextField->text() : std::string();
    // The gate weighs the company code, the mode, the SMS counter, the number and the typed
    // credentials.
    const auto gate = qzloginscreen::loginGate(companyCode_, isLoginByPhone_, requestWrongTime_, number,
                                               isRightCompanyCode_, userName_, password_);
    // The re-check's answer calls requestLogin again through isReRequestURLCloud_, so this call
    // returns without sending.
    if (gate == qzloginscreen::LoginGate::CheckCompanyFirst) requestReCheckTheServer();
    if (gate != qzloginscreen::LoginGate::Send) return;

    requestStyle_ = kStyleLogin;
    // Anything thrown while the login is built or started is logged, and the user sees the
    // login-failure message instead.
    try {
        auto request =
            qzloginscreen::loginRequest(*userName_, *companyCode_, *password_, isLoginByPhone_, variant_.logPrefix);
        if (!request) return;
        request->setIsLogIn(true);
        startRequest(request, kStyleLogin);
        showOverlay();
        QZLOGF("点击登录请求发出----------------------%s", now().c_str());
    } catch (const std::exception& e) {
        QZLOGF("%s: the login could not be sent: %s", variant_.logPrefix, e.what());
        hideOverlays();
        ProgressHUD::displayHudError(QZLocalizedString("QZLoginViewController_alert_login_fail"));
    }
}

void QZLoginFormViewController::requestLogInResponseDataProcess(QZRequest& request) {
    QZLOGF("点击登录请求返回开始处理----------------------%s", now().c_str());
    hideOverlays();
    const auto& table = variant_.loginCodes;
    std::string parseError;
    // parseError is filled only when the reply cannot be read as a QZLogInModel.
    auto model = QZModel::modelWithDictionary<QZLogInModel>(request.result(), &parseError);
    if (!model || !model->code) {
        // A reply without a code is never a success.
        qzloginscreen::showUnreadableLoginReply(table, model ? "the reply has no code" : parseError);
        return;
    }
    const std::int64_t code = qzloginscreen::integerOf(model->code);
    if (code == QZResultCode::Success) {
        // A success code can still be refused by qzloginsuccess::refusal; then the app status is
        // left as it was.
        if (const auto refused = qzloginsuccess::refusal(*model)) {
            qzloginscreen::showUnreadableLoginReply(table, *refused);
            return;
        }
        // The home status is set before requestLogInSuccess runs.
        QZAppStatusStore::set(QZAppStatus::Home);
        requestLogInSuccess(*model);
    } else if (code == QZResultCode::EraseOrdered) {
        QZLOGF("%s: login reply 93: %s", variant_.logPrefix, redacted(request.result()).c_str());
        if (QZEraseTimeStamp::orderIsNew(model->timestamp)) {
            QZLocalPersistenceUtil::sharedInstance().setSessionToken(model->token);
            eraseDevice(model->timestamp);
        }
    } else if (!qzloginscreen::showLoginRefusal(table, code, model->count, request.result())) {
        return;  // the two alerts of code 31 leave the SMS counter alone
    }
    // Reached after a success, an erase order, or a refusal for which showLoginRefusal returned
    // true.
    countSmsLoginAnswer();
}

void QZLoginFormViewController::countSmsLoginAnswer() {
    // In password mode the counter is left alone.
    if (!isLoginByPhone_) return;
    // At the fifth answer the countdown stops and the code button is free again.
    if (requestWrongTime_ == 5) stopCountDown("QZForgetPwd_RecaptureVerifycationCode");
    // Starting from the 1 set by getCerMethond, the fifth answer finds 5; later answers go past 5
    // and do not stop the countdown again.
    ++requestWrongTime_;
}

// ---- after a login ------------------------------------------------------------------

void QZLoginFormViewController::pushNextViewController() {
    // delegate_ is weak; a gone delegate, or one that is no QZLoginDelegate, takes the
    // notification path.
    auto delegate = std::dynamic_pointer_cast<QZLoginDelegate>(delegate_.lock());
    if (!delegate) {
        // No root screen was given: it hears of the login by notification.
        QZLoginMethond::sharedInstance().pushNextViewController();
        return;
    }
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // An open gesture lock or a skipped set-up goes straight to the main screen; otherwise the
    // unlock mark is reset to 0 and the gesture unlock screen follows.
    if (store.gestureLockOpen() || store.isTemporaryNotSetClicked()) {
        delegate->pushToMainViewController();
        return;
    }
    store.setUnlockMarkStatus(0);
    delegate->pushToGestureUnlockViewController();
}

void QZLoginFormViewController::compateUserNameWithLastTimeNowUser(const std::optional<std::string>& userId,
                                                                   const std::optional<std::string>& lastUserId) {
    // Runs before the same-user test, so it runs on every login.
    qzloginsuccess::resetHomeOnUserSwitch(userId, lastUserId);
    if (QZLoginMethond::isSameUserAsLastTime(userId, lastUserId)) return;
    // Data kept for the last user is wiped only when the user differs.
    qzloginsuccess::wipeManagedData(lastUserId);
}

void QZLoginFormViewController::eraseDevice(const std::optional<std::string>& timeStamp) {
    // The erase preset comes from the form's variant.
    QZLogout::sharedInstance()->eraseDevice(timeStamp, variant_.erasePreset());
}

std::optional<std::string> QZLoginFormViewController::replaceStringInDestinationRange(const std::string& policy) {
    // Forwards to qzloginsuccess unchanged.
    return qzloginsuccess::replaceStringInDestinationRange(policy);
}

std::optional<std::string> QZLoginFormViewController::replaceStringInNo_traceRange(const std::string& policy) {
    // Forwards to qzloginsuccess unchanged.
    return qzloginsuccess::replaceStringInNo_traceRange(policy);
}

void QZLoginFormViewController::writeSynchronousDataToUserClickedTable(Rowbase& db, const Records& rows) {
    // Forwards to qzloginsuccess unchanged.
    qzloginsuccess::writeSynchronousDataToUserClickedTable(db, rows);
}

// ---- push subscription (nothing calls it) ------------------------------------------

void QZLoginFormViewController::requestPushRegist() {
    // Uses its own handlers, not startRequest, so the reply never touches sentStyles_; without a
    // request nothing happens.
    auto request = qzlogoff::pushServerRequest("requestPushRegist");
    if (!request) return;
    request->setDelegate(sharedAs<QZLoginFormViewController>(), &QZLoginFormViewController::requestSucceedMethondPush,
                         &QZLoginFormViewController::requestFailPush);
    request->start();
}

void QZLoginFormViewController::requestFailPush(QZRequest& request) {
    // A failure is only logged.
    QZLOGF("push subscription failed: %s", request.error() ? request.error()->description().c_str() : "(null)");
}

void QZLoginFormViewController::requestSucceedMethondPush(QZRequest& request) {
    // A reply is only logged, redacted.
    QZLOGF("push subscription: %s", redacted(request.result()).c_str());
}
