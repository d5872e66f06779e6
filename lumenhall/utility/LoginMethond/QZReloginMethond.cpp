/*
 * Signs the stored user in again without a screen and, on success, resumes the requests that were
 * queued for a fresh session. requestLogin checks the network, the company code, the credentials
 * and the push token, builds the login body, and sends it with this object as the delegate. The
 * request then calls requestSucceedMethondLogin or requestFailLogin. The reply's code leads to one
 * of four ends: store the session and resume the queue, end the session, erase the device and end
 * the session, or show a message and stay in re-login. requestListArray_ and isInRelogin_ are the
 * shared state, and each path that ends the session or erases empties the list and clears the
 * flag.
 */
#include "utility/LoginMethond/QZReloginMethond.h"

#include <utility>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "common/QZAppStatus.h"
#include "common/QZResultCode.h"
#include "common/QZUserNotice.h"
#include "model/reply/QZReplyModels.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SharedInstances.h"
#include "utility/LoginMethond/QZLoginMethond.h"
#include "utility/appGroup/QZAppGroupUtil.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/logOut/QZEraseTimeStamp.h"
#include "utility/logOut/QZLogout.h"
#include "utility/uuid/QZGlobalValue.h"
#include "veskit/QZSandboxSDK.h"

using foundation::Value;

namespace {

// True only for a value that is there and not empty, so the checks below treat an empty stored
// string like a missing one.
bool present(const std::optional<std::string>& text) { return text && !text->empty(); }

void hudError(const std::string& key) { QZUserNotice::shared().showMessage(QZLocalizedString(key)); }

// Gives the request's error text for the logs, or "(null)" when the request carries no error.
std::string errorText(const QZRequest& request) {
    return request.error() ? request.error()->description() : std::string("(null)");
}

}  // namespace

QZReloginMethond& QZReloginMethond::sharedInstance() { return *sharedPointer(); }

// The instance comes from the shared-instance registry as a shared_ptr, which shared_from_this in
// requestLogin relies on.
std::shared_ptr<QZReloginMethond> QZReloginMethond::sharedPointer() {
    return foundation::SharedInstances::getShared<QZReloginMethond>();
}

void QZReloginMethond::requestLogin() {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // The flag is raised before any check, so each early return below leaves the re-login marked
    // open with the waiting requests still listed.
    isInRelogin_ = true;

    if (QZDatabaseOperation::sharedInstance().getNetWorkReachabilityStatus() == 0) {
        hudError("QZRequest_no_net");
        return;
    }
    const auto companyCode = store.loginCompanyCode();
    if (!present(companyCode)) {
        hudError("QZLoginViewController_companyCode_isnull");
        return;
    }
    const auto userName = store.clientUserName();
    const auto password = store.clientPassword();
    // Missing credentials end the attempt silently, with no HUD text.
    if (!present(userName) || !present(password)) return;

    std::string missing;
    // deviceRecord fills `missing` when it cannot build the record, and that text reaches only the
    // log below. The record is built before the push-token check, whose failure discards it.
    const auto device = QZLoginMethond::deviceRecord(userName, &missing);
    if (!present(store.pushToken())) {
        hudError("QZLoginViewController_alert_no_net");
        return;
    }
    auto request = QZRequest::requestWithName("login");
    if (!device || !request) {
        // If a device record exists, the missing piece must be the request; otherwise the log
        // names what deviceRecord reported.
        QZLOGF("relogin: the login cannot be built (%s)", device ? "no request" : missing.c_str());
        hudError("QZLoginViewController_alert_login_fail");
        return;
    }
    request->setHttpBody({
        {"loginName", Value(*userName)},
        {"orgCode", Value(*companyCode)},
        {"securityID", Value(QZGlobalValue::uuid())},
        {"loginPass", Value(*password)},
        {"device", Value(*device)},
        {"platform", Value("iOS")},
        {"terminalType", Value("1")},
    });
    request->setIsLogIn(true);
    // shared_from_this throws bad_weak_ptr if this object is not held by a shared_ptr.
    request->setDelegate(shared_from_this(), &QZReloginMethond::requestSucceedMethondLogin,
                         &QZReloginMethond::requestFailLogin);
    request->start();
}

void QZReloginMethond::requestFailLogin(QZRequest& request) {
    // The body goes through redactedForLog before it is logged; the failure then ends the session
    // as a refused device does.
    QZLOGF("relogin failed: %s %s", QZLoginMethond::redactedForLog(Value(request.httpBody())).c_str(),
           errorText(request).c_str());
    hudError("QZLoginViewController_device_state_error");
    reloginfailClearMessage();
}

