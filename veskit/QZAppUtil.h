#pragma once

// The framework's second public class: which managed applications are on
// this device.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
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

    // The engine's analyses of one application (see QZFileManager): the
    // dictionaries of its "analyes" folder, that folder packed as
    // "analyes.zip", and clearing it; the network-flow entries use the
    // "netanalyes1" folder.
    static foundation::Value appAliveAnalyses(const std::string& bundleIdentifier);
    static std::optional<std::filesystem::path> appAliveAnalysesCompressedFile(const std::string& bundleIdentifier);
    static void clearAppAliveAnalyses(const std::string& bundleIdentifier);
    static foundation::Value appNetworkFlow(const std::string& bundleIdentifier);
    static std::optional<std::filesystem::path> appNetworkFlowCompressedFile(const std::string& bundleIdentifier);
    static void clearNetworkFlowAnalyses(const std::string& bundleIdentifier);
    // The application's foreground times ({"content": {"column", "schema"}});
    // the rows handed out leave the monitor database. Nothing without it.
    static foundation::Value appMonitorTimeAnalyses(const std::string& bundleIdentifier);
    // Drops the application's foreground-time table.
    static void clearAppMonitorTimeTableAnalyses(const std::string& bundleIdentifier);
};

}  // namespace veskit
