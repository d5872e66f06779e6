#pragma once

// The process-wide object for device and data operations used all over the
// application: the erase of the device data kept in the settings, the record
// of button clicks, time conversions, the network type and the device's IP
// address, URL helpers, the file-server address and HMAC-SHA1 signing, list
// helpers, the cache files, the migration of an older application table, and
// in-memory state that several screens share (isShowTheError,
// isNeedDelayTouchID, homeTurnToCenter, ...).
//
// One shared instance (sharedInstance()). Safe from any thread: the flags are
// atomic, the other shared fields are read and written under a lock.

#include <atomic>
#include <chrono>
#include <map>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/InstalledApps/QZTmApp.h"
#include "platform/foundation/Value.h"
#include "platform/system/Workspace.h"

namespace dispatch {
class Queue;
}
namespace ui {
class AlertView;
class AlertController;
class AlertViewDelegate;
enum class TextAlignment;
}  // namespace ui
class QZModelAppCommonInfo;
class QZModelBaseAppPolicy;
namespace db {
class Connection;
}

// The four platform handles that the installed-application queries read,
// prepared once by the initialiser of QZDatabaseOperation: the container-manager
// library, its container class "MCMAppContainer", the class's lookup
// "containerWithIdentifier:error:" and the private workspace. A missing one
// makes its queries answer nothing.
struct QZPlatformHandles {
    bool containerLibrary = false;
    bool containerClass = false;
    bool containerLookup = false;
    std::shared_ptr<sys::Workspace> workspace;

    // The device's handles.
    static QZPlatformHandles load();
    // True when the container of the application exists (the container
    // manager's answer); false when a container handle is missing.
    bool containerExists(const std::string& bundleIdentifier) const;
};

// What the host queries of one list keep from pass to pass (pluginAppsIn and
// pluginAppsInIsLocal with a kept form): the list's records seen so far
// and each extension's record among them. A pass whose list starts
// with the indexed records (the same objects, not changed in place since)
// looks only at the records after them, and one that also finds the same
// extension list and no new record of a host gives the last answers again.
struct QZHostRecordsKept {
    using Record = std::shared_ptr<QZModelAppCommonInfo>;
    std::vector<const QZModelAppCommonInfo*> indexed;
    std::vector<Record> held;  // keeps the indexed records alive
    // The extension list matched, where each host's extensions stand in it,
    // the hosts, and each extension's record (null for none) among the first
    // `matchedAmong` indexed records; `changes` moves with every new match.
    std::shared_ptr<const std::vector<sys::PlugInKitProxy>> engines;
    std::unordered_map<std::string, std::vector<std::size_t>> extensionsOf;
    std::unordered_set<std::string> hosts;
    std::vector<Record> matched;
    std::size_t matchedAmong = 0;
    std::uint64_t changes = 0;
    // The answers as last given, at `changes`.
    std::vector<Record> records;
    std::shared_ptr<const foundation::Value::Array> local;
    std::optional<std::uint64_t> recordsAt, localAt;
};

class QZDatabaseOperation {
public:
    using Dictionary = foundation::Value::Dictionary;
    using Array = foundation::Value::Array;
    using Records = std::vector<std::shared_ptr<QZModelAppCommonInfo>>;
    using Plugins = std::vector<sys::PlugInKitProxy>;

    QZDatabaseOperation();

    // Network types of getNetWorkStates().
    enum NetWorkType : std::uint64_t { kNetNone = 0, kNetWiFi = 1, kNet2G = 2, kNet3G = 3, kNet4G = 4, kNetOther = 5 };

    static QZDatabaseOperation& sharedInstance();

    // The serial queue "com.tavrix.plugin.refresh.manager.processing" on
    // which the installed plug-ins are refreshed; made on first use.
    static std::shared_ptr<dispatch::Queue> pluginRefreshQueue();

    // ---- erase and clicks

