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
#include "veskit/QZAppConfig.h"
#include "veskit/lib/AppPrivateAPI/QZLMApp.h"
#include "veskit/lib/AppPrivateAPI/QZiOSXILMApp.h"

namespace veskit {

class VESKIT_EXPORT QZAppUtil {
public:
    // The managed applications, read afresh on every call. From system
    // version 11 on: iOS11AllLocationFiles(). Below: the workspace's visible
    // applications whose version carries an engine version ("#qze"), in the
    // workspace's order. Safe from any thread.
    static std::vector<std::shared_ptr<QZLMApp>> getAppList();

    // Lock settings mirrored for the managed applications' engines; each
    // forwards to the file store's operation of the same name (see
    // QZFileManager) and gives its result. A nil passcode removes it.
    [[nodiscard]] static bool setAppLockPasscode(const std::optional<std::string>& passcode);
    [[nodiscard]] static std::optional<std::string> appLockPasscode();
    [[nodiscard]] static bool setAppLockTimestamp(double seconds);
    static double appLockTimestamp();
    [[nodiscard]] static bool setSanboxAppLockTimestamp(double seconds);
    static double getSanboxAppLockTimestamp();
    [[nodiscard]] static bool setTouchIDEnable(bool enable);
    static bool touchIDEnable();
    [[nodiscard]] static bool setGesturesPasswordErrorCount(std::int32_t count);
    static std::int32_t gesturesPasswordErrorCount();
    [[nodiscard]] static bool setAppLockTimeOut(std::int64_t timeOut);
    // The managing application's identifier ("managerAppId"); false for nil.
    [[nodiscard]] static bool setManagerAppId(const std::optional<std::string>& appId);

    // The engine's analyses of one application (see QZFileManager): the
    // dictionaries of its "analyes" folder, that folder packed as
    // "analyes.zip", and clearing it; the network-flow entries use the
    // "netanalyes1" folder.
    static foundation::Value appAliveAnalyses(const std::string& bundleIdentifier);
    [[nodiscard]] static std::optional<std::filesystem::path> appAliveAnalysesCompressedFile(
        const std::string& bundleIdentifier);
    static void clearAppAliveAnalyses(const std::string& bundleIdentifier);
    static foundation::Value appNetworkFlow(const std::string& bundleIdentifier);
    [[nodiscard]] static std::optional<std::filesystem::path> appNetworkFlowCompressedFile(
        const std::string& bundleIdentifier);
    static void clearNetworkFlowAnalyses(const std::string& bundleIdentifier);
    // The application's foreground times ({"content": {"column", "schema"}});
    // the rows handed out leave the monitor database. Nothing without it.
    static foundation::Value appMonitorTimeAnalyses(const std::string& bundleIdentifier);
    // Drops the application's foreground-time table.
    static void clearAppMonitorTimeTableAnalyses(const std::string& bundleIdentifier);

    // ---- Records of the managed applications (group/info) ----
    // Per application, in the container's "group/info" folder:
    //   <bundle identifier>.xml        the record: a container dictionary (see
    //                                  NSMutableDictionaryqzwriteto) with
    //                                  "CFBundleIdentifier", "CFBundleShortVersionString"
    //                                  (version "#qze" engine version), "CFBundleDisplayName",
    //                                  "CFBundleURLSchemes" and "CFBundleIconData" (Base64)
    //   <bundle identifier>_need.json  ciphered string "YES" or "NO": the record needs updating
    // A bundle identifier that is not one path component is refused: false,
    // nothing written, a log line. Safe from any thread; writers of one
    // record are kept apart only by the locked writes.

    // One entry per record that reads as a container dictionary and whose
    // application is installed, in listing order. Skips everything else
    // (flag files, plain property lists, foreign files) and deletes nothing.
    static std::vector<std::shared_ptr<QZiOSXILMApp>> iOS11AllLocationFiles();
    // The workspace's managed applications, whatever the system version.
    static std::vector<std::shared_ptr<QZLMApp>> getAppListForPlugin();
    // True when the application's engine version is not empty.
    static bool isQZEApp(const QZLMApp& app);
    // True when the application's data container exists.
    static bool isExistWithBundleID(const std::string& bundleIdentifier);
    // Writes the record (locked write: ciphered when in container form, else a
    // plain property list) and the flag ("YES"/"NO"); both are attempted, true
    // only when both were written. Handed again what this process stored last
    // while both files are still as it left them, it writes nothing (true).
    [[nodiscard]] static bool storeWithInfo(const foundation::Value& info, const std::string& bundleIdentifier,
                                            bool isNeedUpdate);
    // The same through the temporary-file writes; the stamp goes to the flag
    // (refused when the stored flag carries a stamp that is not older).
    [[nodiscard]] static bool storeWithInfo(const foundation::Value& info, const std::string& bundleIdentifier,
                                            bool isNeedUpdate, std::int64_t timeStamp);
    // Deletes the record and writes the flag whether or not a record existed;
    // true only when a record was deleted and the flag written. Called again
    // while the record is still gone and the flag as this process left it, it
    // writes nothing (false: no record deleted).
    [[nodiscard]] static bool removeInfoWithBundleID(const std::string& bundleIdentifier, bool isNeedUpdate);
    [[nodiscard]] static bool removeInfoWithBundleID(const std::string& bundleIdentifier, bool isNeedUpdate,
                                                     std::int64_t timeStamp);
    // Replaces the application version (the part before "#qze", at every place
    // it occurs in the version text) in a record that reads as a container
    // dictionary with a tagged version, and writes it back in container form:
    // with the locked write (WithBundleID) or the temporary-file write
    // (BundleID). False, nothing written, for a missing or unusable record.
    [[nodiscard]] static bool iOS11UpdateAppInfoForVersionWithBundleID(const std::string& version,
                                                                       const std::string& bundleIdentifier);
    [[nodiscard]] static bool iOS11UpdateAppInfoForVersionBundleID(const std::string& version,
                                                                   const std::string& bundleIdentifier);

    // Chat and VPN switches of the application's "config.json": chat when
    // content.permission.config.dbim is 2, VPN when content.permission.vpn.ctl
    // is 2. Both off without a configuration or for one that is not JSON.
    static QZAppConfig getAppConfig(const std::string& bundleIdentifier);
    // The value at a dotted key path of the JSON text (fragments allowed);
    // nothing when the text is not JSON or a step is missing.
    static foundation::Value configValueWithKeyPath(const std::string& keyPath, const std::string& config);
    // The team identifier of the embedded provisioning profile.
    [[nodiscard]] static std::optional<std::string> teamID();
    // Opens the application through the workspace.
    static void startApp(const std::string& bundleIdentifier);

    // The filter bundle list: lives for the process, filled with
    // tavrixFilterBundles() on first use; setFilterBundleIdentifiers appends
    // the given entries (repeats kept), nothing leaves it as it is.
    static std::vector<std::string> tavrixFilterBundles();
    static std::vector<std::string> filterBundleIdentifieres();
    static void setFilterBundleIdentifiers(const std::optional<std::vector<std::string>>& identifiers);
};

}  // namespace veskit
