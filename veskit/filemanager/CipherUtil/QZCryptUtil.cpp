/*
 * Implements AES-128-CBC over whole buffers with Mbed TLS, and streams files through it. cbc
 * reverses the key string into the key block, then zero-pads on encryption or refuses non-block
 * lengths on decryption. It runs one CBC pass that advances the caller's IV, then wipes the block.
 * crypt pushes 1024-byte reads through a Transform. encrypt and decrypt hold streamMutex_, reset
 * iv_ to the container IV, and give crypt a transform that advances that same iv_, so the chunks
 * chain into one CBC stream.
 */
#include "veskit/filemanager/CipherUtil/QZCryptUtil.h"

#include <mbedtls/aes.h>

#include <cstring>

#include "platform/foundation/ReadableFile.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/WritableFile.h"
#include "veskit/QZConsoleLog.h"
#include "veskit/filemanager/CipherUtil/QZCipherKeySettings.h"

namespace veskit {

namespace {

constexpr std::size_t kKeyLength = 16;
constexpr std::size_t kChunk = 1024;

// The key block: the key string's 16 bytes, reversed.
std::optional<std::array<unsigned char, kKeyLength>> keyBlock(std::string_view key) {
    // For example a 15- or 17-character key gives nothing, and so do both AES calls.
    if (key.size() != kKeyLength) return std::nullopt;
    std::array<unsigned char, kKeyLength> block{};
    // For example a key text "0123456789abcdef" gives the key bytes 'f', 'e', ..., '0'.
    for (std::size_t i = 0; i < kKeyLength; ++i) block[i] = static_cast<unsigned char>(key[kKeyLength - 1 - i]);
    return block;
}

std::optional<foundation::Data> cbc(std::string_view key, QZCryptUtil::IV& iv, const foundation::Data& data, int mode) {
    auto block = keyBlock(key);
    if (!block) return std::nullopt;
    foundation::Data input = data;
    if (mode == MBEDTLS_AES_ENCRYPT) {
        // The input is rounded up to whole blocks with zero bytes: 20 bytes become 32, 16 stay 16,
        // and 0 stay 0.
        input.resize((data.size() + 15) / 16 * 16, 0);
    } else if (data.size() % 16 != 0) {
        return std::nullopt;
    }
    foundation::Data output(input.size());
    mbedtls_aes_context ctx;
    mbedtls_aes_init(&ctx);
    int rc = mode == MBEDTLS_AES_ENCRYPT ? mbedtls_aes_setkey_enc(&ctx, block->data(), 128)
                                         : mbedtls_aes_setkey_dec(&ctx, block->data(), 128);
    // Empty input skips the AES call, so the result is empty and the IV is unchanged.
    if (rc == 0 && !input.empty())
        rc = mbedtls_aes_crypt_cbc(&ctx, mode, input.size(), iv.data(), input.data(), output.data());
    mbedtls_aes_free(&ctx);  // clears the key schedule
    // The local key block is zeroed before every return that follows, the failure return included.
    block->fill(0);
    if (rc != 0) return std::nullopt;
    return output;
}

// Carries errno-style codes with the system's text for them, under the POSIX error domain name.
QZCryptError posixError(int err) { return QZCryptError{"NSPOSIXErrorDomain", err, std::strerror(err)}; }

}  // namespace

QZCryptUtil& QZCryptUtil::shared() { return foundation::SharedInstances::get<QZCryptUtil>(); }

std::optional<foundation::Data> QZCryptUtil::AES128EncryptWithKey(std::string_view key, IV& iv,
                                                                  const foundation::Data& data) {
    return cbc(key, iv, data, MBEDTLS_AES_ENCRYPT);
}

std::optional<foundation::Data> QZCryptUtil::AES128DecryptWithKey(std::string_view key, IV& iv,
                                                                  const foundation::Data& data) {
    return cbc(key, iv, data, MBEDTLS_AES_DECRYPT);
}

std::optional<QZCryptError> QZCryptUtil::crypt(const std::filesystem::path& source,
                                               const std::filesystem::path& destination, std::string_view key,
                                               const Transform& block) {
    auto in = foundation::files::ReadableFile::open(source);
    if (!in.isOpen()) return posixError(in.error());
    auto out = foundation::files::WritableFile::open(destination, foundation::files::WritableFile::Creation::Truncate);
    if (!out.isOpen()) return QZCryptError{"Create dest file failed.", -1, {}};

    char chunk[kChunk];
    for (;;) {
        auto n = in.read(chunk, kChunk);
        if (!n) return posixError(in.error());
        // A failed read is an error, while a zero-length read marks the end of the source.
        if (*n == 0) break;
        foundation::Data piece(chunk, chunk + *n);
        // An empty Transform counts as a failed chunk. Every failure returns at once, leaving the
        // truncated destination with the chunks written so far.
        std::optional<foundation::Data> result = block ? block(piece) : std::nullopt;
        if (!result) {
            VESKIT_LOG(foundation::LogLevel::Warning, "Failed.");
            return QZCryptError{"crypt failed.", 0, {}};
        }
        if (!out.append(*result)) return posixError(out.error());
    }
    // The data is synced before the close; a failure of either is reported as a POSIX error.
    if (!out.sync()) return posixError(out.error());
    if (!out.close()) return posixError(out.error());
    return std::nullopt;
}

std::optional<QZCryptError> QZCryptUtil::encrypt(const std::filesystem::path& source,
                                                 const std::filesystem::path& destination, std::string_view key) {
    std::lock_guard lock(streamMutex_);
    // Every stream restarts from the fixed IV, so no state left by an earlier stream carries over.
    iv_ = QZCipherKeySettings::containerIV();
    std::string keyText(key);
    // The lambda owns its own copy of the key text, and captures this so each chunk advances the
    // shared iv_.
    return crypt(source, destination, key, [this, keyText](const foundation::Data& chunk) {
        return AES128EncryptWithKey(keyText, iv_, chunk);
    });
}

std::optional<QZCryptError> QZCryptUtil::decrypt(const std::filesystem::path& source,
                                                 const std::filesystem::path& destination, std::string_view key) {
    std::lock_guard lock(streamMutex_);
    iv_ = QZCipherKeySettings::containerIV();
    std::string keyText(key);
    return crypt(source, destination, key, [this, keyText](const foundation::Data& chunk) {
        return AES128DecryptWithKey(keyText, iv_, chunk);
    });
}

}  // namespace veskit
