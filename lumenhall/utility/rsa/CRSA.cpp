#include "utility/rsa/CRSA.h"

#include <algorithm>

#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/Text.h"
#include "platform/security/Base64.h"
#include "platform/security/PasswordCipher.h"
#include "utility/log/LogHelper.h"
#include "utility/settings/QZKeySettings.h"

namespace {

constexpr std::string_view kPublicKeySetting = "RSAPublicKey";
constexpr std::string_view kPrivateKeySetting = "RSAPrivateKey";
constexpr std::string_view kPasswordSetting = "RSAPrivateKeyPassword";

constexpr std::string_view kPublicKeyFile = "public_key.pem";

constexpr std::size_t kPlainBlock = 117;   // a 1024-bit modulus less the 11 bytes of padding
constexpr std::size_t kCipherBlock = 128;  // a 1024-bit modulus

// Percent-escapes what may not stand in a URL (controls, space, "%<>\"[\\]^`{|}"
// and every byte of a non-ASCII character); the URL's own delimiters stay.
std::string percentEscape(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    static constexpr std::string_view kUnsafe = " \"%<>[\\]^`{|}";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c >= 0x7F || kUnsafe.find(ch) != std::string_view::npos) {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        } else {
            out.push_back(ch);
        }
    }
    return out;
}

foundation::Data bytesOf(std::string_view text) { return foundation::Data(text.begin(), text.end()); }

}  // namespace

CRSA& CRSA::shareInstance() { return foundation::SharedInstances::get<CRSA>(); }

std::string CRSA::formattKeyStr(const std::optional<std::string>& key) const {
    if (!key) return {};
    std::string out;
    out.reserve(key->size() + key->size() / 64);
    for (std::size_t i = 0; i < key->size(); ++i) {
        out.push_back((*key)[i]);
        if ((i + 1) % 64 == 0) out.push_back('\n');
    }
    return out;
}

std::string CRSA::pemText(std::string_view body, bool isPrivate) const {
    std::string clean;
    clean.reserve(body.size());
    for (char c : body) {
        if (c != '\n' && c != '\r') clean.push_back(c);
    }
    std::string pem = isPrivate ? "-----BEGIN RSA PRIVATE KEY-----\n" : "-----BEGIN PUBLIC KEY-----\n";
    std::string formatted = formattKeyStr(clean);
    pem += formatted;
    pem += '\n';
    pem += isPrivate ? "-----END RSA PRIVATE KEY-----" : "-----END PUBLIC KEY-----";
    security::cleanse(clean);
    security::cleanse(formatted);
    return pem;
}

void CRSA::writePukWithKey(std::string_view key) const {
    if (!foundation::files::writeFileAtomic(foundation::sandbox::documents() / kPublicKeyFile, pemText(key, false))) {
        QZLOG("public key file not written");
    }
}

void CRSA::writePrkWithKey(std::string_view key) const {
    QZLOGF("private key not written to storage (%zu characters given)", key.size());
}

std::shared_ptr<security::RsaKey> CRSA::openssl_publicKeyFromBase64(std::string_view base64) const {
    return openssl_publicKeyFromPEM(pemText(base64, false));
}

std::shared_ptr<security::RsaKey> CRSA::openssl_publicKeyFromPEM(std::string_view pem) const {
    return security::RsaKey::fromPublicPem(pem);
}

std::shared_ptr<security::RsaKey> CRSA::openssl_privateKeyFromBase64(std::string_view enciphered) const {
    std::string password = QZKeySettings::text(kPasswordSetting);
    auto body = security::passwordCipher::decrypt(enciphered, password);
    security::cleanse(password);
    if (!body) {
        QZLOG("private key does not decipher");
        return nullptr;
    }
    std::string pem = pemText(*body, true);
    security::cleanse(*body);
    auto key = openssl_privateKeyFromPEM(pem);
    security::cleanse(pem);
    return key;
}

std::shared_ptr<security::RsaKey> CRSA::openssl_privateKeyFromPEM(std::string_view pem) const {
    return security::RsaKey::fromPrivatePem(pem);
}

std::shared_ptr<security::RsaKey> CRSA::rsa() const {
    std::lock_guard lock(mutex_);
    return rsa_;
}

std::shared_ptr<security::RsaKey> CRSA::loadKey(unsigned type) {
    std::shared_ptr<security::RsaKey> key;
    {
        std::lock_guard lock(mutex_);
        if (type == kPublicKey) {
            if (!publicKey_) publicKey_ = openssl_publicKeyFromBase64(QZKeySettings::text(kPublicKeySetting));
            key = publicKey_;
        } else if (type == kPrivateKey) {
            if (!privateKey_) privateKey_ = openssl_privateKeyFromBase64(QZKeySettings::text(kPrivateKeySetting));
            key = privateKey_;
        }
        rsa_ = key;
    }
    if (!key) QZLOGF("RSA key of type %u not loaded", type);
    return key;
}

bool CRSA::importRSAKeyWithType(unsigned type) { return loadKey(type) != nullptr; }

int CRSA::getBlockSizeWithRSA_PADDING_TYPE(int paddingType) const {
    auto key = rsa();
    if (!key) return 0;
    int size = static_cast<int>(key->modulusSize());
    return paddingType == 1 || paddingType == 2 ? size - 11 : size;
}

