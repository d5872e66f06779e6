// The login request of the live login screen: the checks before sending, the
// body, the shared callbacks and the answer to every result code.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include "AppDelegate.h"
#include "common/QZAppStatus.h"
#include "common/QZResultCode.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "controllers/login/QZCompanyCodeCheck.h"
#include "controllers/login/QZLoginButton.h"
#include "controllers/login/QZLoginScreenSteps.h"
#include "utility/logOut/QZLogOffRequests.h"
#include "controllers/login/QZLoginSuccessSteps.h"
#include "controllers/login/QZLoginViewController2010.h"
#include "controllers/login/forgetPassword/QZRecoveryReply.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/NavigationController.h"
#include "utility/network/QZRequestEndpoints.h"
#include "utility/sso/QZSsoManager.h"
#include "model/reply/QZReplyModels.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ApplicationMain.h"
#include "platform/ui/ProgressOverlay.h"
#include "utility/LoginMethond/QZLoginMethond.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/logOut/QZEraseTimeStamp.h"
#include "utility/logOut/QZLogout.h"
#include "utility/device/SSHardwareInfo.h"
#include "utility/settings/QZKeySettings.h"
#include "utility/string/QZPhoneValidateObject.h"
#include "utility/time/QZTimeCalculate.h"
#include "view/dialog/UIUtils.h"
#include "view/hud/ProgressHUD.h"
#include "view/hud/ProgressOverlay+QZ.h"

namespace {

using foundation::Value;

// The code of a reply that does not fit the model (the model's invalid-data error).
constexpr long kReplyUnreadable = 1;

// A text counts only when it is held and not empty: std::nullopt and "" both give false.
bool present(const std::optional<std::string>& text) { return text && !text->empty(); }

// Back to the login state with the alert of a login reply that cannot be used.
void showUnusableLoginReply() {
    // The app status returns to Login before the alert. The message joins three localized texts
    // with the fixed code "(1)".
    QZAppStatusStore::set(QZAppStatus::Login);
    UIUtils::dialogWithTitle(QZLocalizedString("alertView_remind_top_title"),
                             QZLocalizedString("model_login_dataToModel_fail") + "，" +
                                 QZLocalizedString("QZErrorInvalidTokenHandler_login_again") + "！(" +
                                 std::to_string(kReplyUnreadable) + ")");
}

using qzcompanycheck::withoutBlanks;

// The localized text with the code in brackets; key K with code 34 gives "<text of K>(34)".
std::string withCode(const std::string& key, std::int64_t code) {
    return QZLocalizedString(key) + "(" + std::to_string(code) + ")";
}

// The integer value of a text, as the server's numbers in texts are read: the
// leading decimal digits (with a sign); 0 for none.
long long integerOf(const std::optional<std::string>& text) {
    // strtoll skips leading blanks and reads base-10 digits: "31" gives 31, "31x" gives 31, "x"
    // gives 0, and an absent text gives 0.
    return text ? std::strtoll(text->c_str(), nullptr, 10) : 0;
}

// Codes whose message goes to the overlay notice instead of the error HUD.
struct CodeMessage {
    // The result code that a row answers.
    std::int64_t code;
    // The text key shown for that code.
    const char* key;
    // When true, the message goes to the overlay's error notice; when false, to ProgressHUD.
    bool notice;
};
// Searched only for codes that the login-reply handler does not answer itself (Success, 31, 91 and
// EraseOrdered are handled before it). 40 and 90 share one key, as do 32, 100010 and 100011. Only
// the QZForgetPwd_ rows use the overlay notice.
constexpr CodeMessage kCodeMessages[] = {
    {32, "QZLoginViewController_account_not_allow", false},
    {100010, "QZLoginViewController_account_not_allow", false},
    {100011, "QZLoginViewController_account_not_allow", false},
    {33, "QZLoginViewController_input_wrong_username", false},
    {34, "QZLoginViewController_count_locked", false},
    {37, "QZForgetPwd_Input_PhoneNumber_NotFound", true},
    {40, "QZLoginViewController_device_state_error", false},
    {90, "QZLoginViewController_device_state_error", false},
    {51, "QZForgetPwd_InputWrongVerifyCodeTooManyTimes", true},
    {52, "QZForgetPwd_VerificationCodeTimeout", true},
    {53, "QZForgetPwd_MessageFailedToSend", true},
    {54, "QZForgetPwd_TooManyTimesToGetVerificationcode", true},
    {55, "QZForgetPwd_VerifyCodeIncorrect", true},
    {92, "QZLoginViewController_device_binding_much", false},
    {999, "QZLoginViewController_account_not_right", false},
};

// A plain one-button system alert.
void plainAlert(const std::string& message) {
    // The delegate is an empty weak pointer, so no object is told about the button tap.
    auto alert = std::make_shared<ui::AlertView>(QZLocalizedString("alertView_remind_top_title"), message,
                                                 std::weak_ptr<ui::AlertViewDelegate>(),
                                                 QZLocalizedString("alertView_sure_button_title"));
    alert->show();
}

}  // namespace

