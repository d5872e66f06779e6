// The 5-second refresh of what is installed and being installed, by system
// band; the reload of the screen; activity, wallpaper, key files.
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "common/DataManager/QZDataManager.h"
#include "common/DataManager/QZH5Applications.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "controllers/home/QZHomeViewController.h"
#include "controllers/setting/wallpaper/QZWallpaperModel.h"
#include "library/Rowbase/Rowbase.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/ui/ImageView.h"
#include "utility/appNewVersion/QZAppNewVersionRequest.h"
#include "utility/downloadH5App/QZDownloadH5FileHandle.h"
#include "utility/getAppChanges/QZGetAppChangesRequest.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/sendAppInfo/QZSendAppInfoToServerRequest.h"
#include "view/QZImageTool.h"

using namespace qzhome;
using foundation::Value;

namespace {

using Records = QZHomeViewController::Records;

// Package names in list order. A refresh compares these vectors, so a reordering alone counts as a
// change.
std::vector<std::string> namesOf(const Records& list) {
    std::vector<std::string> names;
    names.reserve(list.size());
    for (const auto& r : list) names.push_back(pkgOf(r));
    return names;
}

// The H5 application being downloaded, as the H5 download handler holds it.
QZHomeViewController::Record downloadingH5App() { return QZDownloadH5FileHandle::sharedInstance()->appModel(); }

// The installed H5 applications among the candidates, in the H5 host's order.
Records installedH5Apps(const Records& candidates) {
    // Entries that are not dictionaries, are empty, or have no application id are skipped. When
    // several candidates share a package, the first one is taken.
    Records found;
    for (const auto& element : QZH5Applications::applicationList()) {
        if (!element.isDictionary() || element.count() == 0) continue;
        const Value& id = element["application"]["id"];
        const std::string pkg = id.isNil() ? std::string() : id.stringValue();
        if (pkg.empty()) continue;
        auto it = std::find_if(candidates.begin(), candidates.end(), [&](const auto& r) { return pkgOf(r) == pkg; });
        if (it != candidates.end()) found.push_back(*it);
    }
    return found;
}

}  // namespace

// Runs one refresh tick. The system version picks the band: 11.x, 12 and above, or older. The tick
// stops early only when both name lists are unchanged, at least one of them is non-empty, and
// neither a recommendation update nor a deferred rebuild is pending. For example, when all four
// lists are empty, the springboard is still rebuilt.
void QZHomeViewController::refreshTimerMethond() {
    const auto oldInstalled = namesOf(installedArray_);
    const auto oldInstalling = namesOf(installingArray_);
    const float v = QZDatabaseOperation::systemVersionFloat();
    if (v >= 11.0f && v < 12.0f)
        timeRefreshFunctionForiOS11Home(appListArray_);
    else if (v >= 12.0f)
        timeRefreshFunctionForiOS12Home(appListArray_);
    else
        timerRefreshFunction();
    // This is set after every tick, whichever band ran.
    installedFilled_ = true;
    const auto newInstalled = namesOf(installedArray_);
    const auto newInstalling = namesOf(installingArray_);
    const bool installedSame = oldInstalled == newInstalled;
    const bool installingSame = oldInstalling == newInstalling;
    const bool anything =
        !oldInstalled.empty() || !oldInstalling.empty() || !newInstalled.empty() || !newInstalling.empty();
    if (installedSame && installingSame && anything && !updateRecommend_ && !rebuildDeferred_) return;

    updateRecommend_ = false;
    // Only a change in the installed list deduplicates it, stores it in the user's table and
    // reports it to the server. A change in the installing list only leads to the rebuild.
    if (!installedSame) {
        pickupTheSameElementInArray(installedArray_);
        const auto table = QZLocalPersistenceUtil::sharedInstance().clientUserFileName();
        auto db = Rowbase::shareDatabase();
        if (db && table && !table->empty()) {
            // If clearing an existing table fails, the transaction is rolled back and nothing is
            // inserted. A table that does not exist yet is filled directly.
            db->vt_inTransaction([&](bool& rollback) {
                if (db->vt_isExistTable(*table) && !db->vt_deleteAllDataFromTable(*table)) {
                    rollback = true;
                    return;
                }
                db->vt_insertTable(*table, installedArray_);
            });
        }
        QZSendAppInfoToServerRequest::sharedInstance()->requestOfSendAppsMessageToServer();
    }
    rebuildSpringBoard();
}

// For systems below 11: the candidate list is deduplicated, and then the data manager fills both
// lists.
void QZHomeViewController::timerRefreshFunction() {
    QZDatabaseOperation::pickupTheSameElementInModelArray(appListArray_);
    dataManager().timerRefreshFunction(appListArray_, installedArray_, installingArray_);
    dataManager().dealLocalInstalledArrayOutDeletedArray(installedArray_);
    dealAllDataIsLower();
}

