#include "platform/security/Keychain.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <climits>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"

namespace security {

namespace {

namespace files = foundation::files;
namespace fs = std::filesystem;
using foundation::Data;
using foundation::Value;

// The sealed file: header, 12-byte nonce, ciphertext, 16-byte tag. The header
// is authenticated with the ciphertext. The plaintext is a binary plist: an
// array of {"svce", "acct", "agrp", "v_Data"} dictionaries.
constexpr std::string_view kHeader{"LHKC\x01", 5};
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;
constexpr std::size_t kKeySize = 32;
constexpr const char* kItemsFile = "items.sealed";
constexpr const char* kKeyFile = "items.key";

using Key = std::array<unsigned char, kKeySize>;
using ItemId = std::tuple<std::string, std::string, std::string>;  // service, account, access group
using Items = std::map<ItemId, Data>;

std::mutex gMutex;  // serialises every operation on the keychain files

// Clears secret bytes when they go out of scope.
struct Wiped {
    std::string bytes;
    ~Wiped() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};
struct WipedKey {
    Key key{};
    ~WipedKey() { OPENSSL_cleanse(key.data(), key.size()); }
};

struct CipherCtx {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
};

ItemId idOf(const KeychainItemKey& k) { return {k.service, k.account, k.accessGroup}; }

std::optional<std::string> seal(const Key& key, std::string_view plain) {
    if (plain.size() > INT_MAX - 64) return std::nullopt;
    unsigned char nonce[kNonceSize];
    if (RAND_bytes(nonce, sizeof nonce) != 1) return std::nullopt;
    CipherCtx c;
    if (!c.ctx) return std::nullopt;
    std::string out(kHeader);
    out.append(reinterpret_cast<const char*>(nonce), kNonceSize);
    std::size_t bodyAt = out.size();
    out.resize(bodyAt + plain.size() + kTagSize);
    auto* body = reinterpret_cast<unsigned char*>(out.data() + bodyAt);
    int len = 0, finalLen = 0;
    bool ok = EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
              EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, key.data(), nonce) == 1 &&
              EVP_EncryptUpdate(c.ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(kHeader.data()),
                                static_cast<int>(kHeader.size())) == 1 &&
              EVP_EncryptUpdate(c.ctx, body, &len, reinterpret_cast<const unsigned char*>(plain.data()),
                                static_cast<int>(plain.size())) == 1 &&
              EVP_EncryptFinal_ex(c.ctx, body + len, &finalLen) == 1 &&
              static_cast<std::size_t>(len + finalLen) == plain.size() &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, body + plain.size()) == 1;
    if (!ok) return std::nullopt;
    return out;
}

// The plaintext, or nullopt when the bytes were not sealed under this key or were altered.
std::optional<std::string> unseal(const Key& key, std::string_view sealed) {
    if (sealed.size() < kHeader.size() + kNonceSize + kTagSize || sealed.substr(0, kHeader.size()) != kHeader)
        return std::nullopt;
    if (sealed.size() > INT_MAX) return std::nullopt;
    auto* nonce = reinterpret_cast<const unsigned char*>(sealed.data() + kHeader.size());
    std::string_view body = sealed.substr(kHeader.size() + kNonceSize, sealed.size() - kHeader.size() - kNonceSize - kTagSize);
    Data tag(sealed.end() - kTagSize, sealed.end());
    CipherCtx c;
    if (!c.ctx) return std::nullopt;
    std::string plain(body.size(), '\0');
    int len = 0, finalLen = 0;
    bool ok = EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
              EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, key.data(), nonce) == 1 &&
              EVP_DecryptUpdate(c.ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(kHeader.data()),
                                static_cast<int>(kHeader.size())) == 1 &&
              EVP_DecryptUpdate(c.ctx, reinterpret_cast<unsigned char*>(plain.data()), &len,
                                reinterpret_cast<const unsigned char*>(body.data()), static_cast<int>(body.size())) == 1 &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1 &&
              EVP_DecryptFinal_ex(c.ctx, reinterpret_cast<unsigned char*>(plain.data()) + len, &finalLen) == 1;
    if (!ok) {
        OPENSSL_cleanse(plain.data(), plain.size());
        return std::nullopt;
    }
    return plain;
}

std::optional<Items> decodeItems(std::string_view plain) {
    auto root = Value::fromPlist(plain);
    if (!root || !root->isArray()) return std::nullopt;
    Items items;
    for (const auto& entry : *root->asArray()) {
        const auto* service = entry["svce"].asString();
        const auto* account = entry["acct"].asString();
        const auto* group = entry["agrp"].asString();
        const auto* data = entry["v_Data"].asData();
        if (!service || !account || !group || !data) return std::nullopt;
        items.insert_or_assign(ItemId{*service, *account, *group}, *data);
    }
    return items;
}

std::optional<std::string> encodeItems(const Items& items) {
    Value root = Value::array();
    for (const auto& [id, data] : items) {
        const auto& [service, account, group] = id;
        root.append(Value::dict({{"svce", service}, {"acct", account}, {"agrp", group}, {"v_Data", data}}));
    }
    return root.toBinaryPlist();
}

// The keychain's files as one operation sees them.
class Store {
public:
    enum class KeyState { Missing, Valid, Unusable };

