/*
 * Decides which form a decoded policy has and keeps either the raw permission object or the parsed
 * control config. section() turns each missing or non-object level into an empty Value, so the
 * chained lookups in on and value reach a key that reads as off.
 */
#include "model/policy/QZPolicyReading.h"

#include "model/policy/QZAppPermissionDocument.h"
#include "model/policy/QZPolicyModels.h"

using foundation::Value;

QZPolicyReading QZPolicyReading::read(const Value& policy) {
    QZPolicyReading reading;
    if (!policy.isDictionary()) return reading;
    if (policy.has("content")) {
        reading.isDocument_ = true;
        reading.permission_ = section(section(policy, "content"), "permission");
        return reading;
    }
    if (!policy.has("config")) return reading;
    std::string error;
    // Any error text discards the model even when one was returned, leaving config_ null.
    auto control = QZModel::modelWithDictionary<QZModelPolicyControl>(policy, &error);
    if (control && error.empty()) reading.config_ = control->config;
    return reading;
}

bool QZPolicyReading::on(std::string_view name, std::string_view key) const {
    return isOn(section(permission_, name)[key]);
}

std::int64_t QZPolicyReading::value(std::string_view name, std::string_view inner, std::string_view key) const {
    return QZAppPermissionDocument::intValue(section(section(permission_, name), inner)[key]);
}

Value QZPolicyReading::section(const Value& parent, std::string_view key) {
    const Value& value = parent[key];
    return value.isDictionary() ? value : Value();
}

// A ctl of 2 or "2" gives true; "1" gives false.
bool QZPolicyReading::isOn(const Value& value) { return QZAppPermissionDocument::intValue(value) == 2; }

bool QZPolicyReading::isOn(const std::optional<std::string>& value) { return value && isOn(Value(*value)); }
