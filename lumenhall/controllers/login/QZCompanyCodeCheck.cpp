#include "controllers/login/QZCompanyCodeCheck.h"

#include <algorithm>

#include "model/reply/QZReplyModels.h"
#include "utility/network/QZRequestEndpoints.h"
#include "utility/settings/QZKeySettings.h"

namespace qzcompanycheck {

using foundation::Value;

std::string withoutBlanks(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

Value::Dictionary body(const std::string& orgCode) {
    return {{"orgCode", Value(orgCode)},
            {"secret", Value(QZKeySettings::text(QZEndpointKeys::directorySecret))},
            {"key", Value(QZKeySettings::text(QZEndpointKeys::directoryKey))}};
}

std::shared_ptr<QZModelURLCloud> directoryRecord(const Value& reply, std::string* error) {
    auto model = QZModel::modelWithDictionary<QZModelURLCloud>(reply, error);
    if (!model) return nullptr;
    // The address and the code must be texts when they are there at all.
    for (const char* key : {"serverUrl", "orgCode"}) {
        const Value& v = reply[key];
        if (!v.isNothing() && !v.isNull() && !v.isString()) {
            if (error) *error = std::string(key) + " is not text";
            return nullptr;
        }
    }
    return model;
}

}  // namespace qzcompanycheck
