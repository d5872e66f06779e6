#pragma once

// The application's app group, found in the embedded provisioning profile
// (bundle resource "embedded.mobileprovision"): the XML property list inside
// it, its "Entitlements" and their "com.apple.security.application-groups".
// Safe from any thread.

#include <optional>
#include <string>

#include "platform/foundation/Value.h"

class QZAppGroupUtil {
public:
    // The profile as a dictionary. An empty dictionary when the bundle has no
    // profile (kept), or when no property list can be cut out of it (not kept,
    // so the next call reads the file again); nullopt when the file cannot be
    // read or the property list does not parse. A parsed profile is kept for
    // the life of the process (a shared-instance reset drops it).
    static std::optional<foundation::Value> getMobileProvision();
    // The application group: of the profile's groups sorted by plain text
    // comparison, the second when there are two or more, else the only one;
    // nullopt (logged) when there are none. Looked up anew on each call.
    static std::optional<std::string> appGroupIdentifier();
};
