/*
 * Locates the app-group containers named by the provisioning profile, and reads or writes the
 * records kept in them. Two containers are used: the current group's (groupContainer) and a legacy
 * group's (lowerContainer), which is used only when the profile grants kLowerGroupIdentifier.
 * Records are plist dictionaries or UTF-32 text, handled through the appgroup helpers. A bundle or
 * package name from a caller must be one path component, and a relative path from a caller must
 * pass isSafeRelativePath before it is joined. The legacy launched-for-apps record also marks
 * whether the legacy app is present: setAppLaunchedForPotralWithLowerRYN rewrites it only while it
 * exists, and deleteTheMarkOfLowerRYN removes it.
 */
#include "utility/appGroup/QZAppGroupUtil.h"

#include <algorithm>
#include <chrono>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "platform/dispatch/Clock.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "utility/appGroup/QZAppGroupRecords.h"
#include "utility/appGroup/QZMobileProvision.h"
#include "utility/encrypt/NSStringEncrypto.h"
#include "utility/log/LogHelper.h"
#include "utility/uuid/QZGlobalValue.h"
#include "veskit/QZRuntime.h"
#include "veskit/QZSandboxSDK.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kCommonPolicy = "group/dir/common/policy";
constexpr const char* kLaunchedForApps = "launchedforApps.plist";
constexpr const char* kLaunchedFlag = "__qzEnableLaunchedForPotral__";

// Allocated once and never deleted, so it outlives static destruction. Every profile query goes
// through it.
QZMobileProvision& provision() {
    static auto* kept = new QZMobileProvision;  // lives for the process
    return *kept;
}

// Returns nullopt when the profile gives no group identifier or the sandbox returns an empty
// container path.
std::optional<fs::path> groupContainer() {
    auto group = QZAppGroupUtil::appGroupIdentifier();
    if (!group) return std::nullopt;
    fs::path container = foundation::sandbox::appGroupContainer(*group);
    if (container.empty()) return std::nullopt;
    return container;
}

// The legacy group's container: only when the profile grants that group.
std::optional<fs::path> lowerContainer() {
    auto groups = provision().appGroups();
    if (std::find(groups.begin(), groups.end(), QZAppGroupUtil::kLowerGroupIdentifier) == groups.end())
        return std::nullopt;
    fs::path container = foundation::sandbox::appGroupContainer(QZAppGroupUtil::kLowerGroupIdentifier);
    if (container.empty()) return std::nullopt;
    return container;
}

// A bundle identifier or package name that becomes one folder name.
bool acceptedName(const std::string& name, const char* what) {
    // A refusal logs only the purpose, never the rejected name.
    if (foundation::files::isSinglePathComponent(name)) return true;
    QZLOGF("%s refused: not one path component", what);
    return false;
}

// Wall-clock seconds since the Unix epoch as a double, taken from the dispatch clock.
double secondsSince1970() {
    auto since = dispatch::Clock::current().wallNow().time_since_epoch();
    return std::chrono::duration<double>(since).count();
}

