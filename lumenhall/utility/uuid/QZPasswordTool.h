#pragma once

// The last login's user name and password in the keychain, kept across a
// reinstallation: the items "com.tavrix.zid.ios.username" {"username": ...}
// and "com.tavrix.zid.ios.password" {"password": ...}.
//
// The password is stored as given: the item lives in the platform keychain,
// which is sealed at rest with a per-install key, so it is never in the clear
// on disk. Nothing here logs a value.
//
// Class operations only, safe from any thread.

#include <optional>
#include <string>

class QZPasswordTool {
public:
    // Stores the user name as the caller hands it over (the settings store
    // passes Base64 text). An empty text is stored as empty.
    static void saveUserName(const std::string& userName);
    static void savePassword(const std::string& password);
    // Both, user name first.
    static void saveUserName(const std::string& userName, const std::string& passWord);

    // The stored entry; nullopt when the item is missing, does not decode or
    // holds no text under its key.
    static std::optional<std::string> readUserName();
    static std::optional<std::string> readPassWord();

    // Deletes the password item, then the user-name item.
    static void deleteUsernamePassword();

    static constexpr const char* kUserNameItem = "com.tavrix.zid.ios.username";
    static constexpr const char* kPasswordItem = "com.tavrix.zid.ios.password";
};
