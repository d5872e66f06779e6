#pragma once

// The framework's file store in the app-group container shared with every
// managed application. It resolves the container root, lays out the tree
// below it and writes and reads the per-application and common files that the
// sandbox engine reads:
//
//   group/info/                               records of managed applications
//   group/dir/common/policy/common.json       common policy (ciphered)
//   group/dir/common/policy/last_update_time_stamp
//   group/dir/<id>/policy/policy.json         an application's policy (ciphered)
//   group/dir/<id>/config/config.json         its configuration (ciphered)
//   group/dir/<id>/config/last_update_time_stamp   "%f" seconds since 1970, plain
//
// <id> is a bundle identifier; one that is not a single path component (empty,
// ".", "..", a "/" or "\") is refused: the operation fails and logs a line.
// One shared instance (shared()); safe from any thread. Without a root every
// operation that needs a path gives nothing or false.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace veskit {

class QZFileManager {
public:
    using Path = std::filesystem::path;

    // Storage mode 0 (and 1) and records the profile's group identifier (initPaths).
    QZFileManager();
    static QZFileManager& shared();
    void initPaths();

    // The root, resolved on first use by mode and then kept: mode 0 or 1 the
    // app-group container of QZAppGroupUtil's identifier (plus the project
    // folder when set), mode 2 Documents/".qzcache", any other mode none.
    [[nodiscard]] std::optional<Path> containerURL();
    void setContainerURL(std::optional<Path> url);
    // Keeps the identifier and takes that group's container as the root at
    // once, without project folder and whatever the mode.
    void setAppGroupIdentifier(const std::string& identifier);
    // Mode and project folder take effect only before the root is first resolved.
    void setQZZidMode(std::int64_t mode);
    void setProjectCID(std::optional<std::string> projectCID);
    std::optional<std::string> projectCID() const;
    std::int64_t modelType() const;
    void setModelType(std::int64_t mode);
    std::int32_t backupState() const;
    void setBackupState(std::int32_t state);
    std::string groupKey() const;
    // Never assigned: always nothing.
    std::optional<std::string> policyCommonPath() const { return std::nullopt; }
    // Root plus "group/info/", created when missing; kept once created.
    [[nodiscard]] std::optional<Path> groupInfoPath();
    void setGroupInfoPath(std::optional<Path> url);

    // Folders below the root, created when missing; nothing without root or
    // when the folder cannot be made or the identifier is refused.
    [[nodiscard]] std::optional<Path> commonPolicyDirURL();
    [[nodiscard]] std::optional<Path> policyDirURLWithAppId(const std::string& appId);
    [[nodiscard]] std::optional<Path> policyConfigDirURLWithAppId(const std::string& appId);
    [[nodiscard]] std::optional<Path> configDirURLWithAppId(const std::string& appId);
    [[nodiscard]] std::optional<Path> logDirURLAppId(const std::string& appId);
    [[nodiscard]] std::optional<Path> analyesDirURLAppId(const std::string& appId);
    [[nodiscard]] std::optional<Path> netAnalyesDirURLAppId(const std::string& appId);
    [[nodiscard]] std::optional<Path> netAnalyesDirURLAppId1(const std::string& appId);
    // The common policy folder; the argument is not used.
    [[nodiscard]] std::optional<Path> appMonitorTimeDirURLAppId(const std::string& appId);
    bool isDirectoryExists(const Path& path);
    [[nodiscard]] bool createDirectoryAtURL(const Path& url);
    [[nodiscard]] std::optional<Path> createURLIfNotExists(const Path& url);

    // Ciphered strings: locked write with engine notification, or the
    // timestamped write (refused when the stored stamp is not older).
    [[nodiscard]] bool writeStr(const std::string& str, const Path& url);
    [[nodiscard]] bool writeStr(const std::string& str, const Path& url, std::int64_t timeStamp);
    // The payload: a string, the parsed object of a dictionary, or nothing.
    foundation::Value readStrFrom(const Path& url);
    foundation::Value readStrFromTimeStr(const Path& url);

