/*
 * Implements the block ciphers, digests, HMAC and text codecs over libcrypto. Each public cipher
 * call checks key and IV lengths and picks a cached EVP cipher by family and mode. It then hands
 * the key to runCipher, which streams one or more input pieces through a single context and ends
 * with padding added or checked. Digests use the one-shot EVP_Digest, while Md5 keeps a context
 * that is initialised lazily and restarted after each finish. Base64 forwards to the base64 codec;
 * hex is done by hand.
 */
#include "platform/security/Crypto.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>
#include <climits>

#include "platform/foundation/Log.h"
#include "platform/security/Base64.h"

namespace security {

namespace {

// Deleters so that contexts are freed on every early return in the functions below.
struct CtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

struct MdCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using DigestCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

// Ciphers are fetched from the default provider once and kept for the life of
// the process, so a call pays no provider look-up.
const EVP_CIPHER* fetchCipher(const char* name) {
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, name, nullptr);
    if (!cipher) PLATFORM_LOG(foundation::LogLevel::Error, std::string("cipher unavailable: ") + name);
    return cipher;
}

const EVP_CIPHER* cipherFor(const char* family, Mode mode) {
    // Function-local statics are set once, on the first call, and all four are fetched then; a
    // cipher that failed to fetch stays null for the process, and runCipher then returns nullopt.
    static const EVP_CIPHER* aesCbc = fetchCipher("AES-128-CBC");
    static const EVP_CIPHER* aesEcb = fetchCipher("AES-128-ECB");
    static const EVP_CIPHER* edeCbc = fetchCipher("DES-EDE3-CBC");
    static const EVP_CIPHER* edeEcb = fetchCipher("DES-EDE3-ECB");
    // Only the family's first letter is read: "aes" selects AES, anything else triple DES.
    if (family[0] == 'a') return mode == Mode::CBC ? aesCbc : aesEcb;
    return mode == Mode::CBC ? edeCbc : edeEcb;
}

bool checkSizes(const char* name, std::size_t keyWanted, std::size_t ivWanted, Mode mode, ByteView key, ByteView iv) {
    if (key.size() != keyWanted) {
        PLATFORM_LOG(foundation::LogLevel::Warning, std::string(name) + ": key must be " + std::to_string(keyWanted) + " bytes, got " +
                            std::to_string(key.size()));
        return false;
    }
    // ECB takes no IV, so its length is checked only for CBC.
    if (mode == Mode::CBC && iv.size() != ivWanted) {
        PLATFORM_LOG(foundation::LogLevel::Warning, std::string(name) + ": IV must be " + std::to_string(ivWanted) + " bytes, got " +
                            std::to_string(iv.size()));
        return false;
    }
    return true;
}

std::optional<Bytes> runCipher(const EVP_CIPHER* cipher, Direction direction, Mode mode, Padding padding,
                               const std::uint8_t* key, ByteView iv, std::span<const ByteView> pieces) {
    if (!cipher) return std::nullopt;
    const int block = EVP_CIPHER_get_block_size(cipher);
    std::size_t total = 0;
    for (const auto& piece : pieces) {
        // Written as a subtraction so the running sum cannot overflow; the limit keeps the total
        // plus two blocks under INT_MAX, covering the output buffer's extra block.
        if (piece.size() > static_cast<std::size_t>(INT_MAX - 2 * block) - total) return std::nullopt;
        total += piece.size();
    }
    // Unpadded input must be whole blocks: 20 bytes for AES (block 16) is refused, since 20 % 16 =
    // 4.
    if (padding == Padding::None && total % static_cast<std::size_t>(block) != 0) return std::nullopt;

    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return std::nullopt;
    // ECB is given a null IV, so any iv passed in ECB mode is ignored.
    const std::uint8_t* ivBytes = mode == Mode::CBC ? iv.data() : nullptr;
    if (EVP_CipherInit_ex2(ctx.get(), cipher, key, ivBytes, direction == Direction::Encrypt ? 1 : 0, nullptr) != 1)
        return std::nullopt;
    // Set after init and before any data; with padding off, decryption keeps the last block as it
    // is.
    EVP_CIPHER_CTX_set_padding(ctx.get(), padding == Padding::PKCS7 ? 1 : 0);

    // One extra block holds the padding block encryption may add at the final step: 16 bytes with
    // PKCS7 encrypt to 32.
    Bytes out(total + static_cast<std::size_t>(block));
    std::size_t written = 0;
    for (const auto& piece : pieces) {
        if (piece.empty()) continue;
        int n = 0;
        if (EVP_CipherUpdate(ctx.get(), out.data() + written, &n, piece.data(), static_cast<int>(piece.size())) != 1)
            return std::nullopt;
        written += static_cast<std::size_t>(n);
    }
    int last = 0;
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &last) != 1) return std::nullopt;
    // Decryption strips the padding, so the buffer is cut to what was actually produced.
    out.resize(written + static_cast<std::size_t>(last));
    return out;
}

std::optional<Bytes> runCipher(const EVP_CIPHER* cipher, Direction direction, Mode mode, Padding padding,
                               const std::uint8_t* key, ByteView iv, ByteView input) {
    return runCipher(cipher, direction, mode, padding, key, iv, std::span<const ByteView>(&input, 1));
}

