/*
 * Runs the log-out request and the device erase. An erase is a list of QZEraseStep values in a
 * QZEraseOptions. eraseDevice runs these steps in order through runStep, runs delayedSteps on the
 * main loop after options.delay, and calls finished once at the end. The presets choose the steps,
 * the callback code sent in the report and how the report's reply is logged. A logout reply with
 * the erase result code starts an erase with the logout preset.
 */
#include "utility/logOut/QZLogout.h"

#include "library/Rowbase/Rowbase.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/UserDefaults.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "common/QZAppStatus.h"
#include "common/QZResultCode.h"
#include "utility/appGroup/QZAppGroupUtil.h"
#include "utility/device/SSHardwareInfo.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/logOut/QZEraseTimeStamp.h"
#include "utility/logOut/QZSessionServices.h"
#include "veskit/QZSandboxSDK.h"

using veskit::QZSandboxSDK;

namespace {

using Step = QZEraseStep;

// The bundle identifiers of the current user's installed-application table, in row order.
std::vector<std::string> userTablePackages() {
    std::vector<std::string> packages;
    auto tableName = QZLocalPersistenceUtil::sharedInstance().clientUserFileName();
    if (!tableName || tableName->empty()) return packages;
    auto db = Rowbase::shareDatabase();
    if (!db) return packages;
    for (const auto& row : db->vt_lookupTable(*tableName, QZModelAppCommonInfo::reflection())) {
        const auto* record = dynamic_cast<const QZModelAppCommonInfo*>(row.get());
        // A row that is not a QZModelAppCommonInfo, or has no package name, adds an empty
        // identifier, so the list keeps one entry per row.
        packages.push_back(record && record->pkgName ? *record->pkgName : std::string());
    }
    return packages;
}

// Wipes each application's engine data, then, in a second pass, puts each under no-trace.
void clearAndHide(const std::vector<std::string>& bundleIdentifiers) {
    // Every application's data is cleared before any application is put under no-trace; the
    // no-trace results are ignored.
    for (const auto& identifier : bundleIdentifiers) QZSandboxSDK::clearQZEData(identifier);
    for (const auto& identifier : bundleIdentifiers) (void)QZSandboxSDK::setNoTraceControlEnable(true, identifier);
}

void dropTable(const std::optional<std::string>& name) {
    // A missing or empty table name, or no shared database, drops nothing; the delete result is
    // ignored.
    if (!name || name->empty()) return;
    if (auto db = Rowbase::shareDatabase()) (void)db->vt_deleteTable(*name);
}

std::string describeError(QZRequest& request) {
    return request.error() ? request.error()->description() : std::string("(null)");
}

// The report's body holds no secret: the callback code, the device model and the address.
std::string bodyText(QZRequest& request) { return foundation::Value(request.httpBody()).toJson().value_or(""); }

}  // namespace

const char* QZEraseStepName(QZEraseStep step) {
    switch (step) {
        case Step::ClearUserApplications: return "clearUserApplications";
        case Step::ClearEngineHosts: return "clearEngineHosts";
        case Step::DropUserTables: return "dropUserTables";
        case Step::ClearDeviceData: return "clearDeviceData";
        case Step::Report: return "report";
        case Step::StoreEraseTimestamp: return "storeEraseTimestamp";
        case Step::ForgetCompanySessionAddress: return "forgetCompanySessionAddress";
        case Step::PostLogOut: return "postLogOut";
        case Step::ClearLaunchedForPortal: return "clearLaunchedForPortal";
        case Step::MarkEraseReceived: return "markEraseReceived";
        case Step::ResetPushSequenceNo: return "resetPushSequenceNo";
    }
    // Reached only for a value outside the enumerators the switch handles.
    return "unknown";
}

// ---- presets

QZEraseOptions QZEraseOptions::logout() { return {}; }

QZEraseOptions QZEraseOptions::resultCodeHandler() {
    QZEraseOptions options;
    // Unlike the other presets, this one marks the erase received and clears the portal launch
    // flag before storing the time stamp, and it logs report progress.
    options.steps = {Step::ClearUserApplications, Step::ClearEngineHosts,       Step::DropUserTables,
                     Step::ClearDeviceData,       Step::Report,                 Step::MarkEraseReceived,
                     Step::ClearLaunchedForPortal, Step::StoreEraseTimestamp,   Step::ForgetCompanySessionAddress,
                     Step::PostLogOut};
    options.logsReportProgress = true;
    return options;
}