namespace {

std::optional<foundation::Data> encryptBlock(const security::RsaKey& key, unsigned keyType, const foundation::Data& plain) {
    auto out = keyType == CRSA::kPrivateKey ? key.privateEncrypt(plain) : key.publicEncrypt(plain);
    if (!out || out->empty()) return std::nullopt;
    return out;
}

std::optional<foundation::Data> decryptBlock(const security::RsaKey& key, unsigned keyType, const foundation::Data& cipher) {
    auto out = keyType == CRSA::kPrivateKey ? key.privateDecrypt(cipher) : key.publicDecrypt(cipher);
    if (!out || out->empty()) return std::nullopt;
    return out;
}

}  // namespace

std::optional<foundation::Data> CRSA::encryptByRsaToData(std::string_view text, unsigned keyType) {
    auto key = loadKey(keyType);
    if (!key) return std::nullopt;
    foundation::Data plain;
    for (char16_t unit : foundation::text::toUtf16(text)) plain.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    auto out = encryptBlock(*key, keyType, plain);
    security::cleanse(plain);
    return out;
}

std::optional<std::string> CRSA::encryptByRsa(std::string_view text, unsigned keyType) {
    auto data = encryptByRsaToData(text, keyType);
    if (!data) return std::nullopt;
    return security::base64::encode(*data);
}

std::optional<foundation::Data> CRSA::decryptByRsa(const foundation::Data& data, unsigned keyType) {
    auto key = loadKey(keyType);
    if (!key) return std::nullopt;
    auto out = decryptBlock(*key, keyType, data);
    if (!out || out->front() == 0) return std::nullopt;
    return out;
}

std::optional<std::string> CRSA::encryptByRsaWith(std::string_view text, unsigned keyType) {
    if (!loadKey(keyType)) return std::nullopt;
    std::string escaped = percentEscape(text);
    foundation::Data all;
    for (std::size_t at = 0; at < escaped.size(); at += kPlainBlock) {
        if (auto block = encryptByRsaToData(std::string_view(escaped).substr(at, kPlainBlock), keyType)) {
            all.insert(all.end(), block->begin(), block->end());
        }
    }
    security::cleanse(escaped);
    if (all.empty()) return std::nullopt;
    return security::base64::encode(all);
}

std::optional<std::string> CRSA::decryptByRsaWith(std::string_view base64, unsigned keyType) {
    if (!loadKey(keyType)) return std::nullopt;
    foundation::Data cipher = security::base64::decode(base64).value_or(foundation::Data{});
    std::string plain;
    for (std::size_t at = 0; at < cipher.size(); at += kCipherBlock) {
        std::size_t length = std::min(kCipherBlock, cipher.size() - at);
        foundation::Data block(cipher.begin() + static_cast<std::ptrdiff_t>(at),
                               cipher.begin() + static_cast<std::ptrdiff_t>(at + length));
        if (auto out = decryptByRsa(block, keyType)) {
            plain.append(out->begin(), out->end());
            security::cleanse(*out);
        }
    }
    if (!foundation::text::isValidUtf8(plain)) {
        security::cleanse(plain);
        return std::nullopt;
    }
    return plain;
}

std::optional<std::string> CRSA::encryptByRsaWithCutData(std::string_view text, unsigned keyType) {
    auto key = loadKey(keyType);
    if (!key) return std::nullopt;
    if (text.empty()) return std::nullopt;
    const std::size_t blocks = (text.size() + kPlainBlock - 1) / kPlainBlock;
    foundation::Data all;
    for (std::size_t i = 0; i < blocks; ++i) {
        foundation::Data plain = bytesOf(text.substr(i * kPlainBlock, kPlainBlock));
        auto out = encryptBlock(*key, keyType, plain);
        security::cleanse(plain);
        if (!out) {
            QZLOGF("RSA block %zu of %zu not encrypted", i + 1, blocks);
            return std::string();
        }
        QZLOGF("RSA block %zu of %zu: %d bytes out", i + 1, blocks, static_cast<int>(out->size()));
        all.insert(all.end(), out->begin(), out->end());
    }
    return security::base64::encode(all);
}

std::optional<std::string> CRSA::decryptByRsaWithCutData(std::string_view base64, unsigned keyType) {
    auto key = loadKey(keyType);
    if (!key) return std::nullopt;
    foundation::Data cipher = security::base64::decode(base64).value_or(foundation::Data{});
    std::string plain;
    for (std::size_t at = 0; at < cipher.size(); at += kCipherBlock) {
        std::size_t length = std::min(kCipherBlock, cipher.size() - at);
        foundation::Data block(cipher.begin() + static_cast<std::ptrdiff_t>(at),
                               cipher.begin() + static_cast<std::ptrdiff_t>(at + length));
        auto out = decryptBlock(*key, keyType, block);
        if (!out) {
            security::cleanse(plain);
            return std::string();
        }
        auto zero = std::find(out->begin(), out->end(), std::uint8_t{0});
        plain.append(out->begin(), zero);
        security::cleanse(*out);
    }
    bool ascii = std::all_of(plain.begin(), plain.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii) {
        security::cleanse(plain);
        return std::string();
    }
    plain.erase(std::remove(plain.begin(), plain.end(), '\n'), plain.end());
    return plain;
}

int CRSA::convertToByte(std::string_view text) const {
    int nonZero = 0;
    for (char16_t unit : foundation::text::toUtf16(text)) {
        if (unit & 0xFF) ++nonZero;
        if (unit >> 8) ++nonZero;
    }
    return (nonZero + 1) / 2;
}