    // One managed application's policy and configuration.
    [[nodiscard]] bool savePolicy(const std::string& policy, const std::string& appId);
    [[nodiscard]] bool savePolicy(const std::string& policy, const std::string& appId, std::int64_t timeStamp);
    [[nodiscard]] std::optional<std::string> getPolicyWithAppId(const std::string& appId);
    [[nodiscard]] std::optional<std::string> getPolicyConfigWithAppId(const std::string& appId);
    // Copies policy.json into config.json (which renews the configuration
    // timestamp); false when there is no policy to copy or the write fails.
    [[nodiscard]] bool reloadConfig(const std::string& appId);
    [[nodiscard]] bool reloadConfig(const std::string& appId, std::int64_t timeStamp);
    // Writes config.json and, only when that wrote, the configuration timestamp.
    [[nodiscard]] bool saveConfig(const std::string& config, const std::string& appId);
    [[nodiscard]] bool saveConfig(const std::string& config, const std::string& appId, std::int64_t timeStamp);
    foundation::Value getConfig(const std::string& appId);
    void updateConfigTimestamp(const std::string& appId);
    // Both files then hold the empty string, with a new configuration timestamp.
    void clearPolicy(const std::string& appId);
    // Removes every sub-folder of group/dir/<id>; its plain files stay.
    void clearQZEData(const std::string& appId);
    // The same; for a managed application then the built-in open policy as
    // policy.json and config.json. True when that was written (always for an
    // unmanaged application); false for a refused identifier.
    [[nodiscard]] bool clearQZEData(const std::string& appId, bool isManageApp);
    [[nodiscard]] bool clearQZEData(const std::optional<std::string>& appId, bool isManageApp, std::int64_t timeStamp);
    // Removes the whole "group" folder below the root.
    void clearAllAppPolicy();
    // [{"bundleId", "policy"}] of every application folder that has a "config"
    // folder and a non-empty policy, in listing order.
    foundation::Value getLeaveBehindAppPolicy();

    // ---- Common settings for the engine (group/dir/common/policy) ----
    // Forms: "ciphered" is the container under the file's lock with the engine
    // notification; "plain, locked" a plain plist under the lock; "plain plist"
    // a plist replacing the file whole, then the notification. Every writer
    // gives false when the folder cannot be made or the write fails (busy
    // lock included); readers give the value of a missing file for a missing,
    // foreign or corrupted one (with a log line) and never change the file.

    // Lock passcode: "passcode" holds the lowercase MD5 hex of the passcode's
    // UTF-8 bytes (ciphered), never the passcode; nil removes the file.
    [[nodiscard]] bool setAppLockPasscode(const std::optional<std::string>& passcode);
    [[nodiscard]] std::optional<std::string> appLockPasscode();
    // "passcodetimestamp" as a ciphered "%f" text; 0 when missing, empty or
    // not a finite number (logged).
    [[nodiscard]] bool setAppLockTimestamp(double seconds);
    double appLockTimestamp();
    // "passcodetimestamp/timestamp.json", plain plist {"timestamp": "%f"}; 0
    // for a timestamp that is not a finite number (logged). A file named
    // "passcodetimestamp" keeps the folder from being made: false, 0.
    [[nodiscard]] bool setSanboxAppLockTimestamp(double seconds);
    double getSanboxAppLockTimestamp();
    // "touchIDEnable", ciphered "0" or "1"; false when missing.
    [[nodiscard]] bool setTouchIDEnable(bool enable);
    bool touchIDEnable();
    // "GP_errorCount.json", plain plist {"count": "%d"}; 0 when missing.
    [[nodiscard]] bool setGesturesPasswordErrorCount(std::int32_t count);
    std::int32_t gesturesPasswordErrorCount();
    // "timeOut", ciphered "%ld" (the application passes minutes).
    [[nodiscard]] bool setAppLockTimeOut(std::int64_t timeOut);
    // "trace.plist", plain plist {bundle identifier: flag}. The given flag
    // replaces a stored one; every other entry stays. The read-merge-write
    // runs under the file's lock, so writers in other processes lose nothing.
    [[nodiscard]] bool setNoTraceControlEnable(bool enable, const std::string& bundleIdentifier);
    bool getNoTraceControlStatusWithBundleIdentifier(const std::string& bundleIdentifier);
    // group/dir/<id>/policy/"validTime.plist", plain, locked, no notification:
    // {"ValidTimeEnable", "ValidOutTime", "ValidUpdateTime"}.
    [[nodiscard]] bool setValidTimeEnable(bool enable, double outTime, double updateTime,
                                          const std::string& bundleIdentifier);
    // "launched.plist" and "launchedforApps.plist", plain plists holding the
    // one entry {key: value} of the last write; nothing when missing. A nil
    // value is refused.
    [[nodiscard]] bool setFirstLaunchedValue(const foundation::Value& value, const std::string& key);
    [[nodiscard]] bool setAppForLaunched(bool value, const std::string& key);
    foundation::Value getLaunchedInfo();
    foundation::Value getPotralLaunchedInfo();
    // "isCheckMClient", ciphered "%d".
    [[nodiscard]] bool setManagementClientIsChecked(bool checked);
    // "foregroundmonitor", ciphered "YES" or "NO"; true only for exactly "YES".
    [[nodiscard]] bool setForegroundMonitor(bool enable);
    bool isNeedForegroundMonitor();
    // "encryption.json", ciphered pretty JSON {"timestamp": whole seconds,
    // "encryptKey": the key scrambled by doKeySwap, "encryptType"}. False, and
    // the file as it was, when the scrambled key is no UTF-8 text.
    [[nodiscard]] bool setEncryptKey(const std::string& key, const std::string& type);
    // "encryption.json" becomes the ciphered empty string.
    [[nodiscard]] bool cleanEncryptionConfig();

