// The per-user application tables behind the data manager's lists.

#include "common/DataManager/QZDataManager.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/DataManager/QZH5Applications.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "library/Rowbase/Rowbase.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "model/app/QZPackageIndex.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"

using foundation::Value;

namespace {

using Record = QZDataManager::Record;
using Records = QZDataManager::Records;

// The one filter for all package-scoped lookups, deletes and updates. It binds a single value, the
// package name.
constexpr const char* kByPackage = "WHERE pkgName = ?";

// A table name of the settings store; nothing when absent or empty.
std::optional<std::string> usable(std::optional<std::string> name) {
    // Every table helper below turns an absent table into a no-op or an empty result, so an unset
    // or empty name never reaches the database.
    if (!name || name->empty()) return std::nullopt;
    return name;
}

// The four table names come from the settings store and are read again on each call, so a change
// of user is picked up.
std::optional<std::string> installedTable() { return usable(QZLocalPersistenceUtil::sharedInstance().clientUserFileName()); }
std::optional<std::string> listTable() { return usable(QZLocalPersistenceUtil::sharedInstance().userAppListName()); }
std::optional<std::string> clickedTable() { return usable(QZLocalPersistenceUtil::sharedInstance().userClickedAppListName()); }
std::optional<std::string> offShelfTable() { return usable(QZLocalPersistenceUtil::sharedInstance().deleteAppsName()); }

// Null and nameless records share the empty package, so they group and match together wherever
// this is the key.
std::string pkgOf(const Record& record) { return record && record->pkgName ? *record->pkgName : std::string(); }

// Rows that do not convert to application records are dropped.
Records rowsOf(Rowbase& db, const std::optional<std::string>& table) {
    Records rows;
    if (!table) return rows;
    for (const auto& row : db.vt_lookupTable(*table, QZModelAppCommonInfo::reflection()))
        if (auto info = std::dynamic_pointer_cast<QZModelAppCommonInfo>(row)) rows.push_back(std::move(info));
    return rows;
}

Records rowsOfPackage(Rowbase& db, const std::optional<std::string>& table, const std::string& pkg) {
    Records rows;
    if (!table) return rows;
    for (const auto& row : db.vt_lookupTable(*table, QZModelAppCommonInfo::reflection(), kByPackage, {Value(pkg)}))
        if (auto info = std::dynamic_pointer_cast<QZModelAppCommonInfo>(row)) rows.push_back(std::move(info));
    return rows;
}

// Removes every row of the package, however many there are.
void deletePackage(Rowbase& db, const std::optional<std::string>& table, const std::string& pkg) {
    if (table) db.vt_deleteTable(*table, kByPackage, {Value(pkg)});
}

void insertRecord(Rowbase& db, const std::optional<std::string>& table, const Record& record) {
    if (table && record) db.vt_insertTable(*table, *record);
}

// Updates every row of the record's own package, which it looks up by name.
void updateRecord(Rowbase& db, const std::optional<std::string>& table, const Record& record) {
    if (table && record) db.vt_updateTable(*table, *record, kByPackage, {Value(pkgOf(record))});
}

bool nonEmpty(const std::optional<std::string>& text) { return text && !text->empty(); }
// Complete means both the name and the icon id are present and non-empty.
bool isComplete(const QZModelAppCommonInfo& record) { return nonEmpty(record.appName) && nonEmpty(record.iconFid); }

bool hasPackage(const Records& list, const std::string& pkg) {
    return std::any_of(list.begin(), list.end(), [&](const Record& r) { return pkgOf(r) == pkg; });
}

// Compares optional fields, so two absent values count as equal. `sameInstall` also requires the
// same version code.
bool sameRelease(const QZModelAppCommonInfo& a, const QZModelAppCommonInfo& b) {
    return a.versionName == b.versionName && a.engineVersion == b.engineVersion && a.urlScheme == b.urlScheme;
}

bool sameInstall(const QZModelAppCommonInfo& a, const QZModelAppCommonInfo& b) {
    return sameRelease(a, b) && a.versionCode == b.versionCode;
}

// An absent or empty scheme counts as not opening, and the system is not asked.
bool schemeOpens(const std::optional<std::string>& scheme) {
    return nonEmpty(scheme) && ui::Application::shared().canOpenURL(*scheme + "://");
}

// The first complete record of the package in the lists, in the order given.
Record completeCopy(const std::string& pkg, std::initializer_list<const Records*> lists) {
    // The order of `lists` is the order of preference.
    for (const Records* list : lists)
        for (const auto& candidate : *list)
            if (pkgOf(candidate) == pkg && isComplete(*candidate)) return candidate;
    return nullptr;
}

}  // namespace

