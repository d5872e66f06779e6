/*
 * Handles push payloads and the server's queue of missed push messages. A payload's "aps"/"alert"
 * dictionary is read into a QZModelAPNS, its sequence number is compared with the stored one, and
 * its message code picks the action. Codes 11, 12 and 21 to 23 ask for the directory status. Codes
 * 13 and 31 fetch the policies at most once a day, and 31 also asks about the named packages. The
 * message-queue reply replays the commands it keeps through handleCode and stores the highest
 * sequence number. The account actions clear stored credentials and show an alert whose button
 * posts a notification.
 */
#include "utility/handleAPNSPush/QZHandleAPNSPush.h"

#include <algorithm>
#include <chrono>

#include "common/QZAppStatus.h"
#include "common/QZResultCode.h"
#include "common/QZUserNotice.h"
#include "model/reply/QZPushModels.h"
#include "platform/dispatch/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SharedInstances.h"
#include "utility/appGroup/QZAppGroupUtil.h"
#include "utility/getAppChanges/QZGetAppChangesRequest.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/logOut/QZLogout.h"

namespace {

struct Holder {
    // Holds the instance that sharedInstance hands out through SharedInstances.
    std::shared_ptr<QZHandleAPNSPush> instance = std::make_shared<QZHandleAPNSPush>();
};

QZLocalPersistenceUtil& store() { return QZLocalPersistenceUtil::sharedInstance(); }

// The leading decimal integer of a text; 0 for anything else.
std::int64_t integerOf(const std::optional<std::string>& text) {
    return text ? foundation::Value(*text).intValue() : 0;
}

foundation::Date now() {
    // The wall clock is turned into seconds since the epoch, kept as a double, for storing and day
    // comparison.
    auto wall = dispatch::Clock::current().wallNow().time_since_epoch();
    return foundation::Date{std::chrono::duration<double>(wall).count()};
}

// Falls back to foundation::describe when the value cannot be written as JSON.
std::string jsonText(const foundation::Value& value) { return value.toJson().value_or(foundation::describe(value)); }

// A one-button alert over the top screen of the key window, whose button posts `notification`.
void showAccountAlert(std::optional<std::string> title, std::optional<std::string> message, QZAnswer::Style style,
                      QZAnswer::Tint tint, std::string notification) {
    const auto asked = QZUserNotice::shared().ask(
        {std::move(title), std::move(message),
         {{QZLocalizedString("alertView_sure_button_title"), style,
           [notification] { foundation::NotificationCenter::defaultCenter().post(notification); }, tint}},
         QZQuestion::Over::KeyTop});
    // When no alert is shown, only a line is logged and the button's notification is never posted.
    if (!asked.shown) QZLOG("account alert not shown: no key window");
}

// The current user becomes the last one that logged in.
void keepLastLogin() {
    store().setUserNameLogInLastTime(store().clientUserName());
    store().setUserIdLogInLastTime(store().clientUserId());
}

}  // namespace

std::shared_ptr<QZHandleAPNSPush> QZHandleAPNSPush::sharedInstance() {
    return foundation::SharedInstances::get<Holder>().instance;
}

QZHandleAPNSPush::QZHandleAPNSPush() {
    // The hooks route to the app-changes and logout shared instances. Each call below checks that
    // its hook is set before calling it.
    services_.requestTheChangeOfApp = [] { QZGetAppChangesRequest::sharedInstance()->requestTheChangeOfApp(); };
    services_.requestTheChangeOfAppInServer = [](const std::vector<std::string>& names) {
        QZGetAppChangesRequest::sharedInstance()->requestTheChangeOfAppInServer(names);
    };
    services_.eraseSequence = [](std::int32_t callbackCode) {
        QZLogout::sharedInstance()->eraseDevice(std::nullopt, QZEraseOptions::pushHandler(callbackCode));
    };
}

