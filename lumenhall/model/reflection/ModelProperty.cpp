/*
 * Converts foundation::Value inputs for the generated property setters. Each to* helper maps
 * nothing to the type's empty value (empty text, 0, 0.0, false) and accepts numbers and strings
 * through the Value's own conversions. Any other kind gives nullopt, so the setter leaves the
 * member unchanged. fitsKind checks Value members against their declared kind, and the last two
 * helpers build or flatten nested models.
 */
#include "model/reflection/ModelProperty.h"

#include "model/reflection/ModelClass.h"
#include "model/reflection/ReflectiveObject.h"

namespace reflection_detail {

std::optional<std::string> toText(foundation::Value&& v) {
    if (v.isNil()) return std::string();
    if (v.isString()) return std::move(*const_cast<std::string*>(v.asString()));
    if (v.isNumber()) return v.stringValue();
    return std::nullopt;
}

std::optional<std::int64_t> toInteger(const foundation::Value& v) {
    if (v.isNil()) return 0;
    // Strings are accepted as well as numbers, so a decimal text can set an integer member.
    if (v.isNumber() || v.isString()) return v.checkedIntValue();
    return std::nullopt;
}

std::optional<double> toReal(const foundation::Value& v) {
    if (v.isNil()) return 0.0;
    if (v.isNumber() || v.isString()) return v.doubleValue();
    return std::nullopt;
}

std::optional<bool> toBool(const foundation::Value& v) {
    if (v.isNil()) return false;
    if (v.isNumber() || v.isString()) return v.boolValue();
    return std::nullopt;
}

bool fitsKind(const foundation::Value& v, PropertyType type) {
    // Nothing fits every kind, and Any takes every value; kinds outside the switch, such as Bool
    // or Model, never fit.
    if (v.isNil() || type == PropertyType::Any) return true;
    switch (type) {
    case PropertyType::Number: return v.isNumber();
    case PropertyType::Array: return v.isArray();
    case PropertyType::Dictionary: return v.isDictionary();
    case PropertyType::Text: return v.isString();
    case PropertyType::Data: return v.isData();
    case PropertyType::Date: return v.isDate();
    default: return false;
    }
}

std::shared_ptr<ReflectiveObject> modelFromValue(const ModelClass& cls, const foundation::Value& v) {
    if (!v.isDictionary()) return nullptr;
    auto object = cls.create();
    // A dictionary whose values do not all fit yields null rather than a partly set object.
    if (!object || !object->setValuesForKeysWithDictionary(v)) return nullptr;
    return object;
}

foundation::Value valueFromModel(const ReflectiveObject* object) {
    return object ? object->toDictionary() : foundation::Value();
}

}  // namespace reflection_detail
