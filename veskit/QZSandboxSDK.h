#pragma once

// The framework's class-method interface for the application. Every entry runs
// on the caller's thread; failures show as false, nothing or nothing written.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "veskit/QZSandboxSDKDelegate.h"
#include "veskit/VeskitExport.h"

namespace veskit {

// Keys shared by the framework and the application.
VESKIT_EXPORT extern const char* const qzKeyAppBundleIdentifier;  // "__qzKeyAppBundleIdentifier"
VESKIT_EXPORT extern const char* const qzKeyAppName;              // "__qzKeyAppName"
VESKIT_EXPORT extern const char* const qzKeyVPNAccount;           // "__qzKeyVPNAccount"
VESKIT_EXPORT extern const char* const qzKeyVPNPasscode;          // "__qzKeyVPNPasscode"
VESKIT_EXPORT extern const char* const qzKeyVPNDomain;            // "__qzKeyVPNDomain"
VESKIT_EXPORT extern const char* const qzKeyVPNPort;              // "__qzKeyVPNPort"

class VESKIT_EXPORT QZSandboxSDK {
public:
    // The one shared object; it carries the delegate.
    static QZSandboxSDK& shared();
    // Opens the framework log "qz_log.txt" afresh in the Documents folder. Runs
    // once when the library is loaded.
    static void load();

    std::shared_ptr<QZSandboxSDKDelegate> delegate() const;
    void setDelegate(std::weak_ptr<QZSandboxSDKDelegate> delegate);

    // Keeps the group and takes its container as the file store's root at once.
    static void setAppGroupIdentifier(const std::string& identifier);
    // The identifier from the embedded provisioning profile (not the one set above).
    [[nodiscard]] static std::optional<std::string> getAppGroupIdentifier();
    // Stores the delegate weakly and writes the scheme for the managed
    // applications' engines (ciphered, common policy folder "scheme").
    static void setDelegate(std::weak_ptr<QZSandboxSDKDelegate> delegate, const std::string& scheme);

    // URL entry. The options' "UIApplicationOpenURLOptionsSourceApplicationKey"
    // names the source application.
    static void handleOpenURL(const std::string& url, const foundation::Value& options);
    static void handleOpenURL(const std::string& url, const std::optional<std::string>& sourceApplication,
                              const foundation::Value& annotation);
    // At most one callback per URL, synchronously: "vpnoption=1" asks for the
    // VPN account; "appstartopt=1|2|3" reports a refused launch (any
    // "appstartopt" ends the dispatch); "appvalidtime=1" reports an expired
    // validity. A step whose callback the delegate lacks passes on.
    static void handleSource(const std::optional<std::string>& source, const std::string& url);
    // {"__qzKeyAppBundleIdentifier": source, "__qzKeyAppName": its managed-app
    // name}; empty without source, no name when the list lacks the source.
    static foundation::Value paramsWith(const std::optional<std::string>& source);

    // Writes the policy text as "policy.json" of every application it names and
    // copies it into "config.json" with a new configuration timestamp. True when
    // at least one configuration was refreshed; false for no text, text that is
    // not JSON or names no application.
    [[nodiscard]] static bool updatePolicy(const std::optional<std::string>& policy);
    [[nodiscard]] static bool updatePolicy(const std::optional<std::string>& policy, std::int64_t timeStamp);