// Every overlay of this screen is hidden through the shared overlay helper.
void QZLoginViewController2010::hideOverlays() { qzoverlay::hideOverlays(*this); }

// The style is recorded under the request's address before the delegate is set and the request
// starts. Both callbacks look it up there, so a reply is read as the request it answers even if
// requestStyle_ has changed since.
void QZLoginViewController2010::startRequest(const std::shared_ptr<QZRequest>& request, std::uint64_t style) {
    sentStyles_[request.get()] = style;
    request->setDelegate(sharedAs<QZLoginViewController2010>(), &QZLoginViewController2010::requestSucceedMethond,
                         &QZLoginViewController2010::requestFail);
    request->start();
}

// The user name and password are copied from their fields first; the number for the gate is read
// from the user-name field again.
void QZLoginViewController2010::requestLogin() {
    auto& time = QZTimeCalculate::sharedInstance();
    QZLOGF("点击登录开始处理----------------------%s", time.getCurrentTime().c_str());
    if (userNameTextField_) userName_ = userNameTextField_->text();
    if (passwdTextField_) password_ = passwdTextField_->text();

    const std::string number = userNameTextField_ ? userNameTextField_->text() : std::string();
    using qzloginscreen::LoginGate;
    // Stop ends here. CheckCompanyFirst starts a company-code check that sets
    // isReRequestURLCloud_, and the check's successful reply calls requestLogin again. Only Send
    // goes on.
    switch (qzloginscreen::loginGate(companyCode_, isLoginByPhone_, requestWrongTime_, number, isRightCompanyCode_,
                                     userName_, password_)) {
        case LoginGate::Stop: return;
        case LoginGate::CheckCompanyFirst: requestReCheckTheServer(); return;
        case LoginGate::Send: break;
    }

    // Stored for the screen, but the replies are dispatched by sentStyles_, not by this field.
    requestStyle_ = kStyleLogin;
    auto request =
        qzloginscreen::loginRequest(*userName_, *companyCode_, *password_, isLoginByPhone_, "login screen");
    // When no request can be built, no overlay is shown and nothing is sent.
    if (!request) return;
    startRequest(request, kStyleLogin);

    (void)qzoverlay::showOverlay(*this);
    QZLOGF("点击登录请求发出----------------------%s", time.getCurrentTime().c_str());
}

