#include "common/DatabaseOperation/QZDatabaseOperation.h"

#include "platform/foundation/SharedInstances.h"
#include "utility/log/LogHelper.h"

QZDatabaseOperation& QZDatabaseOperation::sharedInstance() {
    return foundation::SharedInstances::get<QZDatabaseOperation>();
}

foundation::Value QZDatabaseOperation::dealWithPolicyString(const std::optional<std::string>& policy) {
    if (!policy || policy->empty()) {
        QZLOG("解析失败：策略为空/nil");
        return {};
    }
    auto parsed = foundation::Value::fromJson(*policy);
    if (!parsed) {
        QZLOGF("json解析失败：%s", "the text is not valid JSON");
        return {};
    }
    return *parsed;
}
