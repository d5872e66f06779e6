// The parameter lists of the change and new-version requests: which managed
// applications are installed, in which versions.

#include "common/DataManager/QZDataManager.h"

#include <algorithm>
#include <set>
#include <unordered_set>

#include "common/DataManager/QZH5Applications.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "library/Rowbase/Rowbase.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "model/app/QZPackageIndex.h"
#include "platform/ui/Application.h"
#include "utility/appGroup/QZAppGroupUtil.h"
#include "utility/getAppChanges/QZGetAppChangesRequest.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "veskit/QZSandboxSDK.h"

using foundation::Value;

namespace {

// This marker inside a reported version string separates the application version from the engine
// version.
constexpr std::string_view kEngineMark = "#qze";

// Callers treat a null result as no text and leave the parameter out.
const std::string* textOf(const Value& dictionary, std::string_view key) { return dictionary[key].asString(); }

void setText(Value::Dictionary& out, const char* key, const std::optional<std::string>& text) {
    if (text) out[key] = Value(*text);
}

// A missing record, or a record without a package, gives the empty name.
std::string pkgOf(const QZDataManager::Record& record) {
    return record && record->pkgName ? *record->pkgName : std::string();
}

// Scans the parameters already built, so native rows whose package is already listed can be
// skipped.
bool listsPackage(const Value::Array& params, const std::string& pkg) {
    return std::any_of(params.begin(), params.end(), [&](const Value& p) {
        const auto* name = textOf(p, "pkgName");
        return name && *name == pkg;
    });
}

// Entries without a text bundleID add nothing to the set.
std::set<std::string> bundleIds(const Value::Array& entries) {
    std::set<std::string> ids;
    for (const auto& entry : entries)
        if (const auto* id = textOf(entry, "bundleID")) ids.insert(*id);
    return ids;
}

void append(Value::Array& to, Value::Array from) {
    for (auto& item : from) to.push_back(std::move(item));
}

}  // namespace

// The detected applications, the native clicked rows they do not list, then
// the H5 applications.
Value::Array QZDataManager::detectedThenNatives(const Array& detected, Records natives) {
    // A native row is dropped when any detected entry carries its package as bundleID, including
    // an entry that the conversion below skips because it lacks the engine marker.
    const auto ids = bundleIds(detected);
    std::erase_if(natives, [&](const Record& r) { return ids.count(pkgOf(r)) > 0; });
    Array result = paraDicArrFromInstalledSandDicInfoArray(detected);
    append(result, paraDicArrFromInstalledNoneAppModelArray(natives));
    append(result, getTheDataOfH5InstalledApp());
    return result;
}

Value::Array QZDataManager::paraDicArrFromInstalledSandDicInfoArray(const Array& entries) {
    Array params;
    for (const auto& entry : entries) {
        const auto* version = textOf(entry, "version");
        if (!version) continue;
        // Entries without the marker are skipped. For example, "1.2.0#qze3.1" gives versionCode
        // and versionName "1.2.0" and engineVersion "3.1".
        const auto mark = version->find(kEngineMark);
        if (mark == std::string::npos) continue;
        Dictionary param;
        if (const auto* id = textOf(entry, "bundleID")) param["pkgName"] = Value(*id);
        param["versionCode"] = Value(version->substr(0, mark));
        param["versionName"] = Value(version->substr(0, mark));
        param["engineVersion"] = Value(version->substr(mark + kEngineMark.size()));
        // Every parameter list built in this file has timestamp 0.
        param["timestamp"] = Value(std::int64_t{0});
        params.emplace_back(std::move(param));
    }
    return params;
}

Value::Array QZDataManager::paraDicArrFromInstalledNoneAppModelArray(const Records& records) {
    Array params;
    for (const auto& record : records) {
        if (!record) continue;
        Dictionary param;
        setText(param, "pkgName", record->pkgName);
        setText(param, "versionCode", record->versionCode);
        setText(param, "versionName", record->versionName);
        param["timestamp"] = Value(std::int64_t{0});
        // A row without an engine version reports "0"; its other missing texts are left out.
        param["engineVersion"] = Value(record->engineVersion.value_or("0"));
        params.emplace_back(std::move(param));
    }
    return params;
}

