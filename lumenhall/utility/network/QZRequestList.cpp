#include "utility/network/QZRequestList.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/SharedInstances.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"

namespace {

constexpr const char* kResourceBundle = "QZPortalRelevanceSDKResources.bundle";

}  // namespace

QZRequestList::QZRequestList() {
    const bool embedded = QZLocalPersistenceUtil::boolForKey(QZSettingsKey::PortalIsFramework);
    auto list = foundation::bundle::plistResource("RequestList", embedded ? kResourceBundle : "");
    if (!list || !list->isDictionary()) {
        QZLOGF("RequestList: resource %s", list ? "is not a dictionary" : "missing or unreadable");
        return;
    }
    for (const auto& [name, className] : *list->asDict()) {
        if (className.isString()) entries_.emplace(name, className);
    }
}

QZRequestList& QZRequestList::sharedInstance() { return foundation::SharedInstances::get<QZRequestList>(); }

std::optional<std::string> QZRequestList::classNameForRequest(std::string_view requestName) const {
    auto it = entries_.find(requestName);
    if (it == entries_.end()) return std::nullopt;
    return *it->second.asString();
}