    // ---- Identity, VPN, watermark, toast, location and documents ----
    // "vpn": the account dictionary as a ciphered dictionary payload; false
    // for nil or anything but a dictionary.
    [[nodiscard]] bool setVPNAccount(const foundation::Value& account);
    foundation::Value getVPNAcountInfo();
    // "remote_server", ciphered.
    [[nodiscard]] bool setRemoteServer(const std::string& server);
    // "managerAppName.plist", plain, locked, no notification: {"appName": name}.
    [[nodiscard]] bool setManagerAppName(const std::string& name);
    // "managerAppId", ciphered; false for nil.
    [[nodiscard]] bool setManagerAppId(const std::optional<std::string>& appId);
    // "username", ciphered.
    [[nodiscard]] bool setUserNameFor(const std::string& userName);
    [[nodiscard]] std::optional<std::string> getUserNameFor();
    // "watermark", plain, locked, then the notification. This form holds the
    // given strings under "text", "fsize", "fesize", "fcolor", "fecolor", "rd"
    // and "showtime" (nil leaves its key out); the other {"text" ("" for nil),
    // "rgb.r", "rgb.g", "rgb.b", "alpha", "update_date": now}. Each write
    // replaces the other's form.
    [[nodiscard]] bool tavrixWatermark(const std::optional<std::string>& text, const std::optional<std::string>& fsize,
                                       const std::optional<std::string>& fesize,
                                       const std::optional<std::string>& fcolor,
                                       const std::optional<std::string>& fecolor,
                                       const std::optional<std::string>& rd,
                                       const std::optional<std::string>& showtime);
    [[nodiscard]] bool setWatermark(const std::optional<std::string>& text, float colorR, float colorG, float colorB,
                                    float alpha);
    // "emmlibChineseToast", "emmlibEnglishToast": ciphered dictionary payloads
    // (nil stores an empty dictionary; anything but a dictionary is refused).
    // "emmlibCurrentToast": {"toastData": dictionary, "enable": flag}.
    [[nodiscard]] bool setEmmlibChineseToastData(const foundation::Value& data);
    [[nodiscard]] bool setEmmlibEnglishToastData(const foundation::Value& data);
    [[nodiscard]] bool setEmmlibCurrentToastData(const foundation::Value& data, bool managerClientEnable);
    // "common_location.json", ciphered {"lat", "lng"}, then the common
    // timestamp. A negative coordinate removes the file instead (no
    // timestamp); true when no file is left.
    [[nodiscard]] bool updateLocation(double latitude, double longitude);
    // "documents" of the ciphered "Pages_Documents.json"; nothing when missing.
    foundation::Value getPagesDocuments();
    // "Pages_FileMD5.json": the ciphered dictionary payload {"fileMD5": text},
    // which getPagesFileMD5 reads back.
    [[nodiscard]] bool setPagesFileMD5(const std::string& md5);
    [[nodiscard]] std::optional<std::string> getPagesFileMD5();
    void removePagesFileMD5();
    // Copies group/dir/<id> with all it holds to `destination`, replacing what
    // is there. Uses the root only when it is already known (never resolves
    // it). False for a refused identifier, a destination that is relative or
    // holds the container, the documents folder or the source, or no source.
    [[nodiscard]] bool copySandboxFileFrom(const std::string& appId, const Path& destination);