Value::Array QZDataManager::paraDicArrFromInstalledAppStoredInSand() {
    Array params;
    for (const auto& info : QZAppGroupUtil::groupInfo()) {
        const auto* schemes = info["CFBundleURLSchemes"].asArray();
        const auto* first = schemes && !schemes->empty() ? (*schemes)[0].asString() : nullptr;
        // An entry is listed only when it has a first URL scheme and the system can open that
        // scheme followed by "://"; all other entries are skipped.
        if (!first || !ui::Application::shared().canOpenURL(*first + "://")) continue;
        const auto* id = textOf(info, "CFBundleIdentifier");
        QZLOGF("logInfo:test  %s", id ? id->c_str() : "(null)");
        Dictionary param;
        if (id) param["pkgName"] = Value(*id);
        if (const auto* version = textOf(info, "CFBundleShortVersionString")) {
            // The version is the text up to the first '#'. The engine version is the text after
            // the last "#qze", else after the last '#', else empty. Examples: "2.0#qze7" gives
            // "2.0" and "7"; "2.0#5" gives "2.0" and "5"; "2.0" gives "2.0" and "".
            const std::string plain = version->substr(0, version->find('#'));
            param["versionName"] = Value(plain);
            param["versionCode"] = Value(plain);
            std::string engine;
            if (auto mark = version->rfind(kEngineMark); mark != std::string::npos)
                engine = version->substr(mark + kEngineMark.size());
            else if (auto hash = version->rfind('#'); hash != std::string::npos)
                engine = version->substr(hash + 1);
            param["engineVersion"] = Value(engine);
        } else {
            // Without a version string, the engine version is the only version key set, and it is
            // empty.
            param["engineVersion"] = Value(std::string());
        }
        param["timestamp"] = Value(std::int64_t{0});
        params.emplace_back(std::move(param));
    }
    return params;
}

Value::Array QZDataManager::getTheDataOfH5InstalledApp() {
    Array params;
    for (const auto& entry : QZH5Applications::applicationList()) {
        if (!entry.isDictionary()) continue;
        // Each entry's data sit under "application", and its id becomes pkgName; H5 parameters
        // carry no engineVersion.
        const Value& app = entry["application"];
        Dictionary param;
        for (const char* key : {"versionCode", "versionName"})
            if (const auto* text = textOf(app, key)) param[key] = Value(*text);
        if (const auto* id = textOf(app, "id")) param["pkgName"] = Value(*id);
        param["timestamp"] = Value(std::int64_t{0});
        params.emplace_back(std::move(param));
    }
    return params;
}

std::optional<QZDataManager::Records> QZDataManager::noneSandboxApp() {
    const auto table = QZLocalPersistenceUtil::sharedInstance().userClickedAppListName();
    auto db = Rowbase::shareDatabase();
    // Returns nullopt when no table name is stored, the database is unavailable or the table does
    // not exist; callers treat that the same as an empty list.
    if (!table || table->empty() || !db || !db->vt_isExistTable(*table)) return std::nullopt;
    Records rows;
    // Only rows whose appSort is "0" are read, and rows that are not QZModelAppCommonInfo are
    // dropped.
    for (const auto& row : db->vt_lookupTable(*table, QZModelAppCommonInfo::reflection(), "WHERE appSort = ?", {Value("0")}))
        if (auto info = std::dynamic_pointer_cast<QZModelAppCommonInfo>(row)) rows.push_back(std::move(info));
    return rows;
}

Value::Array QZDataManager::handleGetChangeParaOld() {
    const float version = QZDatabaseOperation::systemVersionFloat();
    auto& operation = QZDatabaseOperation::sharedInstance();
    // On 11.x this builder returns an empty list; handleRefreshChangeOrNewVersionPara never calls
    // it for those versions.
    if (version >= 11.0f && version < 12.0f) return {};
    Records natives = noneSandboxApp().value_or(Records{});
    // Below 11, the detected list comes from getAllInstalledAppsMessage and goes through the same
    // merge as in handleGetChangePara.
    if (version < 12.0f) return detectedThenNatives(operation.getAllInstalledAppsMessage(), std::move(natives));

    Array group = paraDicArrFromInstalledAppStoredInSand();
    const Array hosts = operation.iOS12AllInstalledApplicationMethond();
    const auto hostIds = bundleIds(hosts);
    // From 12 on, shared-container applications that the host list already names are dropped, so
    // each package comes from only one of those two sources.
    std::erase_if(group, [&](const Value& p) {
        const auto* name = textOf(p, "pkgName");
        return name && hostIds.count(*name);
    });
    // The filtered shared-container list is also handed to the change request before the merge.
    QZGetAppChangesRequest::sharedInstance()->setIOS11InstalledArray(std::make_shared<const Array>(group));
    Array result = paraDicArrFromInstalledSandDicInfoArray(hosts);
    append(result, std::move(group));
    // Native rows are dropped when any earlier parameter already names their package, so they only
    // follow the host and shared-container entries.
    std::erase_if(natives, [&](const Record& r) { return listsPackage(result, pkgOf(r)); });
    append(result, paraDicArrFromInstalledNoneAppModelArray(natives));
    append(result, getTheDataOfH5InstalledApp());
    return result;
}

