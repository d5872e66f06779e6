/*
 * Builds the push-server request and the server log-out request from values in the local
 * persistence store, and logs how the push log-off ended.
 */
#include "utility/logOut/QZLogOffRequests.h"

#include "utility/LoginMethond/QZLoginMethond.h"
#include "utility/device/SSHardwareInfo.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/settings/QZKeySettings.h"

namespace qzlogoff {

using foundation::Value;

std::shared_ptr<QZRequest> pushServerRequest(const std::string& name) {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    const auto userName = store.clientUserName();
    const auto pushToken = store.pushToken();
    const auto voipToken = store.voipToken();
    // Checks the login name, then the push token, then the VoIP token, and reports only the first
    // one missing; an empty text counts as missing.
    const char* missing = !userName || userName->empty()     ? "username"
                          : !pushToken || pushToken->empty() ? "token"
                          : !voipToken || voipToken->empty() ? "voiptoken"
                                                             : nullptr;
    if (missing) {
        QZLOGF("logInfo:exception---%s: no %s", name.c_str(), missing);
        return nullptr;
    }
    // A name the request list lacks gives a null request, which is logged and returned as nothing.
    auto request = QZRequest::requestWithName(name);
    if (!request) {
        QZLOGF("logInfo:exception---no request %s", name.c_str());
        return nullptr;
    }
    request->setHttpBody({
        {"serial", Value(QZKeySettings::text("PushSerial"))},
        {"username", Value(*userName)},
        {"serverType", Value("portal")},
        {"token", Value(*pushToken)},
        {"voiptoken", Value(*voipToken)},
        {"deviceType", Value("iOS")},
        {"deviceModel", Value(SSHardwareInfo::systemDeviceTypeFormatted(true))},
    });
    request->setIsPush(true);
    return request;
}

std::shared_ptr<QZRequest> serverLogOutRequest() {
    auto request = QZRequest::requestWithName("logOutRequest");
    if (!request) {
        QZLOG("logInfo:exception---no request logOutRequest");
        return nullptr;
    }
    request->setHttpBody(Value::Dictionary{});
    return request;
}

void logPushLogOffReply(const QZRequest& request) {
    // The reply passes through redactedForLog before it is logged.
    QZLOGF("logInfo:%s", QZLoginMethond::redactedForLog(request.result()).c_str());
}

void logPushLogOffFailure(const QZRequest& request) {
    // Without an error, the text "(null)" is logged.
    QZLOGF("logInfo:%s", request.error() ? request.error()->description().c_str() : "(null)");
}

}  // namespace qzlogoff
