#pragma once

// What the application's crypto helpers share: the built-in cipher keys, read
// once from the key settings and kept (a shared-instance reset drops them, so
// a test that swaps the bundle reads them again), and the conversion of
// decrypted bytes back to text.

#include <memory>
#include <optional>
#include <string>

#include "platform/security/Crypto.h"

namespace encrypt_support {

struct CipherKeys {
    security::Bytes tripleDesKey;  // as stored; the cipher refuses any length but 24
    security::Bytes tripleDesIv;   // as stored; the cipher refuses any length but 8
    security::Bytes aesKey;        // 16 bytes, or empty when the setting is missing
    security::Bytes aesIv;         // 16 bytes, or empty when the setting is missing
    security::Bytes desIv;         // as stored (8 bytes)
};

// Never null. Safe from any thread.
std::shared_ptr<const CipherKeys> cipherKeys();

// True for well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool isValidUtf8(std::string_view bytes);
// The bytes as text, or nullopt when they are not UTF-8.
std::optional<std::string> utf8Text(const security::Bytes& bytes);

}  // namespace encrypt_support