    // ---- Keyword, URL and BSSID filter lists ----
    // Each list change renews the common timestamp once written; no common
    // folder or a failed write gives false and no timestamp.
    // Replaces the keyword store's keywords with the document and writes it,
    // ciphered, to "keyword/common_keyword.json". A document the store refuses
    // gives false and leaves both the store and the file as they were.
    [[nodiscard]] bool setFilterKeyWords(const std::string& keywords);
    // Copies the caller's keyword file over "keyword/common_keyword.json" (the
    // old file stays when the copy fails) and imports it when its version is
    // newer. True when imported; no timestamp.
    [[nodiscard]] bool saveKeywordFile(const Path& path);
    // Empties the keyword store and stores the ciphered empty string.
    [[nodiscard]] bool removeAllFilterKeyWorkds();
    // The keyword hits the engine left (see JsonDBHelper::keywordPhraes).
    foundation::Value getKeywordPhraes();
    // "replaceKeyword/replaceKeyword.json", plain plist {"replaceWord": text};
    // nil stores "(null)".
    [[nodiscard]] bool saveReplaceKeywordText(const std::optional<std::string>& text);
    // The URL list with the fixed blocked address appended to its "black"
    // array (every time); the text unchanged when it is no JSON object.
    std::string additionUrls(const std::string& urls);
    // "common_url_blackwhite.json" (through additionUrls) and
    // "common_bssid_blackwhite.json" (as given), ciphered; the removals store
    // the empty string.
    [[nodiscard]] bool setBlackWhiteURLs(const std::string& urls);
    [[nodiscard]] bool setBlackWhiteBSSIDs(const std::string& bssids);
    [[nodiscard]] bool removeAllBlackWhiteURLs();
    [[nodiscard]] bool removeAllBlckWhiteBSSIDs();

    // The common policy file.
    [[nodiscard]] bool saveCommonPolicy(const std::string& policy);
    [[nodiscard]] bool saveCommonPolicy(const std::string& policy, std::int64_t timeStamp);
    [[nodiscard]] bool savePolicy(const std::string& policy);
    [[nodiscard]] bool savePolicy(const std::string& policy, std::int64_t timeStamp);
    void updateCommonPolicyTimestamp();

    // The application's URL scheme for the engines, ciphered in the common folder's "scheme".
    [[nodiscard]] bool setScheme(const std::string& scheme);

