/*
 * Stores a dictionary or string on disk as an enciphered property-list container and reads it
 * back. Writing: dictionaryDataWithObject() wraps the payload as padded bytes under "data" beside
 * "type" and "ver", cipherData() replaces "data" with ciphertext, and cipheredXml() produces the
 * XML that lockedWrite() or writeToFileDictionary() puts in place. Reading reverses this: parse
 * the property list, decipher "data", cut the padding, then return text or parsed JSON according
 * to "type". A per-thread memo skips repeated work when the same container or the same file bytes
 * recur.
 */
#include "veskit/filemanager/CipherUtil/NSMutableDictionaryqzwriteto.h"

#include <cstdio>

#include "platform/foundation/Files.h"
#include "veskit/NSStringMd5.h"
#include "veskit/QZConsoleLog.h"
#include "veskit/QZRuntime.h"
#include "veskit/QZUtf8.h"
#include "veskit/QZWallClock.h"
#include "veskit/filemanager/LockFile.h"
#include "veskit/filemanager/CipherUtil/NSDatacipher.h"
#include "veskit/filemanager/CipherUtil/QZCipherKeySettings.h"

namespace veskit {

namespace {

using foundation::Data;
using foundation::Value;

// The values written under "type"; objectOfContainer() compares against these same constants.
constexpr const char* kTypeDictionary = "NSDictionary";
constexpr const char* kTypeString = "NSString";

// Always adds 1 to 16 bytes: a remainder r adds 16-r bytes of value 16-r, e.g. 21 bytes get 11
// bytes of 11; an exact multiple gets 16 '0' characters, which payloadLength() reads as a full
// block.
void appendPadding(Data& payload) {
    std::size_t r = payload.size() % 16;
    if (r == 0)
        payload.insert(payload.end(), 16, '0');
    else
        payload.insert(payload.end(), 16 - r, static_cast<std::uint8_t>(16 - r));
}

// The length of the payload before its padding; 0 when the last byte is no
// padding byte or claims more bytes than there are.
std::size_t payloadLength(const Data& padded) {
    if (padded.empty()) return 0;
    std::uint8_t last = padded.back();
    // E.g. a 32-byte buffer ending in 11 gives 21, one ending in '0' gives 16; any other last
    // byte, or a cut longer than the buffer, gives 0.
    std::size_t cut = last == '0' ? 16 : (last >= 1 && last <= 15) ? last : padded.size() + 1;
    return cut > padded.size() ? 0 : padded.size() - cut;
}

// Replaces "data" through the cipher; keeps the stored value when it fails.
Value withTransformedData(const Value& dictionary, bool encipher) {
    // A non-dictionary becomes nil when enciphering but passes through unchanged when deciphering.
    if (!dictionary.isDictionary()) return encipher ? Value() : dictionary;
    Value copy = dictionary;
    const Data* data = copy["data"].asData();
    // Without a "data" entry the copy goes back unchanged.
    if (!data) return copy;
    std::string key = NSMutableDictionaryqzwriteto::containerKey();
    auto result = encipher ? NSDatacipher::EncryptWithKey(key, *data) : NSDatacipher::DecryptWithKey(key, *data);
    if (result) copy.set("data", Value(std::move(*result)));
    return copy;
}

// The last container enciphered on this thread and the last file read back
// through objectWithContentOfPath. A policy update writes one document to
// every application it names and reads each copy back, so the same bytes are
// enciphered, encoded and decoded again and again; both steps are pure
// functions of their input, and one entry each serves the whole update.
// Only successful results are kept, so every failure still logs.
struct ContainerMemo {
    Value plain;                      // the container dictionary given to a write
    std::optional<std::string> xml;   // its enciphered property-list form
    std::string fileBytes;            // the bytes of the file read last
    Value object;                     // what they held
};

// thread_local, so each thread keeps its own entries and the memo needs no lock.
thread_local ContainerMemo memo;

// The enciphered property-list text of a container dictionary (a dictionary
// without "data" stays plain); nothing when it is no dictionary.
std::optional<std::string> cipheredXml(const Value& dictionary) {
    ContainerMemo& m = memo;
    // A hit needs both a stored result and an equal input; the fresh memo has no xml and so never
    // hits.
    if (m.xml && m.plain == dictionary) return m.xml;
    Value ciphered = NSMutableDictionaryqzwriteto::cipherData(dictionary);
    // cipherData() gives nil for a non-dictionary, which ends here as nothing.
    auto xml = ciphered.isDictionary() ? ciphered.toXmlPlist() : std::nullopt;
    if (xml) {
        m.plain = dictionary;
        m.xml = xml;
    }
    return xml;
}

Value rootDictionaryOfBytes(const std::string& bytes, const std::filesystem::path& path) {
    auto root = Value::fromPlist(bytes);
    if (!root || !root->isDictionary()) {
        VESKIT_LOG(foundation::LogLevel::Warning, "not a property-list dictionary: " + path.string());
        return {};
    }
    return std::move(*root);
}

std::string timeSuffix() {
    char buffer[64];
    // Seconds with %f's six decimals, e.g. 12.5 gives "_12.500000", so the temporary name differs
    // from the target.
    std::snprintf(buffer, sizeof buffer, "_%f", qzSecondsSince1970());
    return buffer;
}

}  // namespace

std::string NSMutableDictionaryqzwriteto::containerKey() {
    // The first 16 characters of qzmd5 of the passphrase serve as the cipher key for every
    // container.
    return qzmd5(QZCipherKeySettings::containerPassphrase()).substr(0, 16);
}

Value NSMutableDictionaryqzwriteto::dictionaryDataWithObject(const Value& object) {
    Data payload;
    const char* type = nullptr;
    // Only dictionaries and strings can be wrapped; any other value gives nil.
    if (object.isDictionary()) {
        auto json = object.toJsonPretty();
        if (!json) {
            VESKIT_LOG(foundation::LogLevel::Warning,
                       "no container built: the dictionary holds a value JSON cannot carry "
                       "(a date, data, a number that is not finite or text that is not UTF-8)");
            return {};
        }
        auto* begin = reinterpret_cast<const std::uint8_t*>(json->data());
        payload.assign(begin, begin + json->size());
        type = kTypeDictionary;
    } else if (const std::string* text = object.asString()) {
        auto* begin = reinterpret_cast<const std::uint8_t*>(text->data());
        payload.assign(begin, begin + text->size());
        type = kTypeString;
    } else {
        return {};
    }
    // Padding goes on before enciphering, so the plaintext length is always a multiple of 16.
    appendPadding(payload);
    Value container = Value::dict();
    container.set("data", Value(std::move(payload)));
    container.set("type", type);
    // objectOfContainer() does not read this entry.
    container.set("ver", 1);
    return container;
}

Value NSMutableDictionaryqzwriteto::cipherData(const Value& dictionary) { return withTransformedData(dictionary, true); }

Value NSMutableDictionaryqzwriteto::decryptData(const Value& dictionary) { return withTransformedData(dictionary, false); }

Value NSMutableDictionaryqzwriteto::rootDictionaryOfPath(const std::filesystem::path& path) {
    auto bytes = foundation::files::readFile(path);
    // An unreadable file gives nil without a log line; readable bytes that are no dictionary log
    // in rootDictionaryOfBytes().
    if (!bytes) return {};
    return rootDictionaryOfBytes(*bytes, path);
}

Value NSMutableDictionaryqzwriteto::objectOfContainer(const Value& root, const std::filesystem::path& path) {
    if (!root.isDictionary()) return {};
    // decryptData() returns a copy with "data" deciphered; "type" was never enciphered and is read
    // from the same copy.
    Value plain = decryptData(root);
    const Data* data = plain["data"].asData();
    const std::string* type = plain["type"].asString();
    if (!data || !type) {
        VESKIT_LOG(foundation::LogLevel::Info, "not in container form: " + path.string());
        return {};
    }
    // Bad padding makes payloadLength() return 0, so the payload is then empty rather than a
    // failure.
    std::string_view payload(reinterpret_cast<const char*>(data->data()), payloadLength(*data));
    if (*type == kTypeString) {
        if (!qzIsUtf8(payload)) {
            VESKIT_LOG(foundation::LogLevel::Warning, "container text is not UTF-8: " + path.string());
            return {};
        }
        return Value(payload);
    }
    if (*type == kTypeDictionary) {
        auto parsed = Value::fromJson(payload);
        if (!parsed) {
            VESKIT_LOG(foundation::LogLevel::Warning, "container payload is not JSON: " + path.string());
            return {};
        }
        return *parsed;
    }
    VESKIT_LOG(foundation::LogLevel::Warning, "unknown container type: " + path.string());
    return {};
}

Value NSMutableDictionaryqzwriteto::objectWithContentOfPath(const std::filesystem::path& path) {
    auto bytes = foundation::files::readFile(path);
    if (!bytes) return {};
    ContainerMemo& m = memo;
    // Matched by content, not by path: any file holding exactly the bytes last decoded on this
    // thread returns the remembered object.
    if (!m.object.isNil() && *bytes == m.fileBytes) return m.object;
    Value object = objectOfContainer(rootDictionaryOfBytes(*bytes, path), path);
    // Only non-nil results are remembered, so a bad file is parsed and logged again on every read.
    if (!object.isNil()) {
        m.fileBytes = std::move(*bytes);
        m.object = object;
    }
    return object;
}

Value NSMutableDictionaryqzwriteto::objectWithContentOfURL(const std::filesystem::path& url) {
    // The URL form takes a path and behaves exactly like objectWithContentOfPath().
    return objectWithContentOfPath(url);
}

namespace {

// The locked write of a container dictionary; `left` (when given) receives
// the identity of the file it left.
bool lockedWrite(const std::filesystem::path& path, const Value& dictionary,
                 std::optional<foundation::files::FileIdentity>* left) {
    // Cleared first so a failed write leaves no identity from an earlier call.
    if (left) left->reset();
    // The XML is built before locking; when it cannot be built the lock is still taken and
    // released, and false is returned.
    auto xml = cipheredXml(dictionary);
    std::string target = path.string();
    // A non-zero result means the lock could not be taken, and nothing is written.
    if (lock(target) != 0) {
        VESKIT_LOG(foundation::LogLevel::Warning, "file stays locked, not written: " + target);
        return false;
    }
    // Writes only with XML in hand; the overload given `left` also passes mode 0600 explicitly.
    bool written = xml && (left ? foundation::files::writeFileAtomicUnlessSame(path, *xml, 0600, *left)
                                : foundation::files::writeFileAtomicUnlessSame(path, *xml));
    // A failed unlock hands the path to clear_locked_files; the write result is returned either
    // way.
    if (unlock(target) != 0) clear_locked_files({target});
    return written;
}

}  // namespace

bool NSMutableDictionaryqzwriteto::writeToFileWithDictionary(const std::filesystem::path& path,
                                                            const Value& dictionary) {
    return lockedWrite(path, dictionary, nullptr);
}

bool NSMutableDictionaryqzwriteto::writeToFileWithDictionary(const std::filesystem::path& path, const Value& dictionary,
                                                            std::optional<foundation::files::FileIdentity>& left) {
    return lockedWrite(path, dictionary, &left);
}

bool NSMutableDictionaryqzwriteto::writeToFileDictionary(const std::filesystem::path& path, const Value& dictionary) {
    // Writes a time-suffixed sibling and renames it over the target, then syncs the folder; this
    // path takes no lock.
    std::filesystem::path temporary = path;
    temporary += timeSuffix();
    auto xml = cipheredXml(dictionary);
    if (!xml || !foundation::files::writeFileAtomic(temporary, *xml)) {
        VESKIT_LOG(foundation::LogLevel::Warning, "temporary write failed: " + temporary.string());
        return false;
    }
    if (!foundation::files::renameFile(temporary, path)) {
        VESKIT_LOG(foundation::LogLevel::Warning, "cannot move the temporary file into place: " + path.string());
        (void)foundation::files::removeFile(temporary);
        return false;
    }
    // A failed folder sync only logs; true is still returned because the rename already happened.
    if (!foundation::files::syncDirectory(path.parent_path()))
        VESKIT_LOG(foundation::LogLevel::Warning, "written, but the folder could not be synced: " + path.string());
    return true;
}

bool NSMutableDictionaryqzwriteto::writeToURLWithDictionary(const std::filesystem::path& url, const Value& dictionary) {
    bool written = writeToFileWithDictionary(url, dictionary);
    // The engine is notified whether or not the write succeeded.
    notifyEngine(url);
    return written;
}

bool NSMutableDictionaryqzwriteto::writeToURLDictionary(const std::filesystem::path& url, const Value& dictionary) {
    bool written = writeToFileDictionary(url, dictionary);
    notifyEngine(url);
    return written;
}

// Rewrites an existing file in container form: a property-list dictionary becomes an NSDictionary
// container, otherwise UTF-8 bytes become an NSString container; other bytes leave the file
// untouched and give false.
bool NSMutableDictionaryqzwriteto::upgrade021(const std::filesystem::path& path) {
    auto bytes = foundation::files::readFile(path);
    if (!bytes) return false;
    auto plist = Value::fromPlist(*bytes);
    if (plist && plist->isDictionary()) {
        Value container = dictionaryDataWithObject(*plist);
        // A nil container stops here without writing.
        return container && writeToFileWithDictionary(path, container);
    }
    if (!qzIsUtf8(*bytes)) return false;
    return writeToFileWithDictionary(path, dictionaryDataWithObject(Value(*bytes)));
}

void NSMutableDictionaryqzwriteto::notifyEngine(const std::filesystem::path& path) {
    // Looks up the fileDecrypt: operation of ObjcFileEnDecrypt through QZRuntime and calls it with
    // the path text only when the lookup yields something.
    if (auto fileDecrypt = QZRuntime::classOperation("ObjcFileEnDecrypt", "fileDecrypt:"))
        (void)fileDecrypt(Value(path.string()));
}

}  // namespace veskit