// Sorted so that records and names come out in the same order on every call.
std::vector<std::string> sortedEntries(const fs::path& folder) {
    auto names = foundation::files::listDirectory(folder);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

std::optional<foundation::Value> QZAppGroupUtil::getMobileProvision() { return provision().profile(); }

std::optional<std::string> QZAppGroupUtil::appGroupIdentifier() {
    return provision().appGroupIdentifier(__PRETTY_FUNCTION__);
}

std::optional<std::string> QZAppGroupUtil::teamIdentifier() { return provision().teamIdentifier(); }

foundation::Value::Array QZAppGroupUtil::groupInfo() {
    foundation::Value::Array records;
    auto container = groupContainer();
    if (!container) return records;
    fs::path folder = *container / "group" / "info";
    // Each entry is read through the framework's reader. Dictionaries are kept. Strings are parsed
    // as policy text and kept only if they yield a dictionary, and any other value is skipped.
    for (const std::string& name : sortedEntries(folder)) {
        // The framework's container reader, found by name; without it nothing reads.
        auto read = veskit::QZRuntime::classOperation("NSMutableDictionaryqzwriteto", "objectWithContentOfPath:");
        if (!read) continue;
        foundation::Value object = read(foundation::Value((folder / name).string()));
        if (object.isDictionary()) {
            records.push_back(std::move(object));
        } else if (const std::string* text = object.asString()) {
            foundation::Value parsed = QZDatabaseOperation::sharedInstance().dealWithPolicyString(*text);
            if (parsed.isDictionary()) {
                QZLOGF("tempObj %s", parsed.toJson().value_or("").c_str());
                records.push_back(std::move(parsed));
            }
        }
    }
    return records;
}

std::optional<fs::path> QZAppGroupUtil::uuidGroupPath() {
    auto container = groupContainer();
    if (!container) return std::nullopt;
    return *container / "rynInfoGroupIDs";
}

bool QZAppGroupUtil::saveUuidInGroup(const std::string& uuid) {
    // An empty identifier, a failed encryption or a missing container each return false without
    // writing.
    if (uuid.empty()) return false;
    auto wrapped = NSStringEncrypto::AES128Encrypt(uuid);
    if (!wrapped) return false;
    auto path = uuidGroupPath();
    if (!path) return false;
    // The write replaces the old record in one step, so there is no moment
    // without a record and a failed write leaves the old one.
    return appgroup::writeUtf32Text(*path, *wrapped);
}

std::optional<std::string> QZAppGroupUtil::readUuidFromGroup() {
    auto path = uuidGroupPath();
    if (!path) return std::nullopt;
    auto text = appgroup::readUtf32Text(*path);
    // A missing, undecodable or empty file reads as no identifier; an empty decrypted value does
    // too.
    if (!text || text->empty()) return std::nullopt;
    auto uuid = NSStringEncrypto::AES128Decrypt(*text);
    if (!uuid) {
        QZLOG("rynInfoGroupIDs does not unwrap; read as empty");
        return std::nullopt;
    }
    if (uuid->empty()) return std::nullopt;
    return uuid;
}

bool QZAppGroupUtil::saveVersinInGroup() {
    std::string version = QZGlobalValue::appVersion();
    auto container = groupContainer();
    if (!container) return false;
    if (version.empty()) {
        QZLOG("no application version to record");
        return false;
    }
    fs::path path = *container / "kqAppStoreVersion";
    // An unchanged version skips the write. A missing or unreadable file compares unequal and is
    // rewritten.
    if (appgroup::readUtf32Text(path) == version) return true;
    return appgroup::writeUtf32Text(path, version);
}

void QZAppGroupUtil::saveVoipTokenExpiredTimeInGroup(double lifetime) {
    auto container = groupContainer();
    if (!container) return;
    fs::path folder = *container / kCommonPolicy;
    // The folder is not created here; without it, nothing is recorded.
    if (!foundation::files::isDirectory(folder)) {
        QZLOG("no common policy folder; VoIP token expiry not recorded");
        return;
    }
    // Example: a lifetime of 1800 becomes 259200, and 7200 stays 7200.
    double expired = lifetime >= 3600 ? lifetime : 259200.0;  // three days below an hour (and for no number)
    // lastDate is the current time in epoch seconds; expiredDate is a lifetime in seconds, not a
    // date.
    auto record = foundation::Value::dict({{"lastDate", secondsSince1970()}, {"expiredDate", expired}});
    fs::path path = folder / "tavrix_voipTokenExpiredTime.plist";
    // A failed write is tried once more, and the result of the second try is ignored.
    if (!appgroup::writeDictionary(path, record)) (void)appgroup::writeDictionary(path, record);
}

bool QZAppGroupUtil::isInstalledLowerRYN() {
    auto container = lowerContainer();
    if (!container) return false;
    auto record = appgroup::readDictionary(*container / kCommonPolicy / kLaunchedForApps);
    // A record that is present but empty counts as not installed, and so does any read failure.
    return record && record->count() > 0;
}

foundation::Value QZAppGroupUtil::getTheLowerAppMesInAppGroup() {
    if (!isInstalledLowerRYN()) return foundation::Value::array();
    // The stored edition record's appBundles takes priority; the legacy folder names are returned
    // only when that record is absent.
    if (auto record = readFromLowerAppGroup()) return (*record)["appBundles"];
    foundation::Value names = foundation::Value::array();
    for (const std::string& name : getTheGroupPolicyFilesOfZidController()) names.append(name);
    return names;
}

std::vector<std::string> QZAppGroupUtil::getTheGroupPolicyFilesOfZidController() {
    std::vector<std::string> names;
    auto container = lowerContainer();
    if (!container) return names;
    for (std::string& name : sortedEntries(*container / "group" / "dir"))
        if (name != "(null)" && name != "common") names.push_back(std::move(name));
    return names;
}

void QZAppGroupUtil::clearThePolicyOfLowerRYNWithBundleID(const std::string& bundleID) {
    if (!acceptedName(bundleID, "legacy folder removal")) return;
    auto container = lowerContainer();
    if (!container) return;
    fs::path folder = *container / "group" / "dir" / bundleID;
    // An absent folder is not an error; only a failed removal is logged.
    if (foundation::files::exists(folder) && !foundation::files::removeAll(folder))
        QZLOGF("legacy folder of %s could not be removed", bundleID.c_str());
}

bool QZAppGroupUtil::writeDataToLowerAppGroup(const foundation::Value& dictionary) {
    auto container = lowerContainer();
    return container && appgroup::writeDictionary(*container / "rynLowerInfoEdition", dictionary);
}

std::optional<foundation::Value> QZAppGroupUtil::readFromLowerAppGroup() {
    auto container = lowerContainer();
    if (!container) return std::nullopt;
    return appgroup::readDictionary(*container / "rynLowerInfoEdition");
}

void QZAppGroupUtil::setAppLaunchedForPotralWithLowerRYN(bool flag) {
    // The legacy record is rewritten only while it exists and is non-empty, so this call never
    // creates it. The SDK flag is set in every case.
    if (isInstalledLowerRYN()) {
        if (auto container = lowerContainer())
            (void)appgroup::writeDictionary(*container / kCommonPolicy / kLaunchedForApps,
                                            foundation::Value::dict({{kLaunchedFlag, flag}}));
    }
    (void)veskit::QZSandboxSDK::setAppLaunchedForPotral(flag);  // logs its own failure
}

void QZAppGroupUtil::setValidTimeForPotralWithLowerRYNWithBundleID(const std::string& bundleID) {
    if (!acceptedName(bundleID, "legacy validity record")) return;
    if (!isInstalledLowerRYN()) return;
    auto container = lowerContainer();
    if (!container) return;
    fs::path folder = *container / "group" / "dir" / bundleID / "policy";
    // The log records 1 or 0 for the directory creation. If that fails, the write below fails too,
    // and its result is ignored.
    if (!foundation::files::isDirectory(folder)) QZLOGF("%d", foundation::files::createDirectories(folder) ? 1 : 0);
    // The record makes the policy valid for 86400 seconds (one day), counted from now.
    auto record = foundation::Value::dict({
        {"ValidTimeEnable", true},
        {"ValidOutTime", 86400.0},
        {"ValidUpdateTime", secondsSince1970()},
    });
    (void)appgroup::writeDictionary(folder / "validTime.plist", record);
}

void QZAppGroupUtil::deleteTheMarkOfLowerRYN() {
    auto container = lowerContainer();
    if (!container) return;
    fs::path path = *container / kCommonPolicy / kLaunchedForApps;
    if (foundation::files::exists(path) && !foundation::files::removeAll(path))
        QZLOG("legacy launched-for-portal record could not be removed");
}

std::optional<fs::path> QZAppGroupUtil::containerURL() const { return groupContainer(); }

bool QZAppGroupUtil::writeDataToAppGroup(const foundation::Value& dictionary) const {
    auto container = containerURL();
    // Returns false when there is no container or the write fails.
    return container && appgroup::writeDictionary(*container / "rynInfoEdition", dictionary);
}

std::optional<foundation::Value> QZAppGroupUtil::readFromAppGroup() const { return readFromAppGroup("rynInfoEdition"); }

bool QZAppGroupUtil::writeDataToAppGroup(const foundation::Value& dictionary, const foundation::Value& pkgName) const {
    const std::string* name = pkgName.asString();
    // pkgName must be a non-empty string, and the dictionary must be a dictionary, before any disk
    // access.
    if (!name || name->empty() || !dictionary.isDictionary()) return false;
    if (!acceptedName(*name, "package configuration")) return false;
    auto container = containerURL();
    if (!container) return false;
    fs::path folder = *container / *name;
    if (!foundation::files::createDirectories(folder)) {
        QZLOGF("folder of %s could not be made", name->c_str());
        return false;
    }
    // The file is named .pem but holds an XML property list.
    return appgroup::writeDictionary(folder / "appPolicy.pem", dictionary);
}

std::optional<foundation::Value> QZAppGroupUtil::readFromAppGroup(const std::string& relativePath) const {
    // The overload without arguments passes "rynInfoEdition", which passes this check.
    if (!appgroup::isSafeRelativePath(relativePath)) {
        QZLOG("record path refused: not a relative path inside the container");
        return std::nullopt;
    }
    auto container = containerURL();
    if (!container) return std::nullopt;
    return appgroup::readDictionary(*container / relativePath);
}
