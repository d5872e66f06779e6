// The install-state refresh of the list screens below system 11: which of a
// screen's applications the system reports installed or being installed, with
// the installed H5 applications and the H5 download under way.

#include "common/DataManager/QZDataManager.h"

#include <algorithm>
#include <set>
#include <unordered_map>

#include "common/DataManager/QZH5Applications.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "model/app/QZPackageIndex.h"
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

// One side of the refresh, for each record R of `apps` in order: a package
// the system reports gets R in place of the list's first entry of it, or R
// appended. Entries of packages it does not report are left to the caller,
// which removes them all afterwards.
void follow(const QZDataManager::Records& apps, const std::set<std::string>& reported, QZDataManager::Records& list) {
    std::unordered_map<std::string, std::size_t> first;
    for (std::size_t i = 0; i < list.size(); ++i) first.try_emplace(pkgOf(list[i]), i);
    for (const auto& record : apps) {
        const std::string pkg = pkgOf(record);
        if (!reported.count(pkg)) continue;
        const auto [at, added] = first.try_emplace(pkg, list.size());
        if (added) list.push_back(record);
        else list[at->second] = record;
    }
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
    follow(apps, installingOS, installing);
    follow(apps, installedOS, installed);
    std::erase_if(installing, [&](const Record& r) { return !installingOS.count(pkgOf(r)); });
    std::erase_if(installed, [&](const Record& r) { return !installedOS.count(pkgOf(r)); });

    Records h5Installed;
    std::optional<QZPackageIndex> listed;  // made when the host lists anything
    for (const auto& entry : h5 == H5Apps::Included ? QZH5Applications::applicationList() : Value::Array{}) {
        const auto* dictionary = entry.asDict();
        if (!dictionary || dictionary->empty()) continue;
        const std::string id = entry["application"]["id"].stringValue();
        if (!listed) listed = QZPackageIndex::ofRecords(apps, QZPackageIndex::Keep::First, true);
        if (const auto at = listed->find(id)) h5Installed.push_back(apps[*at]);
    }
    if (auto downloading = QZDownloadH5FileHandle::sharedInstance()->appModel(); downloading && h5 == H5Apps::Included)
        addObjectFromArray(Records{downloading}, installing);
    addObjectFromArray(h5Installed, installed);

    std::set<std::string> busy;
    for (const auto& r : installing) busy.insert(pkgOf(r));
    std::erase_if(installed, [&](const Record& r) { return busy.count(pkgOf(r)) > 0; });
}
