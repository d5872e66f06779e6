#pragma once

// A second holder of the app-group lookup with one record of its own,
// "rynSDKInfo" (XML property list, a dictionary) in the application group's
// container. It keeps its own parsed copy of the provisioning profile, by the
// same rules as QZAppGroupUtil. Class operations, safe from any thread.

#include <optional>
#include <string>

#include "platform/foundation/Value.h"

class QZSaveGetAppGroupUtilMes {
public:
    static std::optional<foundation::Value> getMobileProvision();
    static std::optional<std::string> appGroupIdentifier();
    static std::optional<std::string> teamIdentifier();

    // Replaces "rynSDKInfo" whole. False (nothing written) for a value that is
    // no dictionary or without a container.
    static bool writeDataToAppGroup(const foundation::Value& dictionary);
    // The "rynSDKInfo" dictionary; nullopt when missing, unreadable or no
    // dictionary (the last two logged).
    static std::optional<foundation::Value> readFromAppGroup();
};
