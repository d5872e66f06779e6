#pragma once

// Named objects in the platform keychain, kept across a removal and
// reinstallation of the application. An item is a generic-password item whose
// service and account are both the name, accessible after the first unlock;
// its data is the object archived in the platform's archive form (a binary
// property list), so texts and dictionaries of texts come back unchanged.
//
// Class operations only, safe from any thread (the platform keychain
// serialises its own file work). Item contents are never logged.

#include <string>

#include "platform/foundation/Value.h"

class QZKeychainManager {
public:
    // Deletes any item of that name, then adds a new one holding the archived
    // object. Nothing is answered; failures (an object that has no archive
    // form, a keychain that cannot be written) leave no item and are logged.
    static void save(const std::string& name, const foundation::Value& data);
    // The decoded object of the item; nothing when there is no item or its
    // data does not decode (logged "Unarchive of <name> failed: <reason>").
    static foundation::Value load(const std::string& name);
    // Deletes the item (the keychain's `delete:`; the word is reserved in C++).
    static void deleteItem(const std::string& name);
    // The attribute set of the item: class generic password, service and
    // account equal to the name, accessible after first unlock, as the
    // platform's attribute names ("kSecClass", "kSecAttrService",
    // "kSecAttrAccount", "kSecAttrAccessible").
    static foundation::Value getKeychainQuery(const std::string& name);
};