    // Reads the key and the items. False only when a file exists but cannot be
    // read (the caller fails without writing, so nothing is replaced on an I/O error).
    bool load() {
        dir_ = foundation::sandbox::keychain();
        if (!loadKey()) return false;
        fs::path itemsPath = dir_ / kItemsFile;
        if (!files::exists(itemsPath)) return true;
        auto sealed = files::readFile(itemsPath);
        if (!sealed) {
            PLATFORM_LOG(foundation::LogLevel::Error, "keychain: cannot read the item file");
            return false;
        }
        if (keyState_ != KeyState::Valid) {
            PLATFORM_LOG(foundation::LogLevel::Error, "keychain: the key file is missing or unusable; items read as absent");
            return true;
        }
        Wiped plain;
        if (auto opened = unseal(key_.key, *sealed)) {
            plain.bytes = std::move(*opened);
        } else {
            PLATFORM_LOG(foundation::LogLevel::Error, "keychain: the item file does not open (altered or foreign); items read as absent");
            return true;
        }
        if (auto decoded = decodeItems(plain.bytes)) {
            items_ = std::move(*decoded);
        } else {
            PLATFORM_LOG(foundation::LogLevel::Error, "keychain: the item file holds no item list; items read as absent");
        }
        return true;
    }

    Items& items() { return items_; }

    // Writes the items sealed, making a key first when there is no usable one.
    bool save() {
        if (keyState_ != KeyState::Valid && !makeKey()) return false;
        auto plist = encodeItems(items_);
        if (!plist) {
            PLATFORM_LOG(foundation::LogLevel::Error, "keychain: cannot encode the items");
            return false;
        }
        Wiped plain{std::move(*plist)};
        auto sealed = seal(key_.key, plain.bytes);
        if (!sealed) {
            PLATFORM_LOG(foundation::LogLevel::Error, "keychain: sealing failed");
            return false;
        }
        if (!files::writeFileAtomic(dir_ / kItemsFile, *sealed, 0600)) {
            PLATFORM_LOG(foundation::LogLevel::Error, "keychain: cannot write the item file");
            return false;
        }
        return true;
    }

private:
    bool loadKey() {
        fs::path keyPath = dir_ / kKeyFile;
        if (!files::exists(keyPath)) {
            keyState_ = KeyState::Missing;
            return true;
        }
        auto bytes = files::readFile(keyPath);
        if (!bytes) {
            PLATFORM_LOG(foundation::LogLevel::Error, "keychain: cannot read the key file");
            return false;
        }
        Wiped held{std::move(*bytes)};
        if (held.bytes.size() != kKeySize) {
            keyState_ = KeyState::Unusable;
            return true;
        }
        std::copy(held.bytes.begin(), held.bytes.end(), key_.key.begin());
        keyState_ = KeyState::Valid;
        return true;
    }

    bool makeKey() {
        if (keyState_ == KeyState::Unusable) PLATFORM_LOG(foundation::LogLevel::Error, "keychain: replacing an unusable key file");
        if (RAND_bytes(key_.key.data(), static_cast<int>(key_.key.size())) != 1) {
            PLATFORM_LOG(foundation::LogLevel::Error, "keychain: no random bytes for a key");
            return false;
        }
        std::string_view bytes(reinterpret_cast<const char*>(key_.key.data()), key_.key.size());
        if (!files::writeFileAtomic(dir_ / kKeyFile, bytes, 0600)) {
            PLATFORM_LOG(foundation::LogLevel::Error, "keychain: cannot write the key file");
            return false;
        }
        keyState_ = KeyState::Valid;
        return true;
    }

    fs::path dir_;
    KeyState keyState_ = KeyState::Missing;
    WipedKey key_;
    Items items_;
};

}  // namespace

KeychainStatus Keychain::addItem(const KeychainItemKey& key, const Data& data) {
    std::lock_guard lock(gMutex);
    Store store;
    if (!store.load()) return KeychainStatus::Failure;
    if (!store.items().try_emplace(idOf(key), data).second) return KeychainStatus::DuplicateItem;
    return store.save() ? KeychainStatus::Success : KeychainStatus::Failure;
}

KeychainStatus Keychain::updateItem(const KeychainItemKey& key, const Data& data) {
    std::lock_guard lock(gMutex);
    Store store;
    if (!store.load()) return KeychainStatus::Failure;
    auto it = store.items().find(idOf(key));
    if (it == store.items().end()) return KeychainStatus::ItemNotFound;
    it->second = data;
    return store.save() ? KeychainStatus::Success : KeychainStatus::Failure;
}

KeychainStatus Keychain::setItem(const KeychainItemKey& key, const Data& data) {
    std::lock_guard lock(gMutex);
    Store store;
    if (!store.load()) return KeychainStatus::Failure;
    store.items().insert_or_assign(idOf(key), data);
    return store.save() ? KeychainStatus::Success : KeychainStatus::Failure;
}

std::optional<Data> Keychain::copyItem(const KeychainItemKey& key) {
    std::lock_guard lock(gMutex);
    Store store;
    if (!store.load()) return std::nullopt;
    auto it = store.items().find(idOf(key));
    if (it == store.items().end()) return std::nullopt;
    return it->second;
}

KeychainStatus Keychain::deleteItem(const KeychainItemKey& key) {
    std::lock_guard lock(gMutex);
    Store store;
    if (!store.load()) return KeychainStatus::Failure;
    if (store.items().erase(idOf(key)) == 0) return KeychainStatus::ItemNotFound;
    return store.save() ? KeychainStatus::Success : KeychainStatus::Failure;
}

std::vector<KeychainItem> Keychain::copyItems(const std::string& service, const std::optional<std::string>& accessGroup) {
    std::lock_guard lock(gMutex);
    Store store;
    std::vector<KeychainItem> found;
    if (!store.load()) return found;
    for (const auto& [id, data] : store.items()) {
        const auto& [itemService, account, group] = id;
        if (itemService != service || (accessGroup && group != *accessGroup)) continue;
        found.push_back({itemService, account, group, data});
    }
    return found;
}

}  // namespace security
