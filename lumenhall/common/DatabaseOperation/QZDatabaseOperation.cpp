#include "common/DatabaseOperation/QZDatabaseOperation.h"

#include <system_error>

#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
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

bool QZDatabaseOperation::isAppIsInstalledBothInIOS11AndLowerWith(const std::string& bundleIdentifier) {
    if (!foundation::files::isSinglePathComponent(bundleIdentifier)) return false;
    std::error_code ec;
    return std::filesystem::is_directory(foundation::sandbox::applications() / bundleIdentifier, ec);
}
