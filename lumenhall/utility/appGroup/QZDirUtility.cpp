/*
 * Finds or makes folders under the sandbox's documents folder and marks new ones as excluded from
 * backup. directoryOfName refuses an unsafe name before it touches the file system, creates a
 * missing folder with its parents, and only then calls addSkipBackupAttributeToItemAtURL.
 */
#include "utility/appGroup/QZDirUtility.h"

#include "platform/foundation/BackupAttribute.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "utility/appGroup/QZAppGroupRecords.h"
#include "utility/log/LogHelper.h"

std::optional<std::string> QZDirUtility::directoryOfName(const std::string& name, bool excludeFromiCloud) {
    if (!appgroup::isSafeRelativePath(name)) {
        QZLOG("folder name refused: not a relative path inside the documents folder");
        return std::nullopt;
    }
    auto folder = foundation::sandbox::documents() / name;
    if (!foundation::files::isDirectory(folder)) {
        if (!foundation::files::createDirectories(folder)) {
            QZLOGF("folder %s could not be made", name.c_str());
            return std::nullopt;
        }
        // An existing folder keeps whatever backup mark it has. A mark that fails is logged and
        // the path is still returned.
        if (excludeFromiCloud) (void)addSkipBackupAttributeToItemAtURL(folder.string());
    }
    return folder.string();
}

bool QZDirUtility::addSkipBackupAttributeToItemAtURL(const std::string& path) {
    bool marked = foundation::files::setExcludedFromBackup(path);
    if (!marked) QZLOGF("could not exclude %s from backup", std::filesystem::path(path).filename().c_str());
    return marked;
}
