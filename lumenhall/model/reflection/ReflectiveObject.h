#pragma once

// The common base of model classes whose properties are reached by name: the
// rows of the database layer and the server models. A subclass declares its
// properties once in a ModelClass (see ModelClass.h) and answers it from
// modelClass(); the members below then work for every declared property,
// inherited ones included.
//
// An object is not safe to change from two threads at once; read-only use
// from several threads is fine.

#include <string_view>

#include "platform/foundation/Value.h"

class ModelClass;

class ReflectiveObject {
public:
    virtual ~ReflectiveObject() = default;

    // The description of the object's own (most derived) class.
    virtual const ModelClass& modelClass() const = 0;

    // The value of the property `key`; nothing when the class has no such
    // property or its value is none.
    foundation::Value valueForKey(std::string_view key) const;
    // Sets the property `key`, converting the value to the property's type
    // (a number to text, a decimal text to a number, and so on). False, and
    // the property unchanged, when there is no such property or the value
    // cannot be converted.
    bool setValueForKey(foundation::Value value, std::string_view key);
    // Sets every key of `dictionary` that names a property; other keys are
    // ignored. False when `dictionary` is no dictionary or a value did not fit
    // its property (the values that fit are set all the same).
    bool setValuesForKeysWithDictionary(const foundation::Value& dictionary);
    // A dictionary of every property whose value is not none; nested models
    // become dictionaries.
    foundation::Value toDictionary() const;

protected:
    ReflectiveObject() = default;
    ReflectiveObject(const ReflectiveObject&) = default;
    ReflectiveObject& operator=(const ReflectiveObject&) = default;
};