// Logs the sent body and the reply only in redacted form, then hides the overlays.
void QZLoginViewController2010::requestSucceedMethond(QZRequest& request) {
    QZLOGF("body %s reply %s", QZLoginMethond::redactedForLog(Value(request.httpBody())).c_str(),
           QZLoginMethond::redactedForLog(request.result()).c_str());
    hideOverlays();
    // The entry is taken out of sentStyles_ as it is read, so each request is dispatched once.
    const auto sent = sentStyles_.find(&request);
    const std::optional<std::uint64_t> style =
        sent == sentStyles_.end() ? std::nullopt : std::optional<std::uint64_t>(sent->second);
    if (sent != sentStyles_.end()) sentStyles_.erase(sent);
    if (style == kStyleCheckServer) {
        requestCheckServerResponseDataProcess(request);
    } else if (style == kStyleLogin) {
        hideOverlays();
        requestLogInResponseDataProcess(request);
    } else {
        const long code = request.error() ? static_cast<long>(request.error()->code()) : 0;
        ProgressHUD::displayHudError(QZLocalizedString("QZRequest_server_connect_error") + "(" +
                                     std::to_string(code) + ",10003)");
    }
}

// Like the success callback, this one finds the request's style, erases its entry, then answers by
// that style. A request with no recorded style shows nothing.
void QZLoginViewController2010::requestFail(QZRequest& request) {
    const auto& error = request.error();
    QZLOGF("body %s error %s", QZLoginMethond::redactedForLog(Value(request.httpBody())).c_str(),
           error ? error->description().c_str() : "(null)");
    hideOverlays();
    const auto sent = sentStyles_.find(&request);
    const std::optional<std::uint64_t> style =
        sent == sentStyles_.end() ? std::nullopt : std::optional<std::uint64_t>(sent->second);
    if (sent != sentStyles_.end()) sentStyles_.erase(sent);
    const long code = error ? static_cast<long>(error->code()) : 0;
    if (style == kStyleLogin) {
        // An error whose description contains "Code=-1202" shows the HTTPS message ending in
        // ",1202"; any other login failure shows the connect error with its code.
        if (error && error->description().find("Code=-1202") != std::string::npos)
            ProgressHUD::displayHudError(QZLocalizedString("QZRequest_server_Https_error") + "(" +
                                         std::to_string(code) + ",1202)");
        else
            ProgressHUD::displayHudError(withCode("QZRequest_server_connect_error", code));
    } else if (style == kStyleCheckServer) {
        // A failed check forgets any company code confirmed earlier, so the next login or SMS code
        // request checks again.
        isRightCompanyCode_ = false;
        rightCompanyCode_.clear();
        const int network = QZDatabaseOperation::sharedInstance().getNetWorkReachabilityStatus();
        // With reachability status -1 or 0, no message is shown; a phone login only counts one
        // more wrong attempt. Any other status shows the connect error.
        if (network == -1 || network == 0) {
            if (isLoginByPhone_) ++requestWrongTime_;
        } else {
            ProgressHUD::displayHudError(withCode("QZRequest_server_connect_error", code));
        }
    }
}