namespace {

// Steps 1 to 12 of the full sequence.
std::vector<Step> throughLogOut() {
    return {Step::ClearUserApplications, Step::ClearEngineHosts, Step::DropUserTables,
            Step::ClearDeviceData,       Step::Report,           Step::StoreEraseTimestamp,
            Step::ForgetCompanySessionAddress, Step::PostLogOut};
}

}  // namespace

QZEraseOptions QZEraseOptions::signInForCaller() {
    QZEraseOptions options;
    options.steps = throughLogOut();
    // The login screen and re-login use this same preset: the report saves no erase token, and its
    // reply is logged in full.
    options.reportSavesEraseToken = false;
    options.reportLog = QZEraseReportLog::LoginReply;
    return options;
}

QZEraseOptions QZEraseOptions::loginScreen() { return signInForCaller(); }

QZEraseOptions QZEraseOptions::relogin() { return signInForCaller(); }

QZEraseOptions QZEraseOptions::pushHandler(std::int32_t callbackCode) {
    QZEraseOptions options;
    // No time stamp is stored here; the push sequence number goes back to "0" after "logOut" is
    // posted.
    options.steps = {Step::ClearUserApplications, Step::ClearEngineHosts, Step::DropUserTables,
                     Step::ClearDeviceData,       Step::Report,           Step::ForgetCompanySessionAddress,
                     Step::PostLogOut,            Step::ResetPushSequenceNo, Step::MarkEraseReceived};
    options.callbackCode = callbackCode;
    options.reportSavesEraseToken = false;
    options.reportLog = QZEraseReportLog::Short;
    return options;
}

QZEraseOptions QZEraseOptions::pushCommand() {
    QZEraseOptions options;
    options.steps = {Step::ClearUserApplications, Step::DropUserTables, Step::Report};
    // Device data is cleared only after options.delay, once the report has been started; the
    // report carries callback code 1.
    options.delayedSteps = {Step::ClearDeviceData};
    options.callbackCode = 1;
    options.reportSavesEraseToken = false;
    options.reportLog = QZEraseReportLog::None;
    return options;
}

QZEraseOptions QZEraseOptions::mqttClient() {
    QZEraseOptions options;
    options.steps = {Step::ClearUserApplications, Step::DropUserTables, Step::Report, Step::MarkEraseReceived};
    // MarkEraseReceived is in both lists, so it runs at once and again after the delay, setting
    // the same flag to true.
    options.delayedSteps = {Step::ClearDeviceData, Step::StoreEraseTimestamp, Step::MarkEraseReceived};
    options.reportSavesEraseToken = false;
    options.reportLog = QZEraseReportLog::None;
    return options;
}

QZEraseOptions QZEraseOptions::alternativeLoginScreen() {
    QZEraseOptions options;
    options.steps = {Step::ClearUserApplications, Step::ClearEngineHosts, Step::DropUserTables, Step::Report};
    // Engine hosts are cleared but nothing posts "logOut"; device data and the time stamp wait for
    // the delay.
    options.delayedSteps = {Step::ClearDeviceData, Step::StoreEraseTimestamp};
    options.reportSavesEraseToken = false;
    options.reportLog = QZEraseReportLog::LoginReply;
    return options;
}

// ---- the service

std::shared_ptr<QZLogout> QZLogout::sharedInstance() { return foundation::SharedInstances::getShared<QZLogout>(); }

void QZLogout::requestOfLogout() {
    // A missing request name makes this return without sending anything.
    auto request = QZRequest::requestWithName("logOutRequest");
    if (!request) return;
    request->setHttpBody({});
    // shared_from_this needs this service to be owned by a shared_ptr, as sharedInstance provides.
    request->setDelegate(shared_from_this(), &QZLogout::requestSuccessMS, &QZLogout::requestFailedMS);
    request->start();
}