    // Removes the application's whole user-defaults domain, keeping only the
    // push and VoIP tokens, the push sequence number of the current user, the
    // click times, the client user id, the company code, the session token,
    // the two teach-guide flags, "__IPTextField", "updateNotFirstLaunchnedTh"
    // and the privacy consent. Then the launch introduction and the language
    // change read NO, the application status is 1 (login), "__QZIsEraseDevice"
    // is "YES", and the H5 host drops its packages and caches. A value that was
    // absent stays absent.
    void clearDeviceData();
    // Stores the current time text under `buttonName` in the click-time dictionary.
    void recordButtonClickedTime(const std::string& buttonName);

    // ---- time and date (the device's time zone)

    // Now, in seconds since 1970.
    static double dateInAuthor();
    // Now, in whole seconds since 1970, as decimal text.
    static std::string dataInAuthor_1();
    // Seconds since 1970 (a number or a decimal text) as "yyyy-MM-dd" /
    // "yyyy-MM-dd HH:mm:ss".
    static std::string dataInAuthor_2(const foundation::Value& seconds);
    static std::string dataInAuthor_3(const foundation::Value& seconds);
    // The text parsed with the date format, in whole seconds since 1970
    // (fraction cut off); 0 when it does not parse or lies beyond 64 bits.
    static std::int64_t timeSwitchTimestamp(std::string_view time, std::string_view format);
    // The same for "yyyy-MM-dd HH:mm:ss".
    static double getTimeStampByTimestamp(std::string_view time);
    // YES when some element of `array` holds, under `key`, the same text as `dictionary` does.
    static bool compareDictionary(const foundation::Value& dictionary, const foundation::Value& array,
                                  std::string_view key);

    // ---- network and addresses

    // The network type (kNetNone .. kNetOther) that the status bar shows; also
    // kept as netWorkState(). This platform's status bar has no data-network
    // item, so the HTTP client's reachability answers: Wi-Fi kNetWiFi, mobile
    // data kNetOther, not reachable or not yet known kNetNone.
    std::uint64_t getNetWorkStates();
    // The HTTP client's reachability: -1 unknown, 0 not reachable, 1 mobile data, 2 WiFi.
    int getNetWorkReachabilityStatus() const;
    // The address reported to the server: on WiFi deviceIPAdress(), on mobile
    // data getIPAddress(true), otherwise the empty text.
    std::string getIPAdressInWifiOrMobileNet();
    // The last IPv4 address of "en0", or "0.0.0.1".
    std::string deviceIPAdress();
    // The first valid IPv4 address in the order utun0, en0, pdp_ip0 (IPv4
    // before IPv6 when `preferIPv4`, else IPv6 first); when none is valid, the
    // address under the last key of that order (which may be IPv6); "0.0.0.0"
    // when that key has no address.
    std::string getIPAddress(bool preferIPv4);
    // "<interface>/ipv4" or "<interface>/ipv6" -> address, for the interfaces
    // that are up; nothing when there is no address.
    std::optional<Dictionary> getIPAddresses();
    // YES for a dotted IPv4 address (each part 0..255).
    static bool isValidatIP(const std::optional<std::string>& text);

    // ---- URLs and calling applications