// All reads happen inside one transaction, and the in-memory lists are replaced only after every
// read is done. The off-shelf table is created first, so it can be read even on first use. The
// clicked rows come through `dealAppclickedArray`, which removes repeats before reading.
void QZDataManager::dataFromDatabase() {
    auto db = Rowbase::shareDatabase();
    if (!db) return;
    db->vt_inTransaction([&](bool&) {
        const auto offShelf = offShelfTable();
        if (offShelf && !db->vt_isExistTable(*offShelf))
            db->vt_createTable(*offShelf, QZModelAppCommonInfo::reflection());
        auto clicked = dealAppclickedArray();
        auto installed = rowsOf(*db, installedTable());
        auto deleted = rowsOf(*db, offShelf);
        auto list = rowsOf(*db, listTable());
        appClickedStoreArray_.assign(clicked.begin(), clicked.end());
        appListInstalledArray_.assign(installed.begin(), installed.end());
        appDeleteArray_.assign(deleted.begin(), deleted.end());
        appListArray_.assign(list.begin(), list.end());
    });
}

// Gives no rows without a database or a clicked table.
QZDataManager::Records QZDataManager::dealAppclickedArray() {
    auto db = Rowbase::shareDatabase();
    const auto table = clickedTable();
    if (!db || !table) return {};
    Records rows;
    db->vt_inTransaction([&](bool&) {
        // A repeat (same package and application id as an earlier row) goes by
        // its key: the rows that stay are not written again, so no column
        // gains a value it did not hold.
        const auto keys = db->vt_lookupTable(*table, {{"pkid", Value("INTEGER")}, {"pkgName", Value("TEXT")},
                                                      {"appId", Value("INTEGER")}});
        // The first row of each package and application id pair is kept. For rows (a,1), (a,1),
        // (a,2), only the second is deleted.
        std::vector<std::pair<std::string, std::int64_t>> kept;
        for (const auto& key : keys) {
            const std::pair<std::string, std::int64_t> identity{key["pkgName"].stringValue(), key["appId"].intValue()};
            if (std::find(kept.begin(), kept.end(), identity) == kept.end()) {
                kept.push_back(identity);
                continue;
            }
            QZLOGF("logInfo:clicked table: repeat of %s removed", identity.first.c_str());
            db->vt_deleteTable(*table, "WHERE pkid = ?", {key["pkid"]});
        }
        rows = rowsOf(*db, table);
    });
    return rows;
}

// Reloads only the installed and off-shelf lists. The clicked and server lists keep their
// contents.
void QZDataManager::refreshLocalDataFromDatabase() {
    auto db = Rowbase::shareDatabase();
    if (!db) return;
    appListInstalledArray_ = rowsOf(*db, installedTable());
    appDeleteArray_ = rowsOf(*db, offShelfTable());
}