void QZHandleAPNSPush::handleNotificationUserInfo(const foundation::Value& payload) {
    const auto& alert = payload["aps"]["alert"];
    // Payloads without an alert dictionary change neither the stored sequence nor the executed
    // code.
    if (!alert.isDictionary()) {
        QZLOG("push payload without an \"aps\"/\"alert\" dictionary: ignored");
        return;
    }
    std::string error;
    auto model = QZModel::modelWithDictionary<QZModelAPNS>(alert, &error);
    if (!model) {
        QZLOGF("push payload not read (%s): ignored", error.c_str());
        return;
    }
    // The code kept here lets requestSucceedMethondGetMessageQueue skip a queued command equal to
    // the push being handled.
    excutedCode_ = model->msg ? model->msg->code : std::nullopt;

    auto stored = store().pushSequenceNo();
    if (!stored || stored->empty()) {
        // A missing or empty stored sequence is first set to "0", so the comparison starts from
        // zero.
        store().setPushSequenceNo(std::string("0"));
// GCC 12 false positive at -O2 and above: a literal put into a std::string
// (prepended or assigned) warns inside its insert/replace; the sizes are valid.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
        stored = "0";
#pragma GCC diagnostic pop
    }
    // Both values are widened so that the difference of two 64-bit numbers cannot overflow.
    const __int128 received = integerOf(model->seqNo);
    const __int128 old = integerOf(stored);
    // Example: stored 5 and received 6 gives 1, and 6 is stored. Received 8 gives 3, which starts
    // a full synchronisation and leaves the stored value. Received 3 gives -2, and 3 is stored.
    if (received - old < 2) {
        store().setPushSequenceNo(model->seqNo.value_or("0"));
    } else {
        QZLOGF("push sequence jumped from %lld to %lld: fetching all changes", static_cast<long long>(old),
               static_cast<long long>(received));
        if (services_.requestTheChangeOfApp) services_.requestTheChangeOfApp();
    }
    handleCode(*model);
}

void QZHandleAPNSPush::handleCode(const QZModelAPNS& model) {
    const auto code = model.msg ? integerOf(model.msg->code) : 0;
    switch (code) {
    case 11:
    case 12:
    case 21:
    case 22:
    case 23:
        requestGetAdLdapStatus();
        return;
    case 31:
        // A code of 31 implies msg is present, since a missing msg gives code 0.
        policyUpdate(model.msg->pkg);
        [[fallthrough]];
    case 13:
        // Example: a last fetch at 23:50 and a push at 00:10 the next day give different day
        // strings, so the policies are fetched again.
        if (isNeedGetPolicy()) {
            if (services_.requestTheChangeOfApp) services_.requestTheChangeOfApp();
            const auto date = now();
            store().setPolicyGetLastDate(date);
            QZLOGF("主动获取一次策略，时间为%s", foundation::DateFormatter("yyyy-MM-dd HH:mm:ss Z").string(date).c_str());
        }
        return;
    default:
        return;
    }
}

bool QZHandleAPNSPush::isNeedGetPolicy() const {
    auto last = store().policyGetLastDate();
    // Without a stored date the fetch always runs.
    if (!last) return true;
    foundation::DateFormatter day("yyyy-MM-dd");
    return day.string(*last) != day.string(now());
}

void QZHandleAPNSPush::policyUpdate(const foundation::Value& pkgNames) {
    std::vector<std::string> names;
    if (const auto* list = pkgNames.asArray()) {
        for (const auto& item : *list) {
            const auto* name = item.asString();
            // Duplicate names are dropped and first-seen order is kept; a non-array value gives an
            // empty list, which the changes service ignores.
            if (name && std::find(names.begin(), names.end(), *name) == names.end()) names.push_back(*name);
        }
    }
    if (services_.requestTheChangeOfAppInServer) services_.requestTheChangeOfAppInServer(names);
}

void QZHandleAPNSPush::requestGetAdLdapStatus() {
    auto request = QZRequest::requestWithName("requestGetAdldapStatus");
    if (!request) return;
    // The request carries an empty body, and its reply is only logged.
    request->setHttpBody({});
    request->setDelegate(shared_from_this(), &QZHandleAPNSPush::requestSucceedMethondAD, &QZHandleAPNSPush::requestFailAD);
    request->start();
}

void QZHandleAPNSPush::requestSucceedMethondAD(QZRequest& request) {
    QZLOGF("getAdLdapStatus reply: %s", jsonText(request.result()).c_str());
}

void QZHandleAPNSPush::requestFailAD(QZRequest& request) {
    QZLOGF("getAdLdapStatus failed: %s", request.error() ? request.error()->description().c_str() : "unknown error");
}

void QZHandleAPNSPush::resetPassword() {
    // The session token, security id and password are cleared before the alert, so the login that
    // the button leads to starts without them.
    store().setSessionToken(std::nullopt);
    store().setSecurityId(std::nullopt);
    store().setClientPassword(std::nullopt);
    QZAppGroupUtil::setAppLaunchedForPotralWithLowerRYN(false);
    showAccountAlert(std::nullopt, QZLocalizedString("QZErrorInvalidTokenHandler_status_error_relogin"),
                     QZAnswer::Style::Cancel, QZAnswer::Tint::ByStyle, "notigicationPushToLogin");
}

