/*
 * Holds the login steps every login screen shares. These are the pre-send checks with their
 * messages, the gate that picks stop, company check or send, and the login request built from
 * stored tokens and the device record. They also store an SMS-code reply and show a refused or
 * unreadable login reply by the screen's code table. Each check returns at its first failure with
 * at most one message, so the order of checks decides which message the user sees.
 */
#include "controllers/login/QZLoginScreenSteps.h"

#include <cstdlib>

#include "AppDelegate.h"
#include "common/QZAppStatus.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ApplicationMain.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "utility/LoginMethond/QZLoginMethond.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/network/QZRequest.h"
#include "utility/string/QZPhoneValidateObject.h"
#include "utility/time/QZTimeCalculate.h"
#include "view/dialog/UIUtils.h"
#include "view/hud/ProgressHUD.h"
#include "view/hud/ProgressOverlay+QZ.h"

namespace qzloginscreen {

using foundation::Value;

namespace {

// An absent and an empty text count alike as missing.
bool present(const std::optional<std::string>& text) { return text && !text->empty(); }

}  // namespace

bool loginChecksPass(const std::optional<std::string>& companyCode, bool byPhone, long wrongTimes,
                     const std::string& phoneNumber) {
    // Status 0 is taken as no network: the app delegate, when it is an AppDelegate, rechecks the
    // network, and the error carries 1001.
    if (QZDatabaseOperation::sharedInstance().getNetWorkReachabilityStatus() == 0) {
        if (auto app = std::dynamic_pointer_cast<AppDelegate>(ui::ApplicationMain::delegate())) app->checkNetworkStatus();
        ProgressHUD::displayHudError(QZLocalizedString("QZRequest_no_net") + "(1001)");
        return false;
    }
    if (!present(companyCode)) {
        ProgressHUD::displayHudError(QZLocalizedString("QZLoginViewController_companyCode_isnull"));
        return false;
    }
    // Password mode needs only the network and the company code; the remaining checks apply to
    // phone login.
    if (!byPhone) return true;
    // Up to five wrong codes still pass; the sixth stops the login.
    if (wrongTimes > 5) {
        qzoverlay::displayHudError(QZLocalizedString("QZForgetPwd_InputWrongVerifyCodeTooManyTimes"));
        return false;
    }
    if (!QZPhoneValidateObject::validateMobileNoStrict(phoneNumber)) {
        qzoverlay::displayHudError(QZLocalizedString("QZForgetPwd_Input_Correct_PhoneNumber"));
        return false;
    }
    return true;
}

LoginGate loginGate(const std::optional<std::string>& companyCode, bool byPhone, long wrongTimes,
                    const std::string& phoneNumber, bool companyAccepted, const std::optional<std::string>& userName,
                    const std::optional<std::string>& password) {
    if (!loginChecksPass(companyCode, byPhone, wrongTimes, phoneNumber)) return LoginGate::Stop;
    // In password mode an unconfirmed company code comes before the user name and password tests,
    // so the check runs even with empty fields.
    if (!byPhone && !companyAccepted) return LoginGate::CheckCompanyFirst;
    // This stop shows no message, unlike the stops inside loginChecksPass.
    if (!present(userName) || !present(password)) return LoginGate::Stop;
    return LoginGate::Send;
}

bool smsCodeChecksPass(const std::string& companyCode, const std::string& phoneNumber) {
    if (companyCode.empty()) {
        ProgressHUD::displayHudError(QZLocalizedString("QZLoginViewController_companyCode_isnull"));
    } else if (phoneNumber.empty()) {
        ProgressHUD::displayHudError(QZLocalizedString("QZLoginViewController_login_phone_number_cannot_nil"));
    } else if (!QZPhoneValidateObject::validateMobileNoStrict(phoneNumber)) {
        qzoverlay::displayHudError(QZLocalizedString("QZForgetPwd_Input_Correct_PhoneNumber"));
    } else {
        return true;
    }
    return false;
}

std::shared_ptr<QZRequest> loginRequest(const std::string& userName, const std::string& companyCode,
                                        const std::string& password, bool byPhone, const char* logPrefix) {
    // The device record runs the jailbreak probe once when nothing is cached.
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // The company code is stored before the token checks, so it stays stored even when no request
    // is built.
    store.setLoginCompanyCode(companyCode);
    const auto pushToken = store.pushToken();
    const auto voipToken = store.voipToken();
    std::string missing;
    // missing receives the reason when no device record can be made; it is logged only after both
    // tokens were found.
    const auto device = QZLoginMethond::deviceRecord(userName, &missing);
    if (!present(pushToken)) {
        ProgressHUD::displayHudError(QZLocalizedString("QZLoginViewController_alert_no_net") + ",(push)");
        return nullptr;
    }
    if (!present(voipToken)) {
        ProgressHUD::displayHudError(QZLocalizedString("QZLoginViewController_alert_no_net") + ",(voip)");
        return nullptr;
    }
    // The phone flag alone picks the request name; the body is built the same way for both.
    auto request = QZRequest::requestWithName(byPhone ? "loginByPhone" : "login");
    // Every failure path shows a message and returns null, so a caller only tests the pointer.
    if (!device || !request) {
        QZLOGF("%s: the login cannot be built (%s)", logPrefix, device ? "no request" : missing.c_str());
        ProgressHUD::displayHudError(QZLocalizedString("QZRequest_server_connect_error"));
        return nullptr;
    }
    request->setHttpBody(QZLoginMethond::loginBody(userName, companyCode, password, *device, *voipToken, *pushToken));
    return request;
}

bool storeSmsCodeReply(const Value& reply) {
    const Value& userId = reply["data"]["userId"];
    // The user id may be a string or a number; any other type, or none, leaves the store
    // untouched.
    const std::string id = userId.isString() || userId.isNumber() ? userId.stringValue() : std::string();
    if (id.empty()) {
        QZLOG("SMS code reply without a user id; nothing changes");
        return false;
    }
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    store.setClientUserId(id);
    store.setCountCerRecordTime(QZTimeCalculate::sharedInstance().getCurrentTime());
    return true;
}

long long integerOf(const std::optional<std::string>& text) {
    // strtoll reads leading digits only: "2" gives 2, "3x" gives 3, "abc" and nullopt give 0.
    return text ? std::strtoll(text->c_str(), nullptr, 10) : 0;
}

namespace {

// The model's code for data that does not fit it.
constexpr long kReplyUnreadable = 1;

std::string coded(const LoginCodeTable& table, std::string text, std::int64_t code) {
    // With withCode, the text "Wrong" and code 31 become "Wrong(31)".
    return table.withCode ? text + "(" + std::to_string(code) + ")" : text;
}

void logReply(const LoginCodeTable& table, std::int64_t code, const Value& reply) {
    QZLOGF("%s: login reply %lld: %s", table.logPrefix, static_cast<long long>(code),
           QZLoginMethond::redactedForLog(reply).c_str());
}

void systemAlert(const std::string& message) {
    auto alert = std::make_shared<ui::AlertView>(QZLocalizedString("alertView_remind_top_title"), message,
                                                 std::weak_ptr<ui::AlertViewDelegate>(),
                                                 QZLocalizedString("alertView_sure_button_title"));
    alert->show();
}

}  // namespace

bool showLoginRefusal(const LoginCodeTable& table, std::int64_t code, const std::optional<std::string>& count,
                      const Value& reply) {
    // Code 31 reads the remaining tries: 0 (also a missing or non-numeric count) and 2 raise a
    // system alert and return false; any other count, e.g. 3, shows header, 3 and the counted
    // footer as a HUD and returns true.
    if (code == 31) {
        const long long left = integerOf(count);
        if (left == 0 || left == 2) {
            systemAlert(coded(table,
                              QZLocalizedString(left == 0 ? "QZLoginViewController_count_locked"
                                                          : "QZLoginViewController_input_wrong_passord"),
                              code));
            return false;
        }
        ProgressHUD::displayHudError(coded(table,
                                           QZLocalizedString("QZLoginViewController_password_error_header") +
                                               std::to_string(left) +
                                               QZLocalizedCountString("QZLoginViewController_password_error_footer", left),
                                           code));
        return true;
    }
    const LoginCodeMessage* known = nullptr;
    // No break: when rows repeat a code, the last one wins.
    for (const auto& row : table.rows)
        if (row.code == code) known = &row;
    // An unknown code is logged before its message and shown as the generic connection error; a
    // known row sets its own logging, and only BeforeMessage and AfterMessage log at all.
    const ReplyLog log = known ? known->log : ReplyLog::BeforeMessage;
    if (log == ReplyLog::BeforeMessage) logReply(table, code, reply);
    const std::string text = coded(table,
                                   !known            ? QZLocalizedString("QZRequest_server_connect_error")
                                   : known->fixedText ? std::string(known->text)
                                                      : QZLocalizedString(known->text),
                                   code);
    // A row marked notice goes through the overlay HUD; every other message, unknown codes
    // included, goes through ProgressHUD.
    if (known && known->notice)
        qzoverlay::displayHudError(text);
    else
        ProgressHUD::displayHudError(text);
    if (log == ReplyLog::AfterMessage) logReply(table, code, reply);
    return true;
}

void showUnreadableLoginReply(const LoginCodeTable& table, const std::string& why) {
    QZLOGF("%s: unreadable login reply: %s", table.logPrefix, why.c_str());
    // The app status returns to Login before the dialog, whose text carries code 1 when the table
    // shows codes.
    QZAppStatusStore::set(QZAppStatus::Login);
    UIUtils::dialogWithTitle(QZLocalizedString("alertView_remind_top_title"),
                             coded(table,
                                   QZLocalizedString("model_login_dataToModel_fail") + "，" +
                                       QZLocalizedString("QZErrorInvalidTokenHandler_login_again") + "！",
                                   kReplyUnreadable));
}

}  // namespace qzloginscreen