    // ---- What the engine leaves: logs, analyses, monitor times, action audit ----
    // Records of one application below group/dir/<id>/log (made on use).
    // The payload of the ciphered "keyword.log", "url.log" or "chat.log"; nothing when missing.
    foundation::Value keywordLog(const std::string& appId);
    foundation::Value urlHistory(const std::string& appId);
    foundation::Value chatHistory(const std::string& appId);
    // "qzelog.txt" as text; nothing when missing or not UTF-8.
    [[nodiscard]] std::optional<std::string> qzeLog(const std::string& appId);
    void qzeLogClean(const std::string& appId);
    // The property-list dictionaries of the plain files directly in the
    // folder, by name (links, sub-folders and other files skipped); empty for nothing.
    foundation::Value appAnalysesUrl(const std::optional<Path>& folder);
    // Packs those files, under their names, into "analyes.zip" in the folder
    // (replacing an earlier one; no entries for none); nothing when the
    // archive cannot be made. The analyses stay.
    [[nodiscard]] std::optional<Path> appAnalysesCompressedFileUrl(const std::optional<Path>& folder);
    // The same on the folders "analyes", "netanalyes" and "netanalyes1".
    foundation::Value appAliveAnalyes(const std::string& appId);
    foundation::Value appNetworkFlow(const std::string& appId);
    foundation::Value appNetworkFlow1(const std::string& appId);
    [[nodiscard]] std::optional<Path> appAliveAnalyesCompressedFile(const std::string& appId);
    [[nodiscard]] std::optional<Path> appNetworkFlowCompressedFile(const std::string& appId);
    [[nodiscard]] std::optional<Path> appNetworkFlowCompressedFile1(const std::string& appId);
    // Remove the whole folder; the next use makes it empty.
    void clearAppAliveAnalyses(const std::string& appId);
    void clearNetworkFlowAnalyses(const std::string& appId);
    void clearNetworkFlowAnalyses1(const std::string& appId);
    // The monitor export of the application's table (its identifier with "."
    // as "_") in "group/dir/common/policy/foregroundmonitor.db"; the rows
    // handed out are deleted. Nothing without that database or for a table
    // name that is not [A-Za-z0-9_]+. The folder argument is not used.
    foundation::Value appMonitorTimeAnalyses(const std::string& appId);
    foundation::Value appGetMonitorTimeDatsUrl(const std::optional<Path>& folder, const std::string& appId);
    // Drops the application's monitor table.
    void appMonitorTimeDropTableAnalyses(const std::string& appId);
    void appGetMonitorTimeDelTableUrl(const std::optional<Path>& folder, const std::string& appId);
    // The audit rows of "group/dir/Trendex/tavrix_Trendex.db" (table
    // "ruletable") with an id above the read mark "tavrix_TrendexRead.plist":
    // {"content": {"column": [[pkgName, gType, cType, ts, desc]], "schema":
    // "pkgName TEXT, gType INT, cType INT, ts LONG, desc TEXT"}}; the mark then
    // holds the greatest id handed out. Nothing without root or database, or
    // when the query fails.
    foundation::Value getAppActionAuditContent();

    // ---- Chat records, screenshots, crash logs and marker files ----
    // Moves the application's chat database (<table>"_A.sqlite", else
    // "_B.sqlite", table = identifier without ".") and media folder ("media_A",
    // else "media_B") of group/chat/<id>/chat into its rebuilt "chatbak"
    // folder, each under its lock file, and writes the JSON export
    // "<id>-chat.json" there; without a chat database the export of
    // "rcd_fileFail.db". A database is moved only when no other writer holds
    // it and it reads whole; the moved copy is removed only after its export
    // was written. The "chatbak" folder, or nothing without root or chat folder.
    [[nodiscard]] std::optional<Path> getRecordChatFilePath(const std::string& appId);
    // The same without the earlier clean-up, the copies for the demo
    // application and the failed-file export.
    [[nodiscard]] std::optional<Path> qzeDemoGetRecordChatFilePath(const std::string& appId);
    // Removes the "chatbak" folder; false when there is none.
    [[nodiscard]] bool clearChatFile(const std::string& appId);
    // Copies into the Documents folder as <dbName><"%f" time>".sqlite" /
    // "media" (an existing "media" stays); failures only logged.
    void copyItemAtFilePath(const Path& dbPath, const std::string& dbName);
    void copyItemAtMediaFilePath(const Path& mediaPath);
    // group/dir/<id>/screenfile, not created; nothing without root.
    [[nodiscard]] std::optional<std::string> screenshotFilePath(const std::string& appId);
    // Empties that folder (the folder stays); always true.
    [[nodiscard]] bool cleanScreenFile(const std::string& appId);
    // "group/dir/tavrixCrash", made when missing.
    [[nodiscard]] std::optional<std::string> getGroupPathTavrixCrashFolder();
    // "<crash folder>/qzcrash_<id>.log", made with "crashMessage:" when no file
    // is there (an existing log is never overwritten); nothing for no or an
    // empty identifier or no crash folder.
    [[nodiscard]] std::optional<std::string> getGroupPathTavrixCrashFilePathWithBundleID(
        const std::optional<std::string>& appId);
    // "group/dir/qzGateWayVersion" and "<common policy>/appControledList",
    // made empty when missing; nothing when they cannot be.
    [[nodiscard]] std::optional<std::string> getGateWayVersionFile();
    [[nodiscard]] std::optional<std::string> getAppControledListFilePath();