Bytes digest(const EVP_MD* md, ByteView data) {
    Bytes out(static_cast<std::size_t>(EVP_MD_get_size(md)));
    unsigned int size = 0;
    // A failed digest yields an empty result, not nullopt.
    if (EVP_Digest(data.data(), data.size(), out.data(), &size, md, nullptr) != 1) return {};
    out.resize(size);
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<Bytes> aes128(Direction direction, Mode mode, Padding padding, ByteView key, ByteView iv,
                            ByteView input) {
    if (!checkSizes("aes128", 16, 16, mode, key, iv)) return std::nullopt;
    return runCipher(cipherFor("aes", mode), direction, mode, padding, key.data(), iv, input);
}

std::optional<Bytes> aes128(Direction direction, Mode mode, Padding padding, ByteView key, ByteView iv,
                            std::span<const ByteView> pieces) {
    if (!checkSizes("aes128", 16, 16, mode, key, iv)) return std::nullopt;
    return runCipher(cipherFor("aes", mode), direction, mode, padding, key.data(), iv, pieces);
}

std::optional<Bytes> des(Direction direction, Mode mode, Padding padding, ByteView key, ByteView iv, ByteView input) {
    if (!checkSizes("des", 8, 8, mode, key, iv)) return std::nullopt;
    // Triple DES with one key taken three times is single DES (E(K) D(K) E(K) = E(K)),
    // and it lives in the default provider, unlike DES itself.
    std::array<std::uint8_t, 24> tripled{};
    // Copies the 8-byte key to offsets 0, 8 and 16, so all three triple-DES keys are equal.
    for (std::size_t i = 0; i < 3; ++i) std::copy(key.begin(), key.end(), tripled.begin() + static_cast<long>(i * 8));
    return runCipher(cipherFor("des", mode), direction, mode, padding, tripled.data(), iv, input);
}

std::optional<Bytes> tripleDes(Direction direction, Mode mode, Padding padding, ByteView key, ByteView iv,
                               ByteView input) {
    if (!checkSizes("tripleDes", 24, 8, mode, key, iv)) return std::nullopt;
    return runCipher(cipherFor("des", mode), direction, mode, padding, key.data(), iv, input);
}

Bytes md5(ByteView data) { return digest(EVP_md5(), data); }

Bytes sha1(ByteView data) { return digest(EVP_sha1(), data); }

Bytes sha256(ByteView data) { return digest(EVP_sha256(), data); }

Bytes hmacSha1(ByteView key, ByteView data) {
    // Sized for the largest digest, then cut to the 20 bytes SHA-1 produces; a failed HMAC gives
    // an empty result.
    Bytes out(EVP_MAX_MD_SIZE);
    unsigned int size = 0;
    static const std::uint8_t kEmpty = 0;  // HMAC wants a key pointer even for an empty key
    if (!HMAC(EVP_sha1(), key.empty() ? &kEmpty : key.data(), static_cast<int>(key.size()), data.data(), data.size(),
              out.data(), &size))
        return {};
    out.resize(size);
    return out;
}

struct Md5::Impl {
    DigestCtx ctx{EVP_MD_CTX_new()};
    bool started = false;
    // Initialisation happens on first use, so update and finish both begin a fresh digest after a
    // finish; without a context, started stays false and nothing is hashed.
    void start() {
        if (!started && ctx) started = EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) == 1;
    }
};

Md5::Md5() : impl_(std::make_unique<Impl>()) {}
Md5::~Md5() = default;

void Md5::update(ByteView data) {
    impl_->start();
    if (impl_->started && !data.empty()) EVP_DigestUpdate(impl_->ctx.get(), data.data(), data.size());
}

Bytes Md5::finish() {
    impl_->start();
    Bytes out(16);
    unsigned int size = 0;
    // Any failure leaves size at 0 and the result empty; finish with no update gives the digest of
    // empty input.
    if (!impl_->started || EVP_DigestFinal_ex(impl_->ctx.get(), out.data(), &size) != 1) size = 0;
    // Clearing started makes the next update or finish re-initialise the context.
    impl_->started = false;
    out.resize(size);
    return out;
}

std::string base64Encode(ByteView data) { return base64::encode(data.data(), data.size()); }

std::optional<Bytes> base64Decode(std::string_view text) { return base64::decode(text); }

std::string hexEncode(ByteView data) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(data.size() * 2, '0');
    for (std::size_t i = 0; i < data.size(); ++i) {
        // The high nibble comes first: 0xA7 becomes "a7".
        out[2 * i] = kDigits[data[i] >> 4];
        out[2 * i + 1] = kDigits[data[i] & 15];
    }
    return out;
}

std::optional<Bytes> hexDecode(std::string_view text) {
    // An odd length is refused before allocating; each pair is read high then low, so "Ff" gives
    // 255.
    if (text.size() % 2 != 0) return std::nullopt;
    Bytes out(text.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        int hi = hexValue(text[2 * i]), lo = hexValue(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return out;
}

}  // namespace security
