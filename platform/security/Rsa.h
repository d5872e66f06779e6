#pragma once

// RSA keys read from PEM text in memory, and the four raw PKCS #1 v1.5
// operations on one block, over OpenSSL's libcrypto. Keys are never written
// anywhere by this class. A key object is immutable and safe to use from
// several threads at once. Failures are values (nullopt / nullptr); nothing
// is logged but the reason for a key that does not parse.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace security {

class RsaKey {
public:
    ~RsaKey();
    RsaKey(const RsaKey&) = delete;
    RsaKey& operator=(const RsaKey&) = delete;

    // A public key in SubjectPublicKeyInfo form ("-----BEGIN PUBLIC KEY-----").
    [[nodiscard]] static std::shared_ptr<RsaKey> fromPublicPem(std::string_view pem);
    // A private key ("-----BEGIN RSA PRIVATE KEY-----", PKCS #1; PKCS #8 is read as well).
    [[nodiscard]] static std::shared_ptr<RsaKey> fromPrivatePem(std::string_view pem);

    bool isPrivate() const { return private_; }
    // The modulus size in bytes (128 for a 1024-bit key).
    std::size_t modulusSize() const;

    // One block with PKCS #1 v1.5 padding. The input of an encryption may be
    // at most modulusSize() - 11 bytes; the output of an encryption is
    // modulusSize() bytes. nullopt on any failure (input too long, bad
    // padding, a private operation on a public key).
    [[nodiscard]] std::optional<foundation::Data> publicEncrypt(const foundation::Data& plain) const;   // block type 2
    [[nodiscard]] std::optional<foundation::Data> privateDecrypt(const foundation::Data& cipher) const;
    [[nodiscard]] std::optional<foundation::Data> privateEncrypt(const foundation::Data& plain) const;  // block type 1
    [[nodiscard]] std::optional<foundation::Data> publicDecrypt(const foundation::Data& cipher) const;

private:
    struct Impl;
    RsaKey(std::unique_ptr<Impl> impl, bool isPrivate);
    std::unique_ptr<Impl> impl_;
    bool private_ = false;
};

// Overwrites the bytes of a secret before it is dropped.
void cleanse(std::string& secret);
void cleanse(foundation::Data& secret);

}  // namespace security
