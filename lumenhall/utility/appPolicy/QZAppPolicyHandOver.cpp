#include "utility/appPolicy/QZAppPolicyHandOver.h"

#include <algorithm>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/foundation/Value.h"
#include "utility/log/LogHelper.h"
#include "veskit/QZSandboxSDK.h"

namespace qzpolicy {

std::string policyForFramework(const std::string& text) {
    if (foundation::Value::fromJson(text)) return text;
    std::string stripped = text;
    stripped.erase(std::remove(stripped.begin(), stripped.end(), '\\'), stripped.end());
    return stripped;
}

bool handPolicyToFramework(const std::string& text) {
    const std::string handed = policyForFramework(text);
    if (handed.empty()) return true;
    if (veskit::QZSandboxSDK::updatePolicy(handed)) return true;
    QZLOGF("logInfo:the framework did not take a policy of %zu bytes", handed.size());
    return false;
}

std::optional<std::string> policyTextOfRecord(const QZModelAppCommonInfo& record, bool isCommonUser) {
    return QZDatabaseOperation::sharedInstance().dealWithPolicyString(foundation::Value(), record.appPolicyConfig,
                                                                      record.global, isCommonUser);
}

}  // namespace qzpolicy
