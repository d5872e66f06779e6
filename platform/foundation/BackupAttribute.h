#pragma once

// The excluded-from-backup mark of a file or folder of the sandbox, kept as
// an extended attribute of the item. Safe from any thread.

#include <filesystem>

namespace foundation::files {

// Sets the mark. False when the item does not exist or the file system does
// not take the attribute.
[[nodiscard]] bool setExcludedFromBackup(const std::filesystem::path& path);
// True when the item carries the mark.
bool isExcludedFromBackup(const std::filesystem::path& path);

}  // namespace foundation::files