    // ---- Settings for the managed applications' engines (see QZFileManager) ----
    // Each entry forwards to the file store's operation of the same name (or
    // the one named) and gives its result; writers give false when nothing
    // was written. Nil arguments marked optional: the entry does nothing.
    [[nodiscard]] static bool setManagerAppName(const std::optional<std::string>& name);
    [[nodiscard]] static bool setUserNameFor(const std::string& userName);
    [[nodiscard]] static std::optional<std::string> getUserNameFor();
    [[nodiscard]] static bool setRemoteServer(const std::string& server);
    [[nodiscard]] static bool updateLocation(double latitude, double longitude);
    [[nodiscard]] static bool setValidTimeEnable(bool enable, double outTime, double updateTime,
                                                 const std::string& bundleIdentifier);
    [[nodiscard]] static bool setNoTraceControlEnable(bool enable, const std::string& bundleIdentifier);
    static bool getNoTraceControlStatusWithBundleIdentifier(const std::string& bundleIdentifier);
    // The dictionary under qzKeyVPNAccount, qzKeyVPNPasscode, qzKeyVPNDomain
    // and qzKeyVPNPort; false for nil.
    [[nodiscard]] static bool setVPNAccount(const foundation::Value& account);
    static foundation::Value getVPNAcountInfo();
    // "launched.plist" under "__qzEnableLaunchedApp__"; false when missing.
    [[nodiscard]] static bool enableLaunchedApp(bool enable);
    static bool enableLaunchedApp();
    // "launchedforApps.plist" under "__qzEnableLaunchedForPotral__"; false when missing.
    static bool getPotralLaunchedInfo();
    [[nodiscard]] static bool setWatermark(const std::optional<std::string>& text, float colorR, float colorG,
                                           float colorB, float alpha);
    [[nodiscard]] static bool tavrixWatermark(const std::optional<std::string>& text,
                                              const std::optional<std::string>& fsize,
                                              const std::optional<std::string>& fesize,
                                              const std::optional<std::string>& fcolor,
                                              const std::optional<std::string>& fecolor,
                                              const std::optional<std::string>& rd,
                                              const std::optional<std::string>& showtime);
    [[nodiscard]] static bool setEncryptKey(const std::string& key, const std::string& type);
    [[nodiscard]] static bool cleanEncryptionConfig();
    [[nodiscard]] static bool setEmmlibChineseToastData(const foundation::Value& data);
    [[nodiscard]] static bool setEmmlibEnglishToastData(const foundation::Value& data);
    [[nodiscard]] static bool setEmmlibCurrentToastData(const foundation::Value& data, bool managerClientEnable);
    [[nodiscard]] static bool setForegroundMonitor(bool enable);
    static bool isNeedForegroundMonitor();
    [[nodiscard]] static bool setManagementClientIsChecked(bool checked);
    static foundation::Value getPagesDocuments();
    [[nodiscard]] static bool setPagesFileMD5(const std::string& md5);
    [[nodiscard]] static std::optional<std::string> getPagesFileMD5();
    static void removePagesFileMD5();
    [[nodiscard]] static bool copySandboxFileFrom(const std::string& bundleIdentifier, const std::string& destination);

    // ---- Keyword, URL and BSSID filter lists ----
    [[nodiscard]] static bool setFilterKeyWords(const std::optional<std::string>& keywords);
    // Reaches removeAllFilterKeyWorkds.
    [[nodiscard]] static bool removeAllFilterWeyWords();
    [[nodiscard]] static bool setBlackWhiteURLs(const std::optional<std::string>& urls);
    [[nodiscard]] static bool removeAllBlackWhiteURLs();
    [[nodiscard]] static bool setBlackWhiteBSSIDs(const std::optional<std::string>& bssids);
    [[nodiscard]] static bool removeAllBlckWhiteBSSIDs();
    [[nodiscard]] static bool saveKeywordFile(const std::string& path);
    static foundation::Value getKeywordPhraes();
    [[nodiscard]] static bool saveReplaceKeywordText(const std::optional<std::string>& text);

    // Empties an application's policy and configuration.
    static void clearPolicy(const std::string& bundleIdentifier);

    // Replaces "launchedforApps.plist" of the common policy folder (made when
    // missing) with the XML property list {"__qzEnableLaunchedForPotral__":
    // flag}, which the managed applications' engines read. False (and a log
    // line) when it was not written.
    [[nodiscard]] static bool setAppLaunchedForPotral(bool flag);

