#pragma once

// The registry of classes, protocols, properties and interface builders by
// name: the factory creates screens and objects by class name, asks whether
// an object conforms to a protocol named in data, and sets properties by
// name. The toolkit's own classes are registered on first use; application
// classes register themselves (usually from one registration function).
// Main thread only.

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/ui/Object.h"

namespace ui {

// How a property is set, read and appended to. Any part may be empty.
struct PropertyAccess {
    std::function<bool(Object&, const std::any&)> set;
    std::function<std::any(const Object&)> get;
    std::function<bool(Object&, const std::any&)> append;
};

// Converts a value given by name to the type a setter takes. Accepts the type
// itself, foundation::Value for numbers, booleans and texts (with the Value
// conversions), plain numbers and texts, and objects for shared pointers to a
// subclass. An empty any gives the type's empty value.
template <class V>
[[nodiscard]] std::optional<V> convertAny(const std::any& in);

namespace detail {
template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {
    using element = T;
};
}  // namespace detail

class ClassRegistry {
public:
    using Factory = std::function<std::shared_ptr<Object>()>;
    using Builder = std::function<std::vector<std::shared_ptr<Object>>(const std::shared_ptr<Object>& owner)>;

    static ClassRegistry& shared();

    // Classes. `base` is the registered name of the superclass (empty for none).
    template <class T>
    void registerClass(const std::string& name, const std::string& base = {}) {
        Factory make;
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            make = [] { return std::static_pointer_cast<Object>(std::make_shared<T>()); };
        addClass(name, base, typeid(T), std::move(make),
                 [](const Object& o) { return isA<T>(o); });
    }
    // nullptr (and a log line) for an unknown or abstract class.
    std::shared_ptr<Object> create(const std::string& name) const;
    bool hasClass(const std::string& name) const;
    // True when `name` is `base` or a registered subclass of it.
    bool isSubclass(const std::string& name, const std::string& base) const;
    // The registered name of a C++ type, empty when not registered.
    std::string nameOf(const std::type_info& type) const;
    bool isKindOf(const Object& object, const std::string& name) const;

    // Protocols: an object conforms when it derives from the interface P.
    template <class P>
    void registerProtocol(const std::string& name) {
        protocols_[name] = [](const Object& o) { return isA<P>(o); };
    }
    bool hasProtocol(const std::string& name) const { return protocols_.count(name) > 0; }
    bool conformsTo(const Object& object, const std::string& protocol) const;

    // Properties of a registered class; subclasses inherit them.
    void registerProperty(const std::string& className, const std::string& key, PropertyAccess access);
    [[nodiscard]] bool setValue(Object& object, const std::string& key, const std::any& value) const;
    std::any valueForKey(const Object& object, const std::string& key) const;
    [[nodiscard]] bool appendValue(Object& object, const std::string& key, const std::any& value) const;
    bool hasProperty(const Object& object, const std::string& key) const;

    // Helpers that turn member functions into PropertyAccess parts.
    template <class T, class Arg>
    static std::function<bool(Object&, const std::any&)> setter(void (T::*fn)(Arg)) {
        return [fn](Object& o, const std::any& v) {
            auto* t = dynamic_cast<T*>(&o);
            auto value = convertAny<std::decay_t<Arg>>(v);
            if (!t || !value) return false;
            (t->*fn)(std::move(*value));
            return true;
        };
    }
    template <class T, class R>
    static std::function<std::any(const Object&)> getter(R (T::*fn)() const) {
        return [fn](const Object& o) -> std::any {
            auto* t = dynamic_cast<const T*>(&o);
            if (!t) return {};
            using D = std::decay_t<R>;
            if constexpr (detail::IsSharedPtr<D>::value) {
                if constexpr (std::is_base_of_v<Object, typename detail::IsSharedPtr<D>::element>)
                    return std::any(std::static_pointer_cast<Object>(D((t->*fn)())));
            }
            return std::any(D((t->*fn)()));
        };
    }
    // An array property reached through a member returning a reference to a vector.
    template <class T, class E>
    static std::function<bool(Object&, const std::any&)> appender(std::vector<E>& (T::*fn)()) {
        return [fn](Object& o, const std::any& v) {
            auto* t = dynamic_cast<T*>(&o);
            auto value = convertAny<E>(v);
            if (!t || !value) return false;
            (t->*fn)().push_back(std::move(*value));
            return true;
        };
    }
    template <class T, class Arg, class R>
    void property(const std::string& className, const std::string& key, void (T::*set)(Arg), R (T::*get)() const) {
        registerProperty(className, key, {setter(set), getter(get), {}});
    }

