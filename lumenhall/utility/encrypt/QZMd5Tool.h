#pragma once

// MD5 checksums of files and data (upload checksums). Stateless; safe from any thread.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

class QZMd5Tool {
public:
    // MD5 of the whole file, 32 lower-case hex digits, read 256 bytes at a time
    // (any size works). nullopt when the file is missing, a folder, or unreadable.
    static std::optional<std::string> md5WithFilePath(const std::filesystem::path& path);
    // MD5 of all of the bytes, 32 lower-case hex digits.
    static std::string getMD5WithData(const foundation::Data& data);
    static std::string getMD5WithData(std::string_view bytes);
};
