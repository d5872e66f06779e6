#pragma once

// Small crypto primitives over OpenSSL's libcrypto: block ciphers (AES-128,
// DES, triple DES) in CBC or ECB mode with or without PKCS #7 padding, MD5,
// SHA-1, HMAC-SHA1, Base64 (the codec of Base64.h) and hex. Everything here is
// stateless (except the streaming Md5 object), reentrant and safe from any thread.
//
// Failures are values: a cipher call returns nullopt for a key or IV of the
// wrong length (logged: a programming or configuration error), for input that
// is not a whole number of blocks when no padding is used, and for a bad
// padding block when decrypting (not logged: the caller decides what bad
// data means to it). Key material and data are never logged.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace security {

using Bytes = std::vector<std::uint8_t>;  // the same type as foundation::Data
using ByteView = std::span<const std::uint8_t>;

inline ByteView asBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}
inline std::string_view asText(ByteView bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

enum class Direction { Encrypt, Decrypt };
enum class Mode { CBC, ECB };
enum class Padding { None, PKCS7 };

// AES-128: `key` 16 bytes; `iv` 16 bytes in CBC mode, ignored in ECB mode.
[[nodiscard]] std::optional<Bytes> aes128(Direction direction, Mode mode, Padding padding, ByteView key, ByteView iv,
                                          ByteView input);
// The same over the concatenation of `pieces`, without joining them first.
[[nodiscard]] std::optional<Bytes> aes128(Direction direction, Mode mode, Padding padding, ByteView key, ByteView iv,
                                          std::span<const ByteView> pieces);
// Single DES: `key` 8 bytes (parity bits ignored); `iv` 8 bytes in CBC mode.
[[nodiscard]] std::optional<Bytes> des(Direction direction, Mode mode, Padding padding, ByteView key, ByteView iv,
                                       ByteView input);
// Triple DES, encrypt-decrypt-encrypt with three keys: `key` 24 bytes; `iv` 8 bytes in CBC mode.
[[nodiscard]] std::optional<Bytes> tripleDes(Direction direction, Mode mode, Padding padding, ByteView key, ByteView iv,
                                             ByteView input);

// Digests: 16 bytes (MD5), 20 bytes (SHA-1 and HMAC-SHA1), 32 bytes (SHA-256).
Bytes md5(ByteView data);
Bytes sha1(ByteView data);
Bytes sha256(ByteView data);
Bytes hmacSha1(ByteView key, ByteView data);

// MD5 computed piece by piece (files of any size). Not shared between threads.
class Md5 {
public:
    Md5();
    ~Md5();
    Md5(const Md5&) = delete;
    Md5& operator=(const Md5&) = delete;
    void update(ByteView data);
    // The digest of everything added; the object starts over afterwards.
    Bytes finish();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Base64 with the standard alphabet, "=" padding and no line breaks.
std::string base64Encode(ByteView data);
// Strict: nullopt unless the text is whole Base64 (length a multiple of 4,
// alphabet characters only, "=" only as the last one or two). No blanks.
[[nodiscard]] std::optional<Bytes> base64Decode(std::string_view text);

// Two lower-case hex digits per byte, no separators.
std::string hexEncode(ByteView data);
// nullopt for an odd length or a character that is no hex digit (either case).
[[nodiscard]] std::optional<Bytes> hexDecode(std::string_view text);

}  // namespace security
