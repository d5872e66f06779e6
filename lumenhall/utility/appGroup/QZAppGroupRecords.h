#pragma once

// File helpers shared by the app-group record classes: dictionaries as XML
// property lists, and UTF-32 text files with a byte-order mark. Writes replace
// the file whole (temporary file, then rename), so a reader in another process
// sees the old or the new record, never half of one. Readers of a record that
// exists but is corrupted or of the wrong type log it and give nothing.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace appgroup {

// Writes `dictionary` as an XML property list. False (logged) for a value that
// is no dictionary or cannot be written as a plist, or when the write fails.
bool writeDictionary(const std::filesystem::path& path, const foundation::Value& dictionary);
// The dictionary stored at `path`; nullopt when the file is missing, is no
// property list or holds something else than a dictionary (the last two logged).
std::optional<foundation::Value> readDictionary(const std::filesystem::path& path);

// UTF-32 with a byte-order mark, little-endian (the device's order). nullopt
// for text that is not UTF-8.
std::optional<std::string> encodeUtf32(std::string_view utf8);
// UTF-32 bytes to UTF-8 text, in the order the mark gives (big-endian without
// a mark). nullopt for a length that is no multiple of 4 or a value that is no
// Unicode scalar.
std::optional<std::string> decodeUtf32(std::string_view bytes);
// Writes `utf8` as a UTF-32 text file (atomically). False when it is not UTF-8
// or the write fails.
bool writeUtf32Text(const std::filesystem::path& path, std::string_view utf8);
// The file's UTF-32 text; nullopt when it is missing, unreadable or not UTF-32
// (the last logged).
std::optional<std::string> readUtf32Text(const std::filesystem::path& path);

// A path inside a container given by a caller: relative, not empty, no "."
// or ".." component, no NUL.
bool isSafeRelativePath(std::string_view relative);

}  // namespace appgroup