// A reply that does not fit the model, or has no code, gets the unusable-reply alert and nothing
// else.
void QZLoginViewController2010::requestLogInResponseDataProcess(QZRequest& request) {
    std::string parseError;
    auto model = QZModel::modelWithDictionary<QZLogInModel>(request.result(), &parseError);
    if (!model || !model->code) {
        QZLOGF("login screen: unreadable login reply: %s", parseError.c_str());
        showUnusableLoginReply();
        return;
    }
    // The code is a text in the reply, read with integerOf; "0031" and "31" both give 31.
    const std::int64_t code = integerOf(model->code);
    bool ends = false;
    if (code == QZResultCode::Success) {
        // A successful code can still be refused by the shared checks. The screen then stays in
        // the login state and shows the unusable-reply alert.
        if (const auto refused = checkedLoginReply(*model)) {
            QZLOGF("login screen: login reply refused: %s", refused->c_str());
            showUnusableLoginReply();
            return;
        }
        // The status becomes Home before anything of the login is stored.
        QZAppStatusStore::set(QZAppStatus::Home);
        requestLogInSuccess(*model);
    } else if (code == 31) {
        const long long count = integerOf(model->count);
        if (count == 0) {
            plainAlert(withCode("QZLoginViewController_count_locked", code));
            ends = true;
        } else if (count == 2) {
            plainAlert(withCode("QZLoginViewController_input_wrong_passord", code));
            ends = true;
        } else {
            ProgressHUD::displayHudError(QZLocalizedString("QZLoginViewController_password_error_header") +
                                         std::to_string(count) +
                                         QZLocalizedCountString("QZLoginViewController_password_error_footer", count) + "(" +
                                         std::to_string(code) + ")");
        }
    } else if (code == 91) {
        // Without a message, code 91 shows the already-bound HUD instead of the alert.
        if (present(model->msg)) {
            // The server's text fills the one placeholder as it is; it is never a format.
            std::string text = withCode("QZLoginViewController_device_bound_by_unbind", code);
            // Only the first "%@" is replaced, and the server's text goes in literally. When the
            // localized text has no "%@", the message is left out.
            if (const auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, *model->msg);
            auto alert = QZAlertView::alertViewWithTitle(
                QZLocalizedString("alertView_remind_top_title"), text,
                std::static_pointer_cast<QZAlertViewDelegate>(sharedAs<QZLoginViewController2010>()));
            alert->setOtherButtonTitle(QZLocalizedString("alertView_sure_button_title"));
            // Tag 91 makes alertView() ignore this alert's button.
            alert->setTag(91);
            alert->show();
        } else {
            ProgressHUD::displayHudError(withCode("QZLoginViewController_device_already_binding", code));
        }
    } else if (code == QZResultCode::EraseOrdered) {
        // An erase order whose timestamp QZEraseTimeStamp does not treat as new is ignored. For a
        // new one, the reply's token is stored before the erase starts.
        if (QZEraseTimeStamp::orderIsNew(model->timestamp)) {
            QZLocalPersistenceUtil::sharedInstance().setSessionToken(model->token);
            eraseDevice(model->timestamp);
        }
    } else {
        // An unknown code shows the connect error with that code; code 77 gives "<connect
        // error>(77)".
        const CodeMessage* known = nullptr;
        for (const auto& row : kCodeMessages)
            if (row.code == code) known = &row;
        if (known && known->notice)
            qzoverlay::displayHudError(withCode(known->key, code));
        else
            ProgressHUD::displayHudError(withCode(known ? known->key : "QZRequest_server_connect_error", code));
    }
    // The wrong-attempt counter is kept only for phone-number logins whose reply did not end in an
    // alert. This includes successful replies.
    if (ends || !isLoginByPhone_) return;

    // The SMS-login counter: at 5 the countdown stops and the code button is free again.
    if (requestWrongTime_ == 5) {
        secondsCountDown_ = 0;
        if (countDownTimer_) countDownTimer_->invalidate();
        countDownTimer_.reset();
        if (verCodeButton_) {
            verCodeButton_->setTitle(QZLocalizedString("QZForgetPwd_RecaptureVerifycationCode"));
            verCodeButton_->setUserInteractionEnabled(true);
        }
    }
    ++requestWrongTime_;
}

// ---- login success ------------------------------------------------------------

std::optional<std::string> QZLoginViewController2010::checkedLoginReply(const QZLogInModel& model) {
    // The refusal text of the shared login-reply checks, or std::nullopt when the reply may be
    // used.
    return qzloginsuccess::refusal(model);
}

void QZLoginViewController2010::compateUserNameWithLastTimeNowUser(const std::optional<std::string>& userId,
                                                                   const std::optional<std::string>& lastUserId,
                                                                   const QZLogInModel& model) {
    // The home-screen reset for a user switch always runs. The managed data of the previous user
    // is wiped only when the reply's msg is exactly "clear".
    qzloginsuccess::resetHomeOnUserSwitch(userId, lastUserId);
    if (model.msg != std::optional<std::string>("clear")) return;
    qzloginsuccess::wipeManagedData(lastUserId);
}