// Deletions are written before installs, so a package that is in both pending lists ends up
// installed and off the off-shelf table. The lists are then reloaded inside the same transaction.
// The notification is posted even when no database is open.
void QZDataManager::syncDatabaseForInstalledArrayAndDeletedArray() {
    if (auto db = Rowbase::shareDatabase()) {
        db->vt_inTransaction([&](bool&) {
            Records none;
            // The entries are taken by reference. Any incomplete record that gets filled in is
            // replaced in the manager's own pending list.
            dealAppStatusDeletedInDataBase(*db, appStatusDeletedArray_ ? *appStatusDeletedArray_ : none);
            dealAppStatusNomalInDataBase(*db);
            dealUserClickedAppInDataBase(*db);
            refreshLocalDataFromDatabase();
        });
    }
    foundation::NotificationCenter::defaultCenter().post("refreshVCAfterUpdateDatabase");
}

// For each deleted package, every installed row is removed. The record is then written to the
// off-shelf table only if it is complete, after borrowing from the lists, or if all three lists
// are empty. When one off-shelf row already exists and this record is not kept, that row is
// removed only if it is itself incomplete.
void QZDataManager::dealAppStatusDeletedInDataBase(Rowbase& db, Records& list) {
    const auto installed = installedTable();
    const auto offShelf = offShelfTable();
    for (auto& entry : list) {
        if (!entry) continue;
        const std::string pkg = pkgOf(entry);
        // An incomplete record borrows name and icon from a complete one of the lists.
        if (!isComplete(*entry)) {
            if (auto source = completeCopy(pkg, {&appClickedStoreArray_, &appListArray_, &appListInstalledArray_})) {
                // The copy takes name and icon from the complete record but keeps this entry's
                // version code, version name and sort.
                auto copy = std::make_shared<QZModelAppCommonInfo>(*source);
                copy->versionCode = entry->versionCode;
                copy->versionName = entry->versionName;
                copy->appSort = entry->appSort;
                entry = copy;
            }
        }
        const bool listsEmpty = appClickedStoreArray_.empty() && appListArray_.empty() && appListInstalledArray_.empty();
        const bool keep = isComplete(*entry) || listsEmpty;

        const auto installedRows = rowsOfPackage(db, installed, pkg);
        if (installedRows.size() == 1) {
            QZLOGF("logInfo:从本地已安装的列表中删掉app信息 %s", pkg.c_str());
            deletePackage(db, installed, pkg);
        } else if (installedRows.size() > 1) {
            QZLOGF("logInfo:从本地已安装的列表中删掉app信息,数据库出现错误的情况 = %lu",
                   static_cast<unsigned long>(installedRows.size()));
            deletePackage(db, installed, pkg);
        } else {
            QZLOGF("logInfo:从本地已安装的列表中删掉app信息, 已安装数据库中没有该应用的数据 %s", pkg.c_str());
        }

        const auto offShelfRows = rowsOfPackage(db, offShelf, pkg);
        if (offShelfRows.size() == 1) {
            if (keep) {
                QZLOGF("logInfo:把数据更新到已删除列表中0 %s", pkg.c_str());
                updateRecord(db, offShelf, entry);
            } else if (!isComplete(*offShelfRows.front())) {
                deletePackage(db, offShelf, pkg);
            }
        } else if (offShelfRows.size() > 1) {
            QZLOGF("logInfo:把数据更新到已删除列表中,数据库出现错误的情况 = %d", static_cast<int>(offShelfRows.size()));
            deletePackage(db, offShelf, pkg);
            // A record without name and icon is never written there.
            if (keep) insertRecord(db, offShelf, entry);
        } else {
            QZLOGF("logInfo:把数据更新到已删除列表中1 %s", pkg.c_str());
            if (keep) insertRecord(db, offShelf, entry);
        }
    }

    // Pruning runs only when the in-memory off-shelf count differs from this batch's count and the
    // table exists. A row survives only if every non-empty detection list names its package. With
    // both lists empty, all rows are dropped. H5 rows are never deleted, even when dropped.
    if (appDeleteArray_.size() == list.size() || !offShelf) return;
    Records rows = rowsOf(db, offShelf);
    Records drop;
    const auto lmapps = lmappArray();
    const auto plugins = lmPulginArray();
    const bool noApps = !lmapps || lmapps->empty();
    const bool noPlugins = !plugins || plugins->empty();
    auto moveWhere = [&](auto&& leaves) {
        // The stable partition keeps the surviving rows in order and moves the leaving ones to
        // `drop`. For example, with detection names {a} and plugins {b}, row b leaves on the first
        // pass and row a on the second.
        auto split = std::stable_partition(rows.begin(), rows.end(), [&](const Record& r) { return !leaves(r); });
        drop.insert(drop.end(), split, rows.end());
        rows.erase(split, rows.end());
    };
    if (noApps && noPlugins) {
        drop = std::move(rows);
        rows.clear();
    } else {
        if (!noApps)
            moveWhere([&](const Record& r) {
                return std::none_of(lmapps->begin(), lmapps->end(),
                                    [&](const auto& app) { return app && app->bundleIdentifier == pkgOf(r); });
            });
        if (!noPlugins) moveWhere([&](const Record& r) { return !hasPackage(*plugins, pkgOf(r)); });
    }
    for (const auto& row : drop)
        if (!row->isH5App()) deletePackage(db, offShelf, pkgOf(row));
    appDeleteArray_ = rowsOf(db, offShelf);
}