void QZHandleAPNSPush::disableDevice(std::int32_t) {
    // The app status is set to Login and the last-login name and id are kept for the next sign-in.
    QZAppStatusStore::set(QZAppStatus::Login);
    QZAppGroupUtil::setAppLaunchedForPotralWithLowerRYN(false);
    keepLastLogin();
    showAccountAlert(QZLocalizedString("QZLoginViewController_device_state_error"), std::nullopt,
                     QZAnswer::Style::Default, QZAnswer::Tint::BlueKept, "logOut");
}

void QZHandleAPNSPush::userDisable() {
    QZAppStatusStore::set(QZAppStatus::Login);
    QZAppGroupUtil::setAppLaunchedForPotralWithLowerRYN(false);
    store().setClientPassword(std::nullopt);
    keepLastLogin();
    showAccountAlert(std::nullopt, QZLocalizedString("QZErrorInvalidTokenHandler_accunt_forbidden"),
                     QZAnswer::Style::Cancel, QZAnswer::Tint::ByStyle, "notigicationPushToLogin");
}

// Deleting the user runs the erase sequence with callback code 2.
void QZHandleAPNSPush::deleteUser() { eraseDevice(2); }

void QZHandleAPNSPush::eraseDevice(std::int32_t callbackCode) {
    if (services_.eraseSequence) services_.eraseSequence(callbackCode);
}

void QZHandleAPNSPush::requestOfEraseOrDisableDeviceResponse(std::int32_t callbackCode) {
    QZLogout::sharedInstance()->requestOfEraseOrDisableDeviceResponse(callbackCode,
                                                                      QZEraseOptions::pushHandler(callbackCode));
}

void QZHandleAPNSPush::requestGetMessageQueue(std::int32_t startNo) {
    auto request = QZRequest::requestWithName("requestGetMessageQueue");
    if (!request) return;
    request->setHttpBody({{"startNo", startNo}});
    request->setDelegate(shared_from_this(), &QZHandleAPNSPush::requestSucceedMethondGetMessageQueue,
                         &QZHandleAPNSPush::requestFailGetMessageQueue);
    request->start();
}

// The queued messages are scanned in order. A code 11 or 21 replaces every
// command found so far and ends the scan; the first 12, the first 22 and the
// first 31 are kept, later repeats and other codes are ignored. The highest
// "seqNo" is taken from every message, also from those after the scan ended.
// The kept commands run in order, except one whose code is that of the push
// being handled.
void QZHandleAPNSPush::requestSucceedMethondGetMessageQueue(QZRequest& request) {
    const auto& reply = request.result();
    QZLOGF("push---%s----%s", jsonText(foundation::Value(request.httpBody())).c_str(), jsonText(reply).c_str());
    const auto code = reply["code"];
    const auto* data = reply["data"].asArray();
    // A missing, non-numeric or non-success code, or an absent or empty "data" array, leaves the
    // stored sequence unchanged.
    if (!(code.isString() || code.isInteger()) || code.intValue() != QZResultCode::Success || !data || data->empty()) return;

    // Non-positive or unreadable sequence numbers never raise it, so a queue of only those stores
    // "0".
    std::int64_t highest = 0;  // kept whole: a number past 32 bits is not cut
    std::vector<std::shared_ptr<QZModelAPNS>> commands;
    bool stopped = false, took12 = false, took22 = false, took31 = false;
    for (const auto& element : *data) {
        // Elements that cannot be read are skipped entirely, including their sequence numbers.
        auto model = QZModel::modelWithDictionary<QZModelAPNS>(element, nullptr);
        if (!model) continue;
        const auto seqNo = integerOf(model->seqNo);
        if (seqNo > highest) highest = seqNo;
        if (stopped) continue;
        const std::string msgCode = model->msg ? model->msg->code.value_or("") : "";
        if (msgCode == "11" || msgCode == "21") {
            commands.clear();
            commands.push_back(model);
            stopped = true;
        } else if (msgCode == "12" || msgCode == "22" || msgCode == "31") {
            bool& taken = msgCode == "12" ? took12 : msgCode == "22" ? took22 : took31;
            if (!taken) commands.push_back(model);
            taken = true;
        }
    }
    for (const auto& command : commands) {
        // Every kept command has a msg, since only matched codes are kept. An unset executed code
        // differs from every present code.
        const auto& commandCode = command->msg->code;
        if (commandCode != excutedCode_) handleCode(*command);
    }
    store().setPushSequenceNo(std::to_string(highest));
}

void QZHandleAPNSPush::requestFailGetMessageQueue(QZRequest&) { QZLOG("Fail"); }
