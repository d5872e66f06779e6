/*
 * Installs H5 packages by unpacking each zip into a fresh staging folder, checking its manifest
 * there, and only then renaming it to Library/H5Applications/<id>, with an installed version moved
 * aside first and renamed back if that move fails. Listing and lookup reread each installed
 * folder's manifest and build the same answer an install returns. Every public operation holds
 * mutex_ throughout, and informationOf relies on its caller holding it.
 */
#include "platform/system/H5ApplicationManager.h"

#include <algorithm>
#include <system_error>

#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/Uuid.h"
#include "platform/foundation/ZipArchive.h"

namespace sys {

namespace fs = std::filesystem;

namespace {

constexpr const char* kManifestName = "manifest.json";
constexpr int kLogWarn = 3;

// Packages are unpacked here first and moved into place only when whole.
fs::path incomingDirectory() { return foundation::sandbox::root() / "Library" / "H5Incoming"; }

// A version field as text: a text as is, a number as its decimal text.
std::optional<std::string> versionText(const foundation::Value& value) {
    if (value.isString()) return *value.asString();
    // Booleans, arrays, dictionaries and missing fields give nothing, which readManifest reports
    // as a lacking version field.
    if (value.isInteger() || value.isReal()) return value.stringValue();
    return std::nullopt;
}

struct Manifest {
    std::string id;
    std::string versionCode;
    std::string versionName;
    std::string index;
};

// The manifest of an unpacked package in `folder`; nothing, with the reason,
// when it is missing or unusable.
std::optional<Manifest> readManifest(const fs::path& folder, std::string& reason) {
    // The manifest is read only from the package's top folder.
    auto bytes = foundation::files::readFile(folder / kManifestName);
    if (!bytes) {
        reason = "the package has no manifest";
        return std::nullopt;
    }
    auto json = foundation::Value::fromJson(*bytes);
    if (!json || !json->isDictionary()) {
        reason = "the manifest is not a JSON object";
        return std::nullopt;
    }
    Manifest manifest;
    const foundation::Value& id = (*json)["id"];
    // The id must pass the single-component check, so applicationsDirectory()/id names one entry
    // directly inside that folder.
    if (!id.isString() || !foundation::files::isSinglePathComponent(*id.asString())) {
        reason = "the manifest's id cannot name an application";
        return std::nullopt;
    }
    manifest.id = *id.asString();
    auto code = versionText((*json)["versionCode"]);
    auto name = versionText((*json)["versionName"]);
    if (!code || !name) {
        reason = "the manifest lacks versionCode or versionName";
        return std::nullopt;
    }
    manifest.versionCode = *code;
    manifest.versionName = *name;
    const foundation::Value& index = (*json)["index"];
    // The index is checked twice: first its name, then the unpacked file itself.
    if (!index.isString() || !foundation::zip::isSafeEntryName(*index.asString())) {
        reason = "the manifest's index is not a file of the package";
        return std::nullopt;
    }
    std::error_code ec;
    fs::path start = folder / *index.asString();
    // symlink_status is used so a link named as the index is refused even when it points at a
    // file; a status error also refuses it.
    if (!fs::is_regular_file(fs::symlink_status(start, ec))) {
        reason = "the manifest's index is not a file of the package";
        return std::nullopt;
    }
    manifest.index = *index.asString();
    return manifest;
}

foundation::Value answerFor(const Manifest& manifest, const fs::path& folder) {
    foundation::Value application = foundation::Value::dict({
        {"id", manifest.id},
        {"versionCode", manifest.versionCode},
        {"versionName", manifest.versionName},
        {"index", "file://" + (folder / manifest.index).lexically_normal().string()},
    });
    return foundation::Value::dict({{"application", application}});
}

void logFailure(const std::string& what) { PLATFORM_LOG(kLogWarn, "H5 package not installed: " + what); }

}  // namespace

H5ApplicationManager& H5ApplicationManager::defaultManager() {
    return foundation::SharedInstances::get<H5ApplicationManager>();
}

fs::path H5ApplicationManager::applicationsDirectory() {
    return foundation::sandbox::root() / "Library" / "H5Applications";
}

fs::path H5ApplicationManager::cacheDirectory() { return foundation::sandbox::caches() / "H5Cache"; }

foundation::Value H5ApplicationManager::unzipFileAtPath(const std::string& path, const std::string& /*localLanguage*/) {
    // The whole install runs under the lock, so two installs of one id cannot interleave their
    // renames.
    std::lock_guard lock(mutex_);
    std::error_code ec;
    if (path.empty() || !fs::is_regular_file(path, ec)) {
        logFailure("no package file at the given path");
        return {};
    }
    const fs::path incoming = incomingDirectory();
    if (!foundation::files::createDirectories(incoming) || !foundation::files::createDirectories(applicationsDirectory())) {
        logFailure("the H5 folders cannot be created");
        return {};
    }
    // A new UUID per install keeps leftovers of an earlier run from colliding with this staging
    // folder.
    const fs::path staging = incoming / ("package-" + foundation::makeUuidString());
    std::string error;
    if (!foundation::zip::unpackArchive(path, staging, &error)) {
        (void)foundation::files::removeAll(staging);
        logFailure("the package does not unpack (" + error + ")");
        return {};
    }
    std::string reason;
    auto manifest = readManifest(staging, reason);
    if (!manifest) {
        (void)foundation::files::removeAll(staging);
        logFailure(reason);
        return {};
    }

    // Move the new version in; an installed one steps aside first and comes
    // back when the move fails.
    const fs::path target = applicationsDirectory() / manifest->id;
    // The old version waits under the incoming folder, not the applications folder, so listing
    // never sees it.
    const fs::path previous = incoming / ("previous-" + foundation::makeUuidString());
    // symlink_status makes a link at the target count as installed, so it is moved aside rather
    // than followed.
    bool hadPrevious = fs::exists(fs::symlink_status(target, ec));
    if (hadPrevious) {
        fs::rename(target, previous, ec);
        if (ec) {
            (void)foundation::files::removeAll(staging);
            logFailure("the installed version cannot be replaced (" + ec.message() + ")");
            return {};
        }
    }
    fs::rename(staging, target, ec);
    if (ec) {
        // The message is kept because ec is reused by the restoring rename below.
        std::string message = ec.message();
        if (hadPrevious) fs::rename(previous, target, ec);
        (void)foundation::files::removeAll(staging);
        logFailure("the package cannot be moved into place (" + message + ")");
        return {};
    }
    if (hadPrevious) (void)foundation::files::removeAll(previous);  // installed; a stale copy costs only space
    return answerFor(*manifest, target);
}

foundation::Value H5ApplicationManager::informationOf(const std::string& id) const {
    // A name that fails the single-component check is answered with nothing before any path is
    // built from it.
    if (!foundation::files::isSinglePathComponent(id)) return {};
    const fs::path folder = applicationsDirectory() / id;
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(folder, ec))) return {};
    std::string reason;
    auto manifest = readManifest(folder, reason);
    // A folder whose manifest names another id is ignored; e.g. folder "a" holding id "b" reports
    // nothing.
    if (!manifest || manifest->id != id) return {};
    return answerFor(*manifest, folder);
}

