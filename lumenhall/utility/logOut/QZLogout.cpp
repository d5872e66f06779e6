#include "utility/logOut/QZLogout.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "library/Rowbase/Rowbase.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/UserDefaults.h"
#include "utility/appGroup/QZAppGroupUtil.h"
#include "utility/device/SSHardwareInfo.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/logOut/QZSessionServices.h"
#include "veskit/QZSandboxSDK.h"

using veskit::QZSandboxSDK;

namespace {

// The bundle identifiers of the current user's installed-application table, in row order.
std::vector<std::string> userTablePackages() {
    std::vector<std::string> packages;
    auto tableName = QZLocalPersistenceUtil::sharedInstance().clientUserFileName();
    if (!tableName || tableName->empty()) return packages;
    auto db = Rowbase::shareDatabase();
    if (!db) return packages;
    for (const auto& row : db->vt_lookupTable(*tableName, QZModelAppCommonInfo::reflection())) {
        const auto* record = dynamic_cast<const QZModelAppCommonInfo*>(row.get());
        packages.push_back(record && record->pkgName ? *record->pkgName : std::string());
    }
    return packages;
}

// Wipes each application's engine data, then, in a second pass, puts each under no-trace.
void clearAndHide(const std::vector<std::string>& bundleIdentifiers) {
    for (const auto& identifier : bundleIdentifiers) QZSandboxSDK::clearQZEData(identifier);
    for (const auto& identifier : bundleIdentifiers) (void)QZSandboxSDK::setNoTraceControlEnable(true, identifier);
}

void dropTable(const std::optional<std::string>& name) {
    if (!name || name->empty()) return;
    if (auto db = Rowbase::shareDatabase()) (void)db->vt_deleteTable(*name);
}

void setErasedMarks() {
    QZAppGroupUtil::setAppLaunchedForPotralWithLowerRYN(false);
    QZLocalPersistenceUtil::sharedInstance().setIsGetThNoteToClearDevice(true);
}

}  // namespace

QZEraseOptions QZEraseOptions::resultCodeHandler() {
    QZEraseOptions options;
    options.marksWithReport = true;
    options.marksAtEnd = false;
    options.logsBeforeClearing = true;
    return options;
}

std::shared_ptr<QZLogout> QZLogout::sharedInstance() { return foundation::SharedInstances::getShared<QZLogout>(); }

std::optional<std::int64_t> QZLogout::timeStampValue(const foundation::Value& timeStamp) {
    if (timeStamp.isInteger()) return timeStamp.intValue();
    const auto* text = timeStamp.asString();
    if (!text || text->empty()) return std::nullopt;
    std::int64_t value = 0;
    const char* begin = text->data();
    const char* end = begin + text->size();
    if (*begin == '+') ++begin;
    auto [last, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || last != end || begin == end) return std::nullopt;
    return value;
}

void QZLogout::requestOfLogout() {
    auto request = QZRequest::requestWithName("logOutRequest");
    if (!request) return;
    request->setHttpBody({});
    request->setDelegate(shared_from_this(), &QZLogout::requestSuccessMS, &QZLogout::requestFailedMS);
    request->start();
}

void QZLogout::requestSuccessMS(QZRequest& request) {
    const auto code = request.resultCode();
    if (!code || *code != 93) return;
    const auto& reply = request.result();
    const auto timeStamp = timeStampValue(reply["timestamp"]);
    if (!timeStamp) {
        QZLOG("logout reply: an erase order without a usable time stamp; not carried out");
        return;
    }
    const auto* token = reply["token"].asString();
    if (token && !token->empty()) QZLocalPersistenceUtil::sharedInstance().setSessionToken(*token);
    eraseDevice(std::to_string(*timeStamp));
}

void QZLogout::requestFailedMS(QZRequest& request) {
    // The body of the logout is empty; it holds no secret.
    QZLOGF("%s %s", foundation::Value(request.httpBody()).toJson().value_or("").c_str(),
           request.error() ? request.error()->description().c_str() : "(null)");
}

void QZLogout::eraseDevice(const std::optional<std::string>& timeStamp, const EraseOptions& options) {
    auto& store = QZLocalPersistenceUtil::sharedInstance();

    // The applications of the user's installed-application table.
    clearAndHide(userTablePackages());

    // The host applications of installed engine extensions.
    std::vector<std::string> hosts;
    for (const auto& record : QZSessionServices::installedEngineHostApplications())
        if (const auto* id = record["bundleID"].asString()) hosts.push_back(*id);
    if (!hosts.empty()) clearAndHide(hosts);

    // The user's tables.
    dropTable(store.userClickedAppListName());
    dropTable(store.clientUserFileName());
    dropTable(store.userAppListName());

    // The settings, down to the kept set.
    if (options.logsBeforeClearing) QZLOG("excuteEraseCallBackRequest");
    QZSessionServices::clearDeviceData();

    // The report to the server.
    requestOfEraseOrDisableDeviceResponse(options.callbackCode, options);

    // The order's time stamp; company, session and server address forgotten.
    if (options.storesTimeStamp && timeStamp && !timeStamp->empty()) store.setEraseTimestamp(*timeStamp);
    store.setLoginCompanyCode(std::nullopt);
    store.setSessionToken(std::nullopt);
    auto defaults = foundation::UserDefaults::standardUserDefaults();
    defaults.removeObjectForKey(QZSettingsKey::IPTextField);
    defaults.synchronize();

    // Back to the login screen.
    foundation::NotificationCenter::defaultCenter().post("logOut");

    // The erase-received mark and the launched-for-portal flag.
    if (options.marksAtEnd) setErasedMarks();
}

void QZLogout::requestOfEraseOrDisableDeviceResponse(std::int32_t callbackCode, const EraseOptions& options) {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    if (options.reportSavesEraseToken) {
        const std::string token = store.sessionToken();
        store.setDeviceEraseToken(token.empty() ? std::nullopt : std::optional<std::string>(token));
    }

    foundation::Value::Dictionary body{
        {"callbackCode", foundation::Value(std::to_string(callbackCode))},
        {"deviceName", foundation::Value(SSHardwareInfo::systemDeviceTypeFormatted(true))},
        {"clientIP", foundation::Value(QZSessionServices::ipAddressForReport())},
    };
    if (auto request = QZRequest::requestWithName("requestEraseOrDisableDeviceResponse")) {
        request->setHttpBody(body);
        request->setIsdeviceToken(true);
        std::weak_ptr<QZLogout> weak = weak_from_this();
        request->setDelegate(std::weak_ptr<void>(weak));
        auto finished = options.reportFinished;
        request->setDidFinishSelector([weak, finished](QZRequest& r) {
            if (auto self = weak.lock()) self->requestSucceedMethond(r);
            if (finished) finished(true);
        });
        request->setDidFailSelector([weak, finished](QZRequest& r) {
            if (auto self = weak.lock()) self->requestFail(r);
            if (finished) finished(false);
        });
        request->start();
    }
    if (options.marksWithReport) {
        QZLOG("excuteEraseCallBackRequest123");
        setErasedMarks();
    }
    // The body holds the callback code, the device model and the address only.
    QZLOGF("%s", foundation::Value(body).toJson().value_or("").c_str());
}

void QZLogout::requestSucceedMethond(QZRequest& request) {
    QZLOGF("eraseDevice----%s", request.result().toJson().value_or("(null)").c_str());
}

void QZLogout::requestFail(QZRequest& request) {
    QZLOGF("eraseFail-----%s, %s", foundation::Value(request.httpBody()).toJson().value_or("").c_str(),
           request.error() ? request.error()->description().c_str() : "(null)");
}
