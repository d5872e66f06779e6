#pragma once

// The process-wide object for device and data operations. So far it holds the
// JSON parse of policy texts that the app-group records need; the rest of its
// operations join it here.

#include <optional>
#include <string>

#include "platform/foundation/Value.h"

class QZDatabaseOperation {
public:
    static QZDatabaseOperation& sharedInstance();

    // The text parsed as UTF-8 JSON (any JSON type). Nothing for an absent or
    // empty text (logged "解析失败：策略为空/nil") and for text that is not
    // JSON (logged "json解析失败：..." with the reason).
    foundation::Value dealWithPolicyString(const std::optional<std::string>& policy);

    // YES when the application with that bundle identifier is installed: its
    // container is in the device's applications folder.
    bool isAppIsInstalledBothInIOS11AndLowerWith(const std::string& bundleIdentifier);
};
