/*
 * Sends named notifications to handlers registered per owner. Each entry keeps a weak reference to
 * its owner plus the owner's address, so entries of owners that are gone are dropped on add and
 * remove, skipped on post, and can still be removed by address. post copies the matching entries
 * under the mutex and calls the handlers outside it, so a handler may add, remove or post again;
 * the removed flag makes a removal made during a post skip the entries not yet reached.
 */
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>
#include <atomic>

#include "platform/foundation/Log.h"
#include "platform/foundation/SharedInstances.h"

namespace foundation {

struct NotificationCenter::Entry {
    std::weak_ptr<const void> owner;
    const void* ownerKey = nullptr;  // identifies the owner after it is gone
    std::string name;
    Handler handler;
    // Atomic because post reads it outside the mutex while removeWhere sets it.
    std::atomic<bool> removed{false};
};

NotificationCenter& NotificationCenter::defaultCenter() { return SharedInstances::get<NotificationCenter>(); }

void NotificationCenter::addObserver(const std::shared_ptr<const void>& owner, const std::string& name, Handler handler) {
    if (!owner || !handler) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "NotificationCenter::addObserver without owner or handler; ignored");
        return;
    }
    auto entry = std::make_shared<Entry>();
    entry->owner = owner;
    entry->ownerKey = owner.get();
    entry->name = name;
    entry->handler = std::move(handler);
    std::lock_guard lock(mutex_);
    // Prunes entries of owners that are gone, so the list does not grow with owners that never
    // removed themselves.
    std::erase_if(entries_, [](const auto& e) { return e->owner.expired(); });
    entries_.push_back(std::move(entry));
}

void NotificationCenter::removeWhere(const std::function<bool(const Entry&)>& match) {
    // Declared before the lock_guard, so it is destroyed after the lock is released.
    std::vector<std::shared_ptr<Entry>> removed;  // handlers are destroyed outside the lock
    std::lock_guard lock(mutex_);
    // stable_partition keeps the surviving entries in the order they were added, the order post
    // calls them in.
    auto split = std::stable_partition(entries_.begin(), entries_.end(), [&](const auto& e) {
        return !(match(*e) || e->owner.expired());
    });
    for (auto it = split; it != entries_.end(); ++it) {
        (*it)->removed = true;
        removed.push_back(std::move(*it));
    }
    entries_.erase(split, entries_.end());
}

void NotificationCenter::removeObserver(const void* owner) {
    removeWhere([owner](const Entry& e) { return e.ownerKey == owner; });
}

void NotificationCenter::removeObserver(const void* owner, const std::string& name) {
    removeWhere([owner, &name](const Entry& e) { return e.ownerKey == owner && e.name == name; });
}

void NotificationCenter::post(const std::string& name, Value object, Value userInfo) {
    std::vector<std::shared_ptr<Entry>> targets;
    {
        std::lock_guard lock(mutex_);
        for (const auto& e : entries_) {
            // An entry with an empty name receives every notification.
            if (e->name.empty() || e->name == name) targets.push_back(e);
        }
    }
    const Notification notification{name, std::move(object), std::move(userInfo)};
    for (const auto& e : targets) {
        // Skips entries removed after the copy was taken, including those removed by an earlier
        // handler of this same post.
        if (e->removed) continue;
        auto owner = e->owner.lock();  // the owner stays alive while it handles the notification
        if (!owner) continue;
        e->handler(notification);
    }
}

std::size_t NotificationCenter::observerCount(const std::string& name) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [&](const auto& e) {
        // Only entries of exactly this name are counted, so empty-name observers are counted only
        // when the name asked for is empty.
        return e->name == name && !e->owner.expired();
    }));
}

}  // namespace foundation
