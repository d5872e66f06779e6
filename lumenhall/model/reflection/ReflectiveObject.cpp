/*
 * Resolves each key through the object's class description, nearest declaration first, and calls
 * that property's getter or setter.
 */
#include "model/reflection/ReflectiveObject.h"

#include "model/reflection/ModelClass.h"

foundation::Value ReflectiveObject::valueForKey(std::string_view key) const {
    const auto* p = modelClass().property(key);
    return p ? p->get(*this) : foundation::Value();
}

bool ReflectiveObject::setValueForKey(foundation::Value value, std::string_view key) {
    const auto* p = modelClass().property(key);
    return p && p->set(*this, std::move(value));
}

bool ReflectiveObject::setValuesForKeysWithDictionary(const foundation::Value& dictionary) {
    const auto* entries = dictionary.asDict();
    if (!entries) return false;
    bool allFit = true;
    for (const auto& [key, value] : *entries) {
        const auto* p = modelClass().property(key);
        // Unknown keys are skipped without affecting the result; a failed set clears allFit but
        // the loop goes on, so later keys are still set.
        if (p && !p->set(*this, value)) allFit = false;
    }
    return allFit;
}

foundation::Value ReflectiveObject::toDictionary() const {
    foundation::Value::Dictionary out;
    for (const auto* p : modelClass().allProperties()) {
        auto v = p->get(*this);
        if (!v.isNothing()) out.emplace(p->name, std::move(v));
    }
    return foundation::Value(std::move(out));
}
