#pragma once

// The platform's proxy of an installed application: what the system reports
// about it. A plain value; sys::Workspace (Workspace.h) makes them from the
// installed applications' Info.plist files.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace sys {

struct ApplicationProxy {
    std::optional<std::string> applicationIdentifier;  // bundle identifier
    std::optional<std::string> shortVersionString;
    std::optional<std::string> bundleVersion;
    std::optional<std::string> minimumSystemVersion;
    // The application's information property list (a dictionary, or nothing).
    foundation::Value infoDictionary;

    // What the workspace adds (nothing where the Info.plist has no value).
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> localizedName;       // CFBundleDisplayName
    std::optional<std::string> localizedShortName;  // CFBundleName
    std::optional<std::string> applicationType;     // "User"
    std::optional<std::string> applicationDSID;
    std::optional<std::string> itemID;
    std::optional<std::string> itemName;
    std::optional<std::string> sdkVersion;
    std::optional<std::string> teamID;
    std::optional<std::string> vendorName;
    std::vector<std::string> requiredDeviceCapabilities;
    std::vector<std::string> urlSchemes;
    // The proxy answers these only when the Info.plist has them.
    std::optional<std::vector<std::string>> appTags;
    std::optional<std::vector<std::string>> groupIdentifiers;
    // Bytes of the application's files.
    std::optional<std::int64_t> staticDiskUsage;

    friend bool operator==(const ApplicationProxy&, const ApplicationProxy&) = default;
};

}  // namespace sys
