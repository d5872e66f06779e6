#pragma once

// Lock files: writers in different processes take turns on one file. The lock
// of a target P is the file P followed by ".lock"; while it exists, P is locked.
// It is created exclusively (so two writers can never both take it) and holds
// its creation time as decimal seconds since 1970. A lock older than
// kStaleLockAge was left by a writer that died and is removed, so a crashed
// writer cannot block a file for ever (foundation::files::LockFile keeps the
// protocol; these functions give it the container's rules and names).
//
// The held-lock list records, newest first, the lock files this process made
// and has not removed; nothing decides by it. Every function may be called
// from any thread; only lock() blocks (up to five one-second waits). Engines
// written in C call them under the same names through veskit/VeskitC.h.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "veskit/VeskitExport.h"

namespace veskit {

inline constexpr int kLockBusy = -3;
inline constexpr int kLockWaits = 5;
inline constexpr std::chrono::seconds kStaleLockAge{10};

// Takes the lock of `path`: 0 when taken; kLockBusy (-3) when it stayed locked
// through five one-second waits; -1 when the lock path cannot be formed or the
// lock file cannot be created (for example a missing folder).
[[nodiscard]] VESKIT_EXPORT int lock(const std::string& path);
// Removes the lock of `path` and its held-list entry: 0, or -1 when the lock
// file could not be removed or its path not formed.
[[nodiscard]] VESKIT_EXPORT int unlock(const std::string& path);
// State of a lock file (its own path): 1 when it exists and opens for reading,
// 0 when it does not exist, otherwise the system error number (also locked).
VESKIT_EXPORT int islocked(const std::string& lockPath);
// `path` followed by ".lock"; nothing for an empty path or one too long for the system.
[[nodiscard]] VESKIT_EXPORT std::optional<std::string> lock_file(const std::string& path);
// Puts a lock-file path at the head of the held-lock list.
VESKIT_EXPORT void add2list(const std::string& lockPath);
// Empties the held-lock list (no file is touched); 0.
VESKIT_EXPORT int clear_locked();
// Removes the lock file of each target path, ignoring failures (the held-lock
// list is not touched); 0.
VESKIT_EXPORT int clear_locked_files(const std::vector<std::string>& paths);

// The held-lock list, newest first.
std::vector<std::string> heldLockList();
// Replaces the one-second wait between tests of a busy lock (tests); an empty
// function restores the real sleep.
void setLockWaiter(std::function<void(std::chrono::seconds)> waiter);

}  // namespace veskit
