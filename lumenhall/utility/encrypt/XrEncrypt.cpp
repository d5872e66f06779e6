/*
 * Wraps triple DES with the built-in key and IV from encrypt_support around Base64 or hex text. A
 * decoding or cipher failure returns an empty string, which is a present value, while only
 * decrypted bytes that are not UTF-8 give nullopt, so callers cannot tell a failure from an empty
 * plain text by presence alone.
 */
#include "utility/encrypt/XrEncrypt.h"

#include "utility/encrypt/EncryptSupport.h"
#include "utility/log/LogHelper.h"

namespace {

std::optional<security::Bytes> tripleDes(security::Direction direction, security::Mode mode, security::ByteView input) {
    auto keys = encrypt_support::cipherKeys();
    return security::tripleDes(direction, mode, security::Padding::PKCS7, keys->tripleDesKey, keys->tripleDesIv,
                               input);
}

std::optional<std::string> textOf(const security::Bytes& plain, const char* operation) {
    auto text = encrypt_support::utf8Text(plain);
    if (!text) QZLOGF("%s: decrypted bytes are not UTF-8", operation);
    return text;
}

}  // namespace

std::string XrEncrypt::doEncryptStr(std::string_view plainText) {
    auto cipher = tripleDes(security::Direction::Encrypt, security::Mode::CBC, security::asBytes(plainText));
    if (!cipher) {
        QZLOG("doEncryptStr failed");
        return {};
    }
    return security::base64Encode(*cipher);
}

std::optional<std::string> XrEncrypt::doDecEncryptStr(std::string_view base64Text) {
    auto bytes = security::base64Decode(base64Text);
    if (!bytes) {
        QZLOGF("doDecEncryptStr: input is not Base64 (%zu characters)", base64Text.size());
        // The empty string here is a value, not nullopt.
        return std::string();
    }
    auto plain = tripleDes(security::Direction::Decrypt, security::Mode::ECB, *bytes);
    if (!plain) {
        QZLOGF("doDecEncryptStr: cannot decrypt %zu bytes", bytes->size());
        return std::string();
    }
    // __func__ puts this function's name in the log line.
    return textOf(*plain, __func__);
}

std::string XrEncrypt::doEncryptHex(std::string_view plainText) {
    // ECB here, unlike doEncryptStr, so the output depends only on the key and the text.
    auto cipher = tripleDes(security::Direction::Encrypt, security::Mode::ECB, security::asBytes(plainText));
    if (!cipher) {
        QZLOG("doEncryptHex failed");
        return {};
    }
    return security::hexEncode(*cipher);
}

std::optional<std::string> XrEncrypt::doDecEncryptHex(std::string_view hexText) {
    // The length is cut down to even; "abc" decodes as "ab", one byte.
    auto bytes = security::hexDecode(hexText.substr(0, hexText.size() / 2 * 2));
    if (!bytes) {
        QZLOGF("doDecEncryptHex: input is not hex (%zu characters)", hexText.size());
        return std::string();
    }
    auto plain = tripleDes(security::Direction::Decrypt, security::Mode::ECB, *bytes);
    if (!plain) {
        QZLOGF("doDecEncryptHex: cannot decrypt %zu bytes", bytes->size());
        return std::string();
    }
    return textOf(*plain, __func__);
}
