#include "platform/foundation/SharedInstances.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace foundation {

namespace detail {

struct ResetHookEntry {
    explicit ResetHookEntry(std::function<void()> fn) : hook(std::move(fn)) {}
    const std::function<void()> hook;
    std::mutex mutex;
    std::condition_variable idle;  // signalled when a run ends
    bool alive = true;             // guarded by mutex; false once the token is gone
    int running = 0;               // guarded by mutex
    std::thread::id runner;        // guarded by mutex: the thread running it, while running
};

}  // namespace detail

namespace {

// One type's instance. Built by one thread with no lock held; the others
// that ask meanwhile wait on `done`.
struct Slot {
    std::mutex mutex;
    std::condition_variable done;
    std::shared_ptr<void> instance;  // guarded by mutex
    bool building = false;           // guarded by mutex
    std::thread::id builder;         // guarded by mutex: the thread building it, while building
    std::uint64_t madeAt = 0;        // guarded by mutex: creation order of `instance`
};

struct Registry {
    // Lock order: slotsMutex before a slot's mutex; nothing is called out
    // under either.
    std::mutex slotsMutex;
    std::map<const void*, std::unique_ptr<Slot>> slots;  // guarded by slotsMutex; never removed
    std::uint64_t made = 0;                              // guarded by slotsMutex
    // Hooks have a lock of their own: they are added from static initialisers,
    // which may run on another thread while a constructor waits for them.
    std::mutex hooksMutex;
    std::vector<std::shared_ptr<detail::ResetHookEntry>> hooks;  // guarded by hooksMutex
};

Registry& registry() {
    static Registry* r = new Registry;  // never destroyed: used until the process ends
    return *r;
}

Slot& slotFor(const void* key) {
    auto& r = registry();
    std::lock_guard lock(r.slotsMutex);
    auto& slot = r.slots[key];
    if (!slot) slot = std::make_unique<Slot>();
    return *slot;
}

std::uint64_t nextCreation() {
    auto& r = registry();
    std::lock_guard lock(r.slotsMutex);
    return ++r.made;
}

void runHook(detail::ResetHookEntry& entry) {
    {
        std::lock_guard lock(entry.mutex);
        if (!entry.alive) return;
        ++entry.running;
        entry.runner = std::this_thread::get_id();
    }
    entry.hook();
    {
        std::lock_guard lock(entry.mutex);
        if (--entry.running == 0) entry.runner = {};
    }
    entry.idle.notify_all();
}

}  // namespace

std::shared_ptr<void> SharedInstances::getOrCreate(const void* key, Maker make) {
    Slot& slot = slotFor(key);
    std::unique_lock lock(slot.mutex);
    while (!slot.instance && slot.building) {
        if (slot.builder == std::this_thread::get_id()) {
            std::fputs("a shared instance's constructor fetches its own type\n", stderr);
            std::abort();
        }
        slot.done.wait(lock);
    }
    if (slot.instance) return slot.instance;
    slot.building = true;
    slot.builder = std::this_thread::get_id();
    lock.unlock();

    std::shared_ptr<void> made;
    try {
        made = make();
    } catch (...) {
        lock.lock();
        slot.building = false;
        slot.builder = {};
        lock.unlock();
        slot.done.notify_all();  // the next asker builds it
        throw;
    }
    const auto order = nextCreation();
    lock.lock();
    slot.building = false;
    slot.builder = {};
    slot.instance = made;
    slot.madeAt = order;
    lock.unlock();
    slot.done.notify_all();
    return made;
}

void SharedInstances::resetAll() {
    auto& r = registry();
    std::vector<std::pair<std::uint64_t, std::shared_ptr<void>>> old;
    {
        std::lock_guard lock(r.slotsMutex);
        for (auto& [key, slot] : r.slots) {
            std::lock_guard slotLock(slot->mutex);
            if (slot->instance) old.emplace_back(slot->madeAt, std::exchange(slot->instance, nullptr));
        }
    }
    // Destructors run outside the locks, newest first: a later instance may
    // lean on an earlier one.
    std::sort(old.begin(), old.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (auto& entry : old) entry.second.reset();

    std::vector<std::shared_ptr<detail::ResetHookEntry>> hooks;
    {
        std::lock_guard lock(r.hooksMutex);
        hooks = r.hooks;
    }
    for (const auto& hook : hooks) runHook(*hook);
}

void SharedInstances::addResetHook(std::function<void()> hook) {
    auto& r = registry();
    auto entry = std::make_shared<detail::ResetHookEntry>(std::move(hook));
    std::lock_guard lock(r.hooksMutex);
    r.hooks.push_back(std::move(entry));
}

ResetHookToken SharedInstances::addOwnedResetHook(std::function<void()> hook) {
    auto& r = registry();
    auto entry = std::make_shared<detail::ResetHookEntry>(std::move(hook));
    {
        std::lock_guard lock(r.hooksMutex);
        r.hooks.push_back(entry);
    }
    return ResetHookToken(std::move(entry));
}

ResetHookToken& ResetHookToken::operator=(ResetHookToken&& other) noexcept {
    if (this != &other) {
        cancel();
        entry_ = std::move(other.entry_);
    }
    return *this;
}

ResetHookToken::~ResetHookToken() { cancel(); }

void ResetHookToken::cancel() {
    auto entry = std::exchange(entry_, nullptr);
    if (!entry) return;
    {
        // A run on this thread is the hook dropping its own token: it ends
        // when the hook returns, so only runs on other threads are waited for.
        std::unique_lock lock(entry->mutex);
        entry->alive = false;
        entry->idle.wait(lock, [&] { return entry->running == 0 || entry->runner == std::this_thread::get_id(); });
    }
    auto& r = registry();
    std::lock_guard lock(r.hooksMutex);
    r.hooks.erase(std::remove(r.hooks.begin(), r.hooks.end(), entry), r.hooks.end());
}

}  // namespace foundation
