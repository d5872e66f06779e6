/*
 * Gives the managed application record its reflection table, so each field maps to a JSON key and
 * a table column of the same name. It also fills a record from an installed application and
 * filters records by install state. It creates and reads the current user's application tables and
 * builds records from a reply's list. tableCreate stores the per-user table names in the settings
 * store. checkTheDeleteArray reads the user table name back from that store, so its table check
 * only runs once tableCreate has named the table.
 */
#include "model/app/QZModelAppCommonInfo.h"

#include <algorithm>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "library/Rowbase/Rowbase.h"
#include "model/reflection/ModelRegistry.h"
#include "platform/foundation/Regex.h"
#include "platform/ui/Application.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"

using Info = QZModelAppCommonInfo;

// Built once, on first use. This property list, `fields()` and the header's members must change
// together. If they drift apart, `sameFields` and the stored columns stop describing the same
// record.
const ModelClass& QZModelAppCommonInfo::reflection() {
    static const ModelClass cls = ModelClass::make<Info>("QZModelAppCommonInfo", nullptr, {
        modelProperty("policyTime", &Info::policyTime),
        modelProperty("appProperty", &Info::appProperty),
        modelProperty("appEnName", &Info::appEnName),
        modelProperty("isInstall", &Info::isInstall),
        modelProperty("platform", &Info::platform),
        modelProperty("global", &Info::global),
        modelProperty("md5", &Info::md5),
        modelProperty("versionName", &Info::versionName),
        modelProperty("abstract", &Info::abstract),
        modelProperty("appCategoryName", &Info::appCategoryName),
        modelProperty("appDesc", &Info::appDesc),
        modelProperty("appGuard", &Info::appGuard),
        modelProperty("iconFid", &Info::iconFid),
        modelProperty("appId", &Info::appId),
        modelProperty("appName", &Info::appName),
        modelProperty("appRebUrl", &Info::appRebUrl),
        modelProperty("appSize", &Info::appSize),
        modelProperty("appSort", &Info::appSort),
        modelProperty("appFid", &Info::appFid),
        modelProperty("minVersion", &Info::minVersion),
        modelProperty("modifiedTime", &Info::modifiedTime),
        modelProperty("pkgName", &Info::pkgName),
        modelProperty("publisher", &Info::publisher),
        modelProperty("timestamp", &Info::timestamp),
        modelProperty("urlScheme", &Info::urlScheme),
        modelProperty("versionCode", &Info::versionCode),
        modelProperty("appPolicyConfig", &Info::appPolicyConfig),
        modelProperty("count", &Info::count),
        modelProperty("appStatus", &Info::appStatus),
        modelProperty("engineVersion", &Info::engineVersion),
        modelProperty("isInstalling", &Info::isInstalling),
        modelProperty("pageNum", &Info::pageNum),
        modelProperty("isRecommend", &Info::isRecommend),
        modelProperty("downloadCount", &Info::downloadCount),
        modelProperty("appPropertyTime", &Info::appPropertyTime),
        modelProperty("publishDate", &Info::publishDate),
    });
    return cls;
}
LUMENHALL_REGISTER_MODEL(QZModelAppCommonInfo);

// Compares all fields as tuples of optionals: two empty fields are equal, while an empty field and
// a set field differ.
bool QZModelAppCommonInfo::sameFields(const QZModelAppCommonInfo& other) const { return fields() == other.fields(); }

namespace {

// Empty pieces are kept, and text without the separator gives a single piece, so the result is
// never empty. For example, "1.2#qze3" gives {"1.2","3"} and "" gives {""}. The separator must not
// be empty: an empty one never advances `start`.
std::vector<std::string> splitAll(const std::string& text, const std::string& separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + separator.size())
        pieces.push_back(text.substr(start, at - start));
    pieces.push_back(text.substr(start));
    return pieces;
}

}  // namespace

void QZModelAppCommonInfo::updateWithProxy(const sys::ApplicationProxy& proxy) {
    isInstall = "YES";
    // A missing version string is split as "" and gives one piece. The version fields are then
    // cleared and `appSort` becomes "NO".
    const auto pieces = splitAll(proxy.shortVersionString.value_or(""), "#qze");
    if (proxy.shortVersionString) {
        versionName = pieces.front();
        versionCode = pieces.front();
    } else {
        versionName.reset();
        versionCode.reset();
    }
    // For "1.0#qze2#qze3" there are three pieces: versionName is "1.0", appSort is "YES" and
    // engineVersion is the last piece, "3".
    if (pieces.size() < 2) {
        appSort = "NO";
        engineVersion.reset();
    } else {
        appSort = "YES";
        engineVersion = pieces.back();
    }
    minVersion = proxy.minimumSystemVersion;
    pkgName = proxy.applicationIdentifier;

    // Compiled once. It accepts "tavrix" followed by exactly three digits, such as "tavrix042",
    // and rejects "tavrix42" and "tavrix0421".
    static const foundation::Regex sandboxScheme("^(tavrix)\\d{3}$");
    std::vector<std::string> matches;
    if (const auto* types = proxy.infoDictionary["CFBundleURLTypes"].asArray()) {
        for (const auto& type : *types) {
            const auto* schemes = type["CFBundleURLSchemes"].asArray();
            if (!schemes) continue;
            for (const auto& scheme : *schemes) {
                const auto* text = scheme.asString();
                if (text && sandboxScheme.matches(*text)) matches.push_back(*text);
            }
        }
    }
    // Only a single match sets `urlScheme`. With no match or several matches it keeps its earlier
    // value; several matches are only logged.
    if (matches.size() == 1) {
        urlScheme = matches.front();
    } else if (matches.size() > 1) {
        std::string list;
        for (const auto& m : matches) list += (list.empty() ? "" : ", ") + m;
        QZLOGF("more than one sandbox URL scheme: (%s)", list.c_str());
    }
}

