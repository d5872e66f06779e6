// What the sandbox engine of the managed applications knows about the portal
// and the user (VPN account, scheme, names, watermark, toast texts, location,
// document records), in the common policy folder; and the copy of one
// application's folder out of the container.

#include <algorithm>
#include <system_error>

#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "veskit/QZConsoleLog.h"
#include "veskit/QZFileManager.h"
#include "veskit/QZWallClock.h"
#include "veskit/filemanager/CipherUtil/NSMutableDictionaryqzwriteto.h"
#include "veskit/filemanager/CipherUtil/NSStringqzwriteto.h"

namespace veskit {

namespace {

namespace fs = std::filesystem;
namespace files = foundation::files;
using foundation::Value;

// One file name is shared by setPagesFileMD5, getPagesFileMD5 and removePagesFileMD5 in the common
// policy folder.
constexpr const char* kPagesFileMD5 = "Pages_FileMD5.json";

// Writes the dictionary as a ciphered dictionary payload (lock, notification).
bool writeDictionaryPayload(const fs::path& file, const Value& dictionary) {
    // An empty container from dictionaryDataWithObject counts as failure, and nothing is written
    // then.
    Value container = NSMutableDictionaryqzwriteto::dictionaryDataWithObject(dictionary);
    if (!container) {
        VESKIT_LOG(foundation::LogLevel::Warning, "settings cannot be written as JSON: " + file.filename().string());
        return false;
    }
    return NSMutableDictionaryqzwriteto::writeToURLWithDictionary(file, container);
}

// A payload that should be a dictionary; anything else reads as nothing.
Value dictionaryOf(const Value& payload, const fs::path& file) {
    // Anything else gives a default Value. A missing payload stays silent, and any other kind is
    // logged.
    if (payload.isDictionary()) return payload;
    if (!payload.isNothing()) VESKIT_LOG(foundation::LogLevel::Warning, "settings file holds no dictionary, read as empty: " + file.filename().string());
    return {};
}

// nil becomes an empty dictionary; anything else but a dictionary is refused.
std::optional<Value> toastDictionary(const Value& data) {
    // A nil toast is written as an empty dictionary, which clears the texts, rather than being
    // refused.
    if (data.isNil()) return Value::dict();
    if (data.isDictionary()) return data;
    VESKIT_LOG(foundation::LogLevel::Warning, "toast data is no dictionary, not written");
    return std::nullopt;
}

fs::path normalised(const fs::path& path) {
    std::error_code ec;
    // weakly_canonical resolves links in the part of the path that exists. On an error the path is
    // used as given.
    fs::path resolved = fs::weakly_canonical(path, ec);
    if (ec) resolved = path;
    resolved = resolved.lexically_normal();
    // A trailing separator leaves an empty file name, so "/a/b/" becomes "/a/b" and compares like
    // "/a/b".
    if (!resolved.has_filename() && resolved.has_parent_path()) resolved = resolved.parent_path();
    return resolved;
}

// True when `inner` is `outer` or lies below it.
bool within(const fs::path& inner, const fs::path& outer) {
    // The comparison is by path components, not characters. With outer "/a/b", inner "/a/b/c" is
    // within but "/a/bc" is not, and an inner "/a" that is shorter than outer is not within
    // either.
    auto [outerEnd, innerAt] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    (void)innerAt;
    return outerEnd == outer.end();
}

}  // namespace

bool QZFileManager::setVPNAccount(const Value& account) {
    // A non-dictionary is refused before any folder is looked up, so an earlier account file
    // stays.
    if (!account.isDictionary()) {
        VESKIT_LOG(foundation::LogLevel::Warning, "VPN account is no dictionary, not written");
        return false;
    }
    auto dir = commonPolicyDirURL();
    return dir && writeDictionaryPayload(*dir / "vpn", account);
}

Value QZFileManager::getVPNAcountInfo() {
    auto dir = commonPolicyDirURL();
    // The file name is passed to dictionaryOf only for its log message.
    return dir ? dictionaryOf(readStrFrom(*dir / "vpn"), "vpn") : Value();
}

bool QZFileManager::setRemoteServer(const std::string& server) {
    auto dir = commonPolicyDirURL();
    return dir && writeStr(server, *dir / "remote_server");
}

bool QZFileManager::setManagerAppName(const std::string& name) {
    auto dir = commonPolicyDirURL();
    return dir && NSMutableDictionaryqzwriteto::writeToFileWithDictionary(*dir / "managerAppName.plist",
                                                                         Value::dict({{"appName", name}}));
}

bool QZFileManager::setManagerAppId(const std::optional<std::string>& appId) {
    // With no identifier, false is returned and an earlier file is not touched.
    if (!appId) return false;
    auto dir = commonPolicyDirURL();
    return dir && writeStr(*appId, *dir / "managerAppId");
}

bool QZFileManager::setUserNameFor(const std::string& userName) {
    auto dir = commonPolicyDirURL();
    return dir && NSStringqzwriteto::writeToFile(*dir / "username", userName);
}

std::optional<std::string> QZFileManager::getUserNameFor() {
    auto dir = commonPolicyDirURL();
    if (!dir) return std::nullopt;
    Value payload = NSStringqzwriteto::stringWithContentOfFile(*dir / "username");
    // Only a text payload is returned. Any other payload is nullopt, and it is logged unless it is
    // nothing.
    if (const std::string* text = payload.asString()) return *text;
    if (!payload.isNothing()) VESKIT_LOG(foundation::LogLevel::Warning, "user name file holds no text, read as empty");
    return std::nullopt;
}

bool QZFileManager::tavrixWatermark(const std::optional<std::string>& text, const std::optional<std::string>& fsize,
                                    const std::optional<std::string>& fesize, const std::optional<std::string>& fcolor,
                                    const std::optional<std::string>& fecolor, const std::optional<std::string>& rd,
                                    const std::optional<std::string>& showtime) {
    auto dir = commonPolicyDirURL();
    if (!dir) return false;
    Value watermark = Value::dict();
    // Each key is paired with a pointer to its parameter, and only the parameters that hold a
    // value get an entry; absent ones are left out rather than written empty.
    const std::pair<const char*, const std::optional<std::string>*> entries[] = {
        {"text", &text},     {"fsize", &fsize}, {"fesize", &fesize},    {"fcolor", &fcolor},
        {"fecolor", &fecolor}, {"rd", &rd},     {"showtime", &showtime}};
    for (const auto& [key, value] : entries)
        if (*value) watermark.set(key, **value);
    return NSMutableDictionaryqzwriteto::writeToURLWithDictionary(*dir / "watermark", watermark);
}

bool QZFileManager::setWatermark(const std::optional<std::string>& text, float colorR, float colorG, float colorB,
                                 float alpha) {
    auto dir = commonPolicyDirURL();
    if (!dir) return false;
    // A missing text becomes "" and the floats widen to double. "rgb.r" and the others are flat
    // keys, not nested dictionaries.
    Value watermark = Value::dict({{"text", text.value_or("")},
                                   {"alpha", static_cast<double>(alpha)},
                                   {"rgb.r", static_cast<double>(colorR)},
                                   {"rgb.g", static_cast<double>(colorG)},
                                   {"rgb.b", static_cast<double>(colorB)},
                                   {"update_date", qzSecondsSince1970()}});
    return NSMutableDictionaryqzwriteto::writeToURLWithDictionary(*dir / "watermark", watermark);
}

bool QZFileManager::setEmmlibChineseToastData(const Value& data) {
    auto toast = toastDictionary(data);
    // A refused toast skips the folder lookup, so dir is empty and *toast is never reached.
    auto dir = toast ? commonPolicyDirURL() : std::nullopt;
    return dir && writeDictionaryPayload(*dir / "emmlibChineseToast", *toast);
}

bool QZFileManager::setEmmlibEnglishToastData(const Value& data) {
    auto toast = toastDictionary(data);
    auto dir = toast ? commonPolicyDirURL() : std::nullopt;
    return dir && writeDictionaryPayload(*dir / "emmlibEnglishToast", *toast);
}

bool QZFileManager::setEmmlibCurrentToastData(const Value& data, bool managerClientEnable) {
    auto toast = toastDictionary(data);
    auto dir = toast ? commonPolicyDirURL() : std::nullopt;
    // The toast is wrapped together with the enable flag rather than written alone.
    return dir && writeDictionaryPayload(*dir / "emmlibCurrentToast",
                                         Value::dict({{"toastData", *toast}, {"enable", managerClientEnable}}));
}

bool QZFileManager::updateLocation(double latitude, double longitude) {
    auto dir = commonPolicyDirURL();
    if (!dir) return false;
    fs::path file = *dir / "common_location.json";
    // A negative latitude or longitude removes the file instead, so -33.9 drops the location. This
    // path does not renew the common timestamp.
    if (latitude < 0 || longitude < 0) return files::removeAll(file);
    files::SyncScope durable;  // the location and the common timestamp, synced once
    bool written = writeDictionaryPayload(file, Value::dict({{"lat", latitude}, {"lng", longitude}}));
    // The timestamp is renewed even when the write failed; the result is then false.
    updateCommonPolicyTimestamp();
    return durable.commit() && written;
}

Value QZFileManager::getPagesDocuments() {
    auto dir = commonPolicyDirURL();
    if (!dir) return {};
    fs::path file = *dir / "Pages_Documents.json";
    // This is the "documents" member of the file's dictionary; a file that holds no dictionary
    // reads as empty first.
    return dictionaryOf(NSMutableDictionaryqzwriteto::objectWithContentOfPath(file), file)["documents"];
}

bool QZFileManager::setPagesFileMD5(const std::string& md5) {
    auto dir = commonPolicyDirURL();
    if (!dir) return false;
    Value container = NSMutableDictionaryqzwriteto::dictionaryDataWithObject(Value::dict({{"fileMD5", md5}}));
    if (!container) {
        VESKIT_LOG(foundation::LogLevel::Warning, "document checksum cannot be written as JSON, not written");
        return false;
    }
    // This uses writeToFileWithDictionary, not the writeToURLWithDictionary of
    // writeDictionaryPayload.
    return NSMutableDictionaryqzwriteto::writeToFileWithDictionary(*dir / kPagesFileMD5, container);
}

std::optional<std::string> QZFileManager::getPagesFileMD5() {
    auto dir = commonPolicyDirURL();
    if (!dir) return std::nullopt;
    fs::path file = *dir / kPagesFileMD5;
    Value md5 = dictionaryOf(NSMutableDictionaryqzwriteto::objectWithContentOfPath(file), file)["fileMD5"];
    if (const std::string* text = md5.asString()) return *text;
    return std::nullopt;
}

void QZFileManager::removePagesFileMD5() {
    auto dir = commonPolicyDirURL();
    if (dir && !files::removeAll(*dir / kPagesFileMD5)) VESKIT_LOG(foundation::LogLevel::Warning, "document checksum file cannot be removed");
}

bool QZFileManager::copySandboxFileFrom(const std::string& appId, const Path& destination) {
    // A single component keeps the source exactly one folder below group/dir.
    if (!files::isSinglePathComponent(appId)) {
        VESKIT_LOG(foundation::LogLevel::Warning, "copy refused: bundle identifier of length " + std::to_string(appId.size()));
        return false;
    }
    std::optional<Path> root;
    {
        // The lock only guards reading the cached root.
        std::lock_guard lock(mutex_);
        root = containerURL_;  // only a root already known; this never resolves one
    }
    // Without a root the destination cannot be checked against the container,
    // so nothing is removed either.
    if (!root) return false;
    // A relative destination would depend on the working directory, so it is refused before any
    // check or removal.
    if (destination.empty() || destination.is_relative()) {
        VESKIT_LOG(foundation::LogLevel::Warning, "copy refused: destination is no absolute path");
        return false;
    }
    Path source = *root / "group" / "dir" / appId;
    // The checks look at where the path leads; removal and the copy act on the
    // path itself, so a link at the destination is replaced, not what it names.
    Path target = normalised(destination);
    Path place = destination.lexically_normal();
    if (!place.has_filename() && place.has_parent_path()) place = place.parent_path();
    // A destination inside the source is refused, because the copy would land inside what it is
    // copying.
    bool protectedTarget = within(target, normalised(source));
    // The destination is also refused when it holds the container root, the documents folder, the
    // sandbox root or the source, since removing it would remove them; with root "/x/y",
    // destination "/x" is refused.
    for (const Path& kept : {normalised(*root), normalised(foundation::sandbox::documents()),
                             normalised(foundation::sandbox::root()), normalised(source)})
        protectedTarget = protectedTarget || within(kept, target);
    if (protectedTarget) {
        VESKIT_LOG(foundation::LogLevel::Warning, "copy refused: the destination holds or lies in a folder that must stay");
        return false;
    }
    if (!files::isDirectory(source)) {
        // Nothing to copy: the destination goes all the same, so that no
        // earlier copy is taken for this application's folder.
        VESKIT_LOG(foundation::LogLevel::Info, "copy: the application has no folder; the destination is removed");
        if (!files::removeAll(place)) {
            VESKIT_LOG(foundation::LogLevel::Warning, "copy: the earlier destination cannot be removed");
        }
        // This returns false even when the removal worked, because no copy was made.
        return false;
    }

    // Copy beside the destination first; the old destination goes only once the copy is whole.
    Path staging = place;
    // For example, "/tmp/out" stages in "/tmp/out.qzcopy"; a leftover staging copy from an earlier
    // call is removed first.
    staging += ".qzcopy";
    std::error_code ec;
    (void)files::removeAll(staging);
    // copy_symlinks copies links as links, so the copy does not take in what they point to.
    fs::copy(source, staging, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) {
        VESKIT_LOG(foundation::LogLevel::Warning, "copy of the application folder failed: " + ec.message());
        (void)files::removeAll(staging);
        return false;
    }
    // If the old destination cannot be removed, the staging copy is dropped and false is returned.
    if (!files::removeAll(place)) {
        VESKIT_LOG(foundation::LogLevel::Warning, "copy: the earlier destination cannot be removed");
        (void)files::removeAll(staging);
        return false;
    }
    (void)files::renameFile(staging, place, ec);
    // If the rename fails, the staging copy is removed and false is returned.
    if (ec) {
        VESKIT_LOG(foundation::LogLevel::Warning, "copy: the copy cannot be moved into place: " + ec.message());
        (void)files::removeAll(staging);
        return false;
    }
    return true;
}

}  // namespace veskit
