#include "utility/uuid/QZGlobalValue.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/SharedInstances.h"
#include "utility/uuid/UUID.h"

QZGlobalValue& QZGlobalValue::sharedInstance() { return foundation::SharedInstances::get<QZGlobalValue>(); }

std::string QZGlobalValue::uuid() { return sharedInstance().getUuid(); }

std::string QZGlobalValue::appVersion() { return sharedInstance().getAppVersion(); }

std::string QZGlobalValue::getUuid() {
    std::lock_guard lock(mutex_);
    if (uuid_.empty()) uuid_ = UUID::uuid();
    return uuid_;
}

std::string QZGlobalValue::getAppVersion() {
    std::lock_guard lock(mutex_);
    if (appVersion_.empty()) appVersion_ = foundation::bundle::infoValue("CFBundleShortVersionString").stringValue();
    return appVersion_;
}

void QZGlobalValue::setUuid(const std::string& uuid) {
    std::lock_guard lock(mutex_);
    uuid_ = uuid;
}

void QZGlobalValue::setAppVersion(const std::string& appVersion) {
    std::lock_guard lock(mutex_);
    appVersion_ = appVersion;
}
