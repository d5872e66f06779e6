#include "utility/sso/QZSsoManager.h"

#include <filesystem>

#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/security/Keychain.h"
#include "utility/appGroup/QZAppGroupUtil.h"
#include "utility/encrypt/NSStringEncrypto.h"
#include "utility/log/LogHelper.h"
#include "utility/uuid/QZKeychainManager.h"

namespace {

bool present(const std::optional<std::string>& value) { return value && !value->empty(); }

security::KeychainItemKey sharedKey(const std::string& itemName) {
    return {itemName, itemName, QZSsoManager::sharedAccessGroup()};
}

std::optional<std::filesystem::path> containerFile(const std::string& fileName) {
    if (!foundation::files::isSinglePathComponent(fileName)) {
        QZLOG("QZSsoManager: refused a record name that is not one path component");
        return std::nullopt;
    }
    auto container = QZAppGroupUtil().containerURL();
    if (!container || container->empty()) {
        QZLOG("QZSsoManager: no app-group container");
        return std::nullopt;
    }
    return *container / fileName;
}

}  // namespace

std::string QZSsoManager::sharedAccessGroup() { return QZAppGroupUtil::appGroupIdentifier().value_or(std::string()); }

void QZSsoManager::saveUserName(const std::optional<std::string>& userName, const std::optional<std::string>& password,
                                const std::optional<std::string>& companycode,
                                const std::optional<std::string>& token, bool isGroup) {
    saveInKeyChainWithUserName(userName, password, companycode, token);
    (void)saveTheInfoDicwithUserName(userName, password, companycode, token, isGroup);
}

void QZSsoManager::saveInKeyChainWithUserName(const std::optional<std::string>& userName,
                                              const std::optional<std::string>& password,
                                              const std::optional<std::string>& companycode,
                                              const std::optional<std::string>& token) {
    if (present(userName)) saveSDKUserName(*userName); else deleteSDKInfo(kUserName);
    if (present(password)) saveSDKPassword(*password); else deleteSDKInfo(kPassword);
    if (present(companycode)) saveSDKCompanyCode(*companycode); else deleteSDKInfo(kCompanyCode);
    if (present(token)) saveSDKToken(*token); else deleteSDKInfo(kToken);
}

void QZSsoManager::saveSDKUserName(const std::string& text) { saveItem(kUserName, text); }
void QZSsoManager::saveSDKPassword(const std::string& text) { saveItem(kPassword, text); }
void QZSsoManager::saveSDKCompanyCode(const std::string& text) { saveItem(kCompanyCode, text); }
void QZSsoManager::saveSDKToken(const std::string& text) { saveItem(kToken, text); }

void QZSsoManager::saveItem(const std::string& itemName, const std::string& text) {
    auto wrapped = NSStringEncrypto::AES128Encrypt(text);
    if (!wrapped) {
        QZLOGF("QZSsoManager: %s not saved: the value does not wrap", itemName.c_str());
        return;
    }
    auto archive = foundation::Value::dict({{kItemDataKey, *wrapped}}).toBinaryPlist();
    if (!archive) return;
    auto status = security::Keychain::setItem(sharedKey(itemName), foundation::Data(archive->begin(), archive->end()));
    if (status != security::KeychainStatus::Success)
        QZLOGF("QZSsoManager: keychain save of %s failed: status %d", itemName.c_str(), static_cast<int>(status));
}

void QZSsoManager::deleteSDKInfo(const std::string& itemName) {
    auto status = security::Keychain::deleteItem(sharedKey(itemName));
    if (status != security::KeychainStatus::Success && status != security::KeychainStatus::ItemNotFound)
        QZLOGF("QZSsoManager: keychain delete of %s failed: status %d", itemName.c_str(), static_cast<int>(status));
    QZKeychainManager::deleteItem(itemName);
}

bool QZSsoManager::saveTheInfoDicwithUserName(const std::optional<std::string>& userName,
                                              const std::optional<std::string>& /*password*/,
                                              const std::optional<std::string>& companycode,
                                              const std::optional<std::string>& /*token*/, bool isGroup) {
    // The password and the token are secrets: they stay in the keychain.
    foundation::Value record = foundation::Value::dict();
    auto put = [&](const char* key, const std::optional<std::string>& value) {
        if (!present(value)) return;
        if (auto wrapped = NSStringEncrypto::AES128Encrypt(*value)) record.set(key, *wrapped);
    };
    put(kUserName, userName);
    put(kCompanyCode, companycode);
    put(kWay, std::string(isGroup ? "GROUP" : "KEYCHAIN"));
    return writeDataToAppGroup(record, kRecordFileName);
}

bool QZSsoManager::writeDataToAppGroup(const foundation::Value& dictionary, const std::string& fileName) {
    auto path = containerFile(fileName);
    if (!path) return false;
    // Written whole beside the old record, which the new one then replaces:
    // a failed write leaves the old record as it was.
    auto plist = dictionary.isDictionary() ? dictionary.toXmlPlist() : std::nullopt;
    if (!plist) {
        QZLOGF("QZSsoManager: %s not written: no property-list form", fileName.c_str());
        return false;
    }
    if (!foundation::files::writeFileAtomic(*path, *plist)) {
        QZLOGF("QZSsoManager: %s not written; the old record stays", fileName.c_str());
        return false;
    }
    return true;
}

foundation::Value QZSsoManager::readFromAppGroupWith(const std::string& fileName) {
    auto path = containerFile(fileName);
    if (!path) return {};
    auto bytes = foundation::files::readFile(*path);
    if (!bytes) return {};
    auto value = foundation::Value::fromPlist(*bytes);
    if (!value || !value->isDictionary()) {
        QZLOGF("QZSsoManager: %s is no property-list dictionary", fileName.c_str());
        return {};
    }
    return *value;
}

foundation::Value::Dictionary QZSsoManager::readFromAppGroupRynSDKInfoEdition() {
    foundation::Value::Dictionary plain;
    auto record = readFromAppGroupWith(kRecordFileName);
    if (const auto* entries = record.asDict()) {
        for (const auto& [key, value] : *entries) {
            const auto* text = value.asString();
            auto unwrapped = text ? NSStringEncrypto::AES128Decrypt(*text) : std::nullopt;
            if (unwrapped) plain[key] = *unwrapped;
        }
    }
    return plain;
}

std::optional<std::string> QZSsoManager::readSharedItem(const std::string& itemName) {
    auto data = security::Keychain::copyItem(sharedKey(itemName));
    if (!data) return std::nullopt;
    auto object = foundation::Value::fromPlist(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
    if (!object) return std::nullopt;
    const auto* wrapped = (*object)[kItemDataKey].asString();
    return wrapped ? NSStringEncrypto::AES128Decrypt(*wrapped) : std::nullopt;
}
