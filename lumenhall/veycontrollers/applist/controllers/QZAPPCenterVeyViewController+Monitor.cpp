// The alternative app center's install states: the tick by system band, the
// installed count and what its setting writes and reports, the rows' states,
// the install flow's screen side, and the tables written on leaving.
#include <algorithm>
#include <unordered_set>

#include "common/DataManager/QZDataManager.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "controllers/home/QZHomeTables.h"
#include "library/Rowbase/Rowbase.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/system/Workspace.h"
#include "platform/ui/TableView.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/sendAppInfo/QZSendAppInfoToServerRequest.h"
#include "veycontrollers/applist/controllers/QZAPPCenterVeyViewController.h"

using foundation::Value;
using Record = QZAPPCenterVeyViewController::Record;
using Records = QZAPPCenterVeyViewController::Records;

namespace {

// A table name counts only when it is present and non-empty; every read and write below skips
// unusable names.
bool usableName(const std::optional<std::string>& table) { return table && !table->empty(); }

// The installed sandboxed applications as the row rules read them below 12.
void refreshSandboxedApps() {
    // The below-12 paths call this before reading install states; the 12 path does not.
    auto list = QZDatabaseOperation::sharedInstance().getPlugInAppList();
    QZDataManager::shareInstance().setLmappArray(std::make_shared<const QZTmApp::List>(std::move(list)));
}

// The extension scan's answer; an empty array for none.
std::shared_ptr<const Value::Array> scannedHosts(std::optional<std::shared_ptr<const Value::Array>> found) {
    // A missing answer and a null array both become a fresh empty array, so each tick leaves
    // ios12InstalledArray_ non-null.
    return found && *found ? std::move(*found) : std::make_shared<const Value::Array>();
}

}  // namespace

// ---- the tick

void QZAPPCenterVeyViewController::refreshTimerMethond() {
    // Held for the whole tick, including finishTick.
    const sys::Workspace::LookScope look;  // one look at the device per tick
    const float v = QZDatabaseOperation::systemVersionFloat();
    // A followed install the device finished: this tick asks for the plug-in hosts anew.
    if (acceptedInstalls_.look(&appListInstallingArray_)) QZAcceptedInstalls::refreshDetection();
    // The version picks the band: 11.4 goes to the iOS 11 path, 12.0 and anything above go to the
    // iOS 12 path, and 10.3 or any lower value goes to timerRefreshFunction.
    if (v >= 11.0f && v < 12.0f)
        timeRefreshFunctionForiOS11(appListDataArray_);
    else if (v >= 12.0f)
        timeRefreshFunctionForiOS12(appListDataArray_);
    else
        timerRefreshFunction();
}

void QZAPPCenterVeyViewController::timerRefreshFunction() {
    refreshSandboxedApps();
    // The data manager rebuilds the installed and installing arrays from the clicked-store rows
    // and leaves H5 applications out.
    QZDataManager::shareInstance().timerRefreshFunction(appClickedStoreArray_, appListInstalledArray_,
                                                        appListInstallingArray_, QZDataManager::H5Apps::LeftOut);
    finishTick();
}

void QZAPPCenterVeyViewController::timeRefreshFunctionForiOS11(const Records& list) {
    refreshSandboxedApps();
    auto& operation = QZDatabaseOperation::sharedInstance();
    Records scope = list;  // the detection drops repeats in place
    // Both state arrays of the answer replace the screen's arrays below, so what the installing
    // array held before this tick is dropped.
    auto states = operation.getInstalledArriOS11(scope);
    // The host scan reads the unmodified list, not the copy the detection thinned out.
    ios12InstalledArray_ = scannedHosts(operation.pluginAppsInIsLocal(list, hostRecords_));
    appListInstallingArray_ = std::move(states.installingArr);
    appListInstalledArray_ = std::move(states.installedArr);
    finishTick();
}

