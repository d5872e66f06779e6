#pragma once

// The device identifier: a UUID made once and kept in the keychain item
// "com.tavrix.ios.zid.uuid", so it survives a reinstallation, with a copy in
// the app-group container for the other applications of the group.
//
// Class operations only, safe from any thread: making the identifier and the
// launch-time reconciliation run under one lock, so two callers never make two
// different identifiers.

#include <string>

class UUID {
public:
    // The identifier from the keychain; when the item is missing, empty or no
    // text, a new UUID (upper-case standard form) is made, stored and answered.
    // A failed store is not reported: the next call then makes another one.
    static std::string uuid();
    // Stores `uuid` only when no identifier is stored yet and `uuid` is not empty.
    static void saveUUID(const std::string& uuid);
    // Deletes the identifier item.
    static void deleteUUID();
    // Brings the keychain copy (K) and the app-group copy (G) in step at
    // launch; the keychain wins:
    //   K absent, G absent:  make K with uuid() and write it to the group
    //   K absent, G present: store G in the keychain
    //   K present, G absent or different: write K to the group
    //   both equal:          nothing
    static void dealUuidAtLanchBeforeCreate();

    // The keychain item's name.
    static constexpr const char* kItemName = "com.tavrix.ios.zid.uuid";
};
