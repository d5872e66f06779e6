#pragma once

// A key-value store in the app-group container: one global dictionary and one
// per managed application, each a JSON object scrambled by QZEncipher in the
// folder "group/config" of the container root:
//
//   group/config/global.plist            the global dictionary
//   group/config/<bundle identifier>.plist   one application's dictionary
//
// (no property lists despite the name). A push merges the given pairs into the
// stored dictionary and rewrites the file atomically; a pull reads one value.
// Pushes of this process are taken one at a time. A file whose JSON is not an
// object counts as empty. A bundle identifier that is not a single path
// component is refused like a missing one.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace veskit {

class QZConfigUtil {
public:
    // Status codes of the pushes.
    static constexpr std::int32_t kWritten = 1;
    static constexpr std::int32_t kWriteFailed = 0;
    static constexpr std::int32_t kNoDictionary = 2;
    static constexpr std::int32_t kNoBundleIdentifier = -1;
    static constexpr std::int32_t kCannotCreate = 3;
    static constexpr std::int32_t kCannotScramble = 4;

    // Always the file store's container path (nothing without one); the
    // setter keeps its value but locations never use it.
    [[nodiscard]] std::optional<std::string> rootGroupPath() const;
    void setRootGroupPath(const std::string& path);

    [[nodiscard]] std::int32_t pushToGlobal(const foundation::Value& dictionary);
    // The value under the key; nothing when the file, its dictionary or the key is missing.
    foundation::Value pullFromGlobalForKey(const std::string& key);
    // 2 without dictionary (tested first), -1 without bundle identifier.
    [[nodiscard]] std::int32_t pushToApp(const foundation::Value& dictionary,
                                         const std::optional<std::string>& bundleID);
    foundation::Value pullFromApp(const std::optional<std::string>& bundleID, const std::string& key);

    // True when something is at the path or was made there: a folder with its
    // parents when `isFloder`, else an empty file.
    [[nodiscard]] bool createFilePath(const std::filesystem::path& path, bool isFloder);
    // A new dictionary with the entries of `first`, then those of `second`
    // (which win on equal keys); either may be nothing.
    foundation::Value objectFromDictionary(const foundation::Value& first, const foundation::Value& second);
    // The dictionary that scrambled bytes hold, or nothing (logged).
    foundation::Value objectFromEncryptData(const std::optional<foundation::Data>& data);

private:
    [[nodiscard]] std::optional<std::filesystem::path> configFolder() const;
    [[nodiscard]] std::int32_t push(const foundation::Value& dictionary, const std::string& fileName);
    foundation::Value pull(const std::string& fileName, const std::string& key);

    std::string rootGroupPath_;
};

}  // namespace veskit
