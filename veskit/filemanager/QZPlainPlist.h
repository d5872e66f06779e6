#pragma once

// Plain settings files of the common policy folder: an XML property list that
// replaces the file whole (temporary file, then rename), so a reader in
// another process sees the old or the new file, never half of one.

#include <filesystem>

#include "platform/foundation/Value.h"

namespace veskit {

// Writes the dictionary as an XML property list over the file. False, and the
// old file kept, when the dictionary cannot be written as a plist or the write fails.
[[nodiscard]] bool qzReplacePlist(const std::filesystem::path& file, const foundation::Value& dictionary);
// The same, then hands the path to the sandbox engine (notification).
[[nodiscard]] bool qzWritePlainPlist(const std::filesystem::path& file, const foundation::Value& dictionary);

// The file's root dictionary (XML or binary plist); nothing when the file is
// missing, and nothing with a log line when it is no plist or its root is no
// dictionary. The file is never changed.
foundation::Value qzReadPlainPlist(const std::filesystem::path& file);

}  // namespace veskit
