/*
 * Implements the registry behind the header's interface. shared() builds one instance on first use
 * and fills it with the toolkit's classes. addClass and registerProperty fill per-class records
 * keyed by name, and names_ maps C++ types back to those names. Lookups climb from a class to its
 * registered base until a record answers or the chain ends. Snapshot and restore copy or replace
 * the four maps whole. plainValue turns a plain number, boolean or text held in a std::any into a
 * foundation::Value for convertAny.
 */
#include "platform/ui/ClassRegistry.h"

#include "platform/foundation/Log.h"

namespace ui {

void registerToolkitClasses(ClassRegistry& registry);  // ToolkitClasses.cpp

ClassRegistry& ClassRegistry::shared() {
    // The instance is made once, on the first call, and never deleted. The toolkit's classes are
    // registered before the first lookup returns.
    static ClassRegistry* registry = [] {
        auto* r = new ClassRegistry();
        registerToolkitClasses(*r);
        return r;
    }();
    return *registry;
}

void ClassRegistry::addClass(const std::string& name, const std::string& base, const std::type_info& type,
                             Factory make, std::function<bool(const Object&)> isKind) {
    // operator[] keeps an existing record, so properties registered before their class survive.
    // Registering the same name again replaces its base, factory and kind test.
    auto& info = classes_[name];
    info.base = base;
    info.make = std::move(make);
    info.isKind = std::move(isKind);
    names_[std::type_index(type)] = name;
}

std::shared_ptr<Object> ClassRegistry::create(const std::string& name) const {
    auto it = classes_.find(name);
    // A record can exist without a factory: an abstract or non-default-constructible type, or a
    // name so far reached only through registerProperty.
    if (it == classes_.end() || !it->second.make) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "no creatable class named " + name);
        return nullptr;
    }
    return it->second.make();
}

bool ClassRegistry::hasClass(const std::string& name) const { return classes_.count(name) > 0; }

bool ClassRegistry::isSubclass(const std::string& name, const std::string& base) const {
    std::string current = name;
    // The 64-step cap ends a cycle of base names with false instead of looping, and an
    // unregistered name in the chain also ends it. Example: B registered with base A: current B is
    // not A, so current becomes A, which matches and gives true.
    for (int depth = 0; depth < 64 && !current.empty(); ++depth) {
        if (current == base) return true;
        auto it = classes_.find(current);
        if (it == classes_.end()) return false;
        current = it->second.base;
    }
    return false;
}

std::string ClassRegistry::nameOf(const std::type_info& type) const {
    auto it = names_.find(std::type_index(type));
    return it == names_.end() ? std::string() : it->second;
}

bool ClassRegistry::isKindOf(const Object& object, const std::string& name) const {
    auto it = classes_.find(name);
    return it != classes_.end() && it->second.isKind && it->second.isKind(object);
}

bool ClassRegistry::conformsTo(const Object& object, const std::string& protocol) const {
    auto it = protocols_.find(protocol);
    return it != protocols_.end() && it->second(object);
}

void ClassRegistry::registerProperty(const std::string& className, const std::string& key, PropertyAccess access) {
    classes_[className].properties[key] = std::move(access);
}

const PropertyAccess* ClassRegistry::findProperty(const Object& object, const std::string& key) const {
    // An object whose type was not registered falls back to the name typeNameOf gives. The nearest
    // class that declares the key wins, so a subclass's entry overrides its base's.
    std::string current = nameOf(typeid(object));
    if (current.empty()) current = typeNameOf(typeid(object));
    for (int depth = 0; depth < 64 && !current.empty(); ++depth) {
        auto it = classes_.find(current);
        if (it == classes_.end()) return nullptr;
        auto p = it->second.properties.find(key);
        if (p != it->second.properties.end()) return &p->second;
        current = it->second.base;
    }
    return nullptr;
}

bool ClassRegistry::setValue(Object& object, const std::string& key, const std::any& value) const {
    const auto* p = findProperty(object, key);
    if (!p || !p->set) {
        PLATFORM_LOG(foundation::LogLevel::Warning, object.className() + " has no settable property " + key);
        return false;
    }
    // The setter itself refuses a value by returning false. That case is logged apart from a
    // missing property.
    if (!p->set(object, value)) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "value of the wrong kind for " + object.className() + "." + key);
        return false;
    }
    return true;
}

std::any ClassRegistry::valueForKey(const Object& object, const std::string& key) const {
    const auto* p = findProperty(object, key);
    // An empty any stands both for no readable property and for a getter that answered nothing.
    if (!p || !p->get) return {};
    return p->get(object);
}

bool ClassRegistry::appendValue(Object& object, const std::string& key, const std::any& value) const {
    const auto* p = findProperty(object, key);
    if (!p || !p->append) {
        PLATFORM_LOG(foundation::LogLevel::Warning, object.className() + " has no array property " + key);
        return false;
    }
    return p->append(object, value);
}

bool ClassRegistry::hasProperty(const Object& object, const std::string& key) const {
    return findProperty(object, key) != nullptr;
}

void ClassRegistry::registerInterface(const std::string& name, Builder builder) {
    interfaces_[name] = std::move(builder);
}

bool ClassRegistry::hasInterface(const std::string& name) const { return interfaces_.count(name) > 0; }

std::optional<std::vector<std::shared_ptr<Object>>> ClassRegistry::loadInterface(
    const std::string& name, const std::shared_ptr<Object>& owner) const {
    auto it = interfaces_.find(name);
    // nullopt only for an unknown name; a builder that makes nothing gives an empty vector.
    if (it == interfaces_.end()) return std::nullopt;
    return it->second(owner);
}

ClassRegistry::Snapshot ClassRegistry::snapshot() const {
    Snapshot copy;
    copy.classes_ = classes_;
    copy.names_ = names_;
    copy.protocols_ = protocols_;
    copy.interfaces_ = interfaces_;
    return copy;
}

void ClassRegistry::restore(Snapshot snapshot) {
    // Everything registered after the snapshot was taken is dropped, not merged.
    classes_ = std::move(snapshot.classes_);
    names_ = std::move(snapshot.names_);
    protocols_ = std::move(snapshot.protocols_);
    interfaces_ = std::move(snapshot.interfaces_);
}

namespace detail {
std::optional<foundation::Value> plainValue(const std::any& in) {
    // An empty any becomes the nil Value. A held Value passes through, texts and the listed
    // integer types convert directly, and float widens to double. Any other held type gives
    // nullopt, which convertAny reports as a failed conversion.
    if (!in.has_value()) return foundation::Value();
    if (auto* v = std::any_cast<foundation::Value>(&in)) return *v;
    if (auto* v = std::any_cast<std::string>(&in)) return foundation::Value(*v);
    if (auto* v = std::any_cast<const char*>(&in)) return foundation::Value(*v);
    if (auto* v = std::any_cast<bool>(&in)) return foundation::Value(*v);
    if (auto* v = std::any_cast<int>(&in)) return foundation::Value(*v);
    if (auto* v = std::any_cast<long>(&in)) return foundation::Value(*v);
    if (auto* v = std::any_cast<long long>(&in)) return foundation::Value(*v);
    if (auto* v = std::any_cast<unsigned>(&in)) return foundation::Value(*v);
    if (auto* v = std::any_cast<unsigned long>(&in)) return foundation::Value(*v);
    if (auto* v = std::any_cast<double>(&in)) return foundation::Value(*v);
    if (auto* v = std::any_cast<float>(&in)) return foundation::Value(static_cast<double>(*v));
    return std::nullopt;
}
}  // namespace detail

}  // namespace ui
