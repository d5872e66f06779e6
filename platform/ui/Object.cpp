/*
 * Class names and by-name property access go to the shared ClassRegistry, while property observers
 * and associated values live in an Extras block created only when first needed. didSetProperty
 * runs the matching observers whose owners still live, then prunes those whose owners have
 * expired.
 */
#include "platform/ui/Object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <vector>

#include "platform/ui/ClassRegistry.h"

namespace ui {

struct Object::Extras {
    struct Observation {
        // The owner is held weakly so observing does not keep it alive; ownerKey keeps its address
        // so removePropertyObserver, given a plain pointer, can match it even after the owner
        // expires.
        std::weak_ptr<const void> owner;
        const void* ownerKey;
        std::string key;
        PropertyObserver observer;
    };
    std::vector<std::shared_ptr<Observation>> observers;
    std::map<std::string, std::any> associated;
};

Object::Object() = default;
Object::~Object() = default;

std::string typeNameOf(const std::type_info& type) {
    int status = 0;
    // A failed demangle falls back to the raw name. Template arguments are cut off before the last
    // "::" is looked for, so "ui::Box<ns::T>" becomes "ui::Box" and then "Box".
    char* raw = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && raw ? raw : type.name();
    std::free(raw);
    if (auto lt = name.find('<'); lt != std::string::npos) name.erase(lt);
    if (auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
    return name;
}

std::string Object::className() const {
    auto name = ClassRegistry::shared().nameOf(typeid(*this));
    return name.empty() ? typeNameOf(typeid(*this)) : name;
}

bool Object::isKindOfClass(const std::string& name) const { return ClassRegistry::shared().isKindOf(*this, name); }

bool Object::conformsToProtocol(const std::string& name) const {
    return ClassRegistry::shared().conformsTo(*this, name);
}

bool Object::setValue(const std::any& value, const std::string& key) {
    return ClassRegistry::shared().setValue(*this, key, value);
}

std::any Object::valueForKey(const std::string& key) const { return ClassRegistry::shared().valueForKey(*this, key); }

bool Object::appendValue(const std::any& value, const std::string& key) {
    return ClassRegistry::shared().appendValue(*this, key, value);
}

void Object::addPropertyObserver(const std::shared_ptr<const void>& owner, const std::string& key,
                                 PropertyObserver observer) {
    // A null owner or an empty observer adds nothing.
    if (!owner || !observer) return;
    if (!extras_) extras_ = std::make_unique<Extras>();
    extras_->observers.push_back(
        std::make_shared<Extras::Observation>(Extras::Observation{owner, owner.get(), key, std::move(observer)}));
}

void Object::removePropertyObserver(const void* owner, const std::string& key) {
    if (!extras_) return;
    // An empty key matches every key of that owner.
    std::erase_if(extras_->observers, [&](const auto& o) { return o->ownerKey == owner && (key.empty() || o->key == key); });
}

void Object::didSetProperty(const std::string& key) {
    if (!extras_ || extras_->observers.empty()) return;
    auto keepAlive = weak_from_this().lock();  // an observer may drop the last reference
    auto observers = extras_->observers;       // observers may add or remove observers
    for (const auto& o : observers) {
        // Expired owners are skipped here and removed after the loop, so the copied list is not
        // edited while it is walked.
        if (o->key != key) continue;
        auto owner = o->owner.lock();
        if (!owner) continue;
        o->observer(*this, key);
    }
    if (extras_) std::erase_if(extras_->observers, [](const auto& o) { return o->owner.expired(); });
}

void Object::setAssociatedValue(const std::string& key, std::any value) {
    // An empty value removes the key and never creates Extras.
    if (!value.has_value()) {
        if (extras_) extras_->associated.erase(key);
        return;
    }
    if (!extras_) extras_ = std::make_unique<Extras>();
    extras_->associated[key] = std::move(value);
}

// The pointer stays valid until the key is removed.
const std::any* Object::associatedValue(const std::string& key) const {
    if (!extras_) return nullptr;
    auto it = extras_->associated.find(key);
    return it == extras_->associated.end() ? nullptr : &it->second;
}

}  // namespace ui