// Null entries are dropped and the surviving records keep their order. A missing package name is
// checked as "", and a missing `urlScheme` tests the URL "://".
std::vector<std::shared_ptr<QZModelAppCommonInfo>> QZModelAppCommonInfo::checkTheDeleteArray(
    const std::vector<std::shared_ptr<QZModelAppCommonInfo>>& records) {
    std::vector<std::shared_ptr<QZModelAppCommonInfo>> result;
    const auto table = QZLocalPersistenceUtil::sharedInstance().clientUserFileName();
    auto database = Rowbase::shareDatabase();
    auto& operation = QZDatabaseOperation::sharedInstance();
    for (const auto& record : records) {
        if (!record) continue;
        const std::string pkg = record->pkgName.value_or("");
        bool drop = !operation.isAppIsInstalledBothInIOS11AndLowerWith(pkg);
        // An uninstalled record survives only when the user table is named, the database is open,
        // a row holds its package, and its scheme URL opens. Without a table name or a database it
        // is dropped.
        if (drop && table && !table->empty() && database) {
            const auto rows = database->vt_lookupTable(*table, reflection(), "WHERE pkgName = ?", {foundation::Value(pkg)});
            if (!rows.empty() && ui::Application::shared().canOpenURL(record->urlScheme.value_or("") + "://")) drop = false;
        }
        if (!drop) result.push_back(record);
    }
    return result;
}

// Rows that are not application records are skipped by the cast, and no database gives an empty
// list.
std::vector<std::shared_ptr<QZModelAppCommonInfo>> QZModelAppCommonInfo::rowsOfTable(const std::string& table) {
    std::vector<std::shared_ptr<QZModelAppCommonInfo>> rows;
    auto db = Rowbase::shareDatabase();
    if (!db) return rows;
    for (const auto& row : db->vt_lookupTable(table, reflection()))
        if (auto record = std::dynamic_pointer_cast<QZModelAppCommonInfo>(row)) rows.push_back(std::move(record));
    return rows;
}

// With no client user id the suffix is empty, which gives the tables "user", "appList",
// "appListClicked" and "allUserDeleteApps".
void QZModelAppCommonInfo::tableCreate() {
    auto db = Rowbase::shareDatabase();
    if (!db) return;
    // This reads the unsuffixed "appList" table, not the user's, and only when level 2 logging is
    // enabled.
    if (LogHelper::shouldLog(2)) QZLOGF("last:%ld", static_cast<long>(db->lastInsertPrimaryKeyId("appList")));

    auto& store = QZLocalPersistenceUtil::sharedInstance();
    const std::string user = store.clientUserId().value_or("");
    const std::string userTable = "user" + user;
    const std::string appListTable = "appList" + user;
    const std::string clickedTable = "appListClicked" + user;
    const std::string deletedTable = "allUserDeleteApps" + user;
    // The names are stored before any table is created, so the store names the tables even when
    // creating one fails.
    store.setClientUserFileName(userTable);
    store.setUserAppListName(appListTable);
    store.setUserClickedAppListName(clickedTable);
    store.setDeleteAppsName(deletedTable);

    // A table that cannot be created stays missing; nothing is reported.
    for (const auto& table : {appListTable, userTable, clickedTable, deletedTable}) {
        if (!db->vt_isExistTable(table)) (void)db->vt_createTable(table, reflection());
    }
}

// A non-list that is not "nothing" is logged, while a plain absence returns quietly. Each element
// must be a dictionary that modelWithDictionary accepts, otherwise it is logged with its error and
// skipped.
std::vector<std::shared_ptr<QZModelAppCommonInfo>> QZModelAppCommonInfo::recordsOfList(const foundation::Value& list) {
    std::vector<std::shared_ptr<QZModelAppCommonInfo>> records;
    const auto* elements = list.asArray();
    if (!elements) {
        if (!list.isNothing()) QZLOG("logInfo:the application list is no list; no records read");
        return records;
    }
    for (const auto& element : *elements) {
        std::string error;
        auto record = element.isDictionary() ? modelWithDictionary<QZModelAppCommonInfo>(element, &error) : nullptr;
        if (!record) {
            QZLOGF("logInfo:application record skipped: %s", element.isDictionary() ? error.c_str() : "no dictionary");
            continue;
        }
        records.push_back(std::move(record));
    }
    return records;
}
