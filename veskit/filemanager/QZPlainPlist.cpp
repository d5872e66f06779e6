/*
 * Reads and writes plain property-list settings files. qzReplacePlist encodes a dictionary as XML
 * and replaces the file through writeFileAtomic. qzWritePlainPlist adds the engine notification,
 * sent whether or not the write succeeded. qzReadPlainPlist accepts any plist encoding the parser
 * reads, and gives nothing for a missing, empty or non-dictionary file.
 */
#include "veskit/filemanager/QZPlainPlist.h"

#include "platform/foundation/Files.h"
#include "veskit/QZConsoleLog.h"
#include "veskit/filemanager/CipherUtil/NSMutableDictionaryqzwriteto.h"

namespace veskit {

bool qzReplacePlist(const std::filesystem::path& file, const foundation::Value& dictionary) {
    // A value that is not a dictionary, or one the XML encoder cannot carry, gives no XML, so
    // nothing is written.
    auto xml = dictionary.isDictionary() ? dictionary.toXmlPlist() : std::nullopt;
    bool written = xml && foundation::files::writeFileAtomic(file, *xml);
    if (!written) VESKIT_LOG(foundation::LogLevel::Warning, "settings file not written: " + file.filename().string());
    return written;
}

bool qzWritePlainPlist(const std::filesystem::path& file, const foundation::Value& dictionary) {
    bool written = qzReplacePlist(file, dictionary);
    NSMutableDictionaryqzwriteto::notifyEngine(file);
    return written;
}

foundation::Value qzReadPlainPlist(const std::filesystem::path& file) {
    auto bytes = foundation::files::readFile(file);
    // A missing or empty file gives nothing without a log line.
    if (!bytes || bytes->empty()) return {};
    auto root = foundation::Value::fromPlist(*bytes);
    if (!root || !root->isDictionary()) {
        VESKIT_LOG(foundation::LogLevel::Warning, "settings file is no property-list dictionary, read as empty: " + file.filename().string());
        return {};
    }
    return *root;
}

}  // namespace veskit
