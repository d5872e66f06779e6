#pragma once

// Folders in the documents folder. Class operations, safe from any thread.

#include <optional>
#include <string>

class QZDirUtility {
public:
    // The path of "<Documents>/<name>", creating the folder (and its parents)
    // when missing; a folder it created is marked excluded from backup when
    // `excludeFromiCloud` is set. nullopt (logged) for a name that is not a
    // relative path without "." or ".." parts, or a folder that cannot be made.
    static std::optional<std::string> directoryOfName(const std::string& name, bool excludeFromiCloud);
    // True when the excluded-from-backup mark was set on the item.
    static bool addSkipBackupAttributeToItemAtURL(const std::string& path);
};
