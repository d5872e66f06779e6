#include "utility/uuid/QZPasswordTool.h"

#include "utility/uuid/QZKeychainManager.h"

namespace {

std::optional<std::string> readEntry(const char* item, std::string_view key) {
    foundation::Value stored = QZKeychainManager::load(item);
    if (const std::string* text = stored[key].asString()) return *text;
    return std::nullopt;
}

}  // namespace

void QZPasswordTool::saveUserName(const std::string& userName) {
    QZKeychainManager::save(kUserNameItem, foundation::Value::dict({{"username", userName}}));
}

void QZPasswordTool::savePassword(const std::string& password) {
    QZKeychainManager::save(kPasswordItem, foundation::Value::dict({{"password", password}}));
}

void QZPasswordTool::saveUserName(const std::string& userName, const std::string& passWord) {
    saveUserName(userName);
    savePassword(passWord);
}

std::optional<std::string> QZPasswordTool::readUserName() { return readEntry(kUserNameItem, "username"); }

std::optional<std::string> QZPasswordTool::readPassWord() { return readEntry(kPasswordItem, "password"); }

void QZPasswordTool::deleteUsernamePassword() {
    QZKeychainManager::deleteItem(kPasswordItem);
    QZKeychainManager::deleteItem(kUserNameItem);
}
