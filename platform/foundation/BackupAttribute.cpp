/*
 * Keeps the backup-exclusion mark as a one-byte extended attribute holding '1'.
 */
#include "platform/foundation/BackupAttribute.h"

#include <sys/xattr.h>

namespace foundation::files {

namespace {

constexpr const char* kAttribute = "user.lumenhall.excluded-from-backup";

}  // namespace

bool setExcludedFromBackup(const std::filesystem::path& path) {
    return ::setxattr(path.c_str(), kAttribute, "1", 1, 0) == 0;
}

bool isExcludedFromBackup(const std::filesystem::path& path) {
    char value = 0;
    // Reads at most one byte, so a missing attribute, a longer value or any byte but '1' counts as
    // unmarked.
    return ::getxattr(path.c_str(), kAttribute, &value, 1) == 1 && value == '1';
}

}  // namespace foundation::files
