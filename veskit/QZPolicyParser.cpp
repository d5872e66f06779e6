#include "veskit/QZPolicyParser.h"

#include "platform/foundation/Value.h"

namespace veskit {

std::vector<std::string> QZPolicyParser::appIdsWithPolicy(const std::string& policy) {
    std::vector<std::string> ids;
    auto document = foundation::Value::fromJson(policy);
    if (!document) return ids;
    const foundation::Value& app = (*document)["content"]["app"];
    auto take = [&ids](const foundation::Value& entry) {
        if (const std::string* pkg = entry["pkg"].asString()) ids.push_back(*pkg);
    };
    if (app.isDictionary()) {
        take(app);
    } else if (const foundation::Value::Array* apps = app.asArray()) {
        for (const auto& entry : *apps) take(entry);
    }
    return ids;
}

}  // namespace veskit