void QZAPPCenterVeyViewController::timeRefreshFunctionForiOS12(const Records& list) {
    auto& operation = QZDatabaseOperation::sharedInstance();
    // A failed scan yields no installed rows; this path leaves appListInstallingArray_ as it was.
    Records hosts = operation.pluginAppsIn(list, hostRecords_).value_or(Records{});
    ios12InstalledArray_ = scannedHosts(operation.pluginAppsInIsLocal(list, hostRecords_));
    appListInstalledArray_ = std::move(hosts);
    finishTick();
}

void QZAPPCenterVeyViewController::finishTick() {
    // The band paths may have replaced the installing array, so the followed installs are put back
    // into it on each tick.
    acceptedInstalls_.showIn(appListInstallingArray_);
    const auto count = static_cast<std::int64_t>(appListInstalledArray_.size());
    // The count is set only when it changed, so the installed-table write and server report in
    // observeValueForKeyPath happen once per change and not on every tick.
    if (appCount_ != count) setAppCount(count);
    if (tableView_) tableView_->reloadData();
}

void QZAPPCenterVeyViewController::appBecomeActiveAppList() {
    if (refreshTimer_) refreshTimer_->becomeActive();
}

void QZAPPCenterVeyViewController::appEnterBackgroundAppList() {
    if (refreshTimer_) refreshTimer_->enterBackground();
}

// ---- the installed count

void QZAPPCenterVeyViewController::setAppCount(std::int64_t count) {
    // Unlike finishTick, this does not compare with the old count: each call writes the table and
    // reports to the server.
    appCount_ = count;
    if (!countModel_) countModel_ = std::make_shared<QZModelAppCommonInfo>();
    countModel_->count = count;
    observeValueForKeyPath("count", Value(count));
}

void QZAPPCenterVeyViewController::observeValueForKeyPath(const std::string& keyPath, const Value&) {
    if (keyPath != "count") return;
    // The installed table becomes the installed array whole (or keeps its rows when that fails).
    if (const auto table = QZLocalPersistenceUtil::sharedInstance().clientUserFileName(); usableName(table))
        qzhome::replaceTableKept(*table, appListInstalledArray_, installedWrite_);
    // The report is sent even when there is no usable table name.
    QZSendAppInfoToServerRequest::sharedInstance()->requestOfSendAppsMessageToServer();
}

// ---- rows

QZAppStateInputs QZAPPCenterVeyViewController::stateInputs() const {
    // The arrays are passed as pointers to this controller's members, so the inputs are only valid
    // while the controller is alive and the arrays are not reassigned.
    auto in = QZAppStateInputs::current();
    in.rules = QZAppStateInputs::Rules::alternativeList();
    in.tempInstallingArray = &tempInstallingArray_;
    in.appListInstallingArray = &appListInstallingArray_;
    in.appListInstalledArray = &appListInstalledArray_;
    in.ios12InstalledArray = ios12InstalledArray_;
    return in;
}

std::uint64_t QZAPPCenterVeyViewController::appStateOfRecord(const Record& record) const {
    return QZAppStateRules::appStateOfRecord(record, stateInputs());
}

void QZAPPCenterVeyViewController::checkAppListIsInstalledWriteToDataBase(const Records& list) {
    auto rows = QZAppStateRules::writeInstalledToClickedTable(list, stateInputs(), &clickedChecks_);
    // An empty result keeps the previous clicked-store rows.
    if (!rows.empty()) appClickedStoreArray_ = std::move(rows);
}

void QZAPPCenterVeyViewController::refreshAPPCenterVC() {
    // Cleared first, so a missing table name or an empty table leaves the array empty.
    appClickedStoreArray_.clear();
    const auto table = QZLocalPersistenceUtil::sharedInstance().userClickedAppListName();
    if (!usableName(table)) return;
    if (auto rows = qzhome::readTable(*table); !rows.empty()) appClickedStoreArray_ = std::move(rows);
}

// ---- the install flow's screen side