void QZReloginMethond::requestSucceedMethondLogin(QZRequest& request) { requestLogInResponseDataProcess(request); }

void QZReloginMethond::requestLogInResponseDataProcess(QZRequest& request) {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    std::string error;
    auto model = QZModel::modelWithDictionary<QZLogInModel>(request.result(), &error);
    if (!model) {
        QZLOGF("relogin: unreadable reply: %s", error.c_str());
        // An unreadable reply sets the status to Login and shows a dialog, but it leaves
        // isInRelogin_ set and the waiting list kept.
        QZAppStatusStore::set(QZAppStatus::Login);
        QZUserNotice::shared().showDialog(QZLocalizedString("alertView_remind_top_title"),
                                          QZLocalizedString("model_login_dataToModel_fail") + "，" +
                                              QZLocalizedString("QZErrorInvalidTokenHandler_login_again") + "！");
        return;
    }
    // A missing or empty code becomes -1; a code string is read as an integer through Value.
    const std::int64_t code = present(model->code) ? Value(*model->code).intValue() : -1;
    switch (code) {
        case QZResultCode::DeviceStateRefused:
            reloginfailClearMessage();
            hudError("QZLoginViewController_device_state_error");
            return;
        case QZResultCode::EraseOrdered:
            QZLOGF("relogin 93: body %s reply %s", QZLoginMethond::redactedForLog(Value(request.httpBody())).c_str(),
                   QZLoginMethond::redactedForLog(request.result()).c_str());
            // The session token and the erase run only for an order newer than the last one
            // recorded; an old order only ends the session below.
            if (QZEraseTimeStamp::orderIsNew(model->timestamp)) {
                if (model->token) store.setSessionToken(*model->token);
                eraseDevice(model->timestamp);
            }
            // Runs even after eraseDevice, so the signed-in state is cleared and tokenInvalid is
            // posted in both cases.
            reloginfailClearMessage();
            hudError("QZLoginViewController_device_state_error");
            return;
        case QZResultCode::Success:
            // The status goes to Home before the session is stored and the waiting requests are
            // resumed.
            QZAppStatusStore::set(QZAppStatus::Home);
            requestLogInSuccess(*model);
            QZAppGroupUtil::setAppLaunchedForPotralWithLowerRYN(true);
            writeLaunchRecord();
            return;
        default:
            // Unknown codes keep the re-login open: the flag stays set and the waiting requests
            // stay listed.
            hudError("QZRequest_server_connect_error");
            QZLOGF("relogin: code %lld: body %s reply %s", static_cast<long long>(code),
                   QZLoginMethond::redactedForLog(Value(request.httpBody())).c_str(),
                   QZLoginMethond::redactedForLog(request.result()).c_str());
            return;
    }
}

void QZReloginMethond::requestLogInSuccess(const QZLogInModel& model) {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    if (model.userID) store.setClientUserId(*model.userID);
    QZLoginMethond::storeReplySession(model);

    // A resumed request may add new waiting requests: those wait for the next re-login.
    auto waiting = std::exchange(requestListArray_, {});
    for (auto& resume : waiting)
        if (resume) resume();
    // The flag drops only after every resume has been called.
    isInRelogin_ = false;
}

void QZReloginMethond::writeLaunchRecord() {
    // The record holds one key whose string ends in YES or NO, following what the sandbox SDK
    // reports. It is written to Documents under kLaunchRecordName.
    const std::string value = veskit::QZSandboxSDK::getPotralLaunchedInfo() ? "launchedforApps.plist文件或设置为YES"
                                                                            : "launchedforApps.plist文件或设置为NO";
    const auto plist = Value::dict({{"launchedforApps", Value(value)}}).toXmlPlist();
    if (!plist || !foundation::files::writeFileAtomic(foundation::sandbox::documents() / kLaunchRecordName, *plist))
        QZLOG("relogin: the launch record could not be written");
}

void QZReloginMethond::eraseDevice(const std::optional<std::string>& timeStamp) {
    // The waiting requests are dropped before the erase, so none of them is ever resumed.
    requestListArray_.clear();
    isInRelogin_ = false;
    QZLogout::sharedInstance()->eraseDevice(timeStamp, QZEraseOptions::relogin());
}

void QZReloginMethond::reloginfailClearMessage() {
    requestListArray_.clear();
    isInRelogin_ = false;
    QZLogout::clearSignedInState();
    foundation::NotificationCenter::defaultCenter().post("tokenInvalid");
}
