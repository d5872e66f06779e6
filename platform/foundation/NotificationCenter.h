#pragma once

// The notification centre: named notifications with an object and a user-info
// dictionary. Observers are delivered synchronously on the posting thread, in
// the order they were added. An observer belongs to an owner; when the owner
// is destroyed (its weak pointer expires) or calls removeObserver(owner), its
// observations end. Any thread; a handler may add or remove observers, or
// post, while it is being called.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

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

    // The process-wide centre (a shared instance: tests start with no observers).
    static NotificationCenter& defaultCenter();

    // Observes `name` (empty name: every notification) for `owner`, which the
    // centre holds weakly and keeps alive while its handler runs. A null owner
    // or an empty handler is refused and logged.
    void addObserver(const std::shared_ptr<const void>& owner, const std::string& name, Handler handler);
    // Ends the owner's observations (all, or of one name). An observer removed
    // during a delivery is not called for the rest of it; one added during a
    // delivery first hears the next post.
    void removeObserver(const void* owner);
    void removeObserver(const void* owner, const std::string& name);
    void post(const std::string& name, Value object = {}, Value userInfo = {});
    // Number of live observers of a name (tests).
    std::size_t observerCount(const std::string& name) const;

private:
    struct Entry;
    void removeWhere(const std::function<bool(const Entry&)>& match);

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Entry>> entries_;  // guarded by mutex_
};

}  // namespace foundation
