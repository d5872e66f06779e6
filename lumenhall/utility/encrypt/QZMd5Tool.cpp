/*
 * Computes MD5 hex digests, streaming a file through an incremental digest and hashing in-memory
 * bytes in one call.
 */
#include "utility/encrypt/QZMd5Tool.h"

#include <fstream>

#include "platform/security/Crypto.h"
#include "utility/log/LogHelper.h"

std::optional<std::string> QZMd5Tool::md5WithFilePath(const std::filesystem::path& path) {
    std::error_code ec;
    // The error code keeps the check from throwing; a failed status check counts as not a folder,
    // and opening the file then decides.
    if (std::filesystem::is_directory(path, ec)) {
        QZLOG("md5WithFilePath: the path is a folder");
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        QZLOG("md5WithFilePath: cannot open the file");
        return std::nullopt;
    }
    security::Md5 md5;
    char chunk[256];
    while (file) {
        file.read(chunk, sizeof chunk);
        std::streamsize got = file.gcount();
        // The last read may be short; gcount still reports the bytes read when end of file is
        // reached.
        if (got <= 0) break;
        md5.update(security::asBytes(std::string_view(chunk, static_cast<std::size_t>(got))));
    }
    // Reaching end of file only sets eof and fail; bad() marks a real read error.
    if (file.bad()) {
        QZLOG("md5WithFilePath: read failed");
        return std::nullopt;
    }
    return security::hexEncode(md5.finish());
}

std::string QZMd5Tool::getMD5WithData(const foundation::Data& data) { return security::hexEncode(security::md5(data)); }

std::string QZMd5Tool::getMD5WithData(std::string_view bytes) {
    return security::hexEncode(security::md5(security::asBytes(bytes)));
}
