#pragma once

// RSA with PKCS #1 v1.5 padding, block by block, with one of two built-in
// 1024-bit keys from the key settings: the public key ("RSAPublicKey", Base64
// of its DER SubjectPublicKeyInfo) and the private key, held enciphered with
// a password ("RSAPrivateKey", "RSAPrivateKeyPassword"; see
// platform/security/PasswordCipher.h) and deciphered in memory only.
//
// Key type: 0 the public key, 1 the private key. Every operation that needs a
// key loads it first (into rsa()) and gives nothing when it cannot be loaded.
// Safe from any thread. Neither plain text nor keys are ever logged.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"
#include "platform/security/Rsa.h"

class CRSA {
public:
    enum KeyType : unsigned { kPublicKey = 0, kPrivateKey = 1 };

    static CRSA& shareInstance();

    // The text with a line feed after every whole 64 characters; the empty
    // text for a missing text.
    std::string formattKeyStr(const std::optional<std::string>& key) const;
    // Writes the public-key PEM of the Base64 body to "public_key.pem" in the
    // documents folder (atomically); failures are logged and otherwise ignored.
    void writePukWithKey(std::string_view key) const;
    // Private keys are never written to storage: this only logs the refusal.
    void writePrkWithKey(std::string_view key) const;

    // Loads the built-in key of the type into rsa(); false when none loads.
    bool importRSAKeyWithType(unsigned type);
    // A public key from its Base64 body, or from PEM text; nullptr when it does not parse.
    std::shared_ptr<security::RsaKey> openssl_publicKeyFromBase64(std::string_view base64) const;
    std::shared_ptr<security::RsaKey> openssl_publicKeyFromPEM(std::string_view pem) const;
    // A private key from its body enciphered with the built-in password, or
    // from PEM text; nullptr when it does not decipher or parse.
    std::shared_ptr<security::RsaKey> openssl_privateKeyFromBase64(std::string_view enciphered) const;
    std::shared_ptr<security::RsaKey> openssl_privateKeyFromPEM(std::string_view pem) const;
    // The key loaded last (nullptr before any load or after a failed one).
    std::shared_ptr<security::RsaKey> rsa() const;

    // Bytes one block can carry: the modulus size less 11 for padding types 1
    // (PKCS #1 v1.5) and 2, else the modulus size; 0 when no key is loaded.
    int getBlockSizeWithRSA_PADDING_TYPE(int paddingType) const;

    // One block: the low 8 bits of each character (the text is expected to be
    // ASCII), encrypted with the public key (type 0) or the private key (type 1).
    // Nothing when the input is longer than a block can carry or the cipher fails.
    std::optional<foundation::Data> encryptByRsaToData(std::string_view text, unsigned keyType);
    // Base64 of encryptByRsaToData.
    std::optional<std::string> encryptByRsa(std::string_view text, unsigned keyType);
    // One block decrypted with the private key (type 1) or the public key
    // (type 0); nothing on failure, for empty output or when the first plain byte is 0.
    std::optional<foundation::Data> decryptByRsa(const foundation::Data& data, unsigned keyType);

    // The text percent-escaped for a URL (UTF-8), cut into 117-character
    // pieces, each encrypted; Base64 of all blocks. Nothing when no key loads
    // or nothing was encrypted.
    std::optional<std::string> encryptByRsaWith(std::string_view text, unsigned keyType);
    // Base64 cut into 128-byte blocks, each decrypted (failed blocks are
    // skipped), read as UTF-8 (not unescaped). Nothing when no key loads or
    // the bytes are not UTF-8.
    std::optional<std::string> decryptByRsaWith(std::string_view base64, unsigned keyType);
    // The UTF-8 bytes cut into 117-byte blocks, each encrypted; Base64 of all
    // blocks. Nothing when no key loads or for an empty text; the empty text
    // as soon as a block fails.
    std::optional<std::string> encryptByRsaWithCutData(std::string_view text, unsigned keyType);
    // Base64 cut into 128-byte blocks, each decrypted up to its first zero
    // byte; the result read as ASCII with every line feed removed. Nothing
    // when no key loads; the empty text as soon as a block fails or when the
    // result is not ASCII.
    std::optional<std::string> decryptByRsaWithCutData(std::string_view base64, unsigned keyType);

    // A display width: the non-zero bytes of the text's UTF-16 form plus 1,
    // halved (an ASCII character counts half, a CJK ideograph one).
    int convertToByte(std::string_view text) const;

private:
    std::shared_ptr<security::RsaKey> loadKey(unsigned type);
    std::string pemText(std::string_view body, bool isPrivate) const;

    mutable std::mutex mutex_;
    std::shared_ptr<security::RsaKey> rsa_;            // guarded by mutex_
    std::shared_ptr<security::RsaKey> publicKey_;      // guarded by mutex_; parsed once
    std::shared_ptr<security::RsaKey> privateKey_;     // guarded by mutex_; parsed once
};