void QZLoginViewController2010::requestLogInSuccess(const QZLogInModel& model) {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    compateUserNameWithLastTimeNowUser(model.userID, store.userIdLogInLastTime(), model);

    // The password is copied before anything is stored; the session and the single-sign-on record
    // both use this copy.
    const auto password = password_;
    if (model.userID) store.setClientUserId(*model.userID);
    if (model.userName) store.setLoginUserName(*model.userName);
    // Passes true where the plain login screen passes false.
    qzloginsuccess::storeSecurityParameters(model, true);

    // The next screen; it shows once everything below is stored.
    const auto& sec = model.secParam;
    // This screen's first-login rule expects "3" in both security parameters, where the plain
    // screen expects "1". A reply without secParam never counts as a first login or as a binding
    // due.
    const bool firstLogin = model.firstLogin == std::optional<std::string>("1") && sec &&
                            sec->firstLoginPassword == std::optional<std::string>("3");
    const bool bindingDue = model.phoneValid == std::optional<std::string>("0") && sec &&
                            sec->phoneBind == std::optional<std::string>("3");
    // A password reset takes precedence over phone binding. Only the Next branch marks the phone
    // setup for login as finished, and only the reset branch asks for a password change.
    if (firstLogin) {
        store.setIsFirstLoginFinishedSetPhoneForLogin(false);
        store.setIsNeedModifyPwd(true);
        afterLogin_ = AfterLogin::ResetPassword;
    } else if (!isLoginByPhone_ && bindingDue) {
        store.setIsFirstLoginFinishedSetPhoneForLogin(false);
        afterLogin_ = AfterLogin::BindPhone;
    } else {
        store.setIsFirstLoginFinishedSetPhoneForLogin(true);
        afterLogin_ = AfterLogin::Next;
    }

    qzloginsuccess::storeSession(model, password, companyCode_);
    qzloginsuccess::storeLaunchRecordsAndSignIn(isLoginByPhone_, userName_);
    qzloginsuccess::handLockStateToFramework();
    // Unlike the plain screen, this one stores the profile without a department rule.
    qzloginsuccess::storeProfile(model);

    // The user name and the copied password go to the single-sign-on store with two empty texts.
    QZSsoManager::saveUserName(userName_, password, std::string(), std::string(), true);
    showScreenAfterLogin(model);
}

void QZLoginViewController2010::showScreenAfterLogin(const QZLogInModel& model) {
    // Reads the choice and resets it to Next, so a later call with nothing set goes to the normal
    // next screen.
    const auto choice = std::exchange(afterLogin_, AfterLogin::Next);
    const bool bindingDue = model.phoneValid == std::optional<std::string>("0") && model.secParam &&
                            model.secParam->phoneBind == std::optional<std::string>("3");
    const auto screen = choice == AfterLogin::ResetPassword ? qzloginsuccess::FirstLoginScreen::ResetPassword
                        : choice == AfterLogin::BindPhone   ? qzloginsuccess::FirstLoginScreen::BindPhone
                                                            : qzloginsuccess::FirstLoginScreen::None;
    // The bind flag is worked out again from the model with the same "0"/"3" rule. Only when
    // nothing was pushed does the gesture-lock or main screen follow.
    if (!qzloginsuccess::pushFirstLoginScreen(navigationController(), screen, model, !isLoginByPhone_ && bindingDue))
        pushNextViewController();
}

void QZLoginViewController2010::pushNextViewController() {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // The delegate is held weakly; without one, nothing is shown, though the unlock mark below is
    // still set.
    auto delegate = std::dynamic_pointer_cast<QZLoginDelegate>(delegateObject_.lock());
    // With a gesture lock open, or once the temporary "not set" choice was taken, the login goes
    // straight to the main screen.
    if (store.gestureLockOpen() || store.isTemporaryNotSetClicked()) {
        if (delegate) delegate->pushToMainViewController();
        return;
    }
    // Otherwise the unlock mark is set to 0 before the gesture-unlock screen is asked for.
    store.setUnlockMarkStatus(0);
    if (delegate) delegate->pushToGestureUnlockViewController();
}

