/*
 * Takes and releases lock files shared between processes. take() loops on an exclusive create, and
 * on EEXIST asks removeIfStale whether the holder's stamp is too old, retrying at once when the
 * lock is gone and otherwise waiting up to rules.waits times. isStale reads the decimal stamp the
 * taker wrote, or the file's modification time when the stamp does not parse. The LockFile guard
 * wraps take() and removes the file on release, destruction or move-assignment only while it holds
 * it.
 */
#include "platform/foundation/LockFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <optional>
#include <thread>
#include <utility>

#include "platform/foundation/Files.h"
#include "platform/foundation/FileFaults.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ReadableFile.h"
#include "platform/foundation/WritableFile.h"

namespace foundation::files {

namespace fs = std::filesystem;

namespace {

std::int64_t wallSeconds(const LockFile::Rules& rules) {
    auto since = (rules.now ? rules.now() : std::chrono::system_clock::now()).time_since_epoch();
    // floor rounds a time before 1970 down rather than toward zero.
    return std::chrono::floor<std::chrono::seconds>(since).count();
}

// Whether a lock file is further from now than the bound; nothing when it is gone.
std::optional<bool> isStale(const fs::path& lockPath, const LockFile::Rules& rules) {
    const auto staleAge = rules.staleAge;
    // A stamp so far from now that the age does not fit 64 bits is beyond any bound.
    auto beyondBound = [staleAge](std::int64_t now, std::int64_t then) {
        std::int64_t age = 0;
        // The INT64_MIN case is refused because negating it overflows; with staleAge 10 and now
        // 1000, a stamp of 985 or of 1015 gives an age of 15 either way, so the lock is stale.
        if (__builtin_sub_overflow(now, then, &age) || age == INT64_MIN) return true;
        return age > staleAge.count() || -age > staleAge.count();
    };
    if (auto file = ReadableFile::open(lockPath); file.isOpen()) {
        char buffer[32];
        auto n = file.read(buffer, sizeof buffer);
        std::int64_t created = 0;
        if (n && *n > 0) {
            // The whole read must be one number, so an empty file (writer died before stamping) or
            // a damaged stamp falls through to the modification time.
            auto [end, ec] = std::from_chars(buffer, buffer + *n, created);
            if (ec == std::errc() && end == buffer + *n) return beyondBound(wallSeconds(rules), created);
        }
    }
    struct stat st {};
    // A file that cannot be looked at counts as gone.
    if (::stat(lockPath.c_str(), &st) != 0) return std::nullopt;
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return beyondBound(std::chrono::duration_cast<std::chrono::seconds>(now).count(), st.st_mtime);
}

// Removes a stale lock. True when the lock is gone (removed here or by someone
// else), false when it is held.
bool removeIfStale(const fs::path& lockPath, const LockFile::Rules& rules) {
    auto stale = isStale(lockPath, rules);
    // Gone counts as removed, so take() retries the create at once.
    if (!stale) return true;
    if (!*stale) return false;
    static std::atomic<unsigned> counter{0};
    fs::path aside = lockPath;
    // The process id plus a process-wide counter keeps two removers from ever choosing the same
    // name.
    aside += ".stale." + std::to_string(::getpid()) + "." + std::to_string(counter++);
    std::error_code ec;
    // ENOENT means another process moved or removed it first; any other failure counts as held.
    if (!renameFile(lockPath, aside, ec)) return ec == std::errc::no_such_file_or_directory;
    // Between isStale and the rename, another writer may have replaced the stale lock with a fresh
    // one, which the rename would then have carried away.
    auto movedStale = isStale(aside, rules);
    if (movedStale && !*movedStale) {
        (void)::link(aside.c_str(), lockPath.c_str());
        (void)removeFile(aside);
        return false;
    }
    (void)removeFile(aside);
    PLATFORM_LOG(foundation::LogLevel::Warning, "removed a stale lock file: " + lockPath.string());
    return true;
}

void waitOnce(const LockFile::Rules& rules) {
    if (rules.wait)
        rules.wait(rules.interval);
    else
        std::this_thread::sleep_for(rules.interval);
}

}  // namespace

LockFile::Result LockFile::take(const fs::path& lockPath, const Rules& rules) {
    // Counts only waits; a stale lock removed does not use one up.
    int waits = 0;
    for (;;) {
        // The exclusive creation is the test for a free lock and its taking in
        // one step, so two writers can never both take it.
        auto file = WritableFile::open(lockPath, WritableFile::Creation::Exclusive, 0600);
        if (file.isOpen()) {
            if (!file.append(std::to_string(wallSeconds(rules)))) PLATFORM_LOG(foundation::LogLevel::Warning, "write the timestamp fail!!");
            (void)file.close();
            return Result::Taken;
        }
        // Any error but EEXIST ends at once, without waiting.
        if (file.error() != EEXIST) {
            PLATFORM_LOG(foundation::LogLevel::Warning, "cannot create the lock file " + lockPath.string() + ": " +
                                std::error_code(file.error(), std::generic_category()).message());
            return Result::Failed;
        }
        if (removeIfStale(lockPath, rules)) continue;
        if (waits >= rules.waits) return Result::Busy;
        waitOnce(rules);
        ++waits;
    }
}

bool LockFile::remove(const fs::path& lockPath) { return removeFile(lockPath); }

int LockFile::state(const fs::path& lockPath) {
    auto file = ReadableFile::open(lockPath);
    if (file.isOpen() || file.error() == EISDIR) return 1;  // a folder there counts as held too
    return file.error() == ENOENT ? 0 : file.error();
}

LockFile LockFile::acquire(const fs::path& lockPath, const Rules& rules) {
    LockFile guard;
    guard.path_ = lockPath;
    guard.result_ = take(lockPath, rules);
    // held_ is set only on Taken, so the guard never removes a lock someone else holds.
    guard.held_ = guard.result_ == Result::Taken;
    return guard;
}

LockFile::~LockFile() {
    if (held_) (void)remove(path_);
}

LockFile::LockFile(LockFile&& other) noexcept
    : path_(std::move(other.path_)), result_(other.result_), held_(std::exchange(other.held_, false)) {}

LockFile& LockFile::operator=(LockFile&& other) noexcept {
    if (this != &other) {
        // Drops the lock this guard holds before taking over the other's.
        if (held_) (void)remove(path_);
        path_ = std::move(other.path_);
        result_ = other.result_;
        held_ = std::exchange(other.held_, false);
    }
    return *this;
}

bool LockFile::release() {
    if (!held_) return false;
    // Cleared before the removal, so a removal that fails is not tried again by the destructor.
    held_ = false;
    return remove(path_);
}

}  // namespace foundation::files