    // From the first "plist" on, "&", "=" and "?" become "%26", "%3D", "%3F";
    // nothing when the link has no "plist".
    std::optional<std::string> replaceURLCharacter(const std::string& link) const;
    // The query's name = value pairs (not percent-decoded); nothing without
    // exactly one "?" followed by a non-empty query. Pieces without exactly one
    // "=" are skipped; a later name replaces an earlier one.
    std::optional<Dictionary> dictionaryWithUrlString(const std::optional<std::string>& url) const;
    // Opens "<scheme>://type=LogIn&code=<code>", then removeSDKVisitRemark().
    // A scheme that is no URL scheme is refused with a log line (nothing opened).
    void backToTheUserAppWithCode(const std::string& code, const std::string& urlSchemes);
    // Removes the mark "__FrameworkCallupProtal".
    void removeSDKVisitRemark();
    // "<fileServerAddr>?userId=<id>&companyCode=<code>&fId=<fid>"; the build's
    // default file-server address when `fileId` is nothing or null.
    std::string packageFileURL(const foundation::Value& fileId) const;
    // Whether fileDownloadURL drops every " " from the address and the values
    // first (the icon and photo addresses do).
    enum class Blanks { Keep, Remove };
    // "<server>?userId=<id>&companyCode=<code>&fId=<fid>", each value
    // percent-encoded as one query value, so that "&", "=", "+", "#", blanks
    // and non-ASCII text inside a value reach the file server intact.
    static std::string fileDownloadURL(std::string server, std::string userId, std::string companyCode,
                                       std::string fileId, Blanks blanks = Blanks::Keep);
    // The address of an application icon on the file server: fileDownloadURL
    // with the settings store's file server, user id and company code, blanks
    // removed (the home screen's icons and the app-center rows load it).
    static std::string iconAddressForFid(const std::string& iconFid);
    // Base64 of HMAC-SHA1 of the text's UTF-8 bytes under the key's UTF-8 bytes (28 characters).
    static std::string hmac_sha1(std::string_view key, std::string_view text);
    // Sets the shared image downloader's "Accept" (web pages and images) and
    // "Range" ("bytes=0-") headers. The argument is not read.
    void setImageDownloaderHeader(const foundation::Value& ignored = {});
    // The customer company's application file for a package: with that
    // company signed in, its "appPolicy" entry goes into the package's
    // app-group record; otherwise the package's folder in the app-group
    // container is deleted when present. An unusable package name does nothing.
    void writeToAppGroupSecMail(const std::string& pkgName);

    // ---- lists

    // The elements of `arr1` that `arr2` does not contain, in arr1's order.
    static Array checkoutDifferentElementArr1(const Array& arr1, const Array& arr2);
    // Removes in place every record whose package name an earlier record has.
    static void pickupTheSameElementInModelArray(std::vector<std::shared_ptr<QZModelAppCommonInfo>>& records);

    // ---- caches ("myFolder" and "Folder" under the caches folder)

    static std::filesystem::path getCachesDirectory();
    static std::filesystem::path getDocumentDirectory();
    // YES when "<name>.dat" exists in "myFolder" / "Folder" (the folder is made when missing).
    bool isHaveCache(const std::string& name) const;
    bool isHaveCacheFolder(const std::string& name) const;
    // Store the value in "myFolder" ("Folder" for the last), replacing the
    // file. False (logged) for a name that cannot be a file name or a failed write.
    bool setCacheWithArray(const Array& array, const std::string& name) const;
    bool setCacheWithDictionary(const Dictionary& dictionary, const std::string& name) const;
    bool setCacheWithDictionaryFolder(const Dictionary& dictionary, const std::string& name) const;
    // The stored value; nothing when the file is missing or holds another kind.
    std::optional<Array> getCacheWithName_Array(const std::string& name) const;
    std::optional<Dictionary> getCacheWithName_Dictionary(const std::string& name) const;
    std::optional<Dictionary> getCacheWithName_DictionaryFolder(const std::string& name) const;
    // Size of the folder and its sub-folders in megabytes; 0 when it cannot be listed.
    static float fileSizeForDir(const std::filesystem::path& folder);
    // The size of "myFolder" in megabytes, "%f".
    std::string getCacheSize() const;

    // ---- database

    // The home screen's two arrangement tables: the page order and the dock.
    // The same for every user of the device.
    static constexpr const char* kHomePagesTable = "sortedArrDBName";
    static constexpr const char* kHomeDockTable = "bottomModelArrTable";
    // Empties both (they keep their names): another user's sign-in starts from
    // no arrangement. Main thread.
    static void emptyHomeTables();
    // Reads the current user's table as application records (nothing further).
    void recordTheTimeOfLoginOffAppWithUserFile();
    // Moves the rows of application table `tableName` from the older column
    // layout into a new table of the current layout, inside one transaction:
    // on any failure the transaction is rolled back and the old table stays
    // as it was. The connection is opened for the move and closed after it.
    // False (logged) on failure or a name that is no identifier.
    bool changeDBData(db::Connection& db, const std::string& tableName);

