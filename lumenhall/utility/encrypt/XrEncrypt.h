#pragma once

// Triple DES with the built-in key and IV (key settings "TripleDESKey",
// "TripleDESIV"). doEncryptStr gives the value of the Authorization and "RYN"
// request headers. Stateless; safe from any thread.
//
// The encrypt operation uses CBC with the IV; the three others use ECB (the
// IV plays no part), so doDecEncryptStr does not undo doEncryptStr. All use
// PKCS #7 padding. On failure the result is the empty text (logged); a
// decryption whose bytes are not UTF-8 gives nullopt.

#include <optional>
#include <string>
#include <string_view>

class XrEncrypt {
public:
    // UTF-8 text -> Base64 of the CBC ciphertext.
    static std::string doEncryptStr(std::string_view plainText);
    // Base64 text -> ECB-decrypted UTF-8 text.
    static std::optional<std::string> doDecEncryptStr(std::string_view base64Text);
    // UTF-8 text -> lower-case hex of the ECB ciphertext.
    static std::string doEncryptHex(std::string_view plainText);
    // Hex text (a trailing odd digit is ignored) -> ECB-decrypted UTF-8 text.
    static std::optional<std::string> doDecEncryptHex(std::string_view hexText);
};