std::shared_ptr<QZAppInstallFlow> QZAPPCenterVeyViewController::installFlow() {
    // Created on first use with this controller as host; sharedAs requires that the controller
    // already has a shared owner.
    if (!installFlow_)
        installFlow_ = QZAppInstallFlow::create(QZAppInstallVariant::kAlternativeList,
                                                std::static_pointer_cast<QZAppInstallFlowHost>(
                                                    sharedAs<QZAPPCenterVeyViewController>()));
    return installFlow_;
}

std::shared_ptr<ui::ViewController> QZAPPCenterVeyViewController::installFlowScreen() {
    return sharedAs<QZAPPCenterVeyViewController>();
}

void QZAPPCenterVeyViewController::installFlowDidStart(const Record& record) {
    // Each start adds its own entry at the front, so one record can be pending more than once.
    tempInstallingArray_.insert(tempInstallingArray_.begin(), record);
    // The clicked row was just written: the array follows its table.
    refreshAPPCenterVC();
    if (tableView_) tableView_->reloadData();
}

bool QZAPPCenterVeyViewController::dropPendingEntry(const Record& record) {
    // Searching from the back finds the oldest pending entry for the record: with [R, X, R] the
    // last R, the one inserted first, is erased, and only one entry goes per call.
    const auto found = std::find(tempInstallingArray_.rbegin(), tempInstallingArray_.rend(), record);
    if (found == tempInstallingArray_.rend()) return false;
    tempInstallingArray_.erase(std::next(found).base());
    return true;
}

void QZAPPCenterVeyViewController::installFlowDidFinish(const Record& record) {
    // A finish with no pending entry for the record is ignored entirely and is not followed.
    if (!dropPendingEntry(record)) return;
    // The device took it: installing until a look at the device, at once while shown, says otherwise.
    if (acceptedInstalls_.follow(record)) {
        acceptedInstalls_.showIn(appListInstallingArray_);
        if (refreshTimer()) refreshTimerMethond();
    }
    if (tableView_) tableView_->reloadData();
}

void QZAPPCenterVeyViewController::installFlowDidFail(const Record& record) {
    // Reloads only when an entry was actually removed.
    if (dropPendingEntry(record) && tableView_) tableView_->reloadData();
}

// ---- leaving

Records QZAPPCenterVeyViewController::addDataFromAArr(const Records& a, const Records& b) {
    // Every entry of b is kept in order; then entries of a are added when they have a package name
    // not yet seen. For example, b = [p, q] and a = [q, r, r] give [p, q, r]; entries of a that
    // are null or lack a name are dropped.
    Records joined = b;
    std::unordered_set<std::string> held;
    for (const auto& r : joined)
        if (r && r->pkgName) held.insert(*r->pkgName);
    for (const auto& r : a)
        if (r && r->pkgName && held.insert(*r->pkgName).second) joined.push_back(r);
    return joined;
}

void QZAPPCenterVeyViewController::leaveTimeTables() {
    auto db = Rowbase::shareDatabase();
    // Without a database nothing is written, and the arrays are not cleaned either.
    if (!db) return;
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // All table writes share one transaction; returning from the lambda skips only the clicked
    // table, and the two writes above it stay.
    db->vt_inTransaction([&](bool&) {
        // Null entries are removed from the screen's own arrays before they are written.
        QZDataManager::deleteNilFromArray(appListInstalledArray_);
        QZDataManager::deleteNilFromArray(appListDataArray_);
        if (const auto table = store.clientUserFileName(); usableName(table))
            qzhome::replaceTable(*table, appListInstalledArray_);
        if (const auto table = store.userAppListName(); usableName(table)) qzhome::replaceTable(*table, appListDataArray_);
        const auto clickedTable = store.userClickedAppListName();
        if (!usableName(clickedTable)) return;
        Records clicked = qzhome::readTable(*clickedTable);
        // Only a list known whole tells which applications the user no longer has.
        if (listComplete_)
            QZDataManager::deleteElementFromArrayBThatArrayADoesNotExist(appListDataArray_, clicked, true);
        // The clicked table becomes its pruned rows followed by the installed records it lacked.
        qzhome::replaceTable(*clickedTable, addDataFromAArr(appListInstalledArray_, clicked));
    });
}