void QZLogout::clearSignedInState() {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // The portal launch flag and the erase data are cleared first; after the token and password
    // are removed, the last-login name and id are copied from the store's current values.
    QZAppGroupUtil::setAppLaunchedForPotralWithLowerRYN(false);
    QZLocalPersistenceUtil::handleEraseData();
    QZAppStatusStore::set(QZAppStatus::Login);
    store.setSessionToken(std::nullopt);
    store.setClientPassword(std::nullopt);
    store.setUserNameLogInLastTime(store.clientUserName());
    store.setUserIdLogInLastTime(store.clientUserId());
}

void QZLogout::requestSuccessMS(QZRequest& request) {
    const auto code = request.resultCode();
    // Only a reply with the erase-ordered result code does anything; other codes are ignored.
    if (!code || *code != QZResultCode::EraseOrdered) return;
    const auto& reply = request.result();
    // The order is carried out whatever its time stamp; only a usable one is
    // stored as the erase time stamp.
    std::optional<std::string> timeStamp;
    // Turning the parsed value back into text normalises it: the text "+0042" is stored as "42".
    if (const auto value = QZEraseTimeStamp::value(reply["timestamp"]))
        timeStamp = std::to_string(*value);
    else
        QZLOG("logout reply: the erase order has no usable time stamp; none will be stored");
    const auto* token = reply["token"].asString();
    // A non-empty reply token is stored before the erase, so the steps run with it.
    if (token && !token->empty()) QZLocalPersistenceUtil::sharedInstance().setSessionToken(*token);
    eraseDevice(timeStamp, EraseOptions::logout());
}

void QZLogout::requestFailedMS(QZRequest& request) {
    // The body of the logout is empty; it holds no secret.
    QZLOGF("%s %s", bodyText(request).c_str(), describeError(request).c_str());
}

void QZLogout::eraseDevice(const std::optional<std::string>& timeStamp, const EraseOptions& options) {
    // Steps run one after another on the calling thread; a step does not wait for the requests it
    // starts.
    for (const auto step : options.steps) runStep(step, timeStamp, options);
    if (options.delayedSteps.empty()) {
        if (options.finished) options.finished();
        return;
    }
    // The lambda keeps copies of the stamp and the options; if the service is gone when it fires,
    // the shared instance runs the delayed steps.
    dispatch::mainloop::after(options.delay, [weak = weak_from_this(), timeStamp, options] {
        auto self = weak.lock();
        if (!self) self = sharedInstance();
        for (const auto step : options.delayedSteps) self->runStep(step, timeStamp, options);
        if (options.finished) options.finished();
    });
}

void QZLogout::runStep(QZEraseStep step, const std::optional<std::string>& timeStamp, const EraseOptions& options) {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // Each step's name is logged before it runs, so the log shows how far an erase got.
    QZLOGF("erase step: %s", QZEraseStepName(step));
    switch (step) {
        case Step::ClearUserApplications:
            clearAndHide(userTablePackages());
            return;
        case Step::ClearEngineHosts: {
            std::vector<std::string> hosts;
            // Records without a text bundleID are skipped, and an empty list makes no call.
            for (const auto& record : QZDatabaseOperation::sharedInstance().iOS12AllInstalledApplicationMethond())
                if (const auto* id = record["bundleID"].asString()) hosts.push_back(*id);
            if (!hosts.empty()) clearAndHide(hosts);
            return;
        }
        case Step::DropUserTables:
            dropTable(store.userClickedAppListName());
            dropTable(store.clientUserFileName());
            dropTable(store.userAppListName());
            return;
        case Step::ClearDeviceData:
            if (options.logsReportProgress) QZLOG("excuteEraseCallBackRequest");
            QZSessionServices::clearDeviceData();
            return;
        case Step::Report:
            requestOfEraseOrDisableDeviceResponse(options.callbackCode, options);
            return;
        case Step::StoreEraseTimestamp:
            // The order's stamp, written as plain decimal text; without a
            // usable one no erase time stamp is left stored.
            if (const auto value = QZEraseTimeStamp::value(timeStamp)) {
                store.setEraseTimestamp(std::to_string(*value));
            } else {
                // A missing stamp clears the stored one without logging; only a present but
                // unusable stamp is logged.
                if (timeStamp) QZLOG("eraseDevice: the order's time stamp is not a number; no erase time stamp stored");
                store.setEraseTimestamp(std::nullopt);
            }
            return;
        case Step::ForgetCompanySessionAddress: {
            store.setLoginCompanyCode(std::nullopt);
            store.setSessionToken(std::nullopt);
            auto defaults = foundation::UserDefaults::standardUserDefaults();
            defaults.removeObjectForKey(QZSettingsKey::IPTextField);
            (void)defaults.synchronize();  // a failed write is logged and stays pending for the next one
            return;
        }
        case Step::PostLogOut:
            foundation::NotificationCenter::defaultCenter().post("logOut");
            return;
        case Step::ClearLaunchedForPortal:
            QZAppGroupUtil::setAppLaunchedForPotralWithLowerRYN(false);
            return;
        case Step::MarkEraseReceived:
            store.setIsGetThNoteToClearDevice(true);
            return;
        case Step::ResetPushSequenceNo:
            store.setPushSequenceNo(std::string("0"));
            return;
    }
}

