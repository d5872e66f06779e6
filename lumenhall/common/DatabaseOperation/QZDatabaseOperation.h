#pragma once

// The process-wide object for device and data operations. So far it holds the
// JSON parse of policy texts that the app-group records need; the rest of its
// operations join it here.

#include <optional>
#include <string>
#include <vector>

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

    // Jailbreak probe of the alternative login screen (QZDatabaseOperation+JailBreak.cpp),
    // configured by CheckoutJailBreak::configuration(): YES when isJailBreakByEnv or
    // isJailBreakByGetApplicationMes answers YES, in that order.
    bool judgeTheMobilePhoneisOrNotPrisonBreak();
    // The environment variable is set (its value is not logged).
    bool isJailBreakByEnv();
    // The relative applications folder exists below the working folder; its
    // entries are then logged.
    bool isJailBreakByGetApplicationMes();

    // The screenshots the managed applications' engines left, as records
    // (QZDatabaseOperation+Screenshot.cpp): per package in the given order,
    // index entries from last to first, each matched to its image file of the
    // application's screenshot folder. A record holds "image" (the file's
    // bytes), "name", "isdelete" ("1" for an entry's "isDelete" 0, "0" for 1),
    // "timestamp" (text), "imageFile", "plistFile" and "app_name". Entries
    // whose image does not read or whose "isDelete" is neither 0 nor 1 are
    // skipped; missing folders and indexes contribute nothing.
    foundation::Value::Array getTheSandBoxScreenshotPhotoesWith(const std::vector<std::string>& packages);
};
