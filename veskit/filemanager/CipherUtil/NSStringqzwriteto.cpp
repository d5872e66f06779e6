/*
 * Stores strings in the ciphered container of NSMutableDictionaryqzwriteto and reads them back.
 * The untimed writes wrap the string with dictionaryDataWithObject and pass it to the locked
 * write, then notify the engine, either directly or through the URL writer. The timestamped write
 * first reads the stored root and its payload, and refuses when either carries a "timeStamp" at
 * least as large as the new one. Otherwise it stores the container, with a root "timeStamp",
 * through the unlocked temporary-file write. Readers pass objectWithContentOfPath through
 * unchanged.
 */
#include "veskit/filemanager/CipherUtil/NSStringqzwriteto.h"

#include "veskit/QZConsoleLog.h"
#include "veskit/filemanager/CipherUtil/NSMutableDictionaryqzwriteto.h"

namespace veskit {

namespace {

using foundation::Value;

// Only a number or string entry can block, read through intValue; a missing entry or any other
// kind never blocks. Example: stored 100 against a new 100 blocks, against 101 it does not.
bool stampBlocks(const Value& holder, std::int64_t timeStamp) {
    const Value& stored = holder["timeStamp"];
    return stored.isNumber() || stored.isString() ? stored.intValue() >= timeStamp : false;
}

}  // namespace

bool NSStringqzwriteto::writeToFile(const std::filesystem::path& path, const std::string& string) {
    std::optional<foundation::files::FileIdentity> left;
    return writeToFile(path, string, left);
}

bool NSStringqzwriteto::writeToFile(const std::filesystem::path& path, const std::string& string,
                                    std::optional<foundation::files::FileIdentity>& left) {
    bool written = NSMutableDictionaryqzwriteto::writeToFileWithDictionary(
        path, NSMutableDictionaryqzwriteto::dictionaryDataWithObject(Value(string)), left);
    // The notification is sent whether or not the write succeeded.
    NSMutableDictionaryqzwriteto::notifyEngine(path);
    return written;
}

bool NSStringqzwriteto::writeToURL(const std::filesystem::path& url, const std::string& string) {
    return NSMutableDictionaryqzwriteto::writeToURLWithDictionary(
        url, NSMutableDictionaryqzwriteto::dictionaryDataWithObject(Value(string)));
}

bool NSStringqzwriteto::writeToFile(const std::filesystem::path& path, const std::string& string,
                                    std::int64_t timeStamp) {
    Value root = NSMutableDictionaryqzwriteto::rootDictionaryOfPath(path);
    Value present = NSMutableDictionaryqzwriteto::objectOfContainer(root, path);
    Value content;
    // A string payload counts only when it parses as a JSON dictionary; for example a stored text
    // {"timeStamp":5} gives content with stamp 5. A dictionary payload is checked as it is, and
    // any other payload leaves content empty.
    if (const std::string* text = present.asString()) {
        auto parsed = Value::fromJson(*text);
        if (parsed && parsed->isDictionary()) content = *parsed;
    } else if (present.isDictionary()) {
        content = present;
    }
    if (stampBlocks(root, timeStamp) || stampBlocks(content, timeStamp)) {
        VESKIT_LOG(foundation::LogLevel::Info, "stored file is as new or newer, not written: " + path.string());
        return false;
    }
    Value container = NSMutableDictionaryqzwriteto::dictionaryDataWithObject(Value(string));
    // The stamp is set on the root, next to "data", "type" and "ver", where stampBlocks(root, ...)
    // finds it on the next timestamped write.
    container.set("timeStamp", timeStamp);
    return NSMutableDictionaryqzwriteto::writeToFileDictionary(path, container);
}

bool NSStringqzwriteto::writeToURL(const std::filesystem::path& url, const std::string& string,
                                   std::int64_t timeStamp) {
    // The URL is used as a plain path.
    return writeToFile(url, string, timeStamp);
}

Value NSStringqzwriteto::stringWithContentOfFile(const std::filesystem::path& path) {
    return NSMutableDictionaryqzwriteto::objectWithContentOfPath(path);
}

Value NSStringqzwriteto::stringWithContentOfURL(const std::filesystem::path& url) {
    return stringWithContentOfFile(url);
}

}  // namespace veskit
