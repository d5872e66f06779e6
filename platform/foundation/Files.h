#pragma once

// Files of the sandbox. Whole-file writes go to a temporary file in the same
// folder and then replace the target by rename, so a reader sees the old file
// or the new one, never half of one. New folders are 0700, new files 0600.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace foundation::files {

namespace fs = std::filesystem;

// Reads a whole file; nullopt when it is missing or unreadable.
std::optional<std::string> readFile(const fs::path& path);

// Replaces `path` whole with `bytes` (temporary file, fsync, rename). Creates
// the parent folders (0700). Returns false and leaves the old file when any step fails.
[[nodiscard]] bool writeFileAtomic(const fs::path& path, std::string_view bytes, unsigned mode = 0600);

// Appends to `path`, creating it (mode) when missing.
[[nodiscard]] bool appendFile(const fs::path& path, std::string_view bytes, unsigned mode = 0600);

// Creates the folder and its parents, each new one with mode 0700.
[[nodiscard]] bool createDirectories(const fs::path& path, unsigned mode = 0700);

bool exists(const fs::path& path);
bool isDirectory(const fs::path& path);
// Removes a file or a whole folder; false when something existed and could not go.
bool removeAll(const fs::path& path);
// Entry names of a folder (not recursive), unsorted; empty when it is no folder.
std::vector<std::string> listDirectory(const fs::path& path);
std::optional<std::uintmax_t> fileSize(const fs::path& path);

// True when `name` can be used as one path component: not empty, no "/" or
// "\", not "." or "..", no NUL.
bool isSinglePathComponent(std::string_view name);

}  // namespace foundation::files
