#pragma once

// The data manager of the signed-in user's application lists: the server's
// list, the installed, clicked and off-shelf applications, the outcome of the
// last change reply, the detected sandboxed applications and plug-in hosts,
// the parameters of the change and new-version requests and the applications
// with a newer version. It keeps no status but computes an application's
// status word on demand ("安装", "处理中", "安装中", "打开", "更新"). It also
// holds the screenshot step's group, queue and flag.
//
// One shared instance (shareInstance()). Threads: the record lists are the
// main thread's (callers get the live lists, not copies). lmappArray,
// lmPulginArray and ios12InstalledArray are replaced whole from background
// queues: immutable lists swapped under a lock, so a reader on any thread
// keeps the list it took. appDicArray, which the change synchronisation reads
// and stores on whatever thread starts it, is read as a copy and replaced
// whole under the same lock. The screenshot fields are safe from any thread.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/InstalledApps/QZTmApp.h"
#include "platform/dispatch/Queue.h"
#include "platform/foundation/Value.h"

class QZModelAppCommonInfo;
class Rowbase;

class QZDataManager {
public:
    using Record = std::shared_ptr<QZModelAppCommonInfo>;
    using Records = std::vector<Record>;
    using Array = foundation::Value::Array;
    using Dictionary = foundation::Value::Dictionary;

    // The five status words.
    static constexpr const char* kStatusInstall = "安装";
    static constexpr const char* kStatusProcessing = "处理中";
    static constexpr const char* kStatusInstalling = "安装中";
    static constexpr const char* kStatusOpen = "打开";
    static constexpr const char* kStatusUpdate = "更新";

    static QZDataManager& shareInstance();

    // The bundle identifiers of the installed managed applications: from 11
    // the hosts of installed extensions, below 11 the installed applications
    // whose version carries "#qze"; empty when there are none.
    std::vector<std::string> appBundleIdsFromApi();
    // Replaces where that list comes from (tests); an empty function restores
    // the default. Reset with the shared instances.
    void setAppBundleIdsSource(std::function<std::vector<std::string>()> source);

    // ---- lists replaced whole from background queues (any thread; null = absent)
    // A list handed in with the same elements as the one held (the same
    // records; identical entries) leaves the held one in place.

    // The sandboxed managed applications found on the device.
    std::shared_ptr<const QZTmApp::List> lmappArray() const;
    void setLmappArray(std::shared_ptr<const QZTmApp::List> list);
    // The server-list records found installed as plug-in hosts (12 and later).
    std::shared_ptr<const Records> lmPulginArray() const;
    void setLmPulginArray(std::shared_ptr<const Records> list);
    // {"bundleID", "version"} of the installed plug-in hosts of the server list.
    std::shared_ptr<const Array> ios12InstalledArray() const;
    void setIos12InstalledArray(std::shared_ptr<const Array> list);

    // The parameters of the change and new-version requests (any thread): a
    // copy of the list, which is only ever replaced whole.
    Array appDicArray() const;
    void setAppDicArray(Array list);

    // ---- lists of the main thread, never absent (the getter's list is live)

    Records& appListArray() { return appListArray_; }
    void setAppListArray(Records list) { appListArray_ = std::move(list); }
    Records& appListInstalledArray() { return appListInstalledArray_; }
    void setAppListInstalledArray(Records list) { appListInstalledArray_ = std::move(list); }
    Records& appListInstallingArray() { return appListInstallingArray_; }
    void setAppListInstallingArray(Records list) { appListInstallingArray_ = std::move(list); }
    Records& appClickedStoreArray() { return appClickedStoreArray_; }
    void setAppClickedStoreArray(Records list) { appClickedStoreArray_ = std::move(list); }
    Records& appDeleteArray() { return appDeleteArray_; }
    void setAppDeleteArray(Records list) { appDeleteArray_ = std::move(list); }
    Records& appTempInstallingArray() { return appTempInstallingArray_; }
    void setAppTempInstallingArray(Records list) { appTempInstallingArray_ = std::move(list); }
    Records& appUpdateArray() { return appUpdateArray_; }
    void setAppUpdateArray(Records list) { appUpdateArray_ = std::move(list); }

    // ---- lists of the main thread that stay absent (null) until set

