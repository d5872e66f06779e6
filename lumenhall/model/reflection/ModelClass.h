#pragma once

// The description of one model class: its name, its superclass, how to make
// a new instance, and the properties the class itself declares (inherited
// ones live in the superclass's description). Immutable once built, so it
// may be read from any thread.
//
// A model class keeps its description in a function-local static and answers
// it from modelClass():
//
//   class AppRecord : public ReflectiveObject {
//   public:
//       std::optional<std::string> pkgName;
//       int appId = 0;
//       static const ModelClass& reflection() {
//           static const ModelClass cls = ModelClass::make<AppRecord>("AppRecord", nullptr, {
//               modelProperty("pkgName", &AppRecord::pkgName),
//               modelProperty("appId", &AppRecord::appId),
//           });
//           return cls;
//       }
//       const ModelClass& modelClass() const override { return reflection(); }
//   };
//   LUMENHALL_REGISTER_MODEL(AppRecord);   // in one .cpp: makes the name known to ModelRegistry

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "model/reflection/ModelProperty.h"

class ModelClass {
public:
    using Factory = std::function<std::shared_ptr<ReflectiveObject>()>;

    // `superclass` may be null; `factory` may be empty for a class that cannot
    // be made on its own. Property names must be unique within the class.
    ModelClass(std::string name, const ModelClass* superclass, Factory factory, std::vector<ModelProperty> properties);
    ModelClass(const ModelClass&) = delete;
    ModelClass& operator=(const ModelClass&) = delete;

    // A description whose factory makes a default-constructed T.
    template <class T>
    static ModelClass make(std::string name, const ModelClass* superclass, std::vector<ModelProperty> properties) {
        static_assert(std::is_base_of_v<ReflectiveObject, T>, "models derive from ReflectiveObject");
        return ModelClass(std::move(name), superclass, [] { return std::shared_ptr<ReflectiveObject>(std::make_shared<T>()); },
                          std::move(properties));
    }

    const std::string& name() const { return name_; }
    const ModelClass* superclass() const { return superclass_; }
    // The properties this class declares itself, in declaration order.
    const std::vector<ModelProperty>& ownProperties() const { return properties_; }
    // A property declared by this class; null when it has none of that name.
    const ModelProperty* ownProperty(std::string_view name) const;
    // A property of this class or, failing that, of its nearest superclass.
    const ModelProperty* property(std::string_view name) const;
    // Every property, the root class's first; a redeclared name appears once
    // (the subclass's declaration). Worked out on first use and kept.
    const std::vector<const ModelProperty*>& allProperties() const;

    // A new instance made with the plain initialiser; null when the class has no factory.
    std::shared_ptr<ReflectiveObject> create() const;
    // True when this class is `other` or inherits from it.
    bool isSubclassOf(const ModelClass& other) const;

private:
    // ModelClass objects live in function-local statics and are never moved
    // after construction; make() relies on guaranteed copy elision.
    std::string name_;
    const ModelClass* superclass_;
    Factory factory_;
    std::vector<ModelProperty> properties_;
    mutable std::once_flag allOnce_;
    mutable std::vector<const ModelProperty*> all_;
};
