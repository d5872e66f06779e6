#pragma once

// Lock files: writers in different processes take turns on one resource.
// While the lock file exists the resource is taken. It is created exclusively
// (so two writers can never both take it) and holds its creation time as
// decimal seconds since 1970 by the rules' wall clock, no line end.
//
// A lock file whose stamp lies further than `staleAge` from now (either way:
// a writer that died, or a clock set back since) was left behind and is taken
// over. When the stamp cannot be read (a lock made without read permission, or
// one whose writer died before writing it) its modification time by the system
// clock counts. A stale lock is first moved aside under a unique name, so a
// lock that another writer took in the meantime is never removed: if what was
// moved turns out fresh, it is put back.
//
// Every file operation goes through the seam's failure injection. Safe from any
// thread; only take() and acquire() block (the waits of the rules).

#include <chrono>
#include <filesystem>
#include <functional>

namespace foundation::files {

class LockFile {
public:
    enum class Result {
        Taken,   // the lock file was made and is ours
        Busy,    // it stayed held by someone else through every wait
        Failed,  // it cannot be made (a missing or read-only folder, a failure of the disk)
    };

    struct Rules {
        std::chrono::seconds staleAge{10};
        int waits = 5;                                 // waits before giving Busy
        std::chrono::seconds interval{1};              // the length of one wait
        std::function<void(std::chrono::seconds)> wait;  // empty: sleep the interval
        // Wall time of the stamps; empty: the system clock. Callers above the
        // platform's foundation pass dispatch::Clock's wall time, so tests can move it.
        std::function<std::chrono::system_clock::time_point()> now;
    };

    // Takes the lock file at `lockPath`, waiting while it is held. Nothing
    // guards it afterwards: the caller removes it with remove().
    [[nodiscard]] static Result take(const std::filesystem::path& lockPath, const Rules& rules);
    // Removes a lock file. False when there was none or it could not go.
    [[nodiscard]] static bool remove(const std::filesystem::path& lockPath);
    // 1 when the lock file exists and opens for reading, 0 when there is none,
    // otherwise the system error number (also counted as held).
    [[nodiscard]] static int state(const std::filesystem::path& lockPath);

    // The guard: takes the lock as take() does; when taken, the lock file is
    // removed when the guard goes (or by release()).
    [[nodiscard]] static LockFile acquire(const std::filesystem::path& lockPath, const Rules& rules);

    LockFile() = default;
    ~LockFile();
    LockFile(LockFile&& other) noexcept;
    LockFile& operator=(LockFile&& other) noexcept;
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    Result result() const { return result_; }
    bool held() const { return held_; }
    // Removes the lock file now; false when it was not held or could not be removed.
    [[nodiscard]] bool release();

private:
    std::filesystem::path path_;
    Result result_ = Result::Failed;
    bool held_ = false;
};

}  // namespace foundation::files