    std::shared_ptr<Records> appFromChangedArray() const { return appFromChangedArray_; }
    void setAppFromChangedArray(std::shared_ptr<Records> list) { appFromChangedArray_ = std::move(list); }
    std::shared_ptr<Records> appStatusDeletedArray() const { return appStatusDeletedArray_; }
    void setAppStatusDeletedArray(std::shared_ptr<Records> list) { appStatusDeletedArray_ = std::move(list); }
    std::shared_ptr<Records> appStatusNormalArray() const { return appStatusNormalArray_; }
    void setAppStatusNormalArray(std::shared_ptr<Records> list) { appStatusNormalArray_ = std::move(list); }

    // ---- status words and lookups (main thread)

    // The status word of the application.
    std::string appStatusForApp(const QZModelAppCommonInfo& app);
    // The status word of an installed application against its local record
    // {"bundleID", "version", "app_sort" ("Y"/"N"), ["engineVersion"]}.
    std::string appStatusFrom(const QZModelAppCommonInfo& app, const Dictionary& local);
    // The local record of the application by the system's band; nothing when
    // none is found (never nothing on 11.x).
    std::optional<Dictionary> getLocalAppInfoWays(const QZModelAppCommonInfo& app);
    // The local record from the clicked list's entries whose scheme opens; of
    // several, the one with the greatest positive `modifiedTime`, else the first.
    std::optional<Dictionary> getLocalAppInfoFromClickedArray(const QZModelAppCommonInfo& app);
    // The record under which the installed copy is known; null when none.
    Record findInstalledAppInfoFromBundleId(const std::string& pkgName);
    Records findInstalledAppInfoArray(const Records& records);
    Records findServerDataAppInfoArray(const Records& records);
    // Removes the off-shelf applications from the list in place; returns it.
    Records& dealLocalInstalledArrayOutDeletedArray(Records& records);
    // YES when an installed sandboxed application runs an engine older than
    // system 13 needs (by the request parameters of appDicArray).
    static bool isExistLowiOS13SandBoxApp();

    // Empties the user's lists (each kept, not replaced); lmappArray,
    // lmPulginArray and the screenshot fields stay. The tables are not touched.
    void handleLogout();

    // ---- per-user tables (installed, server list, clicked, off shelf).
    // Tables are named by the settings store; an absent name reads no rows
    // and writes nothing. Rows are found by package name. The operations that
    // take `db` run inside the caller's transaction when it holds one.

    // Loads the clicked, installed, off-shelf and server lists in one transaction.
    void dataFromDatabase();
    // The clicked rows without repeats of (pkgName, appId); the table is
    // rewritten when any were removed.
    Records dealAppclickedArray();
    // Reloads the installed and off-shelf lists.
    void refreshLocalDataFromDatabase();
    // Writes the outcome of the last change reply in one transaction, reloads
    // the lists and posts "refreshVCAfterUpdateDatabase".
    void syncDatabaseForInstalledArrayAndDeletedArray();
    // Moves the given applications from the installed to the off-shelf table
    // (incomplete records completed from the lists where possible), then
    // prunes the off-shelf table when its list and `list` differ in size.
    void dealAppStatusDeletedInDataBase(Rowbase& db, Records& list);
    // The normal applications of the last reply into the installed table and
    // out of the off-shelf table.
    void dealAppStatusNomalInDataBase(Rowbase& db);
    // The normal applications of the last reply into the clicked table.
    void dealUserClickedAppInDataBase(Rowbase& db);
    // Folds the installed records a screen found into the installed and
    // clicked tables and lists; installed rows not in `list` are removed.
    void refreshInstalledArray(const Records& list, Rowbase& db);
    void refreshInstalledModel(const Record& record, Rowbase& db);
    void refreshClickedModel(const Record& record, Rowbase& db);
    void refreshClickedArray(const Records& list, Rowbase& db);
    // The server list and the clicked list together, less the off-shelf
    // applications (a new list).
    Records updateAppClickedArr();
    // The installed list less the off-shelf applications (a new list); on
    // 11.x only the installed H5 applications and the entries whose own
    // scheme or kept backup scheme opens.
    Records homevcInstalledArrayFromLocalDatabase();
    // Reloads the clicked, installed and server lists from their tables, each
    // only when its table has rows.
    void test();

    // ---- parameters of the change and new-version requests
    //      {"pkgName", "versionName", "versionCode", "engineVersion", "timestamp": 0}

