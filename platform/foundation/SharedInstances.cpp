#include "platform/foundation/SharedInstances.h"

#include <map>
#include <mutex>
#include <vector>

namespace foundation {

namespace {

struct Registry {
    std::recursive_mutex mutex;  // recursive: a constructor may fetch other shared instances
    std::map<std::type_index, std::shared_ptr<void>> instances;  // guarded by mutex
    // Hooks have a lock of their own: they are added from static initialisers,
    // which may run on another thread while a constructor holds `mutex` and
    // waits for that initialiser to finish.
    std::mutex hooksMutex;
    std::vector<std::function<void()>> hooks;  // guarded by hooksMutex
};

Registry& registry() {
    static Registry* r = new Registry;  // never destroyed: used until the process ends
    return *r;
}

}  // namespace

std::shared_ptr<void> SharedInstances::getOrCreate(std::type_index type, const std::function<std::shared_ptr<void>()>& make) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.instances.find(type);
    if (it != r.instances.end()) return it->second;
    auto made = make();
    r.instances.emplace(type, made);
    return made;
}

void SharedInstances::resetAll() {
    auto& r = registry();
    std::map<std::type_index, std::shared_ptr<void>> old;
    std::vector<std::function<void()>> hooks;
    {
        std::lock_guard lock(r.mutex);
        old.swap(r.instances);
    }
    {
        std::lock_guard lock(r.hooksMutex);
        hooks = r.hooks;
    }
    old.clear();  // destructors run outside the lock
    for (auto& hook : hooks) hook();
}

void SharedInstances::addResetHook(std::function<void()> hook) {
    auto& r = registry();
    std::lock_guard lock(r.hooksMutex);
    r.hooks.push_back(std::move(hook));
}

}  // namespace foundation