    // Interface files: a builder registered under the file's name builds the
    // views of an owner (a screen or view), sets the owner's outlets and
    // actions, calls awakeFromNib on the views it made, and answers its
    // top-level objects (for a screen without a view set by the builder, the
    // first top-level view becomes its view).
    void registerInterface(const std::string& name, Builder builder);
    bool hasInterface(const std::string& name) const;
    // nullopt when no builder is registered under the name.
    std::optional<std::vector<std::shared_ptr<Object>>> loadInterface(const std::string& name,
                                                                       const std::shared_ptr<Object>& owner) const;

    // Tests only: a copy of every entry (classes, protocols, properties,
    // interfaces) and putting such a copy back, so that what a test registers
    // does not outlive it while the toolkit's and the program's own entries stay.
    class Snapshot;
    Snapshot snapshot() const;
    void restore(Snapshot snapshot);

private:
    template <class T>
    static bool isA(const Object& o) {
        if constexpr (std::is_base_of_v<T, Object>) return true;
        else return dynamic_cast<const T*>(&o) != nullptr;
    }
    struct ClassInfo {
        std::string base;
        Factory make;
        std::function<bool(const Object&)> isKind;
        std::map<std::string, PropertyAccess> properties;
    };
    ClassRegistry() = default;
    void addClass(const std::string& name, const std::string& base, const std::type_info& type, Factory make,
                  std::function<bool(const Object&)> isKind);
    const PropertyAccess* findProperty(const Object& object, const std::string& key) const;

    std::map<std::string, ClassInfo> classes_;
    std::map<std::type_index, std::string> names_;
    std::map<std::string, std::function<bool(const Object&)>> protocols_;
    std::map<std::string, Builder> interfaces_;

public:
    class Snapshot {
        friend class ClassRegistry;
        std::map<std::string, ClassInfo> classes_;
        std::map<std::type_index, std::string> names_;
        std::map<std::string, std::function<bool(const Object&)>> protocols_;
        std::map<std::string, Builder> interfaces_;
    };
};

// ---- conversions -----------------------------------------------------------

namespace detail {
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {
    using element = T;
};
template <class T>
const T* anyAs(const std::any& a) {
    return std::any_cast<T>(&a);
}
[[nodiscard]] std::optional<foundation::Value> plainValue(const std::any& in);
}  // namespace detail

template <class V>
std::optional<V> convertAny(const std::any& in) {
    if (!in.has_value()) return V{};
    if (auto* v = detail::anyAs<V>(in)) return *v;
    if constexpr (detail::IsOptional<V>::value) {
        if (auto inner = convertAny<typename detail::IsOptional<V>::element>(in)) return V(*inner);
        return std::nullopt;
    } else if constexpr (detail::IsSharedPtr<V>::value) {
        using E = typename detail::IsSharedPtr<V>::element;
        if constexpr (std::is_base_of_v<Object, E>) {
            if (auto* o = detail::anyAs<std::shared_ptr<Object>>(in)) {
                if (!*o) return V{};
                if (auto cast = std::dynamic_pointer_cast<E>(*o)) return cast;
            }
        }
        if (auto* v = detail::anyAs<foundation::Value>(in); v && v->isNil()) return V{};
        return std::nullopt;
    } else if constexpr (std::is_same_v<V, foundation::Value>) {
        return detail::plainValue(in);
    } else if constexpr (std::is_same_v<V, std::string>) {
        if (auto v = detail::plainValue(in)) {
            if (v->isString() || v->isNumber() || v->isNil()) return v->stringValue();
        }
        return std::nullopt;
    } else if constexpr (std::is_same_v<V, bool>) {
        if (auto v = detail::plainValue(in)) return v->boolValue();
        return std::nullopt;
    } else if constexpr (std::is_integral_v<V> || std::is_enum_v<V>) {
        if (auto v = detail::plainValue(in)) return static_cast<V>(v->intValue());
        return std::nullopt;
    } else if constexpr (std::is_floating_point_v<V>) {
        if (auto v = detail::plainValue(in)) return static_cast<V>(v->doubleValue());
        return std::nullopt;
    } else {
        return std::nullopt;
    }
}

}  // namespace ui
