#pragma once

// The framework's second public class: which managed applications are on
// this device.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "veskit/VeskitExport.h"
#include "veskit/lib/AppPrivateAPI/QZLMApp.h"

namespace veskit {

class VESKIT_EXPORT QZAppUtil {
public:
    // The managed applications, read afresh on every call: one entry per
    // record in the container's "group/info" folder that reads as a container
    // dictionary, in listing order, with its "CFBundleIdentifier" and
    // "CFBundleDisplayName". Safe from any thread.
    static std::vector<std::shared_ptr<QZLMApp>> getAppList();

    // Lock settings mirrored for the managed applications' engines; each
    // forwards to the file store's operation of the same name (see
    // QZFileManager) and gives its result. A nil passcode removes it.
    static bool setAppLockPasscode(const std::optional<std::string>& passcode);
    static std::optional<std::string> appLockPasscode();
    static bool setAppLockTimestamp(double seconds);
    static double appLockTimestamp();
    static bool setSanboxAppLockTimestamp(double seconds);
    static double getSanboxAppLockTimestamp();
    static bool setTouchIDEnable(bool enable);
    static bool touchIDEnable();
    static bool setGesturesPasswordErrorCount(std::int32_t count);
    static std::int32_t gesturesPasswordErrorCount();
    static bool setAppLockTimeOut(std::int64_t timeOut);
    // The managing application's identifier ("managerAppId"); false for nil.
    static bool setManagerAppId(const std::optional<std::string>& appId);
};

}  // namespace veskit
