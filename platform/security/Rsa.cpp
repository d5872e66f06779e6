#include "platform/security/Rsa.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include "platform/foundation/Log.h"

namespace security {

struct RsaKey::Impl {
    EVP_PKEY* key = nullptr;
    ~Impl() { EVP_PKEY_free(key); }
};

RsaKey::RsaKey(std::unique_ptr<Impl> impl, bool isPrivate) : impl_(std::move(impl)), private_(isPrivate) {}
RsaKey::~RsaKey() = default;

namespace {

EVP_PKEY* readPem(std::string_view pem, bool isPrivate) {
    if (pem.empty() || pem.size() > 64 * 1024) return nullptr;
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    if (!bio) return nullptr;
    EVP_PKEY* key = isPrivate ? PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr)
                              : PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (key && EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA) {
        EVP_PKEY_free(key);
        key = nullptr;
    }
    return key;
}

enum class Op { Encrypt, Decrypt, Sign, Recover };

std::optional<foundation::Data> run(EVP_PKEY* key, Op op, const foundation::Data& input) {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key, nullptr);
    if (!ctx) return std::nullopt;
    int ok = 0;
    switch (op) {
        case Op::Encrypt: ok = EVP_PKEY_encrypt_init(ctx); break;
        case Op::Decrypt: ok = EVP_PKEY_decrypt_init(ctx); break;
        case Op::Sign: ok = EVP_PKEY_sign_init(ctx); break;
        case Op::Recover: ok = EVP_PKEY_verify_recover_init(ctx); break;
    }
    if (ok > 0) ok = EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING);
    if (ok > 0 && op == Op::Decrypt) {
        // Report bad padding as a failure rather than a substitute message
        // (libraries without this setting already do).
        EVP_PKEY_CTX_ctrl_str(ctx, "rsa_pkcs1_implicit_rejection", "0");
    }
    std::optional<foundation::Data> result;
    if (ok > 0) {
        foundation::Data out(static_cast<std::size_t>(EVP_PKEY_get_size(key)));
        std::size_t outLength = out.size();
        switch (op) {
            case Op::Encrypt: ok = EVP_PKEY_encrypt(ctx, out.data(), &outLength, input.data(), input.size()); break;
            case Op::Decrypt: ok = EVP_PKEY_decrypt(ctx, out.data(), &outLength, input.data(), input.size()); break;
            case Op::Sign: ok = EVP_PKEY_sign(ctx, out.data(), &outLength, input.data(), input.size()); break;
            case Op::Recover:
                ok = EVP_PKEY_verify_recover(ctx, out.data(), &outLength, input.data(), input.size());
                break;
        }
        if (ok > 0 && outLength <= out.size()) {
            out.resize(outLength);
            result = std::move(out);
        } else {
            cleanse(out);
        }
    }
    EVP_PKEY_CTX_free(ctx);
    return result;
}

}  // namespace

std::shared_ptr<RsaKey> RsaKey::fromPublicPem(std::string_view pem) {
    EVP_PKEY* key = readPem(pem, false);
    if (!key) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "RSA public key does not parse");
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->key = key;
    return std::shared_ptr<RsaKey>(new RsaKey(std::move(impl), false));
}

std::shared_ptr<RsaKey> RsaKey::fromPrivatePem(std::string_view pem) {
    EVP_PKEY* key = readPem(pem, true);
    if (!key) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "RSA private key does not parse");
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->key = key;
    return std::shared_ptr<RsaKey>(new RsaKey(std::move(impl), true));
}

std::size_t RsaKey::modulusSize() const { return static_cast<std::size_t>(EVP_PKEY_get_size(impl_->key)); }

std::optional<foundation::Data> RsaKey::publicEncrypt(const foundation::Data& plain) const {
    return run(impl_->key, Op::Encrypt, plain);
}

std::optional<foundation::Data> RsaKey::privateDecrypt(const foundation::Data& cipher) const {
    if (!private_) return std::nullopt;
    return run(impl_->key, Op::Decrypt, cipher);
}

std::optional<foundation::Data> RsaKey::privateEncrypt(const foundation::Data& plain) const {
    if (!private_) return std::nullopt;
    return run(impl_->key, Op::Sign, plain);
}

std::optional<foundation::Data> RsaKey::publicDecrypt(const foundation::Data& cipher) const {
    return run(impl_->key, Op::Recover, cipher);
}

void cleanse(std::string& secret) {
    if (!secret.empty()) OPENSSL_cleanse(secret.data(), secret.size());
    secret.clear();
}

void cleanse(foundation::Data& secret) {
    if (!secret.empty()) OPENSSL_cleanse(secret.data(), secret.size());
    secret.clear();
}

}  // namespace security
