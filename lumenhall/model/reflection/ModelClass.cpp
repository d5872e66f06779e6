/*
 * Answers questions about a model class by walking the superclass pointers. Property lookup tries
 * the class's own list first and then each superclass in turn, so the nearest declaration wins.
 * allProperties builds a flattened list once per description, root class first. Its pointers point
 * into each class's own properties_, so they stay valid as long as the descriptions live.
 */
#include "model/reflection/ModelClass.h"

#include <set>

ModelClass::ModelClass(std::string name, const ModelClass* superclass, Factory factory,
                       std::vector<ModelProperty> properties)
    : name_(std::move(name)), superclass_(superclass), factory_(std::move(factory)), properties_(std::move(properties)) {}

const ModelProperty* ModelClass::ownProperty(std::string_view name) const {
    for (const auto& p : properties_) {
        if (p.name == name) return &p;
    }
    return nullptr;
}

const ModelProperty* ModelClass::property(std::string_view name) const {
    for (const ModelClass* c = this; c; c = c->superclass_) {
        if (const auto* p = c->ownProperty(name)) return p;
    }
    return nullptr;
}

const std::vector<const ModelProperty*>& ModelClass::allProperties() const {
    // call_once lets the first caller build all_ while any concurrent caller waits, and later
    // calls return the kept list.
    std::call_once(allOnce_, [this] {
        std::vector<const ModelClass*> chain;
        for (const ModelClass* c = this; c; c = c->superclass_) chain.push_back(c);
        std::set<std::string_view> seen;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            for (const auto& p : (*it)->properties_) {
                // Example: the root declares a and b, and the subclass declares b and c. all_
                // becomes a, b, c, and b points at the subclass's declaration while keeping the
                // root's position.
                if (!seen.insert(p.name).second) {
                    // A subclass redeclares an inherited name: its declaration wins.
                    for (auto& q : all_) {
                        if (q->name == p.name) q = &p;
                    }
                    continue;
                }
                all_.push_back(&p);
            }
        }
    });
    return all_;
}

std::shared_ptr<ReflectiveObject> ModelClass::create() const { return factory_ ? factory_() : nullptr; }

bool ModelClass::isSubclassOf(const ModelClass& other) const {
    for (const ModelClass* c = this; c; c = c->superclass_) {
        if (c == &other) return true;
    }
    return false;
}
