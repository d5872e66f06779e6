#include "utility/notificationManager/QZHandleNotification.h"

#include <algorithm>
#include <chrono>

#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/SharedInstances.h"
#include "utility/appGroup/QZAppGroupUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/mqtt/QZPushCommandSupport.h"
#include "utility/uuid/QZGlobalValue.h"
#include "veskit/QZSandboxSDK.h"

std::shared_ptr<QZHandleNotification> QZHandleNotification::sharedInstance() {
    return foundation::SharedInstances::getShared<QZHandleNotification>();
}

void QZHandleNotification::handleNotification(const std::optional<std::string>&, const foundation::Value& userInfo) {
    if (!userInfo.isDictionary()) {
        QZLOG("push command: user information is not a dictionary");
        return;
    }
    std::optional<foundation::Value> commands;
    if (const auto* text = userInfo["commands"].asString()) {
        std::string json = *text;
        std::replace(json.begin(), json.end(), '\'', '"');
        commands = foundation::Value::fromJson(json);
    }
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    if (userInfo.has("token")) {
        const auto& token = userInfo["token"];
        store.setDeviceEraseToken(token.isNil() ? std::nullopt : std::optional<std::string>(token.stringValue()));
    }
    if (!commands || !commands->isDictionary()) {
        if (userInfo.has("commands")) QZLOGF("push command: commands of %zu characters are not a JSON object",
                                             userInfo["commands"].stringValue().size());
        return;
    }
    auto& services = QZPushCommandServices::shared();
    if (store.clientPassword()) {
        const auto installed = [&services](const std::string& name) {
            return services.applicationIsInstalled && services.applicationIsInstalled(name);
        };
        const auto& policyUpdate = (*commands)["policyUpdate"];
        if (qzpush::nonEmptyArray(policyUpdate)) {
            auto names = qzpush::installedUserPackages(qzpush::packageNames(policyUpdate), installed);
            if (!names.empty() && services.requestTheChangeOfAppInServer) services.requestTheChangeOfAppInServer(names);
        }
        if (qzpush::nonEmptyArray((*commands)["resourceUpdate"]) && services.requestSkinResource)
            services.requestSkinResource();
        const auto& appUpdate = (*commands)["appUpdate"];
        if (qzpush::nonEmptyArray(appUpdate)) {
            auto names = qzpush::installedUserPackages(qzpush::packageNames(appUpdate), installed);
            if (!names.empty() && services.requestTheChangeOfAppInServer) services.requestTheChangeOfAppInServer(names);
        }
    }
    const auto& deviceUpdate = (*commands)["deviceUpdate"];
    if (qzpush::nonEmptyArray(deviceUpdate)) resetDeviceInfo(deviceUpdate);
}

void QZHandleNotification::resetDeviceInfo(const foundation::Value& deviceUpdate) {
    const auto* list = deviceUpdate.asArray();
    if (!list) return;
    const std::string device = QZGlobalValue::uuid();
    if (device.empty()) {
        QZLOG("push command: device commands ignored: no device identifier");
        return;
    }
    for (const auto& entry : *list) {
        const auto* word = entry[device].asString();
        if (!word) continue;
        if (*word == "deviceErase") {
            eraseDevice();
            return;
        }
        if (*word == "deviceDisable") {
            disableDevice();
            return;
        }
    }
}

void QZHandleNotification::eraseDevice() {
    auto& services = QZPushCommandServices::shared();
    const auto packages = qzpush::userTablePackageNames();
    for (const auto& name : packages)
        if (services.clearQZEData) services.clearQZEData(name);
    for (const auto& name : packages) veskit::QZSandboxSDK::setNoTraceControlEnable(true, name);
    qzpush::dropUserTables();
    requestOfEraseOrDisableDeviceResponse(1);
    dispatch::mainloop::after(std::chrono::milliseconds(500), [] {
        auto& services = QZPushCommandServices::shared();
        if (services.clearDeviceData) services.clearDeviceData();
    });
}

void QZHandleNotification::disableDevice() {
    QZAppGroupUtil::setAppLaunchedForPotralWithLowerRYN(false);
    QZLocalPersistenceUtil::sharedInstance().setAppStatus(1);
    qzpush::showDeviceStateAlert();
}

void QZHandleNotification::requestOfEraseOrDisableDeviceResponse(std::int32_t callbackCode) {
    auto self = shared_from_this();
    qzpush::sendDeviceReport(callbackCode, [&self](QZRequest& request) {
        request.setDelegate(self, &QZHandleNotification::requestSucceedMethond, &QZHandleNotification::requestFail);
    });
}