void QZLoginViewController2010::eraseDevice(const std::optional<std::string>& timeStamp) {
    // The erase uses the login screen's preset of erase options.
    QZLogout::sharedInstance()->eraseDevice(timeStamp, QZEraseOptions::loginScreen());
}

// ---- company-code check --------------------------------------------------------

void QZLoginViewController2010::showOverlay() { (void)qzoverlay::showOverlay(*this); }

// Reads the company code from its field. While a QR scan is under way, no check is sent, and no
// overlay or style is changed.
void QZLoginViewController2010::requestCheckTheServer() {
    if (companyCodeTextField_) companyCode_ = companyCodeTextField_->text();
    if (isTurnToScanQR_) return;
    showOverlay();
    requestStyle_ = kStyleCheckServer;
    // After this line, companyCode_ always holds a value (an empty field gives ""), which the
    // request below relies on.
    companyCode_ = withoutBlanks(companyCode_.value_or(""));
    auto request = qzcompanycheck::checkServerRequest(*companyCode_);
    // When no check request can be built, the overlay is hidden again and the unknown-company
    // message appears.
    if (!request) {
        QZLOG("exception---the company-code check cannot be made");
        hideOverlays();
        qzcompanycheck::showUnknownCompany();
        return;
    }
    startRequest(request, kStyleCheckServer);
    QZLOGF("开始验证客户标识的请求----------------------%s", QZTimeCalculate::sharedInstance().getCurrentTime().c_str());
}

// The flag makes the check's successful reply go on to requestLogin.
void QZLoginViewController2010::requestReCheckTheServer() {
    if (companyCodeTextField_) companyCode_ = companyCodeTextField_->text();
    if (isTurnToScanQR_) return;
    isReRequestURLCloud_ = true;
    requestCheckTheServer();
}

// A failed acceptance shows the unknown-company message and keeps any pending login or SMS request
// waiting.
void QZLoginViewController2010::requestCheckServerResponseDataProcess(QZRequest& request) {
    auto model =
        qzcompanycheck::acceptedRecord(request, "login screen", companyCode_, isRightCompanyCode_, rightCompanyCode_);
    if (!model) {
        hideOverlays();
        qzcompanycheck::showUnknownCompany();
        return;
    }
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // The organisation code from the reply replaces the text in the company-code field.
    if (present(model->orgCode) && companyCodeTextField_) companyCodeTextField_->setText(*model->orgCode);
    // Each flag is cleared before its call, so a call that starts another check can set it again.
    // A pending login runs before a pending SMS code request.
    if (isReRequestURLCloud_) {
        isReRequestURLCloud_ = false;
        requestLogin();
    }
    if (isRequestVerCode_) {
        isRequestVerCode_ = false;
        requestSMGCode();
    }
    // The company code is stored last, after any login or SMS request has been started.
    if (companyCode_) store.setLoginCompanyCode(*companyCode_);
}

// ---- SMS login code -----------------------------------------------------------

std::string QZLoginViewController2010::countDownTitle(long seconds) {
    // Seconds followed by "S". For 42, English shows "42S" and other languages "42S" plus the
    // localized suffix.
    const std::string count = std::to_string(seconds) + "S";
    if (QZLocalPersistenceUtil::sharedInstance().userLanguageResource() == std::optional<std::string>("en"))
        return count;
    return count + QZLocalizedString("QZForgetPwd_Count_Down");
}

