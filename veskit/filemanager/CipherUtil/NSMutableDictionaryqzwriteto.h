#pragma once

// The ciphered container: an XML property list {"data", "type", "ver"} whose
// "data" is AES-128-CBC (Mbed TLS) of a padded payload, under a key derived
// from the framework's built-in passphrase. The payload is the UTF-8 text of a
// string ("NSString") or the pretty-printed JSON of a dictionary
// ("NSDictionary"). A dictionary without "data" is written as a plain property
// list. The application finds the reader by name (QZRuntime).
//
// Padding: n payload bytes, r = n mod 16; r > 0 appends 16 - r bytes of value
// 16 - r; r = 0 appends sixteen "0" characters.
//
// All operations are class operations, safe from any thread. Readers take the
// root dictionary in any plist encoding; failures give nothing, never a crash.

#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/Files.h"
#include "platform/foundation/Value.h"

namespace veskit {

class NSMutableDictionaryqzwriteto {
public:
    // {"data": padded payload (plain), "type", "ver": 1} for a dictionary or a
    // string; nothing for anything else or a dictionary that JSON cannot carry.
    static foundation::Value dictionaryDataWithObject(const foundation::Value& object);
    // A copy whose "data" is enciphered; a copy without "data" is unchanged;
    // nothing for nothing.
    static foundation::Value cipherData(const foundation::Value& dictionary);
    // A copy whose "data" is deciphered; when that fails the stored value stays.
    static foundation::Value decryptData(const foundation::Value& dictionary);

    // The stored string, the stored JSON value, or nothing (missing file, not a
    // container, unknown type, bad text). Never reads past the data: a padding
    // byte that claims more than there is gives an empty payload.
    static foundation::Value objectWithContentOfPath(const std::filesystem::path& path);
    static foundation::Value objectWithContentOfURL(const std::filesystem::path& url);

    // The locked write: enciphers, takes the lock of `path` (false when it
    // stays busy or cannot be made; nothing written), writes the plist
    // atomically, releases the lock. True when written.
    [[nodiscard]] static bool writeToFileWithDictionary(const std::filesystem::path& path,
                                                        const foundation::Value& dictionary);
    // As above; `left` receives the identity of the file the write left in
    // place, as files::writeFileAtomicUnlessSame gives it (nothing when the
    // write failed or cannot vouch for it).
    [[nodiscard]] static bool writeToFileWithDictionary(const std::filesystem::path& path,
                                                        const foundation::Value& dictionary,
                                                        std::optional<foundation::files::FileIdentity>& left);
    // The write through "<path>_<seconds>" and a rename, without lock. True when
    // the rename succeeded; on failure the target is untouched and the
    // temporary file removed.
    [[nodiscard]] static bool writeToFileDictionary(const std::filesystem::path& path,
                                                    const foundation::Value& dictionary);
    // The same two writes, then the engine notification for the path.
    [[nodiscard]] static bool writeToURLWithDictionary(const std::filesystem::path& url,
                                                       const foundation::Value& dictionary);
    [[nodiscard]] static bool writeToURLDictionary(const std::filesystem::path& url,
                                                   const foundation::Value& dictionary);

    // Wraps a plain property-list dictionary or a UTF-8 text file into a
    // container with the locked write. True when converted. A container file
    // is itself a dictionary and would be wrapped once more.
    [[nodiscard]] static bool upgrade021(const std::filesystem::path& path);

    // Framework-internal helpers of the string writer.
    // The file's root dictionary as stored (not deciphered), or nothing.
    static foundation::Value rootDictionaryOfPath(const std::filesystem::path& path);
    // The payload object of a root dictionary, as objectWithContentOfPath gives it.
    static foundation::Value objectOfContainer(const foundation::Value& root, const std::filesystem::path& path);
    // Hands a freshly written path to the sandbox engine when it runs in this process.
    static void notifyEngine(const std::filesystem::path& path);
    // The container key string (never stored, never logged).
    static std::string containerKey();
};

}  // namespace veskit
