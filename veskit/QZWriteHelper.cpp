/*
 * Reads and writes whole files and converts between bytes and hexadecimal text. The file
 * operations log the system error text to the console when opening, reading or writing fails, and
 * report the failure only through their results.
 */
#include "veskit/QZWriteHelper.h"

#include <cstring>

#include "platform/foundation/ReadableFile.h"
#include "platform/foundation/WritableFile.h"
#include "veskit/QZConsoleLog.h"
#include "veskit/QZUtf8.h"

namespace veskit {

namespace {

// Each write call appends at most this many bytes.
constexpr std::size_t kPiece = 8096;

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Returns nothing and logs when the file cannot be opened or read; the read result is passed
// through unchanged.
std::optional<std::string> readWhole(const std::filesystem::path& path) {
    auto file = foundation::files::ReadableFile::open(path);
    if (!file.isOpen()) {
        VESKIT_LOG(foundation::LogLevel::Warning, std::string("cannot open: ") + std::strerror(file.error()));
        return std::nullopt;
    }
    auto content = file.readAll();
    if (!content) VESKIT_LOG(foundation::LogLevel::Warning, std::string("cannot read: ") + std::strerror(file.error()));
    return content;
}

}  // namespace

bool QZWriteHelper::cwriteToFile(const std::filesystem::path& path, const foundation::Value& dictionary) {
    auto json = dictionary.toJsonPretty();
    if (!json) return false;
    // The file is truncated before any byte is written, so a failure partway leaves a shortened
    // file.
    auto file = foundation::files::WritableFile::open(path, foundation::files::WritableFile::Creation::Truncate, 0600);
    if (!file.isOpen()) {
        VESKIT_LOG(foundation::LogLevel::Warning, std::string("cannot open for writing: ") + std::strerror(file.error()));
        return false;
    }
    std::string_view text(*json);
    bool written = true;
    // Stops at the first failed append; a 20000-byte text is sent as 8096, 8096 and 3808 bytes.
    for (std::size_t at = 0; written && at < text.size(); at += kPiece)
        written = file.append(text.substr(at, kPiece));
    if (!written) VESKIT_LOG(foundation::LogLevel::Warning, std::string("write failed: ") + std::strerror(file.error()));
    // close() is evaluated first, so the file is closed even after a failed write; success needs
    // both the close and every write.
    return file.close() && written;
}

std::optional<std::string> QZWriteHelper::contentStringOfPath(const std::filesystem::path& path) {
    auto content = readWhole(path);
    // Bytes that read correctly but are not valid UTF-8 are treated like an unreadable file.
    if (!content || !qzIsUtf8(*content)) return std::nullopt;
    return content;
}

foundation::Value QZWriteHelper::contentDictionaryOfPath(const std::filesystem::path& path) {
    auto content = readWhole(path);
    if (!content) return {};
    auto parsed = foundation::Value::fromJson(*content);
    // Both a read failure and a parse failure give a default Value, so callers cannot tell them
    // apart.
    return parsed ? *parsed : foundation::Value();
}

std::optional<foundation::Data> QZWriteHelper::convertHexStrToData(std::string_view hex) {
    if (hex.empty()) return std::nullopt;
    foundation::Data bytes;
    std::size_t i = 0;
    // With an odd length the first digit stands alone as one byte, which keeps the rest in pairs.
    if (hex.size() % 2 == 1) {
        int d = hexDigit(hex[0]);
        if (d < 0) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(d));
        i = 1;
    }
    for (; i < hex.size(); i += 2) {
        // Here i+1 is always in range, because the remaining length is even.
        int hi = hexDigit(hex[i]), lo = hexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return bytes;
}

std::string QZWriteHelper::convertDataToHexStr(const foundation::Data& data) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(data.size() * 2);
    for (std::uint8_t byte : data) {
        // The high nibble comes first, so byte 0xAB gives "ab".
        hex.push_back(kDigits[byte >> 4]);
        hex.push_back(kDigits[byte & 0x0f]);
    }
    return hex;
}

}  // namespace veskit