// Built once and then reused. It repeats every second and holds the screen only weakly, so a tick
// after the screen is gone does nothing.
std::shared_ptr<dispatch::Timer> QZLoginViewController2010::scheduledCountDownTimer() {
    if (!countDownTimer_) {
        std::weak_ptr<QZLoginViewController2010> weak = sharedAs<QZLoginViewController2010>();
        countDownTimer_ = dispatch::Timer::scheduled(std::chrono::seconds(1), true, [weak](dispatch::Timer&) {
            if (auto self = weak.lock()) self->timeFireMethod();
        });
    }
    return countDownTimer_;
}

void QZLoginViewController2010::timeFireMethod() {
    // Counting from 60, the first tick shows 59. The sixtieth tick reaches 0 and restores the
    // button.
    --secondsCountDown_;
    if (verCodeButton_) {
        verCodeButton_->setTitle(countDownTitle(secondsCountDown_));
        verCodeButton_->setUserInteractionEnabled(false);
    }
    // At 0 or below, the counter is set to 0, the timer is dropped and the button shows the
    // recapture text again.
    if (secondsCountDown_ > 0) return;
    secondsCountDown_ = 0;
    setCountDownTimer(nullptr);
    if (verCodeButton_) {
        verCodeButton_->setTitle(QZLocalizedString("QZForgetPwd_RecaptureVerifycationCode"));
        verCodeButton_->setUserInteractionEnabled(true);
    }
}

void QZLoginViewController2010::requestSMGCode() {
    // Without a confirmed company code, a check starts first, and the flag makes its reply call
    // this method again.
    if (!isRightCompanyCode_) {
        requestCheckTheServer();
        isRequestVerCode_ = true;
        return;
    }
    const std::string number = userNameTextField_ ? userNameTextField_->text() : std::string();
    // An empty number shows its error and sends nothing.
    if (number.empty()) {
        ProgressHUD::displayHudError(QZLocalizedString("QZLoginViewController_login_phone_number_cannot_nil"));
        return;
    }
    auto request = QZRequest::requestWithName("requestGetVerifyCode");
    if (!request) {
        QZLOG("exception---the SMS code request cannot be made");
        return;
    }
    // The body carries the number from the field and isRegisted true.
    request->setHttpBody({{"phoneNum", Value(number)}, {"isRegisted", Value(true)}});
    request->setDelegate(sharedAs<QZLoginViewController2010>(), &QZLoginViewController2010::requestSucceedSMGMethond,
                         &QZLoginViewController2010::requestSMGFail);
    // Counts SMS requests without an answer yet. Each callback lowers the count, and never below
    // 0.
    ++smsRequestsAwaited_;
    request->start();
    QZLOGF("开始请求验证码接口----------------------%s", QZTimeCalculate::sharedInstance().getCurrentTime().c_str());
    showOverlay();
}

void QZLoginViewController2010::requestSucceedSMGMethond(QZRequest& request) {
    if (smsRequestsAwaited_ > 0) --smsRequestsAwaited_;
    const Value& reply = request.result();
    QZLOGF("%s%s%s", request.baseURLString().c_str(),
           QZLoginMethond::redactedForLog(Value(request.httpBody())).c_str(),
           QZLoginMethond::redactedForLog(reply).c_str());
    QZLOGF("验证码接口成功返回处理----------------------%s", QZTimeCalculate::sharedInstance().getCurrentTime().c_str());
    hideOverlays();
    const std::int64_t code = reply["code"].intValue();
    if (code == QZResultCode::Success) {
        // A success whose code reply cannot be stored starts no countdown.
        if (!qzloginscreen::storeSmsCodeReply(reply)) return;
        // The countdown starts at 60 and the button stays disabled until it ends.
        secondsCountDown_ = 60;
        // The first tick comes on the next pass of the loop.
        scheduledCountDownTimer()->setFireDate(std::chrono::steady_clock::time_point::min());
        if (verCodeButton_) {
            verCodeButton_->setTitle(countDownTitle(secondsCountDown_));
            verCodeButton_->setUserInteractionEnabled(false);
        }
        return;
    }
    if (code == 92) {
        QZLOGF("SMS code 92: body %s reply %s", QZLoginMethond::redactedForLog(Value(request.httpBody())).c_str(),
               QZLoginMethond::redactedForLog(reply).c_str());
        ProgressHUD::displayHudError(withCode("QZLoginViewController_device_binding_much", code));
        return;
    }
    // The code-request table the recovery screens share (92 is answered above).
    std::string text = reply["msg"].isString() ? reply["msg"].stringValue() : std::string();
    for (const auto& row : qzrecovery::kCodeRequestMessages)
        if (row.code == code) text = QZLocalizedString(row.key);
    qzoverlay::displayHudError(text + "(" + std::to_string(code) + ")");
}

