#pragma once

// Files of the sandbox: the one place where the program reads, writes,
// renames and removes files. Whole-file writes go to a temporary file in the
// same folder and then replace the target by rename, so a reader sees the old
// file or the new one, never half of one. New folders are 0700, new files 0600.
//
// Streamed writes: WritableFile.h; streamed reads: ReadableFile.h; lock files:
// LockFile.h; a descriptor's owner: FileDescriptor.h. Every operation that
// changes the disk goes through the failure injection of FileFaults.h.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace foundation::files {

namespace fs = std::filesystem;

// Reads a whole file; nullopt when it is missing, a folder or unreadable.
[[nodiscard]] std::optional<std::string> readFile(const fs::path& path);

// Replaces `path` whole with `bytes`: a temporary file beside it, written and
// synced, renamed over the target, then the folder synced. Creates the parent
// folders (0700). False when any step fails: a failure before the rename
// leaves the old file whole and removes the temporary file; a failed folder
// sync after it leaves the new file in place, not yet known to be durable.
[[nodiscard]] bool writeFileAtomic(const fs::path& path, std::string_view bytes, unsigned mode = 0600);

// Moves a file or folder from `from` to `to`, replacing a file (or an empty
// folder) there in one step; both on one file system. False, with `error`
// set, when it did not happen.
[[nodiscard]] bool renameFile(const fs::path& from, const fs::path& to);
[[nodiscard]] bool renameFile(const fs::path& from, const fs::path& to, std::error_code& error);
// Removes one file (not a folder). False when nothing was there or it could not go.
[[nodiscard]] bool removeFile(const fs::path& path);
// Flushes a folder's entries to storage, so a rename into it survives a crash.
[[nodiscard]] bool syncDirectory(const fs::path& path);

// Appends to `path`, creating it (mode) when missing.
[[nodiscard]] bool appendFile(const fs::path& path, std::string_view bytes, unsigned mode = 0600);

// Creates the folder and its parents, each new one with mode 0700.
[[nodiscard]] bool createDirectories(const fs::path& path, unsigned mode = 0700);

bool exists(const fs::path& path);
bool isDirectory(const fs::path& path);
// Removes a file or a whole folder; false when something existed and could not go.
[[nodiscard]] bool removeAll(const fs::path& path);
// Entry names of a folder (not recursive), unsorted; empty when it is no folder.
std::vector<std::string> listDirectory(const fs::path& path);
[[nodiscard]] std::optional<std::uintmax_t> fileSize(const fs::path& path);

// True when `name` can be used as one path component: not empty, no "/" or
// "\", not "." or "..", no NUL.
bool isSinglePathComponent(std::string_view name);

}  // namespace foundation::files
