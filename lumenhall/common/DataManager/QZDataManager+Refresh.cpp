// The install-state refresh of the list screens below system 11: which of a
// screen's applications the system reports installed or being installed, with
// the installed H5 applications and the H5 download under way.

#include "common/DataManager/QZDataManager.h"

#include <algorithm>
#include <set>

#include "common/DataManager/QZH5Applications.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "utility/downloadH5App/QZDownloadH5FileHandle.h"

using foundation::Value;

namespace {

std::string pkgOf(const QZDataManager::Record& record) {
    return record && record->pkgName ? *record->pkgName : std::string();
}

std::set<std::string> bundleIdsOf(const Value::Array& entries) {
    std::set<std::string> ids;
    for (const auto& entry : entries)
        if (const auto* id = entry["bundleID"].asString()) ids.insert(*id);
    return ids;
}

// One side of the refresh for record R: the system reports it (`reported`) or
// not; the list gets R in place of its first entry of that package, R
// appended, or that entry removed.
void follow(const QZDataManager::Record& record, bool reported, QZDataManager::Records& list) {
    const std::string pkg = pkgOf(record);
    auto found = std::find_if(list.begin(), list.end(), [&](const QZDataManager::Record& r) { return pkgOf(r) == pkg; });
    if (reported && found != list.end()) *found = record;
    else if (reported) list.push_back(record);
    else if (found != list.end()) list.erase(found);
}

}  // namespace

void QZDataManager::timerRefreshFunction(const Records& apps, Records& installed, Records& installing,
                                        H5Apps h5) {
    auto& operation = QZDatabaseOperation::sharedInstance();
    const auto installedOS = bundleIdsOf(operation.getAllInstalledAppsMessage());
    const auto installingOS = bundleIdsOf(operation.getInstallingApplicationMessage());

    if (apps.empty()) {
        installed.clear();
        installing.clear();
    } else {
        std::set<std::string> listed;
        for (const auto& r : apps) listed.insert(pkgOf(r));
        std::erase_if(installed, [&](const Record& r) { return !listed.count(pkgOf(r)); });
    }
    for (const auto& record : apps) {
        follow(record, installingOS.count(pkgOf(record)) > 0, installing);
        follow(record, installedOS.count(pkgOf(record)) > 0, installed);
    }
    std::erase_if(installing, [&](const Record& r) { return !installingOS.count(pkgOf(r)); });
    std::erase_if(installed, [&](const Record& r) { return !installedOS.count(pkgOf(r)); });

    Records h5Installed;
    for (const auto& entry : h5 == H5Apps::Included ? QZH5Applications::applicationList() : Value::Array{}) {
        const auto* dictionary = entry.asDict();
        if (!dictionary || dictionary->empty()) continue;
        const std::string id = entry["application"]["id"].stringValue();
        auto found = std::find_if(apps.begin(), apps.end(), [&](const Record& r) { return pkgOf(r) == id; });
        if (found != apps.end()) h5Installed.push_back(*found);
    }
    if (auto downloading = QZDownloadH5FileHandle::sharedInstance()->appModel(); downloading && h5 == H5Apps::Included)
        addObjectFromArray(Records{downloading}, installing);
    addObjectFromArray(h5Installed, installed);

    std::set<std::string> busy;
    for (const auto& r : installing) busy.insert(pkgOf(r));
    std::erase_if(installed, [&](const Record& r) { return busy.count(pkgOf(r)) > 0; });
}
