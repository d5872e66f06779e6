#include "platform/security/PasswordCipher.h"

#include <cstring>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "platform/security/Base64.h"
#include "platform/security/Rsa.h"

namespace security::passwordCipher {

namespace {

constexpr char kMagic[] = "Salted__";
constexpr std::size_t kMagicSize = 8;
constexpr std::size_t kSaltSize = 8;
constexpr int kRounds = 10000;

struct KeyIv {
    unsigned char bytes[48];
    ~KeyIv() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

bool derive(std::string_view password, const unsigned char* salt, KeyIv& out) {
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt, kSaltSize, kRounds, EVP_sha256(),
                             sizeof out.bytes, out.bytes) == 1;
}

std::optional<foundation::Data> decipher(const KeyIv& keyIv, const unsigned char* in, std::size_t size) {
    if (size > (1u << 20)) return std::nullopt;  // far beyond any key
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!ctx) return std::nullopt;
    foundation::Data out(size + 16);
    int length = 0, tail = 0;
    bool ok = EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr, keyIv.bytes, keyIv.bytes + 32, 0) == 1 &&
              EVP_CipherUpdate(ctx, out.data(), &length, in, static_cast<int>(size)) == 1 &&
              EVP_CipherFinal_ex(ctx, out.data() + length, &tail) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) {
        cleanse(out);
        return std::nullopt;
    }
    out.resize(static_cast<std::size_t>(length + tail));
    return out;
}

}  // namespace

std::optional<std::string> decrypt(std::string_view base64Text, std::string_view password) {
    auto all = base64::decode(base64Text);
    if (!all || all->size() < kMagicSize + kSaltSize + 16 || std::memcmp(all->data(), kMagic, kMagicSize) != 0) {
        return std::nullopt;
    }
    KeyIv keyIv;
    if (!derive(password, all->data() + kMagicSize, keyIv)) return std::nullopt;
    const std::size_t offset = kMagicSize + kSaltSize;
    auto plain = decipher(keyIv, all->data() + offset, all->size() - offset);
    if (!plain) return std::nullopt;
    std::string text(plain->begin(), plain->end());
    cleanse(*plain);
    return text;
}

}  // namespace security::passwordCipher
