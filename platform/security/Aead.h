#pragma once

// Authenticated encryption for small secrets at rest: AES-256-GCM with a
// random 12-byte nonce per message. A sealed message is the nonce, the
// ciphertext and the 16-byte tag, in that order. The associated data is
// authenticated but not stored: opening needs the same bytes, so a sealed
// value cannot be moved to another context unnoticed.
//
// Stateless and safe from any thread. Keys and plaintexts are never logged.

#include <cstddef>
#include <optional>

#include "platform/security/Crypto.h"

namespace security::aead {

constexpr std::size_t kKeySize = 32;
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;

// nullopt for a key that is not 32 bytes (logged) or when the cipher or the
// random source fails.
[[nodiscard]] std::optional<Bytes> seal(ByteView key, ByteView plain, ByteView associatedData = {});
// The plaintext; nullopt when the message was not sealed under this key and
// associated data, was altered or truncated, or the key is not 32 bytes.
[[nodiscard]] std::optional<Bytes> open(ByteView key, ByteView sealed, ByteView associatedData = {});

// Bytes from the system's cryptographic random source; nullopt when it fails.
[[nodiscard]] std::optional<Bytes> randomBytes(std::size_t count);

}  // namespace security::aead
