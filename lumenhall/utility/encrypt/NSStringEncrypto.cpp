/*
 * Implements the text helpers on top of the security library: digests and Base64 directly, DES
 * with a caller's key cut or zero-filled to 8 bytes, and AES-128 with the built-in keys from
 * encrypt_support. Each decrypting path runs Base64 decoding, the cipher and the UTF-8 check in
 * that order and returns nullopt at the first step that fails, logging only sizes.
 */
#include "utility/encrypt/NSStringEncrypto.h"

#include <algorithm>

#include "utility/encrypt/EncryptSupport.h"
#include "utility/log/LogHelper.h"

namespace {

// Both DES directions refuse data beyond this many bytes.
constexpr std::size_t kDesBufferSize = 1024;

// "ab\0cd" hashes as "ab"; text without a zero byte is used whole.
std::string_view upToFirstZero(std::string_view text) { return text.substr(0, text.find('\0')); }

// "secret123" becomes "secret12"; "abc" becomes 'a', 'b', 'c' and five zero bytes.
security::Bytes desKey(std::string_view key) {
    security::Bytes bytes(8, 0);
    std::copy_n(key.begin(), std::min<std::size_t>(key.size(), 8), bytes.begin());
    return bytes;
}

}  // namespace

std::string NSStringEncrypto::md5(std::string_view text) {
    return security::hexEncode(security::md5(security::asBytes(upToFirstZero(text))));
}

std::string NSStringEncrypto::sha1(std::string_view text) {
    return security::hexEncode(security::sha1(security::asBytes(text)));
}

std::string NSStringEncrypto::md5_base64(std::string_view text) {
    return security::base64Encode(security::md5(security::asBytes(upToFirstZero(text))));
}

std::string NSStringEncrypto::sha1_base64(std::string_view text) {
    return security::base64Encode(security::sha1(security::asBytes(text)));
}

std::string NSStringEncrypto::encodeBase64(std::string_view text) {
    return security::base64Encode(security::asBytes(text));
}

std::optional<std::string> NSStringEncrypto::decodeBase64String(std::string_view base64Text) {
    auto bytes = security::base64Decode(base64Text);
    if (!bytes) {
        QZLOGF("decodeBase64String: input is not Base64 (%zu characters)", base64Text.size());
        return std::nullopt;
    }
    auto text = encrypt_support::utf8Text(*bytes);
    // The nullopt from utf8Text is returned as it is.
    if (!text) QZLOG("decodeBase64String: decoded bytes are not UTF-8");
    return text;
}

std::optional<std::string> NSStringEncrypto::encryptUseDES(std::string_view plainText, std::string_view key) {
    // PKCS #7 always adds 1 to 8 bytes, giving size/8+1 blocks: 1023 bytes gives 128 blocks (1024,
    // accepted), 1024 bytes gives 129 (1032, refused).
    if ((plainText.size() / 8 + 1) * 8 > kDesBufferSize) {
        QZLOGF("encryptUseDES: text of %zu bytes is too long", plainText.size());
        return std::nullopt;
    }
    auto keys = encrypt_support::cipherKeys();
    auto cipher = security::des(security::Direction::Encrypt, security::Mode::CBC, security::Padding::PKCS7,
                                desKey(key), keys->desIv, security::asBytes(plainText));
    if (!cipher) {
        QZLOG("encryptUseDES failed");
        return std::nullopt;
    }
    return security::base64Encode(*cipher);
}

std::optional<std::string> NSStringEncrypto::decryptUseDES(std::string_view cipherText, std::string_view key) {
    auto bytes = security::base64Decode(cipherText);
    if (!bytes) {
        QZLOGF("decryptUseDES: input is not Base64 (%zu characters)", cipherText.size());
        return std::nullopt;
    }
    // The limit is checked on the decoded bytes, not on the Base64 length.
    if (bytes->size() > kDesBufferSize) {
        QZLOGF("decryptUseDES: %zu bytes is too long", bytes->size());
        return std::nullopt;
    }
    auto plain = security::des(security::Direction::Decrypt, security::Mode::ECB, security::Padding::PKCS7,
                               desKey(key), {}, *bytes);
    if (!plain) {
        QZLOGF("decryptUseDES: cannot decrypt %zu bytes", bytes->size());
        return std::nullopt;
    }
    auto text = encrypt_support::utf8Text(*plain);
    if (!text) QZLOG("decryptUseDES: decrypted bytes are not UTF-8");
    return text;
}

std::optional<std::string> NSStringEncrypto::AES128Encrypt(std::string_view plainText) {
    auto keys = encrypt_support::cipherKeys();
    // An empty key or IV is how cipherKeys marks a missing setting.
    if (keys->aesKey.empty() || keys->aesIv.empty()) {
        QZLOG("AES128Encrypt: the built-in AES key is missing");
        return std::nullopt;
    }
    // Always 1 to 16 zero bytes, so the length becomes a multiple of 16.
    static constexpr std::uint8_t kZeros[16] = {};
    // For 5 bytes, 11 zeros make 16, PKCS #7 adds a whole block, and 32 bytes of ciphertext encode
    // as 44 Base64 characters.
    const security::ByteView pieces[] = {security::asBytes(plainText),
                                         security::ByteView(kZeros, 16 - plainText.size() % 16)};
    auto cipher = security::aes128(security::Direction::Encrypt, security::Mode::CBC, security::Padding::PKCS7,
                                   keys->aesKey, keys->aesIv, pieces);
    if (!cipher) {
        QZLOG("AES128Encrypt failed");
        return std::nullopt;
    }
    return security::base64Encode(*cipher);
}

std::optional<std::string> NSStringEncrypto::AES128Decrypt(std::string_view base64Text) {
    auto keys = encrypt_support::cipherKeys();
    if (keys->aesKey.empty() || keys->aesIv.empty()) {
        QZLOG("AES128Decrypt: the built-in AES key is missing");
        return std::nullopt;
    }
    auto bytes = security::base64Decode(base64Text);
    if (!bytes) {
        QZLOGF("AES128Decrypt: input is not Base64 (%zu characters)", base64Text.size());
        return std::nullopt;
    }
    auto plain = security::aes128(security::Direction::Decrypt, security::Mode::CBC, security::Padding::PKCS7,
                                  keys->aesKey, keys->aesIv, *bytes);
    if (!plain) {
        QZLOGF("AES128Decrypt: cannot decrypt %zu bytes", bytes->size());
        return std::nullopt;
    }
    auto text = encrypt_support::utf8Text(*plain);
    if (!text) {
        QZLOG("AES128Decrypt: decrypted bytes are not UTF-8");
        return std::nullopt;
    }
    // Zeros are removed anywhere in the text, not only the trailing fill, so decrypted text that
    // contained U+0000 comes back without it.
    text->erase(std::remove(text->begin(), text->end(), '\0'), text->end());
    return text;
}
