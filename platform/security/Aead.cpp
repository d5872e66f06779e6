/*
 * Seals and opens AES-256-GCM messages laid out as nonce, ciphertext and tag, and supplies the
 * random bytes used for each nonce. Both directions check sizes first. They then drive one OpenSSL
 * cipher context through cipher choice, IV length, key and nonce, associated data, payload and the
 * tag, stopping at the first call that fails.
 */
#include "platform/security/Aead.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>

#include "platform/foundation/Log.h"

namespace security::aead {

namespace {

// Owns one EVP cipher context for a single call and frees it on every return path; ctx is null
// when allocation failed, which each caller checks before use.
struct CipherCtx {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
};

bool usableSizes(ByteView key, ByteView data, ByteView ad) {
    if (key.size() != kKeySize) {
        PLATFORM_LOG(foundation::LogLevel::Error, "aead: key of " + std::to_string(key.size()) + " bytes refused");
        return false;
    }
    // Lengths are cast to int for OpenSSL below, so larger inputs are refused here; the data limit
    // keeps a 64-byte margin under INT_MAX.
    return data.size() <= INT_MAX - 64 && ad.size() <= INT_MAX;
}

}  // namespace

std::optional<Bytes> seal(ByteView key, ByteView plain, ByteView associatedData) {
    if (!usableSizes(key, plain, associatedData)) return std::nullopt;
    auto nonce = randomBytes(kNonceSize);
    if (!nonce) return std::nullopt;
    CipherCtx c;
    if (!c.ctx) return std::nullopt;
    // Sized in one go: a 5-byte plaintext gives 12 + 5 + 16 = 33 bytes, with the ciphertext
    // written after the nonce and the tag after the ciphertext.
    Bytes out(kNonceSize + plain.size() + kTagSize);
    std::copy(nonce->begin(), nonce->end(), out.begin());
    unsigned char* body = out.data() + kNonceSize;
    int len = 0, finalLen = 0;
    // The first init only picks the cipher so the IV length can be set before key and nonce;
    // associated data goes in with a null output buffer; GCM output equals input length, which is
    // checked; the tag is read only after the final step.
    bool ok = EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
              EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, key.data(), nonce->data()) == 1 &&
              (associatedData.empty() ||
               EVP_EncryptUpdate(c.ctx, nullptr, &len, associatedData.data(), static_cast<int>(associatedData.size())) == 1) &&
              EVP_EncryptUpdate(c.ctx, body, &len, plain.data(), static_cast<int>(plain.size())) == 1 &&
              EVP_EncryptFinal_ex(c.ctx, body + len, &finalLen) == 1 &&
              static_cast<std::size_t>(len + finalLen) == plain.size() &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, body + plain.size()) == 1;
    if (!ok) return std::nullopt;
    return out;
}

std::optional<Bytes> open(ByteView key, ByteView sealed, ByteView associatedData) {
    // Anything shorter than nonce plus tag (28 bytes) cannot be a message, and the subtraction in
    // the subspan below needs this check first.
    if (sealed.size() < kNonceSize + kTagSize) return std::nullopt;
    if (!usableSizes(key, sealed, associatedData)) return std::nullopt;
    const unsigned char* nonce = sealed.data();
    ByteView body = sealed.subspan(kNonceSize, sealed.size() - kNonceSize - kTagSize);
    Bytes tag(sealed.end() - kTagSize, sealed.end());
    CipherCtx c;
    if (!c.ctx) return std::nullopt;
    Bytes plain(body.size());
    int len = 0, finalLen = 0;
    bool ok = EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
              EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, key.data(), nonce) == 1 &&
              (associatedData.empty() ||
               EVP_DecryptUpdate(c.ctx, nullptr, &len, associatedData.data(), static_cast<int>(associatedData.size())) == 1) &&
              EVP_DecryptUpdate(c.ctx, plain.data(), &len, body.data(), static_cast<int>(body.size())) == 1 &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1 &&
              EVP_DecryptFinal_ex(c.ctx, plain.data() + len, &finalLen) == 1;
    if (!ok) {
        // Plaintext already written before the tag check failed is wiped, so unauthenticated bytes
        // are not left in the buffer.
        OPENSSL_cleanse(plain.data(), plain.size());
        return std::nullopt;
    }
    return plain;
}

std::optional<Bytes> randomBytes(std::size_t count) {
    // RAND_bytes takes an int count; a count of zero returns an empty buffer without calling it.
    if (count > INT_MAX) return std::nullopt;
    Bytes out(count);
    if (count && RAND_bytes(out.data(), static_cast<int>(count)) != 1) return std::nullopt;
    return out;
}

}  // namespace security::aead
