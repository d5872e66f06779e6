#pragma once

// ui::Object, the root of the toolkit's classes (views, screens, layers,
// recognizers) and of application classes that are created or configured by
// name. It answers its class name, sets and reads properties by name through
// the ClassRegistry, tells observers of a property about every assignment,
// and holds associated values that extensions attach to an object.
// Main thread only.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ui {

class Object : public std::enable_shared_from_this<Object> {
public:
    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // The registered class name, else the C++ type name without its namespaces.
    std::string className() const;
    // True when the object is of the registered class `name` or a subclass of it.
    bool isKindOfClass(const std::string& name) const;
    // True when the object implements the registered protocol `name`.
    bool conformsToProtocol(const std::string& name) const;

    // Properties by name (see ClassRegistry). false, with a log line, when the
    // class has no such property or the value cannot be converted.
    [[nodiscard]] bool setValue(const std::any& value, const std::string& key);
    // An empty any when there is no readable property of that name.
    std::any valueForKey(const std::string& key) const;
    // Appends to an array property (the property is created empty first when needed).
    [[nodiscard]] bool appendValue(const std::any& value, const std::string& key);

    // Observers of a property run after every assignment through its setter,
    // whether the value changed or not, in the order they were added. An
    // observer ends when its owner expires or is removed.
    using PropertyObserver = std::function<void(Object& object, const std::string& key)>;
    void addPropertyObserver(const std::shared_ptr<const void>& owner, const std::string& key,
                             PropertyObserver observer);
    // Removes the owner's observers of `key` (all keys when empty).
    void removePropertyObserver(const void* owner, const std::string& key = {});
    // Setters call this after each assignment.
    void didSetProperty(const std::string& key);

    // Values that extensions attach to the object; an empty any removes.
    void setAssociatedValue(const std::string& key, std::any value);
    const std::any* associatedValue(const std::string& key) const;

    // This object as a shared pointer of the type; nullptr when it is not of
    // that type or not (yet) owned by a shared pointer (inside its constructor).
    template <class T>
    std::shared_ptr<T> sharedAs() {
        return std::dynamic_pointer_cast<T>(weak_from_this().lock());
    }
    template <class T>
    std::shared_ptr<const T> sharedAs() const {
        return std::dynamic_pointer_cast<const T>(weak_from_this().lock());
    }
    template <class T>
    std::weak_ptr<T> weakAs() {
        return sharedAs<T>();
    }

private:
    struct Extras;
    std::unique_ptr<Extras> extras_;
};

// A number that stands for an object where only values travel (the object of
// a notification): equal for the same object while it lives.
inline long long objectId(const void* object) { return static_cast<long long>(reinterpret_cast<std::uintptr_t>(object)); }

// The C++ type name of an object without namespaces ("ui::Label" -> "Label").
std::string typeNameOf(const std::type_info& type);

}  // namespace ui
