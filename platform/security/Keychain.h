#pragma once

// security::Keychain: generic-password items, kept across a reinstall.
//
// An item is identified by (service, account, access group) matched exactly;
// the empty access group is a group like any other. Its data is opaque bytes.
//
// All items live in one file in the sandbox's Keychain folder, sealed with
// AES-256-GCM under a random 32-byte key kept beside it (both mode 0600; the
// key is made on first use). The Keychain folder is not part of the
// application's data, so sandbox::wipeApplicationData() leaves it.
//
// Every operation reads the file afresh and writes it whole (temporary file,
// then rename), under one process-wide lock, so all members are safe from
// any thread. Item contents are never logged.
//
// A file that does not open (wrong key, altered or truncated bytes) reads as
// holding no items, with a log line; the next write replaces it.

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace security {

// Result codes with the platform's values, so callers can branch as it does.
enum class KeychainStatus : int {
    Success = 0,
    Failure = -36,  // the keychain files could not be read or written
    DuplicateItem = -25299,
    ItemNotFound = -25300,
};

struct KeychainItemKey {
    std::string service;
    std::string account;
    std::string accessGroup;
};

struct KeychainItem {
    std::string service;
    std::string account;
    std::string accessGroup;
    foundation::Data data;
};

class Keychain {
public:
    // Adds a new item. DuplicateItem when the key exists (the item stays as it was).
    [[nodiscard]] static KeychainStatus addItem(const KeychainItemKey& key, const foundation::Data& data);
    // Replaces the data of an existing item. ItemNotFound when there is none.
    [[nodiscard]] static KeychainStatus updateItem(const KeychainItemKey& key, const foundation::Data& data);
    // Adds the item, or replaces its data when it exists.
    [[nodiscard]] static KeychainStatus setItem(const KeychainItemKey& key, const foundation::Data& data);
    // The item's data; nullopt when there is no such item or the file does not open.
    [[nodiscard]] static std::optional<foundation::Data> copyItem(const KeychainItemKey& key);
    // Success, or ItemNotFound when there was no such item.
    [[nodiscard]] static KeychainStatus deleteItem(const KeychainItemKey& key);
    // Every item of a service (of one access group, or of all when none is
    // given), ordered by account; empty when there is none.
    [[nodiscard]] static std::vector<KeychainItem> copyItems(const std::string& service,
                                                             const std::optional<std::string>& accessGroup = std::nullopt);
};

}  // namespace security
