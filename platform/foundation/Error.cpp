/*
 * Builds errors and renders them as text. A string under the description key in userInfo replaces
 * the generic message.
 */
#include "platform/foundation/Error.h"

namespace foundation {

std::shared_ptr<Error> Error::make(std::string domain, std::int64_t code, std::string description) {
    Value::Dictionary info;
    // An empty description adds no key, so localizedDescription() falls back to the generic text
    // naming the domain and code.
    if (!description.empty()) info.emplace(kLocalizedDescriptionKey, Value(std::move(description)));
    return std::make_shared<Error>(std::move(domain), code, std::move(info));
}

std::string Error::localizedDescription() const {
    auto it = userInfo_.find(kLocalizedDescriptionKey);
    if (it != userInfo_.end() && it->second.isString()) return *it->second.asString();
    return "The operation couldn't be completed. (" + domain_ + " error " + std::to_string(code_) + ".)";
}

std::string Error::description() const {
    return "Error Domain=" + domain_ + " Code=" + std::to_string(code_) + " \"" + localizedDescription() + "\"";
}

}  // namespace foundation
