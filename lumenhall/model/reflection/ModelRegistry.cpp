/*
 * Keeps the name-to-accessor map behind one mutex in a static built on first use, so registrations
 * from static initialisers in any file find it constructed. Lookups copy the accessor out under
 * the lock and call it afterwards. Snapshot and restore copy the whole map.
 */
#include "model/reflection/ModelRegistry.h"

#include <map>
#include <mutex>

#include "model/reflection/ModelClass.h"

namespace {

struct Registry {
    std::mutex mutex;
    ModelRegistry::Snapshot accessors;  // guarded by mutex
};

Registry& registry() {
    static Registry r;  // built on first use, so registrations from static initialisers are safe
    return r;
}

}  // namespace

bool ModelRegistry::add(std::string name, Accessor accessor) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // Assignment rather than insert, so a second registration of a name replaces the first.
    r.accessors[std::move(name)] = accessor;
    return true;
}

const ModelClass* ModelRegistry::classNamed(std::string_view name) {
    Accessor accessor = nullptr;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        auto it = r.accessors.find(name);
        if (it == r.accessors.end()) return nullptr;
        accessor = it->second;
    }
    return &accessor();  // outside the lock: building a description may look up other classes
}

std::vector<std::string> ModelRegistry::classNames() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    std::vector<std::string> out;
    out.reserve(r.accessors.size());
    // The map is ordered, so the names come out sorted.
    for (const auto& [name, accessor] : r.accessors) out.push_back(name);
    return out;
}

ModelRegistry::Snapshot ModelRegistry::snapshot() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.accessors;
}

void ModelRegistry::restore(Snapshot snapshot) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.accessors = std::move(snapshot);
}