void QZLoginViewController2010::requestSMGFail(QZRequest& request) {
    if (smsRequestsAwaited_ > 0) --smsRequestsAwaited_;
    QZLOGF("验证码接口-失败处理----------------------%s", QZTimeCalculate::sharedInstance().getCurrentTime().c_str());
    hideOverlays();
    const long code = request.error() ? static_cast<long>(request.error()->code()) : 0;
    ProgressHUD::displayHudError(withCode("QZRequest_server_connect_error", code));
    QZLOGF("SMS code failed: body %s error %s", QZLoginMethond::redactedForLog(Value(request.httpBody())).c_str(),
           request.error() ? request.error()->description().c_str() : "(null)");
}

void QZLoginViewController2010::getCerMethond() {
    // Ends editing before the checks, so the fields hold their final text.
    if (isViewLoaded()) view()->endEditing(true);
    QZLOGF("点击开始获取验证码的请求----------------------%s", QZTimeCalculate::sharedInstance().getCurrentTime().c_str());
    const std::string company = companyCodeTextField_ ? companyCodeTextField_->text() : std::string();
    const std::string number = userNameTextField_ ? userNameTextField_->text() : std::string();
    // When the checks pass, the counter is set to 1 after the request. This happens even when
    // requestSMGCode only started a company-code check.
    if (qzloginscreen::smsCodeChecksPass(company, number)) {
        requestSMGCode();
        requestWrongTime_ = 1;
    }
}

void QZLoginViewController2010::alertView(QZAlertView& alertView, long) {
    // The device-bound alert (tag 91) does nothing; any other alert posts
    // "notigicationPushToLogin".
    if (alertView.tag() == 91) return;
    foundation::NotificationCenter::defaultCenter().post("notigicationPushToLogin");
}

void QZLoginViewController2010::requestPushRegist() {
    // When no request can be built, nothing is sent; its callbacks only write to the log.
    auto request = qzlogoff::pushServerRequest("requestPushRegist");
    if (!request) return;
    request->setDelegate(sharedAs<QZLoginViewController2010>(), &QZLoginViewController2010::requestSucceedMethondPush,
                         &QZLoginViewController2010::requestFailPush);
    request->start();
}

void QZLoginViewController2010::requestFailPush(QZRequest& request) {
    QZLOGF("push subscription failed: %s", request.error() ? request.error()->description().c_str() : "(null)");
}

void QZLoginViewController2010::requestSucceedMethondPush(QZRequest& request) {
    QZLOGF("push subscription: %s", QZLoginMethond::redactedForLog(request.result()).c_str());
}

std::optional<std::string> QZLoginViewController2010::replaceStringInDestinationRange(const std::string& policy) {
    // Both policy replacements are left to the shared login steps.
    return qzloginsuccess::replaceStringInDestinationRange(policy);
}

std::optional<std::string> QZLoginViewController2010::replaceStringInNo_traceRange(const std::string& policy) {
    return qzloginsuccess::replaceStringInNo_traceRange(policy);
}

void QZLoginViewController2010::writeSynchronousDataToUserClickedTable(Rowbase& db, const Records& rows) {
    // The rows are written by the shared login steps into the given database.
    qzloginsuccess::writeSynchronousDataToUserClickedTable(db, rows);
}
