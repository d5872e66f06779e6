#pragma once

// Leaves the signed-in user's credentials where the maker's sibling
// applications on the device pick them up: keychain items in an access group
// those applications share, and the record "rynSDKInfomation" in the
// app-group container. Class operations only, no state; runs on the caller's
// thread.
//
// Every value is stored as NSStringEncrypto::AES128Encrypt of its text, the
// form the sibling applications read. A keychain item's service and account
// are the item name; its data is the archived dictionary
// {"ryn.com.tavrix.portal": the wrapped text}.
//
// Secrets stay in the keychain: the record file, a plain file of the shared
// container, holds only the user name, the company code and the way; the
// password and the token are never written there.
//
// Nothing is reported to the caller of the saves; failures are logged.

#include <optional>
#include <string>

#include "platform/foundation/Value.h"

class QZSsoManager {
public:
    static constexpr const char* kUserName = "ryn.com.tavrix.portal.username";
    static constexpr const char* kPassword = "ryn.com.tavrix.portal.password";
    static constexpr const char* kCompanyCode = "ryn.com.tavrix.portal.companycode";
    static constexpr const char* kToken = "ryn.com.tavrix.portal.token";
    static constexpr const char* kWay = "ryn.com.tavrix.portal.way";
    // The key of the archived dictionary inside each keychain item.
    static constexpr const char* kItemDataKey = "ryn.com.tavrix.portal";
    static constexpr const char* kRecordFileName = "rynSDKInfomation";

    // The keychain items, then the record file (its result is dropped).
    static void saveUserName(const std::optional<std::string>& userName, const std::optional<std::string>& password,
                             const std::optional<std::string>& companycode, const std::optional<std::string>& token,
                             bool isGroup);
    // In the order user name, password, company code, token: a non-empty value
    // is written to its item, a missing or empty one deletes it.
    static void saveInKeyChainWithUserName(const std::optional<std::string>& userName,
                                           const std::optional<std::string>& password,
                                           const std::optional<std::string>& companycode,
                                           const std::optional<std::string>& token);
    static void saveSDKUserName(const std::string& text);
    static void saveSDKPassword(const std::string& text);
    static void saveSDKCompanyCode(const std::string& text);
    static void saveSDKToken(const std::string& text);
    // Deletes the item of that name (shared and the application's own).
    static void deleteSDKInfo(const std::string& itemName);

    // Replaces the record file with the wrapped non-empty user name and
    // company code and the way ("GROUP" for YES, else "KEYCHAIN"). True when written.
    static bool saveTheInfoDicwithUserName(const std::optional<std::string>& userName,
                                           const std::optional<std::string>& password,
                                           const std::optional<std::string>& companycode,
                                           const std::optional<std::string>& token, bool isGroup);
    // Writes the dictionary as an XML property list whole beside the
    // container's file of that name, then replaces that file with it. False
    // without a container, for a name that is not one path component, or when
    // the write fails (the old file then stays as it was).
    static bool writeDataToAppGroup(const foundation::Value& dictionary, const std::string& fileName);
    // The property-list dictionary of that container file; nothing when
    // missing, unreadable or not a dictionary.
    static foundation::Value readFromAppGroupWith(const std::string& fileName);
    // The record file with every value unwrapped (values that do not unwrap
    // are left out); empty when the file is missing or empty.
    static foundation::Value::Dictionary readFromAppGroupRynSDKInfoEdition();

    // The keychain access group the sibling applications share: the
    // application group (empty, the application's own, without one).
    static std::string sharedAccessGroup();
    // What a sibling reads: the unwrapped text of an item of the shared
    // group; nullopt when there is none or it does not unwrap.
    static std::optional<std::string> readSharedItem(const std::string& itemName);

private:
    static void saveItem(const std::string& itemName, const std::string& text);
};