    // The parameter list by system band (empty on 11.x).
    Array handleGetChangeParaOld();
    // The parameter list of the older scheme: the detected applications (from
    // 11 the plug-in hosts, below 11 the workspace), the native clicked rows
    // they do not list, then the H5 applications.
    Array handleGetChangePara();
    // Rebuilds appDicArray (11.x from the server and installed lists).
    void handleRefreshChangeOrNewVersionPara();
    // Detection entries {"bundleID", "version"} whose version carries "#qze".
    static Array paraDicArrFromInstalledSandDicInfoArray(const Array& entries);
    // Records; an absent engine version reads "0".
    static Array paraDicArrFromInstalledNoneAppModelArray(const Records& records);
    // The framework's group information records whose first scheme opens.
    static Array paraDicArrFromInstalledAppStoredInSand();
    // The installed H5 applications (no "engineVersion").
    static Array getTheDataOfH5InstalledApp();
    // The native rows ("appSort" "0") of the clicked table; nothing without it.
    static std::optional<Records> noneSandboxApp();
    // Clears the settings store's over-time flag; the list is not used.
    static void recordTheTimeOfLoginOffAppWith(const Array& list);
    // Appends to `base`, walking `from` from its end, each element whose
    // package name `base` does not hold yet; returns `base`.
    static Records& addObjectFromArray(const Records& from, Records& base);
    // YES when a record of `array` has the model's package name (a model
    // without one matches nothing).
    static bool judgeTheModel(const QZModelAppCommonInfo& model, const Records& array);
    static bool judgeTheModel(const std::string& pkgName, const Records& array);
    // Removes, walking from the end, every record without package name (none,
    // or the empty text); returns `records`.
    static Records& deleteNilFromArray(Records& records);
    // Removes from `b`, walking from the end, every record whose package name
    // no record of `a` has; with `clearPolicies` the framework's policy of
    // each removed package is cleared too. Returns `b`.
    static Records& deleteElementFromArrayBThatArrayADoesNotExist(const Records& a, Records& b,
                                                                   bool clearPolicies = false);
    // Below system 11, for a list screen's refresh: updates `installed` and
    // `installing` in place from the system's installed and installing
    // applications among `apps`, the installed H5 applications and the H5
    // download under way (installing, never installed). The alternative home
    // screen knows no H5 applications: it leaves them out.
    enum class H5Apps { Included, LeftOut };
    void timerRefreshFunction(const Records& apps, Records& installed, Records& installing,
                              H5Apps h5 = H5Apps::Included);

    // ---- screenshot step

    // The screenshot step's group and serial queue ("com.tavrix.screenshot");
    // null until groupQueueCommonInit().
    std::shared_ptr<dispatch::Group> screenGroup() const;
    std::shared_ptr<dispatch::Queue> screenQueue() const;
    // True while no screenshot step runs.
    bool isScreenShotFinished() const;
    void setIsScreenShotFinished(bool finished);
    // Creates the group and the queue and marks no step as running.
    void groupQueueCommonInit();

private:
    static Array detectedThenNatives(const Array& detected, Records natives);
    // refreshInstalledModel with the first installed entry of the package
    // (null: none), and refreshClickedModel with the positions of the
    // package's clicked entries (null: none); each returns YES when it
    // appended the record to its list.
    bool refreshInstalledModelAt(const Record& record, Rowbase& db, Record* found);
    bool refreshClickedModelAmong(const Record& record, Rowbase& db, const std::vector<std::size_t>* entries);

    mutable std::mutex mutex_;
    std::shared_ptr<dispatch::Group> screenGroup_;                  // guarded by mutex_
    std::shared_ptr<dispatch::Queue> screenQueue_;                  // guarded by mutex_
    bool isScreenShotFinished_ = false;                             // guarded by mutex_
    std::function<std::vector<std::string>()> appBundleIdsSource_;  // guarded by mutex_
    std::shared_ptr<const QZTmApp::List> lmappArray_;               // guarded by mutex_
    std::shared_ptr<const Records> lmPulginArray_;                  // guarded by mutex_
    std::shared_ptr<const Array> ios12InstalledArray_;              // guarded by mutex_
    Array appDicArray_;                                             // guarded by mutex_

    Records appListArray_;
    Records appListInstalledArray_;
    Records appListInstallingArray_;
    Records appClickedStoreArray_;
    Records appDeleteArray_;
    Records appTempInstallingArray_;
    Records appUpdateArray_;
    std::shared_ptr<Records> appFromChangedArray_;
    std::shared_ptr<Records> appStatusDeletedArray_;
    std::shared_ptr<Records> appStatusNormalArray_;
};