// For each record, all installed rows of the package become this one record, by update, replace or
// insert, and all its off-shelf rows are removed.
void QZDataManager::dealAppStatusNomalInDataBase(Rowbase& db) {
    if (!appStatusNormalArray_) return;
    const auto installed = installedTable();
    const auto offShelf = offShelfTable();
    for (const auto& record : *appStatusNormalArray_) {
        if (!record) continue;
        const std::string pkg = pkgOf(record);
        const auto installedRows = rowsOfPackage(db, installed, pkg);
        if (installedRows.size() == 1) {
            QZLOGF("logInfo:把数据更新到本地已安装的列表中 %s", pkg.c_str());
            updateRecord(db, installed, record);
        } else if (installedRows.size() > 1) {
            QZLOGF("logInfo:出错了，， 把数据更新到本地已安装的列表中 %s", pkg.c_str());
            deletePackage(db, installed, pkg);
            insertRecord(db, installed, record);
        } else {
            QZLOGF("logInfo:把数据更新到本地已安装的列表中1  %s", pkg.c_str());
            insertRecord(db, installed, record);
        }

        const auto offShelfRows = rowsOfPackage(db, offShelf, pkg);
        if (offShelfRows.size() == 1) {
            QZLOGF("logInfo:把数据从已下架的列表中除去 = %s", pkg.c_str());
            deletePackage(db, offShelf, pkg);
        } else if (offShelfRows.size() > 1) {
            QZLOGF("logInfo:把数据从已下架的列表中除去, 数据库出现错误的情况 = %d", static_cast<int>(offShelfRows.size()));
            deletePackage(db, offShelf, pkg);
        } else {
            QZLOGF("logInfo:把数据从已下架的列表中除去1 = %s", pkg.c_str());
        }
    }
}

// In the in-memory list, entries of the package with another release are erased until one with the
// same release is found, and that package is then left alone. The table is changed only when no
// such entry was found.
void QZDataManager::dealUserClickedAppInDataBase(Rowbase& db) {
    if (!appStatusNormalArray_) return;
    const auto clicked = clickedTable();
    for (const auto& record : *appStatusNormalArray_) {
        if (!record) continue;
        const std::string pkg = pkgOf(record);
        bool equal = false;
        for (auto it = appClickedStoreArray_.begin(); it != appClickedStoreArray_.end();) {
            if (pkgOf(*it) != pkg) {
                ++it;
                continue;
            }
            if (sameRelease(**it, *record)) {
                equal = true;
                break;
            }
            it = appClickedStoreArray_.erase(it);
        }
        if (equal) continue;
        // One row per package: the table decides, not the list, which is only
        // loaded with the home screen and not given the rows written here; a
        // row of this release already there (an earlier reply's) stays as it is.
        const auto rows = rowsOfPackage(db, clicked, pkg);
        if (rows.size() == 1 && sameRelease(*rows.front(), *record)) continue;
        if (!rows.empty()) deletePackage(db, clicked, pkg);
        insertRecord(db, clicked, record);
    }
}