    // ---- interface

    // Sets the alignment of the alert's message label (loading its view).
    // Nothing happens for an alert without a message.
    static void setTheAlertViewController(const std::shared_ptr<ui::AlertController>& alert,
                                          ui::TextAlignment messageAlignment);

    // ---- policy texts and JSON (used by the app-management services)

    // Compact JSON of the dictionary; the empty text when it is absent or
    // cannot be encoded (logged).
    std::string jsonFromDictionary(const foundation::Value& dictionary) const;
    // The text parsed as UTF-8 JSON (any JSON type). Nothing for an absent or
    // empty text (logged "解析失败：策略为空/nil") and for text that is not
    // JSON (logged "json解析失败：..." with the reason).
    foundation::Value dealWithPolicyString(const std::optional<std::string>& policy);
    // The application's policy text, as given.
    std::optional<std::string> dealWithPolicyString(const foundation::Value& policy,
                                                    const std::optional<std::string>& controlString,
                                                    const std::optional<std::string>& settingString, bool isCommon);

    // ---- lock state for the managed applications (QZDatabaseOperation+LockState.cpp)

    // Hands the lock time to the framework ("timeOut" in minutes) and keeps
    // the "%f" copy of the seconds; a negative value, NaN, or one whose
    // minutes do not fit 64 bits is ignored (the last with a log line).
    void setSandBoxAPPAndRYNLockTime(double seconds);
    // With a pattern, joins the points into the passcode the managed
    // applications check and records when; without, removes the passcode.
    void setSandBoxGestureLockWith(const std::optional<Array>& pattern);

    // ---- platform handles

    // The handles the initialiser prepared; tests replace them (an empty
    // QZPlatformHandles is a device without the private classes).
    QZPlatformHandles platformHandles() const;
    void setPlatformHandles(QZPlatformHandles handles);
    // The device's system version read afresh as a 32-bit float of its
    // leading number ("11.4.1" reads 11.4).
    static float systemVersionFloat();

    // ---- version tests (QZDatabaseOperation+Version.cpp); any thread

    // YES when `newVersion` counts as newer than `oldVersion`: application
    // parts first, then the engine parts after "#qze"; `isSort` answers for an
    // old version without usable engine part whose application part is not lower.
    bool checkTheUpdate(const std::optional<std::string>& newVersion, const std::optional<std::string>& oldVersion,
                        bool isSort);
    bool checkTheUpdate(const std::optional<std::string>& newVersion, const std::optional<std::string>& oldVersion);
    // YES when the old text is lower than the new one by numeric comparison.
    bool checkSelfUpdate(const std::optional<std::string>& newVersion, const std::optional<std::string>& oldVersion);
    // YES when the server's version components are higher than the local ones.
    bool compareLocalAndServerEditionLocalArr(const Array& local, const Array& server);
    // YES when the new text is higher than the old, component by component.
    bool checkTheUpdateNewVersionStr(const std::string& newVersion, const std::string& oldVersion);

    // ---- extension hosts (QZDatabaseOperation+PluginHosts.cpp)
    //
    // The installed extensions are asked of the workspace once on the calling
    // thread, then at most every 3 seconds in the background on the queue
    // "com.tavrix.plugin.refresh.manager.processing"; queries answer from the
    // kept list. Any thread.