Value::Array QZDataManager::handleGetChangePara() {
    auto& operation = QZDatabaseOperation::sharedInstance();
    // Unlike handleGetChangeParaOld, this serves 11.x as well, and 12 and later use the host query
    // without the shared-container list.
    const Array detected = QZDatabaseOperation::systemVersionFloat() >= 11.0f
                               ? operation.iOS12AllInstalledApplicationMethond()
                               : operation.getAllInstalledAppsMessage();
    return detectedThenNatives(detected, noneSandboxApp().value_or(Records{}));
}

void QZDataManager::handleRefreshChangeOrNewVersionPara() {
    const float version = QZDatabaseOperation::systemVersionFloat();
    // Versions outside 11.x take the older builder; only 11.x builds its parameters from the
    // stored application lists.
    if (version < 11.0f || version >= 12.0f) {
        setAppDicArray(handleGetChangeParaOld());
        return;
    }
    auto& operation = QZDatabaseOperation::sharedInstance();
    // This is a copy of the stored lists, so the merge and the removal of repeated elements leave
    // the fields unchanged.
    Records list = appListArray_;
    list.insert(list.end(), appListInstalledArray_.begin(), appListInstalledArray_.end());
    QZDatabaseOperation::pickupTheSameElementInModelArray(list);
    // The plug-in list is read once and cached; later calls reuse the stored list.
    if (!lmappArray()) setLmappArray(std::make_shared<const QZTmApp::List>(operation.getPlugInAppList()));
    const auto lmapps = lmappArray();
    std::optional<QZTmApp::List> installed;
    if (lmapps) installed = *lmapps;
    const Records found = findInstalledAppInfoArray(operation.getInstlledArriOS11ForGetAppChange(list, installed));
    Array params;
    for (const auto& record : found) {
        if (!record) continue;
        Dictionary param;
        setText(param, "pkgName", record->pkgName);
        // versionName is written only together with versionCode, so a record without versionCode
        // has neither key.
        if (record->versionCode) {
            setText(param, "versionName", record->versionName);
            param["versionCode"] = Value(*record->versionCode);
        }
        param["engineVersion"] = Value(record->engineVersion.value_or("0"));
        param["timestamp"] = Value(std::int64_t{0});
        params.emplace_back(std::move(param));
    }
    append(params, getTheDataOfH5InstalledApp());
    setAppDicArray(std::move(params));
}

bool QZDataManager::judgeTheModel(const QZModelAppCommonInfo& model, const Records& array) {
    // A model without a package matches nothing.
    return model.pkgName && judgeTheModel(*model.pkgName, array);
}

bool QZDataManager::judgeTheModel(const std::string& pkgName, const Records& array) {
    return std::any_of(array.begin(), array.end(),
                       [&](const Record& r) { return r && r->pkgName && *r->pkgName == pkgName; });
}

QZDataManager::Records& QZDataManager::deleteNilFromArray(Records& records) {
    // Removes, in place, null records and records whose package is missing or empty.
    std::erase_if(records, [](const Record& r) { return !r || !r->pkgName || r->pkgName->empty(); });
    return records;
}

QZDataManager::Records& QZDataManager::deleteElementFromArrayBThatArrayADoesNotExist(const Records& a, Records& b,
                                                                                    bool clearPolicies) {
    const auto inA = QZPackageIndex::ofRecords(a);
    // The loop walks backward so that each erase leaves the indices still to be visited unchanged.
    for (auto i = b.size(); i-- > 0;) {
        const std::string pkg = b[i] && b[i]->pkgName ? *b[i]->pkgName : std::string();
        const bool listed = !pkg.empty() && inA.contains(pkg);
        if (listed) continue;
        // Records without a package are erased without a policy clear, because there is no name to
        // clear.
        if (clearPolicies && !pkg.empty()) veskit::QZSandboxSDK::clearPolicy(pkg);
        b.erase(b.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return b;
}

// The list argument is ignored; only the overtime flag is reset.
void QZDataManager::recordTheTimeOfLoginOffAppWith(const Array&) { QZLocalPersistenceUtil::sharedInstance().setIsOverTime(false); }

QZDataManager::Records& QZDataManager::addObjectFromArray(const Records& from, Records& base) {
    if (from.empty()) return base;
    // The packages of `base` as it grows (a record without one counts as the empty name).
    std::unordered_set<std::string> held;
    for (const auto& r : base) held.insert(pkgOf(r));
    // The loop walks `from` backward, so among records of one package the last one wins, and new
    // packages are appended in reverse order. For example, base [a] and from [b1, c, b2], where b1
    // and b2 share a package, give [a, b2, c]. At most one record without a package is added, and
    // none if base already has one.
    for (auto it = from.rbegin(); it != from.rend(); ++it)
        if (held.insert(pkgOf(*it)).second) base.push_back(*it);
    return base;
}