void QZLogout::requestOfEraseOrDisableDeviceResponse(std::int32_t callbackCode, const EraseOptions& options) {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    if (options.reportSavesEraseToken) {
        const std::string token = store.sessionToken();
        // The session token is saved as the device erase token before the report is sent; an empty
        // token clears the stored one.
        store.setDeviceEraseToken(token.empty() ? std::nullopt : std::optional<std::string>(token));
    }

    // callbackCode is sent as decimal text, for example 1 as "1".
    foundation::Value::Dictionary body{
        {"callbackCode", foundation::Value(std::to_string(callbackCode))},
        {"deviceName", foundation::Value(SSHardwareInfo::systemDeviceTypeFormatted(true))},
        {"clientIP", foundation::Value(QZSessionServices::ipAddressForReport())},
    };
    if (auto request = QZRequest::requestWithName("requestEraseOrDisableDeviceResponse")) {
        request->setHttpBody(body);
        request->setIsdeviceToken(true);
        std::weak_ptr<QZLogout> weak = weak_from_this();
        // The delegate is only a weak reference; the two lambdas below do the work.
        request->setDelegate(std::weak_ptr<void>(weak));
        const auto log = options.reportLog;
        // The log mode and reportFinished are copied so the callbacks do not depend on options
        // outliving this call.
        auto finished = options.reportFinished;
        request->setDidFinishSelector([weak, log, finished](QZRequest& r) {
            switch (log) {
                case QZEraseReportLog::Logout:
                    // In the Logout mode the reply is logged through the service only while the
                    // service still exists.
                    if (auto self = weak.lock()) self->requestSucceedMethond(r);
                    break;
                case QZEraseReportLog::LoginReply:
                    QZLOGF("eraseReportSuccess------%s", r.result().toJson().value_or("(null)").c_str());
                    break;
                case QZEraseReportLog::Short: QZLOG("Success"); break;
                case QZEraseReportLog::None: break;
            }
            // reportFinished gets true here and false on failure; when no request can be made, it
            // is not called at all.
            if (finished) finished(true);
        });
        request->setDidFailSelector([weak, log, finished](QZRequest& r) {
            switch (log) {
                case QZEraseReportLog::Logout:
                    if (auto self = weak.lock()) self->requestFail(r);
                    break;
                case QZEraseReportLog::LoginReply:
                    QZLOGF("eraseReportFail------%s, %s", bodyText(r).c_str(), describeError(r).c_str());
                    break;
                case QZEraseReportLog::Short: QZLOG("Fail"); break;
                case QZEraseReportLog::None: break;
            }
            if (finished) finished(false);
        });
        request->start();
    } else {
        QZLOG("eraseDevice: the erase report could not be made");
    }
    // This line and the body log below run whether or not a request was made.
    if (options.logsReportProgress) QZLOG("excuteEraseCallBackRequest123");
    // The body holds the callback code, the device model and the address only.
    QZLOGF("%s", foundation::Value(body).toJson().value_or("").c_str());
}

void QZLogout::requestSucceedMethond(QZRequest& request) {
    // A result that cannot be serialised is logged as "(null)".
    QZLOGF("eraseDevice----%s", request.result().toJson().value_or("(null)").c_str());
}

void QZLogout::requestFail(QZRequest& request) {
    QZLOGF("eraseFail-----%s, %s", bodyText(request).c_str(), describeError(request).c_str());
}
