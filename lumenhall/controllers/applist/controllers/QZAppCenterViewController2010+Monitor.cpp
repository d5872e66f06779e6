// The list's install-state monitor: the tick by system band, the installed
// count's observer (installed table and report), the write of installed
// records after each list reply, and the rows' states and update list.
#include <algorithm>
#include <set>

#include "common/DataManager/QZDataManager.h"
#include "common/DataManager/QZH5Applications.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "controllers/applist/QZAppStateRules.h"
#include "controllers/applist/controllers/QZAppCenterViewController2010.h"
#include "controllers/home/QZHomeTables.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "model/app/QZPackageIndex.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/system/Workspace.h"
#include "utility/downloadH5App/QZDownloadH5FileHandle.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/sendAppInfo/QZSendAppInfoToServerRequest.h"

using foundation::Value;
using Record = QZAppCenterViewController2010::Record;
using Records = QZAppCenterViewController2010::Records;

namespace {

// A null record or a missing package name gives "", so all such records share one key in the sets
// below.
std::string pkgOf(const Record& r) { return r && r->pkgName ? *r->pkgName : std::string(); }

// The records of `list` whose packages the H5 host reports installed, in the host's order.
Records installedH5Apps(const Records& list) {
    Records found;
    std::optional<QZPackageIndex> listed;  // made when the host lists anything
    for (const auto& element : QZH5Applications::applicationList()) {
        if (!element.isDictionary() || element.count() == 0) continue;
        const auto* id = element["application"]["id"].asString();
        if (!id || id->empty()) continue;
        // The index is built at most once, and only when the host lists a usable id. find returns
        // a position in `list`.
        if (!listed) listed = QZPackageIndex::ofRecords(list);
        if (const auto at = listed->find(*id)) found.push_back(list[*at]);
    }
    return found;
}

}  // namespace

// ---- the tick

void QZAppCenterViewController2010::refreshTimerMethond() {
    const sys::Workspace::LookScope look;  // one look at the device per tick
    // The version picks the path: 11.4 takes the first branch, 12.0 or later the second, and 10.3
    // the third.
    const float v = QZDatabaseOperation::systemVersionFloat();
    auto& manager = QZDataManager::shareInstance();
    // A followed install the device finished: this tick reads the cached lists asked anew.
    const bool askDeviceFirst = acceptedInstalls_.look(&appListInstallingArray_);
    if (v >= 11.0f && v < 12.0f) {
        if (askDeviceFirst) QZAcceptedInstalls::refreshDetection(&manager.appListArray());
        // The plug-in list is read off the main thread. It is stored only if no newer generation
        // has begun by then, so a stale read never overwrites a fresh one.
        dispatch::Queue::global().async([generation = QZAcceptedInstalls::generation()] {
            auto list = std::make_shared<const QZTmApp::List>(QZDatabaseOperation::sharedInstance().getPlugInAppList());
            QZAcceptedInstalls::storeIfCurrent(generation,
                                               [&] { QZDataManager::shareInstance().setLmappArray(std::move(list)); });
        });
        timeRefreshFunctionForiOS11(manager.appListArray());
    } else if (v >= 12.0f) {
        timeRefreshFunctionForiOS12(manager.appListArray(), askDeviceFirst);
    } else {
        timerRefreshFunction();
    }
}

void QZAppCenterViewController2010::timerRefreshFunction() {
    auto& manager = QZDataManager::shareInstance();
    // The manager fills the installed and installing arrays in place.
    manager.timerRefreshFunction(manager.updateAppClickedArr(), appListInstalledArray_, appListInstallingArray_);
    acceptedInstalls_.showIn(appListInstallingArray_);
    countInstalled();
    refreshRowsSoon();
}

void QZAppCenterViewController2010::timeRefreshFunctionForiOS11(const Records& list) {
    auto& operation = QZDatabaseOperation::sharedInstance();
    auto& manager = QZDataManager::shareInstance();
    const Records h5 = installedH5Apps(list);
    Records scope = list;  // the detection drops repeats in place
    const auto cached = manager.lmappArray();
    // The cached plug-in list goes in as a copy. Before the first background read stores it, the
    // detection gets none.
    auto states = operation.getInstalledArriOS11(scope, cached ? std::optional<QZTmApp::List>(*cached) : std::nullopt);
    // The scan works on copies of the records, so the main thread's list may change while it runs.
    dispatch::Queue::global().async([copies = tickRecords_->copiesOf(list), kept = tickRecords_,
                                     generation = QZAcceptedInstalls::generation()] {
        const sys::Workspace::LookScope look;
        auto scan = kept->scanOf(copies);
        QZAcceptedInstalls::storeIfCurrent(
            generation, [&] { QZDataManager::shareInstance().setIos12InstalledArray(std::move(scan)); });
    });
    appListInstalledArray_.clear();
    appListInstallingArray_ = std::move(states.installingArr);
    appListInstalledArray_ = manager.findInstalledAppInfoArray(states.installedArr);
    addDownloadAndH5(h5);
    // The count is taken here, before off-shelf packages leave the installed array, so those
    // packages are still counted.
    countInstalled();
    std::set<std::string> offShelf;
    for (const auto& r : appDeleteArray_) offShelf.insert(pkgOf(r));
    std::erase_if(appListInstalledArray_, [&](const Record& r) { return offShelf.count(pkgOf(r)) > 0; });
    refreshRowsSoon();
}