foundation::Value::Array H5ApplicationManager::applicationListWithLocalLanguage(const std::string& /*localLanguage*/) {
    std::lock_guard lock(mutex_);
    // Sorted here so the list comes out in id order whatever order the directory listing gives.
    std::vector<std::string> names = foundation::files::listDirectory(applicationsDirectory());
    std::sort(names.begin(), names.end());
    foundation::Value::Array list;
    for (const std::string& name : names) {
        foundation::Value information = informationOf(name);
        // Folders without a usable manifest are left out without a log line.
        if (!information.isNothing()) list.push_back(std::move(information));
    }
    return list;
}

foundation::Value H5ApplicationManager::applicationInformationWithBundleID(const std::string& bundleID,
                                                                          const std::string& /*localLanguage*/) {
    std::lock_guard lock(mutex_);
    return informationOf(bundleID);
}

bool H5ApplicationManager::unstallApplicationWithBundleID(const std::string& bundleID) {
    std::lock_guard lock(mutex_);
    if (!foundation::files::isSinglePathComponent(bundleID)) {
        PLATFORM_LOG(kLogWarn, "H5 uninstall refused: the name cannot be an application's id");
        return false;
    }
    const fs::path folder = applicationsDirectory() / bundleID;
    std::error_code ec;
    // Only a real directory counts: a file or a link under that name gives false and stays
    // untouched.
    if (!fs::is_directory(fs::symlink_status(folder, ec))) return false;
    return foundation::files::removeAll(folder);
}

void H5ApplicationManager::removeAllCache() {
    std::lock_guard lock(mutex_);
    // Each folder is tried even when an earlier one fails; installed applications go too, not only
    // caches.
    for (const fs::path& folder : {applicationsDirectory(), incomingDirectory(), cacheDirectory()}) {
        if (!foundation::files::removeAll(folder)) PLATFORM_LOG(kLogWarn, "H5 cache not removed: " + folder.string());
    }
}

}  // namespace sys
