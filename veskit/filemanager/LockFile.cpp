#include "veskit/filemanager/LockFile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <list>
#include <mutex>
#include <thread>

#include "platform/foundation/SharedInstances.h"
#include "veskit/QZConsoleLog.h"
#include "veskit/QZWallClock.h"

namespace veskit {

namespace {

struct LockState {
    std::mutex mutex;
    std::list<std::string> held;                          // guarded by mutex, newest first
    std::function<void(std::chrono::seconds)> waiter;     // guarded by mutex
};

LockState& state() {
    static LockState* s = [] {
        auto* made = new LockState;  // lives until the process ends
        foundation::SharedInstances::addResetHook([made] {
            std::lock_guard lock(made->mutex);
            made->held.clear();
            made->waiter = nullptr;
        });
        return made;
    }();
    return *s;
}

void waitOneSecond() {
    std::function<void(std::chrono::seconds)> waiter;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        waiter = s.waiter;
    }
    if (waiter)
        waiter(std::chrono::seconds(1));
    else
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

void removeFromList(const std::string& lockPath) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    for (auto it = s.held.begin(); it != s.held.end(); ++it) {
        if (*it == lockPath) {
            s.held.erase(it);
            return;
        }
    }
}

// Whether a lock file is older (or, after the clock was set back, newer) than
// the bound. Its content is its creation time by the framework's clock; when
// that cannot be read (a lock made without read permission, or one whose
// writer died before writing), its modification time by the system clock.
// Nothing when the file is gone.
std::optional<bool> isStale(const std::string& lockPath) {
    auto beyondBound = [](std::int64_t age) { return age > kStaleLockAge.count() || -age > kStaleLockAge.count(); };
    int fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        char buffer[32];
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        ::close(fd);
        std::int64_t created = 0;
        if (n > 0) {
            auto [end, ec] = std::from_chars(buffer, buffer + n, created);
            if (ec == std::errc() && end == buffer + n) return beyondBound(qzWholeSecondsSince1970() - created);
        }
    }
    struct stat st {};
    if (::stat(lockPath.c_str(), &st) != 0) return std::nullopt;
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return beyondBound(std::chrono::duration_cast<std::chrono::seconds>(now).count() - st.st_mtime);
}

// Removes a stale lock. True when the lock is gone (removed here or by someone
// else), false when it is held. The lock is first moved aside under a unique
// name, so a lock taken by another writer in the meantime is never removed:
// if what was moved turns out fresh, it is put back.
bool removeIfStale(const std::string& lockPath) {
    auto stale = isStale(lockPath);
    if (!stale) return true;
    if (!*stale) return false;
    static std::atomic<unsigned> counter{0};
    std::string aside = lockPath + ".stale." + std::to_string(::getpid()) + "." + std::to_string(counter++);
    if (::rename(lockPath.c_str(), aside.c_str()) != 0) return errno == ENOENT;
    auto movedStale = isStale(aside);
    if (movedStale && !*movedStale) {
        (void)::link(aside.c_str(), lockPath.c_str());
        ::unlink(aside.c_str());
        return false;
    }
    ::unlink(aside.c_str());
    VESKIT_LOG(3, "removed a stale lock file: " + lockPath);
    return true;
}

}  // namespace

std::optional<std::string> lock_file(const std::string& path) {
    std::string lockPath = path + ".lock";
    if (path.empty() || lockPath.size() >= PATH_MAX) {
        VESKIT_LOG(4, "cannot form a lock path, length " + std::to_string(path.size()));
        return std::nullopt;
    }
    return lockPath;
}

int islocked(const std::string& lockPath) {
    int fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return 1;
    }
    return errno == ENOENT ? 0 : errno;
}

int lock(const std::string& path) {
    auto lockPath = lock_file(path);
    if (!lockPath) return -1;
    int waits = 0;
    for (;;) {
        // The exclusive creation is the test for a free lock and its taking in
        // one step, so two writers can never both take it.
        int fd = ::open(lockPath->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            std::string stamp = std::to_string(qzWholeSecondsSince1970());
            if (::write(fd, stamp.data(), stamp.size()) != static_cast<ssize_t>(stamp.size()))
                VESKIT_LOG(3, "write the timestamp fail!!");
            ::close(fd);
            add2list(*lockPath);
            return 0;
        }
        if (errno != EEXIST) {
            VESKIT_LOG(3, "cannot create the lock file " + *lockPath);
            return -1;
        }
        if (removeIfStale(*lockPath)) continue;
        if (waits == kLockWaits) return kLockBusy;
        waitOneSecond();
        ++waits;
    }
}

int unlock(const std::string& path) {
    auto lockPath = lock_file(path);
    if (!lockPath) return -1;
    int result = ::unlink(lockPath->c_str()) == 0 ? 0 : -1;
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
        if (auto lockPath = lock_file(path)) ::unlink(lockPath->c_str());
    return 0;
}

std::vector<std::string> heldLockList() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return {s.held.begin(), s.held.end()};
}

void setLockWaiter(std::function<void(std::chrono::seconds)> waiter) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.waiter = std::move(waiter);
}

}  // namespace veskit
