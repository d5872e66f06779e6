#include "utility/uuid/UUID.h"

#include <mutex>

#include "platform/foundation/Uuid.h"
#include "utility/appGroup/QZAppGroupUtil.h"
#include "utility/uuid/QZKeychainManager.h"

namespace {

// Serialises making the identifier, so two threads never store two different ones.
std::recursive_mutex gMutex;

std::string storedUuid() {
    foundation::Value item = QZKeychainManager::load(UUID::kItemName);
    const std::string* text = item.asString();
    return text ? *text : std::string();
}

}  // namespace

std::string UUID::uuid() {
    std::lock_guard lock(gMutex);
    std::string stored = storedUuid();
    if (!stored.empty()) return stored;
    std::string made = foundation::makeUuidString();
    if (!made.empty()) QZKeychainManager::save(kItemName, foundation::Value(made));
    return made;
}

void UUID::saveUUID(const std::string& uuid) {
    std::lock_guard lock(gMutex);
    if (uuid.empty() || !storedUuid().empty()) return;
    QZKeychainManager::save(kItemName, foundation::Value(uuid));
}

void UUID::deleteUUID() {
    std::lock_guard lock(gMutex);
    QZKeychainManager::deleteItem(kItemName);
}

void UUID::dealUuidAtLanchBeforeCreate() {
    std::lock_guard lock(gMutex);
    std::string keychain = storedUuid();
    std::string group = QZAppGroupUtil::readUuidFromGroup().value_or(std::string());
    if (keychain.empty() && group.empty()) {
        (void)QZAppGroupUtil::saveUuidInGroup(uuid());
    } else if (keychain.empty()) {
        QZKeychainManager::save(kItemName, foundation::Value(group));
    } else if (group != keychain) {
        (void)QZAppGroupUtil::saveUuidInGroup(keychain);
    }
}