    // ---- Engine update, versions, older-layout upgrade and group clean-out ----
    using EngineSuccess = std::function<void()>;
    // The error may be absent.
    using EngineFailure = std::function<void(const std::shared_ptr<foundation::Error>& error)>;
    // "CFBundleShortVersionString" of the framework bundle "com.tavrix.Veskit"
    // (Info.plist beside the loaded library, else of a "*.framework" folder in
    // the main bundle's "Frameworks");
    // nothing when that bundle lacks the key, "2.1.2" when there is no such bundle.
    [[nodiscard]] std::optional<std::string> sdkVersion();
    // The engine version of one application: its record's engine suffix in the
    // managed-app list, else the text of "version" in its policy folder;
    // nothing for no or an empty identifier or no readable file.
    [[nodiscard]] std::optional<std::string> sandboxVersion(const std::optional<std::string>& appId);
    // "qze.framework/libtavrix.ver" of the common policy folder; "1.0" when
    // it cannot be read.
    std::string sandboxVersion();
    // Installs the engine of a zip package (a top-level "qze.framework" with
    // its "libtavrix.ver") into the common policy folder. The package must
    // come with its SHA-256 as hexadecimal text in the file beside it named
    // after it plus ".sha256" (sha256sum's form); a package without it or
    // whose bytes do not match is refused. The package is unpacked whole into
    // a staging folder (entries escaping it refused) and the engine folder is
    // replaced whole only when the package's version compares greater as
    // dotted numbers ("10.0" above "9.0"), or when either version is missing;
    // an equal or older package leaves the engine and reports success. Every
    // failure leaves the installed engine as it was. Exactly one of the
    // blocks (when given) runs, on the caller's thread, before this returns.
    void updateEngin(const std::optional<Path>& package, EngineSuccess success, EngineFailure failure);
    // Copies into the root, once it is known (never resolved here), every entry
    // but "Library" of the older group's container that the root lacks;
    // nothing is overwritten. The backup state is 1 from the first copied
    // entry on and 2 at the end; 0 when no root is known.
    void upGradeRYN();
    // The container of the first profile group that is not groupKey, holds
    // "zid" and has a container; nothing without.
    [[nodiscard]] std::optional<Path> originGroupPath();
    static bool containsLibrary(const std::vector<std::string>& names);
    std::int32_t feedBackupState() const { return backupState(); }
    // Removes every entry inside the profile group's container (without the
    // project folder, whatever the mode), going on after a failed removal;
    // the container itself stays. False when the profile names no group.
    [[nodiscard]] bool removeContentsOfGroup();

private:
    // The plain (no stamp) or the timestamped forms of the writes above.
    [[nodiscard]] bool writeStamped(const std::string& str, const Path& url, std::optional<std::int64_t> timeStamp);
    [[nodiscard]] bool saveAppPolicy(const std::string& policy, const std::string& appId,
                                     std::optional<std::int64_t> timeStamp);
    [[nodiscard]] bool reloadStamped(const std::string& appId, std::optional<std::int64_t> timeStamp);
    [[nodiscard]] bool saveConfigStamped(const std::string& config, const std::string& appId,
                                         std::optional<std::int64_t> timeStamp);
    [[nodiscard]] bool clearStamped(const std::string& appId, bool isManageApp, std::optional<std::int64_t> timeStamp);
    [[nodiscard]] bool saveCommonStamped(const std::string& policy, std::optional<std::int64_t> timeStamp);
    [[nodiscard]] std::optional<Path> resolveRootLocked();
    [[nodiscard]] std::optional<Path> folder(const std::string& relative);
    [[nodiscard]] std::optional<Path> appFolder(const std::string& appId, const std::string& below);
    void writeTimestamp(const std::optional<Path>& folder);

    mutable std::mutex mutex_;
    std::string groupKey_;                              // guarded by mutex_
    const std::string groupCommonRootPath_ = "group/dir/common";
    const std::string groupCommonPolicyPath_ = "group/dir/common/policy";
    std::optional<std::string> projectCID_;            // guarded by mutex_
    std::int32_t backupState_ = 0;                     // guarded by mutex_
    std::optional<Path> containerURL_;                 // guarded by mutex_
    std::optional<Path> groupInfoPath_;                // guarded by mutex_
    std::int64_t modelType_ = 0;                       // guarded by mutex_
};

// Scrambles the bytes in place around a pivot taken from their sum (the key
// of "encryption.json"); running it again gives the bytes back. Buffers of
// fewer than 4 bytes stay as they are.
void doKeySwap(char* buffer, std::uint32_t length);

}  // namespace veskit
