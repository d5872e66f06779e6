#pragma once

// Text enciphered with a password, in the form that
// `openssl enc -aes-256-cbc -pbkdf2 -iter 10000 -md sha256 -a -A` writes (the
// enciphered values of the key settings are made that way): Base64 (one line)
// of "Salted__", an 8-byte random salt and the AES-256-CBC ciphertext with
// PKCS #7 padding, under a key and IV of 32 and 16 bytes derived from the
// password and salt with PBKDF2-HMAC-SHA256, 10000 rounds. Stateless and safe
// from any thread; nothing is logged.

#include <optional>
#include <string>
#include <string_view>

namespace security::passwordCipher {

// nullopt for text that is not in the form above or does not decipher with
// this password (bad padding).
[[nodiscard]] std::optional<std::string> decrypt(std::string_view base64, std::string_view password);

}  // namespace security::passwordCipher