void QZAppCenterViewController2010::timeRefreshFunctionForiOS12(const Records& list, bool askDeviceFirst) {
    // Found on a global queue from copies; the arrays and the count change on
    // the main thread, so the table never reads an array being replaced. What
    // a tick begun before a followed install ended found is neither stored nor
    // shown once the fresh tick has begun: it may land after the fresh answer.
    std::weak_ptr<QZAppCenterViewController2010> weak = sharedAs<QZAppCenterViewController2010>();
    // Read on the main thread before dispatch. The post below compares it with the generation
    // current when it arrives.
    const std::uint64_t generation = QZAcceptedInstalls::generation();
    dispatch::Queue::global().async([weak, copies = tickRecords_->copiesOf(list), kept = tickRecords_, askDeviceFirst,
                                     generation] {
        const sys::Workspace::LookScope look;
        auto& manager = QZDataManager::shareInstance();
        if (askDeviceFirst) QZAcceptedInstalls::refreshDetection(&copies, generation);
        Records h5 = installedH5Apps(copies);
        Records hosts;
        // A cached host list is used when there is one; otherwise the hosts are worked out from
        // the copies on this thread.
        if (auto known = manager.lmPulginArray())
            hosts = *known;
        else
            hosts = kept->hostsAmong(copies);
        // A further pass refreshes the cached host list and scan for later ticks. It does not
        // delay this tick's result.
        dispatch::Queue::global().async([copies, kept, generation] {
            const sys::Workspace::LookScope look;
            auto found = std::make_shared<const Records>(kept->hostsAmong(copies));
            auto scan = kept->scanOf(copies);
            QZAcceptedInstalls::storeIfCurrent(generation, [&] {
                auto& dm = QZDataManager::shareInstance();
                dm.setLmPulginArray(std::move(found));
                dm.setIos12InstalledArray(std::move(scan));
            });
        });
        dispatch::mainloop::post([weak, hosts = std::move(hosts), h5 = std::move(h5), generation] {
            auto self = weak.lock();
            // The result is dropped if the controller is gone or a newer tick generation has
            // started.
            if (!self || generation != QZAcceptedInstalls::generation()) return;
            self->appListInstalledArray_ = hosts;
            self->addDownloadAndH5(h5);
            self->countInstalled();
            self->setTheDateOfTabelView();
            self->reloadTableView();
        });
    });
}

void QZAppCenterViewController2010::dropEndedH5Downloads() {
    const auto handle = QZDownloadH5FileHandle::sharedInstance();
    // An H5 record whose download has ended leaves the installing array.
    std::erase_if(appListInstallingArray_,
                  [&](const Record& r) { return r && r->isH5App() && !handle->isDownloading(pkgOf(r)); });
}

void QZAppCenterViewController2010::addDownloadAndH5(const Records& h5) {
    dropEndedH5Downloads();
    if (auto downloading = QZDownloadH5FileHandle::sharedInstance()->appModel())
        QZDataManager::addObjectFromArray({downloading}, appListInstallingArray_);
    acceptedInstalls_.showIn(appListInstallingArray_);
    // H5 apps the host reports are added to the installed array after the download handling.
    QZDataManager::addObjectFromArray(h5, appListInstalledArray_);
}

void QZAppCenterViewController2010::countInstalled() {
    const auto count = static_cast<std::int64_t>(appListInstalledArray_.size());
    // The count is set only when it differs, so a tick that finds the same number leaves it
    // untouched.
    if (appCount_ != count) setAppCount(count);
}

void QZAppCenterViewController2010::refreshRowsSoon() {
    std::weak_ptr<QZAppCenterViewController2010> weak = sharedAs<QZAppCenterViewController2010>();
    // Rebuilding the data and reloading wait for a later turn of the main loop, after the current
    // tick's work is done.
    dispatch::mainloop::post([weak] {
        if (auto self = weak.lock()) {
            self->setTheDateOfTabelView();
            self->reloadTableView();
        }
    });
}

// ---- the installed count's observer

void QZAppCenterViewController2010::appCountDidChange() {
    // The installed table becomes the installed array whole (or keeps its rows when that fails).
    const auto table = QZLocalPersistenceUtil::sharedInstance().clientUserFileName();
    if (table && !table->empty()) qzhome::replaceTableKept(*table, appListInstalledArray_, installedWrite_);
    QZSendAppInfoToServerRequest::sharedInstance()->requestOfSendAppsMessageToServer();
}

// ---- installed records after each list reply

void QZAppCenterViewController2010::checkAppListIsInstalledWriteToDataBase(const Records& list) {
    auto rows = QZAppStateRules::writeInstalledToClickedTable(list, stateInputs(), &clickedChecks_);
    // An empty result leaves the stored clicked array as it was.
    if (!rows.empty()) QZDataManager::shareInstance().appClickedStoreArray() = std::move(rows);
}

// ---- rows and the update list

QZAppStateInputs QZAppCenterViewController2010::stateInputs() const {
    auto in = QZAppStateInputs::current();
    // The inputs point at this controller's own arrays, so they are valid only while the
    // controller lives and the arrays stay unchanged.
    in.tempInstallingArray = &tempInstallingArray_;
    in.appListInstallingArray = &appListInstallingArray_;
    in.appListInstalledArray = &appListInstalledArray_;
    in.appDeleteArray = &appDeleteArray_;
    in.selectBtnTag = selectBtnTag_;
    return in;
}

std::uint64_t QZAppCenterViewController2010::appStateOfRecord(const Record& record) {
    return QZAppStateRules::appStateOfRecord(record, stateInputs());
}

void QZAppCenterViewController2010::upDateTheArrayOfUpdateArrayWith(const Records& records) {
    // updateListKept_ carries state from one call to the next.
    QZDataManager::shareInstance().setAppUpdateArray(QZAppStateRules::upDateTheArrayOfUpdateArrayWith(records, stateInputs(), &updateListKept_));
}
