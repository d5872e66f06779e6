#pragma once

// The base of every server model. A model class declares its fields once in
// its ModelClass (see model/reflection/ModelClass.h); QZModel builds an
// instance from a decoded JSON dictionary and turns it back into one.
//
// Building rules:
//   - the JSON key of a field is its name, or the key path a class maps to it
//     through keyMap() (dotted paths reach into nested objects);
//   - a missing key or JSON null leaves an optional field empty and fails the
//     build of a required one (requiredProperties());
//   - numbers and decimal texts are read alike: a number goes into a text
//     field as its decimal text, a numeric text into a number field;
//   - nested models and lists of models are built by the same rules with
//     their own classes' key maps and required fields;
//   - a value that cannot be converted fails the build with a type mismatch;
//   - keys that no field takes are ignored.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/reflection/ModelClass.h"
#include "model/reflection/ReflectiveObject.h"
#include "platform/foundation/Value.h"

class QZModel : public ReflectiveObject {
public:
    // JSON key (or dotted key path) -> field name.
    using KeyMap = std::vector<std::pair<std::string, std::string>>;

    // The class's key map; empty unless the class needs one.
    virtual KeyMap keyMap() const { return {}; }
    // Names of the fields the JSON must carry; every other field is optional.
    virtual std::vector<std::string> requiredProperties() const { return {}; }

    // Fills the model from `dictionary`. False, with a description in `error`
    // (when given), when the input is no dictionary, a required key is
    // missing or a value does not fit its field; the model is then unchanged.
    bool initWithDictionary(const foundation::Value& dictionary, std::string* error);

    // A new T built from `dictionary`; null (and `error` set) when it fails.
    template <class T>
    static std::shared_ptr<T> modelWithDictionary(const foundation::Value& dictionary, std::string* error) {
        auto model = std::make_shared<T>();
        if (!model->initWithDictionary(dictionary, error)) return nullptr;
        return model;
    }

    // The model as a JSON dictionary under its JSON keys (key maps applied in
    // reverse); empty fields are left out.
    foundation::Value toJSONDictionary() const;

    // Result codes of the login replies -> localised texts; built on each call.
    static std::map<int, std::string> infoMessage();

protected:
    QZModel() = default;
};