    // Asks the workspace for every installed extension and keeps the answer.
    std::shared_ptr<const Plugins> refreshPlugins();
    // YES when a background refresh may start now (records the time then;
    // the first check only records it).
    bool shouldRequestPlugin();
    void refreshPluginInfoInQueue(bool inBackground);
    // Refreshes as above and rebuilds lmPluginArray from the kept list.
    void refreshPluginArrayInQueue(bool inBackground);
    // The kept installed-extension list; null before the first refresh.
    std::shared_ptr<const Plugins> installedPluginList() const;
    // The host of a ".qzex" extension with that bundle identifier, or nothing.
    std::optional<sys::ApplicationProxy> pluginLMAppWithBundleID(const std::string& bundleIdentifier);
    // That host as {"bundleID", "version"}; empty when there is none.
    Dictionary pluginAppWithBundleID(const std::string& bundleIdentifier);
    // pluginLMAppWithBundleID answers a host, without making its copy.
    bool hasPluginLMAppWithBundleID(const std::string& bundleIdentifier);
    // One {"bundleID", "version"} per ".qzex" extension with a host; empty
    // when there is no such extension.
    Array iOS12AllInstalledApplicationMethond();
    // The records (or, "Local", the local version dictionaries) of the hosts
    // found among `records`; the hosts leave the change request's installed
    // list. Nothing when there is no ".qzex" extension.
    std::optional<Records> pluginAppsIn(const Records& records);
    std::optional<Array> pluginAppsInIsLocal(const Records& records);
    // The same answers for a list asked again and again (a list's tick after
    // each further page), with what `kept` holds of the last passes.
    std::optional<Records> pluginAppsIn(const Records& records, QZHostRecordsKept& kept);
    std::optional<std::shared_ptr<const Array>> pluginAppsInIsLocal(const Records& records, QZHostRecordsKept& kept);
    // The last record of `records` with the package name whose version agrees
    // with `version` on carrying "#qze"; nothing when none does.
    std::shared_ptr<QZModelAppCommonInfo> getTheAppModelWith(const std::string& bundleIdentifier,
                                                             const std::string& version, const Records& records);
    std::optional<Dictionary> getTheAppModelWithLocal(const std::string& bundleIdentifier, const std::string& version,
                                                      const Records& records);
    // The records, by application identifier, whose host is installed, each
    // updated from its host. Nothing when there is no ".qzex" extension.
    std::optional<Records> pluginAppsWithAppMap(const std::map<std::string, std::shared_ptr<QZModelAppCommonInfo>>& map);
    // The hosts whose version carries "#qze", each once; empty when none.
    std::vector<sys::ApplicationProxy> pluginAppsForAllSandboxApp();
    // The ".qzex" extensions of the kept list; null before the first query.
    std::shared_ptr<const Plugins> lmPluginArray() const;
    void setLmPluginArray(std::shared_ptr<const Plugins> value);

    // ---- installed applications (QZDatabaseOperation+InstalledApps.cpp)

    // The installed sandboxed applications: the extension hosts (with, on
    // 11.0-11.4, the cached ones they lack), else the data manager's cached
    // inventory, refreshed in the background.
    QZTmApp::List getPlugInAppList();
    // Below system 11: every installed (or installing) application as
    // {"bundleID", "version", "localizedName"}.
    Array getAllInstalledAppsMessage();
    Array getInstallingApplicationMessage();
    bool applicationIsInstalled(const std::string& bundleIdentifier);
    // {"bundleID", "version", "localizedName", "icon"} of an installed
    // application, or for an H5 application {"app_sort": "N", "version"};
    // empty when neither.
    Dictionary applicationWithBundleID(const std::string& bundleIdentifier);
    // System 11 and later: YES when the container exists.
    bool applicationIsInstalledForiOS11(const std::string& bundleIdentifier);
    Dictionary applicationWithBundleIDForiOS11(const std::string& bundleIdentifier);
    Dictionary applicationWithBundleIDForiOS11(const std::string& bundleIdentifier,
                                               const std::optional<Records>& installedArray);
    // The same from the installed record of the package already found (none: empty).
    Dictionary applicationWithBundleIDForiOS11(const std::string& bundleIdentifier,
                                               const std::shared_ptr<QZModelAppCommonInfo>& installed);
    // YES when installed by the rule of the system's band or as an extension host.
    bool isAppIsInstalledBothInIOS11AndLowerWith(const std::string& bundleIdentifier);
    // The "installedArr" list of the change request: the sandboxed records
    // with a container, each replaced by a record made from the installed
    // versions when an installed record has some; empty when none.
    Records getInstlledArriOS11ForGetAppChange(const Records& records);
    Records getInstlledArriOS11ForGetAppChange(const Records& records, const std::optional<QZTmApp::List>& installed);
    // YES when another installed application declares the record's URL scheme.
    bool isOtherAppHasTheSameSchemesForApp(const QZModelAppCommonInfo& record,
                                           const std::optional<QZTmApp::List>& installed);
    bool isAppIsInstalled(const std::string& bundleIdentifier);
    std::optional<Records> iOS11InstallingAppsWithScope(const Records& scope,
                                                        const std::vector<std::string>& installedBundleIDs);
    bool isInstalledSortApp(const QZModelAppCommonInfo& record);

