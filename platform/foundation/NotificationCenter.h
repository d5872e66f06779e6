#pragma once

// The notification centre: named notifications with an object and a user-info
// dictionary. Observers are delivered synchronously on the posting thread, in
// the order they were added. An observer belongs to an owner; when the owner
// is destroyed (its weak pointer expires) or calls removeObserver(owner), its
// observations end.

#include <functional>
#include <memory>
#include <mutex>
#include <vector>
#include <string>

#include "platform/foundation/Value.h"

namespace foundation {

struct Notification {
    std::string name;
    Value object;    // the poster's object (often nothing)
    Value userInfo;  // a dictionary, or nothing
};

class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    // Observes `name` (empty name: every notification) for `owner`.
    void addObserver(const std::shared_ptr<const void>& owner, const std::string& name, Handler handler);
    void removeObserver(const void* owner);
    void removeObserver(const void* owner, const std::string& name);
    void post(const std::string& name, Value object = {}, Value userInfo = {});
    // Number of live observers of a name (tests).
    std::size_t observerCount(const std::string& name) const;

private:
    struct Entry;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Entry>> entries_;  // guarded by mutex_
};

}  // namespace foundation