// The positions are looked up once and extended as records are appended. The pointer into the
// installed list is taken just before the call, which appends only when that pointer is null, so
// it never points into a moved buffer. Afterwards, installed entries whose package is not in
// `list` are removed from both the list and the table.
void QZDataManager::refreshInstalledArray(const Records& list, Rowbase& db) {
    // Where each package stands in the installed and the clicked list, kept as they grow.
    std::unordered_map<std::string, std::size_t> installedAt;
    for (std::size_t i = 0; i < appListInstalledArray_.size(); ++i)
        installedAt.try_emplace(pkgOf(appListInstalledArray_[i]), i);
    std::unordered_map<std::string, std::vector<std::size_t>> clickedAt;
    for (std::size_t i = 0; i < appClickedStoreArray_.size(); ++i)
        clickedAt[pkgOf(appClickedStoreArray_[i])].push_back(i);
    for (const auto& record : list) {
        if (!record) continue;
        const std::string pkg = pkgOf(record);
        const auto installed = installedAt.find(pkg);
        Record* found = installed == installedAt.end() ? nullptr : &appListInstalledArray_[installed->second];
        if (refreshInstalledModelAt(record, db, found))
            installedAt.emplace(pkg, appListInstalledArray_.size() - 1);
        const auto clicked = clickedAt.find(pkg);
        if (refreshClickedModelAmong(record, db, clicked == clickedAt.end() ? nullptr : &clicked->second))
            clickedAt[pkg].push_back(appClickedStoreArray_.size() - 1);
    }
    const auto installed = installedTable();
    const auto listed = QZPackageIndex::ofRecords(list, QZPackageIndex::Keep::First, true);
    for (auto it = appListInstalledArray_.begin(); it != appListInstalledArray_.end();) {
        if (listed.contains(pkgOf(*it))) {
            ++it;
            continue;
        }
        deletePackage(db, installed, pkgOf(*it));
        it = appListInstalledArray_.erase(it);
    }
}

void QZDataManager::refreshInstalledModel(const Record& record, Rowbase& db) {
    if (!record) return;
    const std::string pkg = pkgOf(record);
    auto found = std::find_if(appListInstalledArray_.begin(), appListInstalledArray_.end(),
                              [&](const Record& r) { return pkgOf(r) == pkg; });
    (void)refreshInstalledModelAt(record, db, found == appListInstalledArray_.end() ? nullptr : &*found);
}

// Returns true only when it appended. The first branch inserts into both the table and the list. A
// record with a different install replaces the stored one only when the stored scheme no longer
// opens and the new one does. When neither scheme opens, nothing changes.
bool QZDataManager::refreshInstalledModelAt(const Record& record, Rowbase& db, Record* found) {
    const auto installed = installedTable();
    if (!found) {
        insertRecord(db, installed, record);
        appListInstalledArray_.push_back(record);
        return true;
    }
    if (sameInstall(**found, *record)) return false;
    // The installed copy still answers to its old record while its scheme opens.
    if (schemeOpens((*found)->urlScheme)) return false;
    if (schemeOpens(record->urlScheme)) {
        deletePackage(db, installed, pkgOf(record));
        insertRecord(db, installed, record);
        *found = record;
    }
    return false;
}

void QZDataManager::refreshClickedModel(const Record& record, Rowbase& db) {
    if (!record) return;
    const std::string pkg = pkgOf(record);
    std::vector<std::size_t> entries;
    for (std::size_t i = 0; i < appClickedStoreArray_.size(); ++i)
        if (pkgOf(appClickedStoreArray_[i]) == pkg) entries.push_back(i);
    (void)refreshClickedModelAmong(record, db, &entries);
}

