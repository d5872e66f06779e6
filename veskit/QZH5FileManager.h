#pragma once

// The policy store of H5 applications (web packages), each kept under the
// application that hosts it:
//
//   L/group/dir/<appId>/H5Root/group/dir/<h5BundleID>/policy/policy.json     ciphered
//   L/group/dir/<appId>/H5Root/group/dir/<h5BundleID>/config/config.json     ciphered
//   L/group/dir/<appId>/H5Root/group/dir/<h5BundleID>/config/last_update_time_stamp
//   L/group/dir/<appId>/H5Root/group/dir/<h5BundleID>/screenfile/
//
// L is the app group's container (plus the file store's project folder when
// one is set). A nil or empty appId means the main bundle's identifier. An
// appId or h5BundleID that is not a single path component is refused, as a
// missing root or folder is. Every operation that takes an appId derives that
// host's root first and works only in it. One current root is kept for all
// callers, so work for different hosts must not overlap; the files themselves
// are written under their lock files.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace veskit {

class QZH5FileManager {
public:
    using Path = std::filesystem::path;
    using Id = std::optional<std::string>;

    // groupKey from the provisioning profile's group.
    QZH5FileManager();
    static QZH5FileManager& shared();

    // A non-empty identifier becomes groupKey; nil or empty is refused with a log line.
    void setAppGroupIdentifier(const Id& identifier);
    std::string groupKey() const;
    // L, found on first use and then kept; nothing without group container.
    [[nodiscard]] std::optional<Path> appGroupPath();
    // Derives, makes and keeps the H5 root of the host; nothing (and nothing
    // kept) when there is no host, no L or the folder cannot be made.
    [[nodiscard]] std::optional<Path> tavrixH5GetAppGroupPathWithAppID(const Id& appId);
    // The root kept last; without one, that of the main bundle's identifier.
    [[nodiscard]] std::optional<Path> containerURL();

    // The H5 application's policy folder under containerURL(), made when missing.
    [[nodiscard]] std::optional<Path> policyDirURLWithAppId(const Id& h5BundleID);
    [[nodiscard]] std::optional<Path> configDirURLWithAppId(const Id& appId, const Id& h5BundleID);
    // "policy.json" (ciphered, locked write, engine notification).
    [[nodiscard]] bool savePolicy(const std::string& policy, const Id& appId, const Id& h5BundleID);
    // Copies "policy.json" into "config.json" and renews the time stamp.
    [[nodiscard]] bool reloadConfig(const Id& appId, const Id& h5BundleID);
    // "config.json", then, only when written, "last_update_time_stamp" ("%f").
    [[nodiscard]] bool saveConfig(const std::string& config, const Id& appId, const Id& h5BundleID);
    void updateConfigTimestamp(const Id& appId, const Id& h5BundleID);
    // The empty string as "policy.json", copied into "config.json".
    void clearPolicy(const Id& appId, const Id& h5BundleID);
    // Deciphered "policy.json"; nothing when missing.
    [[nodiscard]] std::optional<std::string> getPolicyWithAppId(const Id& appId, const Id& h5BundleID);
    // Removes the host's "group" folder below its H5 root (its root stays).
    void clearAllAppPolicyAppId(const Id& appId);
    // The "screenfile" folder (not made); nothing only without root.
    [[nodiscard]] std::optional<std::string> screenshotFilePath(const Id& appId, const Id& h5BundleID);
    // Empties that folder; always true.
    [[nodiscard]] bool cleanScreenFile(const Id& appId, const Id& h5BundleID);

    [[nodiscard]] bool writeStr(const std::string& text, const Path& url);
    [[nodiscard]] std::optional<Path> createURLIfNotExists(const Path& url);
    // Makes the folder with its parents when nothing is at the path; false when something is.
    [[nodiscard]] bool createDirectoryAtURL(const Path& url);
    bool isDirectoryExists(const Path& path);

private:
    // The root for an appId (derived and kept) and the H5 application's folders in it.
    [[nodiscard]] std::optional<Path> h5Folder(const std::optional<Path>& root, const Id& h5BundleID,
                                               const char* below, bool make);
    [[nodiscard]] std::optional<Path> policyDirIn(const std::optional<Path>& root, const Id& h5BundleID);
    [[nodiscard]] std::optional<Path> configDirIn(const std::optional<Path>& root, const Id& h5BundleID);
    [[nodiscard]] bool reloadIn(const std::optional<Path>& root, const Id& h5BundleID);
    [[nodiscard]] bool saveConfigIn(const std::optional<Path>& root, const std::string& config, const Id& h5BundleID);

    mutable std::mutex mutex_;
    std::string groupKey_;              // guarded by mutex_
    std::optional<Path> appGroupPath_;  // guarded by mutex_
    std::optional<Path> containerURL_;  // guarded by mutex_
};

}  // namespace veskit
