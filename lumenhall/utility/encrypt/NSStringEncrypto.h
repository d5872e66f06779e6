#pragma once

// The text helpers of the encrypto group: digests, Base64 of text, DES with a
// caller's key, and the AES-128 wrapping of stored settings, app-group
// records and URL answers (built-in key settings "AESKey", "AESIV" and
// "DESIVHex"). Stateless; safe from any thread.
//
// Text is UTF-8 both ways. Where a result can be missing it is nullopt:
// input that is not Base64, a failed cipher, or decrypted bytes that are not
// UTF-8. Failures are logged (lengths only, never the data or a key).

#include <optional>
#include <string>
#include <string_view>

class NSStringEncrypto {
public:
    // MD5 of the text's bytes up to its first zero byte, 32 lower-case hex digits.
    static std::string md5(std::string_view text);
    // SHA-1 of all of the text's bytes, 40 lower-case hex digits.
    static std::string sha1(std::string_view text);
    // Base64 of the 16-byte MD5 digest (bytes up to the first zero byte): 24 characters.
    static std::string md5_base64(std::string_view text);
    // Base64 of the 20-byte SHA-1 digest: 28 characters.
    static std::string sha1_base64(std::string_view text);

    // Base64 of the text's UTF-8 bytes (ASCII text encodes as before).
    static std::string encodeBase64(std::string_view text);
    // The decoded bytes as UTF-8 text; nullopt for text that is not whole Base64
    // or bytes that are not UTF-8.
    static std::optional<std::string> decodeBase64String(std::string_view base64Text);

    // DES-CBC with the built-in DES IV and PKCS #7 padding; the key is the first
    // 8 bytes of `key`, zero-filled when shorter. Base64 result; nullopt when the
    // ciphertext would exceed 1024 bytes (a text of 1024 bytes or more).
    static std::optional<std::string> encryptUseDES(std::string_view plainText, std::string_view key);
    // DES-ECB (no IV) with PKCS #7 padding and the same key rule, of Base64 text
    // holding at most 1024 bytes; nullopt on any failure.
    static std::optional<std::string> decryptUseDES(std::string_view cipherText, std::string_view key);

    // The text's bytes zero-filled with 1 to 16 bytes to a multiple of 16, then
    // AES-128-CBC with the built-in key and IV and PKCS #7 padding, as Base64:
    // 44 characters for 0-15 bytes, 64 for 16-31, and so on.
    static std::optional<std::string> AES128Encrypt(std::string_view plainText);
    // Undoes AES128Encrypt: Base64-decodes, decrypts, reads UTF-8 and removes
    // every U+0000. nullopt when any step fails (bad Base64, bad padding, not UTF-8).
    static std::optional<std::string> AES128Decrypt(std::string_view base64Text);
};