// Plug-ins found among the candidates count as installed directly. The other candidates are
// checked against the plug-in app list, which is fetched once and then cached in the data manager.
void QZHomeViewController::timeRefreshFunctionForiOS11Home(const Records& candidates) {
    auto& operation = QZDatabaseOperation::sharedInstance();
    auto& manager = dataManager();
    const auto map = arrayToDictionary(candidates);
    const Records plugins = operation.pluginAppsWithAppMap(map).value_or(Records{});
    std::set<std::string> pluginNames;
    for (const auto& p : plugins) pluginNames.insert(pkgOf(p));
    if (!manager.lmappArray())
        manager.setLmappArray(std::make_shared<const QZTmApp::List>(operation.getPlugInAppList()));
    Records rest;
    if (plugins.empty()) {
        rest = candidates;
    } else {
        for (const auto& r : candidates)
            if (!pluginNames.count(pkgOf(r))) rest.push_back(r);
    }
    const auto lmapps = manager.lmappArray();
    auto states = operation.getInstalledArriOS11(
        rest, lmapps ? std::optional<QZTmApp::List>(*lmapps) : std::optional<QZTmApp::List>());
    const Records h5 = installedH5Apps(candidates);
    // The installed list is cleared even when nothing was reported, so it then holds only plug-ins
    // and H5 applications.
    installedArray_.clear();
    installingArray_ = states.installingArr;
    if (!states.installedArr.empty()) installedArray_ = manager.findInstalledAppInfoArray(states.installedArr);
    installedArray_.insert(installedArray_.end(), plugins.begin(), plugins.end());
    if (auto downloading = downloadingH5App()) QZDataManager::addObjectFromArray({downloading}, installingArray_);
    QZDataManager::addObjectFromArray(h5, installedArray_);
    manager.dealLocalInstalledArrayOutDeletedArray(installedArray_);
    dealAllDataIsLower();
}

// The host plug-ins come from the list that the previous tick cached. Only the first tick, or one
// with no cached list, computes them synchronously.
void QZHomeViewController::timeRefreshFunctionForiOS12Home(const Records& candidates) {
    auto& operation = QZDatabaseOperation::sharedInstance();
    auto& manager = dataManager();
    const Records h5 = installedH5Apps(candidates);
    Records hosts;
    if (auto known = manager.lmPulginArray())
        hosts = *known;
    else
        hosts = operation.pluginAppsIn(candidates).value_or(Records{});

    // The next tick's plug-in lists, found in the background on copies.
    Records copies;
    // Each record is copied, so the background work never touches the records the screen uses.
    // Null records are left out.
    copies.reserve(candidates.size());
    for (const auto& r : candidates)
        if (r) copies.push_back(std::make_shared<QZModelAppCommonInfo>(*r));
    dispatch::Queue::global().async([copies = std::move(copies)] {
        auto& op = QZDatabaseOperation::sharedInstance();
        auto& dm = QZDataManager::shareInstance();
        dm.setLmPulginArray(std::make_shared<const Records>(op.pluginAppsIn(copies).value_or(Records{})));
        dm.setIos12InstalledArray(std::make_shared<const Value::Array>(op.pluginAppsInIsLocal(copies).value_or(Value::Array{})));
    });

    // Without a reported list, nothing from the group is added.
    const auto reported = QZGetAppChangesRequest::sharedInstance()->iOS11InstalledArray();
    const Records fromGroup = getTheNewMessageOfAppIniOS11With(reported ? *reported : Value::Array{}, candidates);
    // The installed list is the host plug-ins followed by the reported applications.
    installedArray_ = hosts;
    installedArray_.insert(installedArray_.end(), fromGroup.begin(), fromGroup.end());
    // Rebuilt every tick, so a finished download stops counting as being installed.
    installingArray_.clear();
    if (auto downloading = downloadingH5App()) QZDataManager::addObjectFromArray({downloading}, installingArray_);
    QZDataManager::addObjectFromArray(h5, installedArray_);
    manager.dealLocalInstalledArrayOutDeletedArray(installedArray_);
    dealAllDataIsLower();
}

// Records without a package name are left out. With duplicate packages, the last record wins.
std::map<std::string, QZHomeViewController::Record> QZHomeViewController::arrayToDictionary(const Records& records) {
    std::map<std::string, Record> map;
    for (const auto& r : records)
        if (!pkgOf(r).empty()) map[pkgOf(r)] = r;
    return map;
}

