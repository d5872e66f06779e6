#include "utility/network/QZRequestList.h"

#include "common/QZBundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/SharedInstances.h"
#include "utility/log/LogHelper.h"

QZRequestList::QZRequestList() {
    auto path = QZBundle::pathForPortalResource("RequestList", "plist");
    auto bytes = path ? foundation::files::readFile(*path) : std::nullopt;
    auto list = bytes ? foundation::Value::fromPlist(*bytes) : std::nullopt;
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
