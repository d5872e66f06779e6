#pragma once

// The application's records in the app-group container it shares with the
// framework and the managed applications' sandbox engines, and the records
// that an older controller application (the legacy group
// "group.com.pellora.emmcontroller") expects.
//
// The group comes from the embedded provisioning profile (bundle resource
// "embedded.mobileprovision"): its "Entitlements" and their
// "com.apple.security.application-groups". The legacy container is reachable
// only when the legacy group is among those entitlements.
//
// Every write replaces its file whole (temporary file, then rename), so a
// reader in another process sees the old or the new record. Without a
// container, writers do nothing (or answer false) and readers give nothing. A
// record that is missing, corrupted or of the wrong type reads as nothing (the
// last two logged). Bundle identifiers and package names that become a path
// must be one path component; others are refused with a log line.
// Safe from any thread.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

class QZAppGroupUtil {
public:
    // The group of the older controller application.
    static constexpr const char* kLowerGroupIdentifier = "group.com.pellora.emmcontroller";

    // The profile as a dictionary. An empty dictionary when the bundle has no
    // profile (kept), or when no property list can be cut out of it (not kept,
    // so the next call reads the file again); nullopt when the file cannot be
    // read or the property list does not parse. A parsed profile is kept for
    // the life of the process (a shared-instance reset drops it).
    static std::optional<foundation::Value> getMobileProvision();
    // The application group: of the profile's groups sorted by plain text
    // comparison, the second when there are two or more, else the only one;
    // nullopt (logged) when there are none. Looked up anew on each call.
    static std::optional<std::string> appGroupIdentifier();
    // "com.apple.developer.team-identifier" of the profile, or nullopt.
    static std::optional<std::string> teamIdentifier();

    // The readable records of the framework's "group/info" folder, in listing
    // order, read through the framework's container class (looked up by name):
    // each dictionary record, and each text record that parses as the JSON of
    // a dictionary. Empty without the framework or the folder.
    static foundation::Value::Array groupInfo();

    // The device identifier mirror "rynInfoGroupIDs": the identifier wrapped
    // with the AES helper, as UTF-32 text with a byte-order mark.
    static std::optional<std::filesystem::path> uuidGroupPath();
    // True when written. False for an empty identifier, without a container,
    // or when the wrap or the write fails (the old record then stays).
    [[nodiscard]] static bool saveUuidInGroup(const std::string& uuid);
    // The identifier, or nullopt when the record is missing, empty or does not
    // unwrap (the last logged).
    static std::optional<std::string> readUuidFromGroup();

    // Keeps "kqAppStoreVersion" (UTF-32 text) at the application's version.
    // True when the file holds the current version afterwards; written only
    // when it differs.
    static bool saveVersinInGroup();
    // Writes "tavrix_voipTokenExpiredTime.plist" into the framework's common
    // policy folder ("group/dir/common/policy", which this never creates):
    // {"lastDate": now, "expiredDate": lifetime, or 259200 below 3600}, both
    // seconds as doubles; a failed write is tried once more.
    static void saveVoipTokenExpiredTimeInGroup(double lifetime);

    // Legacy controller.
    // True when the legacy "group/dir/common/policy/launchedforApps.plist" is
    // a dictionary with at least one entry.
    static bool isInstalledLowerRYN();
    // The bundle identifiers the legacy controller manages: an empty array
    // when it is not installed; else the "appBundles" of "rynLowerInfoEdition"
    // when that record reads (nothing when the key is missing), else the names
    // of getTheGroupPolicyFilesOfZidController().
    static foundation::Value getTheLowerAppMesInAppGroup();
    // The entry names of the legacy "group/dir" folder, sorted, less "(null)"
    // and "common"; empty without the legacy container.
    static std::vector<std::string> getTheGroupPolicyFilesOfZidController();
    // Removes the legacy folder "group/dir/<bundleID>" when it exists.
    static void clearThePolicyOfLowerRYNWithBundleID(const std::string& bundleID);
    // Replaces the legacy "rynLowerInfoEdition" record. False when not written.
    static bool writeDataToLowerAppGroup(const foundation::Value& dictionary);
    static std::optional<foundation::Value> readFromLowerAppGroup();
    // Replaces the legacy launched-for-portal record with the flag when the
    // legacy controller is installed; always hands the flag to the framework.
    static void setAppLaunchedForPotralWithLowerRYN(bool flag);
    // Writes the legacy "group/dir/<bundleID>/policy/validTime.plist"
    // {"ValidTimeEnable": true, "ValidOutTime": 86400.0, "ValidUpdateTime":
    // now} when the legacy controller is installed, making the folder.
    static void setValidTimeForPotralWithLowerRYNWithBundleID(const std::string& bundleID);
    // Deletes the legacy launched-for-portal record.
    static void deleteTheMarkOfLowerRYN();

    // Instance operations (callers make a new instance each time).
    // The application group's container, or nullopt without a group.
    std::optional<std::filesystem::path> containerURL() const;
    // Replaces "rynInfoEdition" (package name -> version code) whole.
    bool writeDataToAppGroup(const foundation::Value& dictionary) const;
    std::optional<foundation::Value> readFromAppGroup() const;
    // Replaces "<pkgName>/appPolicy.pem" with the dictionary, making the
    // folder. Nothing written (false) for a package name that is nothing,
    // null, empty or not one path component, or a value that is no dictionary.
    bool writeDataToAppGroup(const foundation::Value& dictionary, const foundation::Value& pkgName) const;
    // The dictionary stored at a path relative to the container; nullopt for
    // a path that is absolute or has a "." or ".." part.
    std::optional<foundation::Value> readFromAppGroup(const std::string& relativePath) const;
};
