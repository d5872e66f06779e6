#include "utility/uuid/QZKeychainManager.h"

#include "platform/security/Keychain.h"
#include "utility/log/LogHelper.h"

namespace {

security::KeychainItemKey itemKey(const foundation::Value& query) {
    return {query["kSecAttrService"].stringValue(), query["kSecAttrAccount"].stringValue(), {}};
}

}  // namespace

foundation::Value QZKeychainManager::getKeychainQuery(const std::string& name) {
    return foundation::Value::dict({
        {"kSecClass", "kSecClassGenericPassword"},
        {"kSecAttrService", name},
        {"kSecAttrAccount", name},
        {"kSecAttrAccessible", "kSecAttrAccessibleAfterFirstUnlock"},
    });
}

void QZKeychainManager::save(const std::string& name, const foundation::Value& data) {
    auto key = itemKey(getKeychainQuery(name));
    (void)security::Keychain::deleteItem(key);  // any old item goes first; addItem below reports a failure
    auto archive = data.toBinaryPlist();
    if (!archive) {
        QZLOGF("Archive of %s failed: the object has no archive form", name.c_str());
        return;
    }
    auto status = security::Keychain::addItem(key, foundation::Data(archive->begin(), archive->end()));
    if (status != security::KeychainStatus::Success)
        QZLOGF("Keychain save of %s failed: status %d", name.c_str(), static_cast<int>(status));
}

foundation::Value QZKeychainManager::load(const std::string& name) {
    auto data = security::Keychain::copyItem(itemKey(getKeychainQuery(name)));
    if (!data) return {};
    auto object = foundation::Value::fromPlist(
        std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
    if (!object) {
        QZLOGF("Unarchive of %s failed: %s", name.c_str(), "the item's data is no archive");
        return {};
    }
    return *object;
}

void QZKeychainManager::deleteItem(const std::string& name) {
    auto status = security::Keychain::deleteItem(itemKey(getKeychainQuery(name)));
    if (status != security::KeychainStatus::Success && status != security::KeychainStatus::ItemNotFound)
        QZLOGF("Keychain delete of %s failed: status %d", name.c_str(), static_cast<int>(status));
}
