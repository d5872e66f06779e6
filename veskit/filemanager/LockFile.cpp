/*
 * Gives the container's lock protocol its rules and names, and keeps a per-process list of the
 * lock files taken. lock forms "<path>.lock" and passes it to foundation LockFile::take with the
 * stale age, wait count and one-second interval, and adds taken locks to the list head. unlock
 * removes the file and then the entry. The list and the test waiter sit behind one mutex, and the
 * SharedInstances reset hook empties both. The extern "C" wrappers refuse null arguments and turn
 * any exception into a fixed failure value.
 */
#include "veskit/filemanager/LockFile.h"

#include <limits.h>
#include <string.h>

#include <cerrno>
#include <list>
#include <mutex>
#include <utility>

#include "platform/dispatch/Clock.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/LockFile.h"
#include "platform/foundation/SharedInstances.h"
#include "veskit/QZConsoleLog.h"
#include "veskit/VeskitC.h"

namespace veskit {

namespace {

struct LockState {
    std::mutex mutex;
    std::list<std::string> held;                          // guarded by mutex, newest first
    std::function<void(std::chrono::seconds)> waiter;     // guarded by mutex
};

LockState& state() {
    // The state object is never deleted, so calls made while other statics are being destroyed
    // still find it.
    static LockState* s = [] {
        auto* made = new LockState;  // lives until the process ends
        // A reset empties the list and the waiter but keeps the object and its mutex.
        foundation::SharedInstances::addResetHook([made] {
            std::lock_guard lock(made->mutex);
            made->held.clear();
            made->waiter = nullptr;
        });
        return made;
    }();
    return *s;
}

// The container's lock rules, with the test's waiter when one is set.
foundation::files::LockFile::Rules lockRules() {
    foundation::files::LockFile::Rules rules;
    rules.staleAge = kStaleLockAge;
    rules.waits = kLockWaits;
    rules.interval = std::chrono::seconds(1);
    // Wall-clock time is used because the lock file stores its creation time as seconds since
    // 1970, and staleness is measured against it.
    rules.now = [] { return dispatch::Clock::current().wallNow(); };
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // The waiter is copied under the mutex. Later setLockWaiter calls do not change rules that
    // were already built.
    rules.wait = s.waiter;
    return rules;
}

void removeFromList(const std::string& lockPath) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Only the first matching entry is removed, so a path added twice keeps one entry.
    for (auto it = s.held.begin(); it != s.held.end(); ++it) {
        if (*it == lockPath) {
            s.held.erase(it);
            return;
        }
    }
}

}  // namespace

std::optional<std::string> lock_file(const std::string& path) {
    std::string lockPath = path + ".lock";
    // The limit is checked on the lock path with its ".lock" suffix; ">=" leaves room for the
    // terminating null.
    if (path.empty() || lockPath.size() >= PATH_MAX) {
        VESKIT_LOG(foundation::LogLevel::Error, "cannot form a lock path, length " + std::to_string(path.size()));
        return std::nullopt;
    }
    return lockPath;
}

int islocked(const std::string& lockPath) { return foundation::files::LockFile::state(lockPath); }

int lock(const std::string& path) {
    auto lockPath = lock_file(path);
    if (!lockPath) return -1;
    switch (foundation::files::LockFile::take(*lockPath, lockRules())) {
        // Only a lock that was actually taken enters the held list.
        case foundation::files::LockFile::Result::Taken: add2list(*lockPath); return 0;
        case foundation::files::LockFile::Result::Busy: return kLockBusy;
        case foundation::files::LockFile::Result::Failed: break;
    }
    VESKIT_LOG(foundation::LogLevel::Warning, "cannot create the lock file " + *lockPath);
    return -1;
}

int unlock(const std::string& path) {
    auto lockPath = lock_file(path);
    if (!lockPath) return -1;
    int result = foundation::files::LockFile::remove(*lockPath) ? 0 : -1;
    // The list entry is dropped even when removing the file failed.
    removeFromList(*lockPath);
    return result;
}

void add2list(const std::string& lockPath) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.held.push_front(lockPath);
}

int clear_locked() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.held.clear();
    return 0;
}

int clear_locked_files(const std::vector<std::string>& paths) {
    for (const auto& path : paths)
        if (auto lockPath = lock_file(path)) (void)foundation::files::removeFile(*lockPath);
    return 0;
}

std::vector<std::string> heldLockList() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Returns a copy, so the caller can iterate without holding the mutex.
    return {s.held.begin(), s.held.end()};
}

void setLockWaiter(std::function<void(std::chrono::seconds)> waiter) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.waiter = std::move(waiter);
}

}  // namespace veskit

// The C interface: a null argument is refused with a console line, and no
// exception crosses into a C caller (a failed allocation takes the failure result).
namespace {

// Returns true when the argument is refused.
bool refusedNull(const void* argument, const char* function) {
    if (argument) return false;
    VESKIT_LOG(foundation::LogLevel::Warning, std::string(function) + ": refused a null argument");
    return true;
}

template <typename Body>
auto guarded(decltype(std::declval<Body>()()) failure, Body body) noexcept {
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

}  // namespace

extern "C" {

int lock(const char* path) {
    return guarded(-1, [&] { return refusedNull(path, "lock") ? -1 : veskit::lock(path); });
}

int unlock(const char* path) {
    return guarded(-1, [&] { return refusedNull(path, "unlock") ? -1 : veskit::unlock(path); });
}

int islocked(const char* lockPath) {
    // A null argument gives EINVAL and an exception gives ENOMEM, in keeping with the system-error
    // convention of islocked.
    return guarded(ENOMEM, [&] { return refusedNull(lockPath, "islocked") ? EINVAL : veskit::islocked(lockPath); });
}

char* lock_file(const char* path) {
    return guarded(static_cast<char*>(nullptr), [&]() -> char* {
        if (refusedNull(path, "lock_file")) return nullptr;
        auto lockPath = veskit::lock_file(path);
        if (!lockPath) return nullptr;
        // strdup allocates with malloc, so the caller releases it with free.
        return strdup(lockPath->c_str());  // the caller frees it; NULL when memory is short
    });
}

void add2list(const char* lockPath) {
    (void)guarded(false, [&] {
        if (!refusedNull(lockPath, "add2list")) veskit::add2list(lockPath);
        return true;
    });
}

int clear_locked(void) {
    return guarded(0, [] { return veskit::clear_locked(); });
}

int clear_locked_files(char* const* paths, int count) {
    return guarded(0, [&] {
        if (refusedNull(paths, "clear_locked_files")) return 0;
        std::vector<std::string> targets;
        // Null entries are skipped, each with its own console line; a count of zero or less gives
        // no targets.
        for (int i = 0; i < count; ++i)
            if (!refusedNull(paths[i], "clear_locked_files")) targets.emplace_back(paths[i]);
        return veskit::clear_locked_files(targets);
    });
}

}  // extern "C"