    // ---- What the engine leaves in the container (records, chats, crash logs) ----
    // Payloads of the application's "chat.log", "keyword.log", "url.log"; nothing when missing.
    static foundation::Value chatHistory(const std::string& bundleIdentifier);
    static foundation::Value keywordLog(const std::string& bundleIdentifier);
    static foundation::Value urlHistory(const std::string& bundleIdentifier);
    // The engine log "qzelog.txt" as text, and its removal.
    [[nodiscard]] static std::optional<std::string> qzeLog(const std::string& bundleIdentifier);
    static void qzeLogClean(const std::string& bundleIdentifier);
    // The chat-record export (and its variant): path of the export folder.
    [[nodiscard]] static std::optional<std::string> getRecordChatFilePath(const std::string& bundleIdentifier);
    [[nodiscard]] static std::optional<std::string> qzeDemoGetRecordChatFilePath(const std::string& bundleIdentifier);
    // Removes the export folder; false when there is none.
    [[nodiscard]] static bool clearRecordChatFile(const std::string& bundleIdentifier);
    // The application's screenshot folder (not created), and emptying it (always true).
    [[nodiscard]] static std::optional<std::string> screenshotFilePath(const std::string& bundleIdentifier);
    [[nodiscard]] static bool cleanScreenshotFile(const std::string& bundleIdentifier);
    // The action-audit rows not handed out before.
    static foundation::Value getAppActionAuditContent();
    // The crash-log folder (made when missing) and one application's crash log.
    [[nodiscard]] static std::optional<std::string> getGroupPathTavrixCrashFolder();
    [[nodiscard]] static std::optional<std::string> getGroupPathTavrixCrashFilePathWithBundleID(
                      const std::optional<std::string>& bundleIdentifier);
    // Marker files made empty on demand.
    [[nodiscard]] static std::optional<std::string> getGateWayVersionFile();
    [[nodiscard]] static std::optional<std::string> getAppControledListFilePath();

    // ---- Set-up, versions, policies and group maintenance (see QZFileManager) ----
    // Storage mode and project folder: take effect before the root is first resolved.
    static void setQZZidMode(std::int64_t mode);
    static void setProjectCID(const std::optional<std::string>& projectCID);
    static std::optional<std::string> projectCID();
    // Path of the file store's container; nothing without one.
    [[nodiscard]] static std::optional<std::string> containerURLForCurrentGroup();
    // The framework bundle's short version; "2.1.2" when that bundle is not found.
    [[nodiscard]] static std::optional<std::string> sdkVersion();
    // One application's engine version (nothing when unknown), and the
    // installed engine's ("1.0" when it cannot be read).
    [[nodiscard]] static std::optional<std::string> qzeVersion(const std::optional<std::string>& bundleIdentifier);
    static std::string qzeVersion();
    [[nodiscard]] static std::optional<std::string> getPolicyWithAppId(const std::string& bundleIdentifier);
    [[nodiscard]] static std::optional<std::string> getPolicyConfigWithAppId(const std::string& bundleIdentifier);
    // The application's configuration folder, made when missing.
    [[nodiscard]] static std::optional<std::filesystem::path> configDirURLWithAppId(
        const std::string& bundleIdentifier);
    // Removes the sub-folders of the application's folder; for a managed
    // application then writes the built-in open policy.
    static void clearQZEData(const std::string& bundleIdentifier);
    [[nodiscard]] static bool clearQZEData(const std::string& bundleIdentifier, bool isManageApp);
    // Removes the container's whole "group" folder.
    static void clearAllAppPolicy();
    // [{"bundleId", "policy"}] of the applications whose policy stayed behind.
    static foundation::Value getLeaveBehindAppPolicy();
    // Installs an engine package (see QZFileManager::updateEngin); one of the
    // blocks reports the outcome before this returns.
    static void updateEngin(const std::optional<std::filesystem::path>& package,
                            std::function<void()> success,
                            std::function<void(const std::shared_ptr<foundation::Error>& error)> failure);
    // The older-layout backup state; 0 in this system, where no backup runs.
    static std::int32_t backUpOldGroupVersion();
    // Empties the group container (the container itself stays).
    [[nodiscard]] static bool removeContentsOfGroup();

private:
    mutable std::mutex mutex_;
    std::weak_ptr<QZSandboxSDKDelegate> delegate_;  // guarded by mutex_
};

}  // namespace veskit
