#pragma once

// Strings in the ciphered container (see NSMutableDictionaryqzwriteto).
// Class operations, safe from any thread.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/Files.h"
#include "platform/foundation/Value.h"

namespace veskit {

class NSStringqzwriteto {
public:
    // Container of the string, locked write, then the engine notification.
    [[nodiscard]] static bool writeToFile(const std::filesystem::path& path, const std::string& string);
    // As above; `left` receives the identity of the file the write left in
    // place (see NSMutableDictionaryqzwriteto::writeToFileWithDictionary).
    [[nodiscard]] static bool writeToFile(const std::filesystem::path& path, const std::string& string,
                                          std::optional<foundation::files::FileIdentity>& left);
    [[nodiscard]] static bool writeToURL(const std::filesystem::path& url, const std::string& string);

    // The timestamped write, through a temporary file, without lock and without
    // notification. Refuses (false, nothing written) when the stored file
    // carries a stamp greater than or equal to `timeStamp`: the root
    // "timeStamp" entry these writes store, or a "timeStamp" member of a stored
    // JSON object. Otherwise writes the string with the root entry "timeStamp".
    [[nodiscard]] static bool writeToFile(const std::filesystem::path& path, const std::string& string,
                                          std::int64_t timeStamp);
    [[nodiscard]] static bool writeToURL(const std::filesystem::path& url, const std::string& string,
                                         std::int64_t timeStamp);

    // What the container holds: a string, or the stored dictionary, or nothing.
    static foundation::Value stringWithContentOfFile(const std::filesystem::path& path);
    static foundation::Value stringWithContentOfURL(const std::filesystem::path& url);
};

}  // namespace veskit
