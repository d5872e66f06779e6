/*
 * Keeps enciphered JSON dictionaries in the group container's group/config folder: one
 * global.plist and one "<bundle id>.plist" per application. A push reads the current file,
 * deciphers and parses it, merges the new keys over it, enciphers the merge and rewrites the file
 * atomically. A process-wide mutex covers each push, so two pushes from this process cannot drop
 * each other's keys. A pull deciphers the file and looks up one key. Bundle identifiers are
 * checked before they become file names.
 */
#include "veskit/QZConfigUtil.h"

#include <mutex>

#include "platform/foundation/Files.h"
#include "platform/foundation/WritableFile.h"
#include "veskit/QZConsoleLog.h"
#include "veskit/QZEncipher.h"
#include "veskit/QZFileManager.h"

namespace veskit {

namespace {

namespace files = foundation::files;
using foundation::Value;

constexpr const char* kGlobalFile = "global.plist";

// Pushes of this process, one at a time: each is a read, merge and rewrite.
std::mutex& pushMutex() {
    static std::mutex mutex;
    return mutex;
}

std::optional<foundation::Data> readBytes(const std::filesystem::path& path) {
    auto bytes = files::readFile(path);
    if (!bytes) return std::nullopt;
    return foundation::Data(bytes->begin(), bytes->end());
}

// Both the bare identifier and the ".plist" name made from it must pass the single-component check
// before either is used as a file name; the log gives only the identifier's length.
bool acceptedBundleID(const std::optional<std::string>& bundleID) {
    if (!bundleID) return false;
    if (files::isSinglePathComponent(*bundleID + ".plist") && files::isSinglePathComponent(*bundleID)) return true;
    VESKIT_LOG(foundation::LogLevel::Warning, "configuration store: refused bundle identifier of length " + std::to_string(bundleID->size()));
    return false;
}

}  // namespace

std::optional<std::string> QZConfigUtil::rootGroupPath() const {
    auto root = QZFileManager::shared().containerURL();
    if (!root) return std::nullopt;
    return root->string();
}

void QZConfigUtil::setRootGroupPath(const std::string& path) { rootGroupPath_ = path; }

std::optional<std::filesystem::path> QZConfigUtil::configFolder() const {
    auto root = rootGroupPath();
    if (!root) return std::nullopt;
    return std::filesystem::path(*root) / "group" / "config";
}

// True at once when anything already exists at the path, whatever kind it is. For a file,
// exclusive creation with mode 0600 never touches an existing file, and losing a creation race
// still counts as success if the file now exists.
bool QZConfigUtil::createFilePath(const std::filesystem::path& path, bool isFloder) {
    if (files::exists(path)) return true;
    if (isFloder) return files::createDirectories(path);
    auto file = files::WritableFile::open(path, files::WritableFile::Creation::Exclusive, 0600);
    if (!file.isOpen()) return files::exists(path);  // made by another writer meanwhile
    return file.close();
}

// Entries are set first from first, then from second, so a key in both ends with second's value,
// and a part that is not a dictionary adds nothing. Example: {a:1,b:2} with {b:3} gives {a:1,b:3}.
Value QZConfigUtil::objectFromDictionary(const Value& first, const Value& second) {
    Value merged(Value::Dictionary{});
    for (const Value* part : {&first, &second})
        if (const Value::Dictionary* entries = part->asDict())
            for (const auto& [key, value] : *entries) merged.set(key, value);
    return merged;
}

// A missing file becomes empty data before deciphering. Every failure (no text, not JSON, not an
// object) yields nothing, which push's merge treats as empty, so such a file is rewritten holding
// only the new keys.
Value QZConfigUtil::objectFromEncryptData(const std::optional<foundation::Data>& data) {
    auto text = QZEncipher::encipherData(data.value_or(foundation::Data{}));
    if (!text) return Value();
    auto parsed = Value::fromJson(*text);
    if (!parsed) {
        VESKIT_LOG(foundation::LogLevel::Warning, "json解析失败：not JSON, " + std::to_string(text->size()) + " bytes");
        return Value();
    }
    if (!parsed->isDictionary()) {
        VESKIT_LOG(foundation::LogLevel::Warning, "configuration store: JSON that is no object counts as empty");
        return Value();
    }
    return *parsed;
}

std::int32_t QZConfigUtil::push(const Value& dictionary, const std::string& fileName) {
    auto folder = configFolder();
    if (!folder || !createFilePath(*folder, true)) return kCannotCreate;
    std::filesystem::path target = *folder / fileName;
    // Taken only after the folder exists, and held across read, merge and write; it does not hold
    // off other processes writing the same file.
    std::lock_guard lock(pushMutex());
    Value stored = objectFromEncryptData(readBytes(target));
    auto scrambled = QZEncipher::encipherForDict(objectFromDictionary(stored, dictionary));
    if (!scrambled) return kCannotScramble;
    if (!createFilePath(target, false)) return kCannotCreate;
    std::string_view bytes(reinterpret_cast<const char*>(scrambled->data()), scrambled->size());
    return files::writeFileAtomic(target, bytes) ? kWritten : kWriteFailed;
}

// A missing folder or file gives nothing for every key, the same answer as an absent key.
Value QZConfigUtil::pull(const std::string& fileName, const std::string& key) {
    auto folder = configFolder();
    Value stored = objectFromEncryptData(folder ? readBytes(*folder / fileName) : std::nullopt);
    return stored[key];
}

// Non-dictionary input is refused before any folder or file is touched.
std::int32_t QZConfigUtil::pushToGlobal(const Value& dictionary) {
    if (!dictionary.isDictionary()) return kNoDictionary;
    return push(dictionary, kGlobalFile);
}

Value QZConfigUtil::pullFromGlobalForKey(const std::string& key) { return pull(kGlobalFile, key); }

std::int32_t QZConfigUtil::pushToApp(const Value& dictionary, const std::optional<std::string>& bundleID) {
    if (!dictionary.isDictionary()) return kNoDictionary;
    if (!acceptedBundleID(bundleID)) return kNoBundleIdentifier;
    return push(dictionary, *bundleID + ".plist");
}

Value QZConfigUtil::pullFromApp(const std::optional<std::string>& bundleID, const std::string& key) {
    if (!acceptedBundleID(bundleID)) return Value();
    return pull(*bundleID + ".plist", key);
}

}  // namespace veskit
