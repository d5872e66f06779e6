#pragma once

// The main bundle: the application's resources folder ("resources" next to
// the program, or LUMENHALL_BUNDLE). Holds Info.plist, resource files and the
// "<lang>.lproj" folders of localised resources.

#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace foundation::bundle {

namespace fs = std::filesystem;

fs::path mainBundlePath();
// Replaces the bundle folder (tests); an empty path goes back to the default.
void setMainBundlePath(const fs::path& path);

// The Info dictionary ("Info.plist"); an empty dictionary when missing or unreadable.
const Value& infoDictionary();
Value infoValue(std::string_view key);
std::string bundleIdentifier();  // "CFBundleIdentifier"

// Path of "<name>.<type>" (type may be empty) in the bundle, optionally under
// a subfolder; nullopt when the file does not exist or the name is unsafe.
[[nodiscard]] std::optional<fs::path> pathForResource(const std::string& name, const std::string& type,
                                                      const std::string& subdirectory = {});
// The same inside "<language>.lproj".
[[nodiscard]] std::optional<fs::path> pathForLocalizedResource(const std::string& name, const std::string& type,
                                                               const std::string& language);
// A plist resource read as a value; nullopt when missing or not a plist.
[[nodiscard]] std::optional<Value> plistResource(const std::string& name, const std::string& subdirectory = {});

}  // namespace foundation::bundle
