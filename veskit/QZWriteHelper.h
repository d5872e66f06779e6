#pragma once

// Plain JSON and text files and hexadecimal text. Class operations, safe from
// any thread; failures show only in the results (and a console log line).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace veskit {

class QZWriteHelper {
public:
    // Writes the pretty-printed JSON of the dictionary over the file (mode
    // 0600 when created). True when every byte was written.
    static bool cwriteToFile(const std::filesystem::path& path, const foundation::Value& dictionary);
    // The file as UTF-8 text; nothing when unreadable or not UTF-8.
    static std::optional<std::string> contentStringOfPath(const std::filesystem::path& path);
    // The file parsed as JSON; nothing when unreadable or not JSON.
    static foundation::Value contentDictionaryOfPath(const std::filesystem::path& path);
    // "abc" gives 0x0A 0xBC: an odd-length text starts with a one-digit piece.
    // Nothing for empty text or a piece that is not hexadecimal.
    static std::optional<foundation::Data> convertHexStrToData(std::string_view hex);
    // Lowercase hexadecimal, two characters per byte; empty for no bytes.
    static std::string convertDataToHexStr(const foundation::Data& data);
};

}  // namespace veskit
