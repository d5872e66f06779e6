#pragma once

// The framework's app-group identifier, read from the provisioning profile
// embedded in the main bundle ("embedded.mobileprovision"): the property list
// between the first "<plist" and the following "</plist>". The first
// successful read is kept for the process (shared-instance resets drop it);
// failures keep nothing, so a later call tries again. Safe from any thread.

#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace veskit {

class QZAppGroupUtil {
public:
    // The parsed profile: a dictionary; an empty dictionary when the bundle has
    // no profile (kept) or no plist can be found in it (not kept); nothing when
    // it cannot be read or its plist does not parse.
    static foundation::Value getMobileProvision();
    // The profile's "Entitlements" -> "com.apple.security.application-groups"
    // (array of strings), kept once found; nothing without.
    static foundation::Value appGroups();
    // The chosen group: with two or more groups the second in ascending order,
    // with one that one; nothing without groups.
    [[nodiscard]] static std::optional<std::string> appGroupIdentifier();
    // "Entitlements" -> "com.apple.developer.team-identifier" of the profile.
    [[nodiscard]] static std::optional<std::string> teamIdentifier();
};

}  // namespace veskit
