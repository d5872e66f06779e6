#pragma once

// The application-change service: keeps the user's managed applications and
// their policies in step with the server.
//
// A full synchronisation (requestTheChangeOfApp) sends the installed
// applications' parameters with "pkgNameAndEditionGetChanges" and refreshes
// the server list ("AppCenterAppList"); on 11.x the list goes first and the
// changes request is built from it. The changes reply writes the user's
// profile fields, refills the policy table, hands every policy to the
// framework, and records the normal and deleted applications in the data
// manager; every reply then lets the data manager write its tables, asks for
// a new-version check ("QZAppNewVersionRequestNotification" {"fromVoip":
// "NO"}) and sends the installed-application report. "updatePolicyCompleted"
// carries {"updateStatus": "YES"} or {"updateStatus": "NO"}.
//
// One shared instance (sharedInstance()). The starts may be called on any
// thread; replies are handled on the main thread.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "utility/network/QZRequest.h"

class QZModelAppCommonInfo;
class QZModelGetChangesAccordPkgName;
class Rowbase;

class QZGetAppChangesRequest : public QZRequestDelegate, public std::enable_shared_from_this<QZGetAppChangesRequest> {
public:
    static std::shared_ptr<QZGetAppChangesRequest> sharedInstance();

    // Starts the synchronisation of all of the user's applications; returns at once.
    void requestTheChangeOfApp();
    // For each name with a row in the user's application table, in the given
    // order: {"pkgName", "versionName" and "versionCode" (the row's version
    // name before "#qze"), "timestamp": 0}; sends nothing when none matches.
    void requestTheChangeOfAppInServer(const std::vector<std::string>& pkgNames);

    // ---- steps

    // 11.x: the server list first; its reply sends the changes request.
    void ios11GetAppListFromServer();
    // The server list refresh of the other systems.
    void applistDataFromServer();
    // Sends the changes request for the parameter dictionaries; with none,
    // nothing is sent and the synchronisation ends as done.
    void getAppChangesRequest(const foundation::Value::Array& apps);

    void requestSucceedMethond(QZRequest& request);
    void requestFail(QZRequest& request);
    void requestAppListSucceedMethond(QZRequest& request);
    void requestAppListFail(QZRequest& request);
    void requestSucceedMethondGC(QZRequest& request);
    void requestFailGC(QZRequest& request);
    void processDataResponseOfGetAppChangesAccordPkgNameAndEdition(QZRequest& request);

    // The user's profile fields from the reply's "userInfo".
    static void commomInfoFromModel(const QZModelGetChangesAccordPkgName& model, const foundation::Value& userInfo);
    // Clears the legacy controller's applications that have no policy now and
    // rewrites its record ({"appBundles": [...]} or ["noLowerRYNApp"]).
    static void clearAppGroupForPrevious(const std::vector<std::string>& pkgNames);

    // ---- helpers that nothing else calls (QZGetAppChangesRequest+Helpers.cpp)

    using Records = std::vector<std::shared_ptr<QZModelAppCommonInfo>>;
    // The dialog that a reply could not be read and the user should sign in again.
    static void responseDataTransformToModelError(const foundation::Value& ignored);
    // Copies the user table's rows into the clicked table: on 11.x the clicked
    // table is refilled with all of them, otherwise only the rows that the
    // clicked table lacks (by package and version name) are added.
    static void synchronousInstalledTableAndUserClickedTable(Rowbase& db);
    // The records of `records`, from its end to its start, for which `others`
    // holds none with the same package name and version name.
    static Records getTheDataFromArray(const Records& records, const Records& others);
    // The elements of `second` that `first` does not hold.
    static foundation::Value::Array checkDifElementArray1(const foundation::Value::Array& first,
                                                          const foundation::Value::Array& second);
    // Stores the current time under `name` in the settings store's click times.
    static void recordButtonClickedTime(const std::string& name);

    // The installed applications of system 11 for the next changes request
    // (dictionaries with "pkgName"); null until set. Replaced whole, never
    // changed in place, so a reader on another thread keeps the list it took.
    std::shared_ptr<const foundation::Value::Array> iOS11InstalledArray() const {
        std::lock_guard lock(installedMutex_);
        return iOS11InstalledArray_;
    }
    void setIOS11InstalledArray(std::shared_ptr<const foundation::Value::Array> list) {
        std::lock_guard lock(installedMutex_);
        iOS11InstalledArray_ = std::move(list);
    }

private:
    void sendChanges(foundation::Value::Array apps);
    // The end of a synchronisation that had nothing to ask about.
    void endWithoutChanges();

    mutable std::mutex installedMutex_;
    std::shared_ptr<const foundation::Value::Array> iOS11InstalledArray_;  // guarded by installedMutex_
};