// The result follows the order of records. For example, entries naming "a" twice and records [a,
// b] give [a, a]. An entry whose pkgName is not a string is ignored.
QZHomeViewController::Records QZHomeViewController::getTheNewMessageOfAppIniOS11With(const Value::Array& entries,
                                                                                      const Records& records) {
    // How many entries name each package; a record is taken once per naming entry.
    std::map<std::string, int, std::less<>> named;
    for (const auto& e : entries) {
        const Value& name = e["pkgName"];
        if (name.isString()) ++named[*name.asString()];
    }
    Records found;
    for (const auto& r : records) {
        const std::string pkg = pkgOf(r);
        if (pkg.empty()) continue;
        auto it = named.find(pkg);
        if (it != named.end()) found.insert(found.end(), static_cast<std::size_t>(it->second), r);
    }
    return found;
}

void QZHomeViewController::dealAllDataIsLower() {
    // After the first fill, later ticks merge into the existing list. Installing comes before
    // installed, so an installing record is added first. The first record of each package is then
    // kept.
    if (!allDataArray_.empty()) {
        operationTheArray(allDataArray_, installingArray_, installedArray_, bottomInstalledArray());
        // The no-data view is removed once the list held data before this tick.
        if (noDataView_) {
            noDataView_->removeFromSuperview();
            noDataView_.reset();
        }
        pickupTheSameElementInArray(allDataArray_);
    } else {
        // The first fill, and any tick that finds the list empty, copies installed and then
        // installing without removing duplicates.
        allDataArray_ = installedArray_;
        allDataArray_.insert(allDataArray_.end(), installingArray_.begin(), installingArray_.end());
    }
}

// Sets isInstalling on the shared record objects themselves, so every list holding them sees the
// change. The same list is returned.
QZHomeViewController::Records& QZHomeViewController::basicModelDataInstallingAndInstalledProcess(Records& records) {
    std::set<std::string> installing;
    for (const auto& r : installingArray_) installing.insert(pkgOf(r));
    for (auto it = records.rbegin(); it != records.rend(); ++it)
        if (*it) (*it)->isInstalling = installing.count(pkgOf(*it)) ? "YES" : "NO";
    return records;
}

QZHomeViewController::Records& QZHomeViewController::bottomBasicModelDataInstallingAndInstalledProcess(Records& records) {
    return basicModelDataInstallingAndInstalledProcess(records);
}

// Keeps the first record of each package. All records without a package name share one empty name,
// so only the first of them stays.
void QZHomeViewController::pickupTheSameElementInArray(Records& records) {
    std::set<std::string> seen;
    std::erase_if(records, [&](const Record& r) { return !seen.insert(pkgOf(r)).second; });
}


void QZHomeViewController::refreshHomeVC(const Value&) {
    const auto clicked = QZLocalPersistenceUtil::sharedInstance().userClickedAppListName();
    // With no stored table name, the candidate list is empty.
    appListArray_ = clicked && !clicked->empty() ? readTable(*clicked) : Records{};
    // This tick clears updateRecommend_, so a reload that follows a recommendation update always
    // rebuilds.
    refreshTimerMethond();
    if (!springBoardView_) return;
    springBoardView_->refreshSlideViewDataWith(installedArray_);
    // The recommendation and update lists are recomputed from the merged list before the slide
    // view's messages are set.
    appNewVersionRequest_->upDataForRecommandArray(allDataArray_);
    springBoardView_->refreshSlideViewMessageWith(appNewVersionRequest_->appUpdateArray(),
                                                   appNewVersionRequest_->appRecomandArray(), installedArray_);
}

void QZHomeViewController::appBecomeActive() {
    // Both activation and backgrounding clear the click guard.
    avoidTheClicks_ = false;
    if (refreshTimer_) refreshTimer_->becomeActive();
}

void QZHomeViewController::appEnterBackground() {
    avoidTheClicks_ = false;
    if (refreshTimer_) refreshTimer_->enterBackground();
}

void QZHomeViewController::wallPaperChanged() {
    // If the background view no longer exists, nothing is changed.
    if (auto wallpaper = backgroundView_.lock())
        wallpaper->setImage(QZImageTool::imageFormBundleImageName(QZWallpaperModel::seletedImgName()));
}

// The error_code overloads report failures instead of throwing. A file that is missing counts as
// not removed, so the flag is set only when both files existed and both were deleted.
void QZHomeViewController::removeNativeFile() {
    const auto documents = QZDatabaseOperation::getDocumentDirectory();
    bool all = true;
    for (const char* name : {"private_key.pem", "public_key.pem"}) {
        std::error_code ec;
        const auto path = documents / name;
        if (!std::filesystem::exists(path, ec)) {
            all = false;
            continue;
        }
        if (!std::filesystem::remove(path, ec)) {
            QZLOGF("logInfo:could not remove %s: %s", name, ec.message().c_str());
            all = false;
        }
    }
    if (all) QZLocalPersistenceUtil::sharedInstance().setIsPriDeleted(true);
}