    // ---- group records and audit content (QZDatabaseOperation+GroupRecords.cpp)

    // Hands the framework the group record of an application found installed
    // (unless `installed` already shows it in that version) and keeps its
    // backup in the settings store. A package name that is not one path
    // component is logged and skipped.
    void updateAppGroupAppInfo(const QZModelAppCommonInfo& record, const QZTmApp::List& installed);
    // The action-audit entries {"appName", "bundleID", "time", "type"} of the
    // records' applications; nothing when the framework has no content.
    std::optional<Array> getTheSandboxAppActionAuditContentMeswith(const Records& records);

    // ---- install states on system 11 (QZDatabaseOperation+InstallStates.cpp); main thread

    // The sandboxed applications of the list found installed and found being
    // installed, each in list order (repeats are first removed in place).
    struct InstallStates {
        Records installedArr;
        Records installingArr;
    };
    InstallStates getInstalledArriOS11(Records& records);
    InstallStates getInstalledArriOS11(Records& records, const std::optional<QZTmApp::List>& installed);

    // ---- device security (QZDatabaseOperation+JailBreak.cpp, QZDatabaseOperation+Screenshot.cpp)

    // YES when either jailbreak probe below answers YES.
    bool judgeTheMobilePhoneisOrNotPrisonBreak();
    // The probe of the environment.
    bool isJailBreakByEnv();
    // The probe of the applications folder.
    bool isJailBreakByGetApplicationMes();
    // The screenshots that the managed applications of `packages` left in the
    // shared container, one record per image.
    Array getTheSandBoxScreenshotPhotoesWith(const std::vector<std::string>& packages);

    // ---- biometric unlock (QZDatabaseOperation+FingerLock.cpp)

