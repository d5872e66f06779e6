/*
 * Maps a host application identifier and an H5 bundle identifier to folders inside the app group
 * container, and reads or writes that H5 application's policy, config and time stamp files through
 * the NSStringqzwriteto helpers. appGroupPath() finds L once, tavrixH5GetAppGroupPathWithAppID()
 * builds and makes the host's H5Root below it, and h5Folder() appends the per-application folder.
 * Each public operation derives its root first and passes it to a private *In helper, so every
 * step of one call works in that same root. groupKey_, appGroupPath_ and containerURL_ share one
 * non-recursive mutex_, which no method holds while calling another that locks it.
 */
#include "veskit/QZH5FileManager.h"

#include <cstdio>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SharedInstances.h"
#include "veskit/QZAppGroupUtil.h"
#include "veskit/QZConsoleLog.h"
#include "veskit/QZFileManager.h"
#include "veskit/QZWallClock.h"
#include "veskit/filemanager/CipherUtil/NSStringqzwriteto.h"

namespace veskit {

namespace {

namespace files = foundation::files;

// Shared by h5Folder and clearAllAppPolicyAppId for the case where no root could be derived.
constexpr const char* kNoContainer = "Group container nil.";

// A missing name is refused without a log line; a present but refused name logs only its length,
// never its text.
bool acceptedName(const std::optional<std::string>& name) {
    if (name && files::isSinglePathComponent(*name)) return true;
    if (name) VESKIT_LOG(foundation::LogLevel::Warning, "H5 store: refused identifier of length " + std::to_string(name->size()));
    return false;
}

}  // namespace

// Without a group identifier the key starts empty and stays so until setAppGroupIdentifier gives
// one.
QZH5FileManager::QZH5FileManager() : groupKey_(QZAppGroupUtil::appGroupIdentifier().value_or("")) {}

QZH5FileManager& QZH5FileManager::shared() { return foundation::SharedInstances::get<QZH5FileManager>(); }

// appGroupPath_ is not cleared here, so a new key only changes L when it is set before the first
// successful appGroupPath().
void QZH5FileManager::setAppGroupIdentifier(const Id& identifier) {
    if (!identifier || identifier->empty()) {
        VESKIT_LOG(foundation::LogLevel::Warning, "#######eidentifier 为空。");
        return;
    }
    std::lock_guard lock(mutex_);
    groupKey_ = *identifier;
}

std::string QZH5FileManager::groupKey() const {
    std::lock_guard lock(mutex_);
    return groupKey_;
}

std::optional<QZH5FileManager::Path> QZH5FileManager::appGroupPath() {
    // Read before mutex_ is taken, so the lock is never held during the call into QZFileManager.
    auto project = QZFileManager::shared().projectCID();
    std::lock_guard lock(mutex_);
    // Only a success is kept; an empty container or a refused project name returns nothing and the
    // next call tries again.
    if (appGroupPath_) return appGroupPath_;
    Path container = foundation::sandbox::appGroupContainer(groupKey_);
    if (container.empty()) return std::nullopt;
    // Project "p1" gives <container>/p1; a missing or empty project leaves the container itself as
    // L.
    if (project && !project->empty()) {
        if (!files::isSinglePathComponent(*project)) {
            VESKIT_LOG(foundation::LogLevel::Warning, "H5 store: refused project folder name");
            return std::nullopt;
        }
        container /= *project;
    }
    appGroupPath_ = container;
    return appGroupPath_;
}

std::optional<QZH5FileManager::Path> QZH5FileManager::tavrixH5GetAppGroupPathWithAppID(const Id& appId) {
    // A missing or empty appId falls back to the main bundle's identifier; a host such as "a/b" is
    // then refused by acceptedName.
    std::string host = appId && !appId->empty() ? *appId : foundation::bundle::bundleIdentifier();
    if (host.empty() || !acceptedName(host)) return std::nullopt;
    auto group = appGroupPath();
    if (!group) return std::nullopt;
    // For host "com.x" this is L/group/dir/com.x/H5Root.
    Path root = *group / "group" / "dir" / host / "H5Root";
    // An existing path is taken as it is; only a missing one is made, with its parents.
    if (!files::exists(root) && !files::createDirectories(root)) {
        VESKIT_LOG(foundation::LogLevel::Warning, "H5 store: cannot make the H5 root");
        return std::nullopt;
    }
    // Every successful derivation overwrites containerURL_, so containerURL() afterwards answers
    // with the host used last.
    std::lock_guard lock(mutex_);
    containerURL_ = root;
    return root;
}

std::optional<QZH5FileManager::Path> QZH5FileManager::containerURL() {
    {
        std::lock_guard lock(mutex_);
        // The inner scope releases mutex_ before the fallback, which locks it again in
        // appGroupPath() and when keeping the root.
        if (containerURL_) return containerURL_;
    }
    return tavrixH5GetAppGroupPathWithAppID(std::nullopt);
}

std::optional<QZH5FileManager::Path> QZH5FileManager::h5Folder(const std::optional<Path>& root, const Id& h5BundleID,
                                                               const char* below, bool make) {
    if (!root) {
        VESKIT_LOG(foundation::LogLevel::Warning, kNoContainer);
        return std::nullopt;
    }
    if (!acceptedName(h5BundleID)) return std::nullopt;
    // For h5BundleID "h1" and below "policy": <root>/group/dir/h1/policy.
    Path folder = *root / "group" / "dir" / *h5BundleID / below;
    // make is true for policy and config, which are created when missing; screenfile passes false
    // and gets the path whether or not it exists.
    return make ? createURLIfNotExists(folder) : std::optional<Path>(folder);
}

std::optional<QZH5FileManager::Path> QZH5FileManager::policyDirIn(const std::optional<Path>& root,
                                                                  const Id& h5BundleID) {
    return h5Folder(root, h5BundleID, "policy", true);
}

std::optional<QZH5FileManager::Path> QZH5FileManager::configDirIn(const std::optional<Path>& root,
                                                                  const Id& h5BundleID) {
    return h5Folder(root, h5BundleID, "config", true);
}

std::optional<QZH5FileManager::Path> QZH5FileManager::policyDirURLWithAppId(const Id& h5BundleID) {
    // Unlike the other operations, this uses the root kept last (or the main bundle's) rather than
    // one derived from an appId.
    return policyDirIn(containerURL(), h5BundleID);
}

std::optional<QZH5FileManager::Path> QZH5FileManager::configDirURLWithAppId(const Id& appId, const Id& h5BundleID) {
    return configDirIn(tavrixH5GetAppGroupPathWithAppID(appId), h5BundleID);
}

bool QZH5FileManager::savePolicy(const std::string& policy, const Id& appId, const Id& h5BundleID) {
    auto dir = policyDirIn(tavrixH5GetAppGroupPathWithAppID(appId), h5BundleID);
    // False when the root, the folder or the write fails.
    return dir && writeStr(policy, *dir / "policy.json");
}

bool QZH5FileManager::reloadConfig(const Id& appId, const Id& h5BundleID) {
    return reloadIn(tavrixH5GetAppGroupPathWithAppID(appId), h5BundleID);
}

// Taking the root lets clearPolicy reuse the root it already derived instead of deriving it again.
bool QZH5FileManager::reloadIn(const std::optional<Path>& root, const Id& h5BundleID) {
    auto dir = policyDirIn(root, h5BundleID);
    if (!dir) {
        VESKIT_LOG(foundation::LogLevel::Warning, "-[QZH5FileManager reloadConfig:h5BundleID:], Policy file not found.");
        return false;
    }
    const std::string* policy = nullptr;
    // A result that is not a string leaves config.json untouched and returns false.
    foundation::Value stored = NSStringqzwriteto::stringWithContentOfURL(*dir / "policy.json");
    policy = stored.asString();
    if (!policy) {
        VESKIT_LOG(foundation::LogLevel::Warning, "-[QZH5FileManager reloadConfig:h5BundleID:]: no policy text");
        return false;
    }
    return saveConfigIn(root, *policy, h5BundleID);
}

bool QZH5FileManager::saveConfig(const std::string& config, const Id& appId, const Id& h5BundleID) {
    return saveConfigIn(tavrixH5GetAppGroupPathWithAppID(appId), config, h5BundleID);
}

bool QZH5FileManager::saveConfigIn(const std::optional<Path>& root, const std::string& config, const Id& h5BundleID) {
    auto dir = configDirIn(root, h5BundleID);
    // The time stamp is written only after config.json succeeded.
    if (!dir || !writeStr(config, *dir / "config.json")) return false;
    char text[64];
    // "%f" prints six decimals, e.g. 12.5 seconds becomes "12.500000".
    std::snprintf(text, sizeof text, "%f", qzSecondsSince1970());
    if (!files::writeFileAtomic(*dir / "last_update_time_stamp", text))
        VESKIT_LOG(foundation::LogLevel::Warning, "H5 store: time stamp not written");
    return true;
}

void QZH5FileManager::updateConfigTimestamp(const Id& appId, const Id& h5BundleID) {
    // Only the time stamp changes; config.json is left as it is, though the config folder is made
    // when missing.
    auto dir = configDirURLWithAppId(appId, h5BundleID);
    if (!dir) return;
    char text[64];
    std::snprintf(text, sizeof text, "%f", qzSecondsSince1970());
    if (!files::writeFileAtomic(*dir / "last_update_time_stamp", text))
        VESKIT_LOG(foundation::LogLevel::Warning, "H5 store: time stamp not written");
}

void QZH5FileManager::clearPolicy(const Id& appId, const Id& h5BundleID) {
    // One root serves both the write and the reload, so both steps work on the same host.
    auto root = tavrixH5GetAppGroupPathWithAppID(appId);
    auto dir = policyDirIn(root, h5BundleID);
    if (!dir) return;
    if (!writeStr("", *dir / "policy.json")) VESKIT_LOG(foundation::LogLevel::Warning, "H5 store: empty policy not written");
    (void)reloadIn(root, h5BundleID);
}

// Reading still makes the policy folder when it is missing, because policyDirIn creates it.
std::optional<std::string> QZH5FileManager::getPolicyWithAppId(const Id& appId, const Id& h5BundleID) {
    auto dir = policyDirIn(tavrixH5GetAppGroupPathWithAppID(appId), h5BundleID);
    if (!dir) return std::nullopt;
    foundation::Value stored = NSStringqzwriteto::stringWithContentOfURL(*dir / "policy.json");
    if (const std::string* text = stored.asString()) return *text;
    return std::nullopt;
}

void QZH5FileManager::clearAllAppPolicyAppId(const Id& appId) {
    auto root = tavrixH5GetAppGroupPathWithAppID(appId);
    if (!root) {
        VESKIT_LOG(foundation::LogLevel::Warning, kNoContainer);
        return;
    }
    // Only the "group" folder below H5Root goes; H5Root itself stays for later derivations.
    if (!files::removeAll(*root / "group")) VESKIT_LOG(foundation::LogLevel::Warning, "H5 store: cannot remove the host's H5 applications");
}

std::optional<std::string> QZH5FileManager::screenshotFilePath(const Id& appId, const Id& h5BundleID) {
    // Nothing is returned when the root is missing or h5BundleID is refused; otherwise the path is
    // returned even when no folder exists.
    auto dir = h5Folder(tavrixH5GetAppGroupPathWithAppID(appId), h5BundleID, "screenfile", false);
    if (!dir) return std::nullopt;
    return dir->string();
}

bool QZH5FileManager::cleanScreenFile(const Id& appId, const Id& h5BundleID) {
    auto dir = h5Folder(tavrixH5GetAppGroupPathWithAppID(appId), h5BundleID, "screenfile", false);
    // Failed removals are ignored, and a missing root or refused h5BundleID skips the loop; the
    // result is true in every case.
    if (dir)
        for (const std::string& name : files::listDirectory(*dir)) (void)files::removeAll(*dir / name);
    return true;
}

bool QZH5FileManager::writeStr(const std::string& text, const Path& url) {
    return NSStringqzwriteto::writeToURL(url, text);
}

std::optional<QZH5FileManager::Path> QZH5FileManager::createURLIfNotExists(const Path& url) {
    // A directory already there is returned; anything else at the path makes createDirectoryAtURL
    // return false, so a plain file there yields nothing.
    if (isDirectoryExists(url) || createDirectoryAtURL(url)) return url;
    return std::nullopt;
}

bool QZH5FileManager::createDirectoryAtURL(const Path& url) {
    // Something already at the path returns false without a log line; only a failed creation is
    // logged.
    if (files::exists(url)) return false;
    if (files::createDirectories(url)) return true;
    VESKIT_LOG(foundation::LogLevel::Warning, "H5 store: cannot make a folder");
    return false;
}

bool QZH5FileManager::isDirectoryExists(const Path& path) { return files::isDirectory(path); }

}  // namespace veskit