// A null `entries` means no entries of the package. The record is inserted whenever no entry has
// the same install, and older rows of the package stay in the table.
bool QZDataManager::refreshClickedModelAmong(const Record& record, Rowbase& db,
                                             const std::vector<std::size_t>* entries) {
    if (entries)
        for (const auto i : *entries)
            if (sameInstall(*appClickedStoreArray_[i], *record)) return false;
    insertRecord(db, clickedTable(), record);
    appClickedStoreArray_.push_back(record);
    return true;
}

// Each record rescans the clicked list, so records appended earlier in the call count as present
// for the later ones.
void QZDataManager::refreshClickedArray(const Records& list, Rowbase& db) {
    for (const auto& record : list) refreshClickedModel(record, db);
}

// The clicked list is reloaded whenever its table has rows, the server list only when it is empty
// in memory. The result is the server list plus the clicked entries of packages it lacks, with
// off-shelf packages then removed. For example, server {a, b}, clicked {b, c, c} and off-shelf {c}
// give {a, b}.
QZDataManager::Records QZDataManager::updateAppClickedArr() {
    if (auto db = Rowbase::shareDatabase()) {
        if (auto clicked = rowsOf(*db, clickedTable()); !clicked.empty()) setAppClickedStoreArray(std::move(clicked));
        if (appListArray_.empty())
            if (auto list = rowsOf(*db, listTable()); !list.empty()) setAppListArray(std::move(list));
    }
    Records result;
    if (!appListArray_.empty() && !appClickedStoreArray_.empty()) {
        result = appListArray_;
        const auto listed = QZPackageIndex::ofRecords(appListArray_, QZPackageIndex::Keep::First, true);
        for (const auto& entry : appClickedStoreArray_)
            if (!listed.contains(pkgOf(entry))) result.push_back(entry);
    } else if (!appClickedStoreArray_.empty()) {
        result = appClickedStoreArray_;
    } else {
        result = appListArray_;
    }
    const auto offShelf = QZPackageIndex::ofRecords(appDeleteArray_, QZPackageIndex::Keep::First, true);
    std::erase_if(result, [&](const Record& r) { return offShelf.contains(pkgOf(r)); });
    return result;
}

// Outside 11 the result is the installed list minus the off-shelf packages. On 11 a record stays
// if its H5 version is known. Otherwise it needs a backed-up scheme, and then either its own
// scheme or that backup must open.
QZDataManager::Records QZDataManager::homevcInstalledArrayFromLocalDatabase() {
    Records result = appListInstalledArray_;
    std::erase_if(result, [&](const Record& r) { return hasPackage(appDeleteArray_, pkgOf(r)); });
    const float version = QZDatabaseOperation::systemVersionFloat();
    if (version < 11.0f || version >= 12.0f) return result;
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    std::erase_if(result, [&](const Record& r) {
        const std::string pkg = pkgOf(r);
        if (QZH5Applications::installedVersion(pkg)) return false;
        const auto kept = store.getSchemeFromeGroupAppInfoBackupWithPkgName(Value(pkg));
        if (!nonEmpty(kept)) return true;
        return !schemeOpens(r ? r->urlScheme : std::nullopt) && !schemeOpens(kept);
    });
    return result;
}

// Each list is replaced only when its table has rows. The off-shelf list is not touched, and no
// transaction is used.
void QZDataManager::test() {
    auto db = Rowbase::shareDatabase();
    if (!db) return;
    if (auto clicked = rowsOf(*db, clickedTable()); !clicked.empty())
        appClickedStoreArray_.assign(clicked.begin(), clicked.end());
    if (auto installed = rowsOf(*db, installedTable()); !installed.empty())
        appListInstalledArray_.assign(installed.begin(), installed.end());
    if (auto list = rowsOf(*db, listTable()); !list.empty()) appListArray_.assign(list.begin(), list.end());
}