    using FingerCallback = std::function<void()>;
    // Asks for Touch ID (Face ID where the device has it) and returns at once.
    // Exactly one of the four callbacks runs later, on the main thread: success,
    // failure, too many attempts (failure when that one is empty) or the
    // fallback button ("enter password"). `otherTitle` titles the fallback
    // button (empty: none); `prompt` lets a lockout, a missing passcode or
    // missing enrolment offer the system-settings prompt first. Main thread.
    void fingerLockMethondWith(FingerCallback success, FingerCallback fail, FingerCallback fiveEnterError,
                               FingerCallback enterPassword, const std::string& otherTitle, bool prompt);
    // The same with the evaluation policy first (1: biometrics).
    void fingerLockMethondWithWithPolicy(int policy, FingerCallback success, FingerCallback fail,
                                         FingerCallback fiveEnterError, FingerCallback enterPassword,
                                         const std::string& otherTitle, bool prompt);
    // A one-button prompt (kept as alertController); its button opens the
    // Touch ID and passcode settings when `openSettings`. While the unlock
    // window is key, a plain alert view (kept as alertView) is shown instead
    // and its button only closes it.
    void turnToSystemSettingViewWith(const std::string& title, const std::optional<std::string>& message,
                                     bool openSettings);
    // The alert-view delegate's click: button 0 of an alert tagged 10001 opens
    // the device-management profile list, of 10002 the photo privacy page
    // ("App-Prefs:" from system 10, "prefs:" up to 9.0, nothing between).
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, long buttonIndex);
    // The settings page of an alert tagged 10001 or 10002, as above; nothing for other tags.
    void openSettingsPageOfAlertTag(long tag);
    // This object as an alert view's delegate (its clicks go to the operation above).
    std::shared_ptr<ui::AlertViewDelegate> alertViewDelegate();
    // NO for the device models without a usable sensor and for every idiom but the phone.
    bool judgeTheDeviceCanUseTouchID() const;
    // Whether biometrics can be evaluated now.
    bool judgeTheDeviceCanUseTouchIDAndSetTouchID() const;

    // Nothing when biometric authentication can be evaluated; otherwise
    // "NotSet" (no device passcode), "NotSupport" (no biometry) or
    // "NotEnrolled" (nothing enrolled), and nothing for any other error. Each
    // failing case writes one log line.
    std::optional<std::string> fingerLockStatus() const;

    // ---- shared fields

    std::uint64_t netWorkState() const { return netWorkState_.load(); }
    void setNetWorkState(std::uint64_t state) { netWorkState_.store(state); }
    bool isNeedDelayTouchID() const { return isNeedDelayTouchID_.load(); }
    void setIsNeedDelayTouchID(bool value) { isNeedDelayTouchID_.store(value); }
    bool isShowTheError() const { return isShowTheError_.load(); }
    void setIsShowTheError(bool value) { isShowTheError_.store(value); }
    bool homeTurnToCenter() const { return homeTurnToCenter_.load(); }
    void setHomeTurnToCenter(bool value) { homeTurnToCenter_.store(value); }

    Array deviceHisArray() const;
    void setDeviceHisArray(Array value);
    Array pluginApps() const;
    void setPluginApps(Array value);
    std::shared_ptr<ui::AlertView> alertView() const;
    void setAlertView(std::shared_ptr<ui::AlertView> value);
    std::shared_ptr<ui::AlertController> alertController() const;
    void setAlertController(std::shared_ptr<ui::AlertController> value);
    std::shared_ptr<QZModelBaseAppPolicy> basePolicyModel() const;
    void setBasePolicyModel(std::shared_ptr<QZModelBaseAppPolicy> value);

private:
    std::atomic<std::uint64_t> netWorkState_{0};
    std::atomic<bool> isNeedDelayTouchID_{false};
    std::atomic<bool> isShowTheError_{false};
    std::atomic<bool> homeTurnToCenter_{false};

    mutable std::mutex mutex_;  // guards the fields below
    Array deviceHisArray_;
    Array pluginApps_;
    std::shared_ptr<const Plugins> lmPluginArray_;     // the ".qzex" extensions
    std::shared_ptr<const Plugins> installedPlugins_;  // the workspace's last answer
    // The ".qzex" extensions filtered from one kept list, with where each
    // host bundle identifier first stands among them.
    struct EngineIndex {
        std::shared_ptr<const Plugins> source;
        std::shared_ptr<const Plugins> engines;
        std::unordered_map<std::string, std::size_t> hostAt;
    };
    std::shared_ptr<const EngineIndex> engineIndex_;
    // The installed records of the hosts of one kept list on one system
    // version, each host once: the same list answers the same records.
    struct HostInventory {
        std::shared_ptr<const Plugins> source;
        std::string systemVersion;
        QZTmApp::List records;
        std::set<std::string> identifiers;  // of the records ("" for none)
    };
    std::shared_ptr<const HostInventory> hostInventory_;
    // The hosts of the kept list (refreshed when due) as installed records.
    std::shared_ptr<const HostInventory> hostInventory();
    // The extensions of `installed` and their index, kept while it is the kept list.
    std::shared_ptr<const EngineIndex> engineIndexOf(const std::shared_ptr<const Plugins>& installed);
    const sys::ApplicationProxy* pluginHostIn(const Plugins& engines, const std::string& bundleIdentifier);
    QZPlatformHandles handles_;

    std::mutex pacingMutex_;  // guards lastPluginRefresh_
    std::optional<std::chrono::steady_clock::time_point> lastPluginRefresh_;
    std::shared_ptr<ui::AlertView> alertView_;
    std::shared_ptr<ui::AlertController> alertController_;
    std::shared_ptr<QZModelBaseAppPolicy> basePolicyModel_;
    std::shared_ptr<ui::AlertViewDelegate> alertViewDelegate_;
};
