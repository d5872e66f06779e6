// The status word of an application and the lookups over the lists.

#include "common/DataManager/QZDataManager.h"

#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/DataManager/QZH5Applications.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "model/app/QZPackageIndex.h"
#include "platform/ui/Application.h"
#include "utility/log/LogHelper.h"
#include "utility/version/QZVersionTool.h"

using foundation::Value;

namespace {

// The three version bands the status rules branch on. For example, 10.3 falls in Below11, 11.4 in
// Eleven, and 12.0 or any later version in TwelveOrLater.
enum class Band { Below11, Eleven, TwelveOrLater };

// Compares the version number the database reports against the band edges. 11.99 is still Eleven,
// and exactly 12.0 is TwelveOrLater.
Band systemBand() {
    const float version = QZDatabaseOperation::systemVersionFloat();
    if (version < 11.0f) return Band::Below11;
    if (version < 12.0f) return Band::Eleven;
    return Band::TwelveOrLater;
}

// A null record, or one without a package name, never matches, not even an empty `pkg`.
bool samePackage(const QZDataManager::Record& record, const std::string& pkg) {
    return record && record->pkgName && *record->pkgName == pkg;
}

// Linear scan that stops at the first record of the package.
bool hasPackage(const QZDataManager::Records& list, const std::string& pkg) {
    for (const auto& record : list)
        if (samePackage(record, pkg)) return true;
    return false;
}

// The text under `key`, or an empty one.
std::string_view textView(const Value::Dictionary& dictionary, const char* key) {
    // A missing key and a non-text value both give the empty view. The view points into
    // `dictionary`, so it is valid only while that dictionary lives unchanged.
    auto it = dictionary.find(key);
    const std::string* value = it == dictionary.end() ? nullptr : it->second.asString();
    return value ? std::string_view(*value) : std::string_view();
}

// Owning copy of the view, for values that must outlive the dictionary or be compared as strings.
std::string text(const Value::Dictionary& dictionary, const char* key) { return std::string(textView(dictionary, key)); }

// An absent value leaves the key as it was. An empty string is still written.
void setIfPresent(Value::Dictionary& dictionary, const char* key, const std::optional<std::string>& value) {
    if (value) dictionary[key] = Value(*value);
}

// The first entry of the list of local records with the package's "bundleID".
std::optional<Value::Dictionary> ios12Entry(const QZDataManager& manager, const std::string& pkg) {
    // Returns a copy, so the caller may keep it after the list is replaced. Entries that are not
    // dictionaries are skipped. An entry without a text "bundleID" reads as empty, so it matches
    // an empty `pkg`.
    auto list = manager.ios12InstalledArray();
    if (!list) return std::nullopt;
    for (const auto& entry : *list)
        if (const auto* dictionary = entry.asDict(); dictionary && text(*dictionary, "bundleID") == pkg)
            return *dictionary;
    return std::nullopt;
}

// An app whose identifier is absent never equals `pkg`. A null list or no match gives null.
std::shared_ptr<const QZTmApp> lmapp(const QZDataManager& manager, const std::string& pkg) {
    auto list = manager.lmappArray();
    if (!list) return nullptr;
    for (const auto& app : *list)
        if (app && app->bundleIdentifier == pkg) return app;
    return nullptr;
}

}  // namespace

// The installing words are set in order, so a package in both installing lists ends as installing,
// not processing. For an H5 application they stand unless an installed version is known, which
// turns the word into update or open. Other applications are judged by how many installed records
// carry the package: exactly one sends the local information to `appStatusFrom`. Zero gives
// install, and two or more are logged and also give install.
std::string QZDataManager::appStatusForApp(const QZModelAppCommonInfo& app) {
    const std::string pkg = app.pkgName.value_or("");
    std::string word = kStatusInstall;
    if (hasPackage(appTempInstallingArray(), pkg)) word = kStatusProcessing;
    if (hasPackage(appListInstallingArray(), pkg)) word = kStatusInstalling;
    auto& operation = QZDatabaseOperation::sharedInstance();
    if (app.isH5App()) {
        if (auto installed = QZH5Applications::installedVersion(pkg))
            word = operation.checkTheUpdate(app.versionName, installed, false) ? kStatusUpdate : kStatusOpen;
        return word;
    }
    std::size_t count = 0;
    for (const auto& record : appListInstalledArray())
        if (samePackage(record, pkg)) ++count;
    if (count == 1) {
        // No local information is passed on as an empty dictionary, which `appStatusFrom` reads as
        // having no version and no "app_sort".
        auto local = getLocalAppInfoWays(app);
        return appStatusFrom(app, local.value_or(Dictionary{}));
    }
    if (count >= 2) QZLOGF("error: %s is listed %zu times among the installed applications", pkg.c_str(), count);
    return kStatusInstall;
}

// Derives the versions both rules compare. `v` is the local version as stored and `vStandard` its
// standard form. `s` is the server version name, joined with the engine version when the record
// has one, otherwise the name alone. The server side counts as sandboxed when `appSort` parses to
// 1, the local side when its "app_sort" is "Y".
std::string QZDataManager::appStatusFrom(const QZModelAppCommonInfo& app, const Dictionary& local) {
    auto& operation = QZDatabaseOperation::sharedInstance();
    const std::string v = text(local, "version");
    const std::string vStandard = QZVersionTool::standVersionFromOtherVersionFormat(v);
    const std::string e = app.engineVersion.value_or("");
    const std::string name = app.versionName.value_or("");
    const std::string s = e.empty() ? name : QZVersionTool::standVersionFromVersion(name, e);
    const bool sandboxed = Value(app.appSort.value_or("")).intValue() == 1;
    const bool localSandboxed = text(local, "app_sort") == "Y";
    auto word = [](bool update) { return std::string(update ? kStatusUpdate : kStatusOpen); };

    switch (systemBand()) {
    // On 11 a sandboxed server record against a local copy that is not sandboxed, or the reverse,
    // gives install. Otherwise the two versions are compared, both joined with the record's engine
    // or, without one, with a fixed default engine. Update means the comparison found the server
    // side newer.
    case Band::Eleven:
        if (sandboxed) {
            if (!localSandboxed) return kStatusInstall;
            if (!e.empty()) return word(operation.checkTheUpdate(s, QZVersionTool::standVersionFromVersion(vStandard, e)));
            constexpr std::string_view kDefaultEngine = "1.0.0.666";
            return word(operation.checkTheUpdate(QZVersionTool::standVersionFromVersion(name, kDefaultEngine),
                                                 QZVersionTool::standVersionFromVersion(vStandard, kDefaultEngine)));
        }
        if (localSandboxed) return kStatusInstall;
        return word(operation.checkTheUpdate(app.versionName, vStandard, false));
    // On 12 or later an exact text match between `s` and a stored local version means open.
    // Otherwise both sides must agree on `isSafeAppFromVersion` before a newer server version
    // gives update. A mismatch, or no newer version, gives install.
    case Band::TwelveOrLater:
        if (local.count("version") && s == v) return kStatusOpen;
        if (QZVersionTool::isSafeAppFromVersion(s) == QZVersionTool::isSafeAppFromVersion(v))
            return operation.checkTheUpdate(s, v) ? kStatusUpdate : kStatusInstall;
        return kStatusInstall;
    // Below 11 the local version itself decides which side sandboxes. A sandboxed server record
    // needs a safe local version, and without an engine its version goes to the comparison as
    // nothing. A plain record needs a local version that is not safe.
    case Band::Below11:
        if (sandboxed) {
            if (!QZVersionTool::isSafeAppFromVersion(v)) return kStatusInstall;
            std::optional<std::string> t;
            if (!e.empty()) t = QZVersionTool::standVersionFromVersion(name, e);
            return word(operation.checkTheUpdate(t, QZVersionTool::standVersionFromVersion(v)));
        }
        if (QZVersionTool::isSafeAppFromVersion(v)) return kStatusInstall;
        return word(operation.checkTheUpdate(app.versionName, v, false));
    }
    // Reached only if the band is none of the three enumerators.
    return kStatusInstall;
}

// Looks for the local copy in a fixed order. Below 11 only the database is asked, and an empty
// answer means not found. From 11 on, the first detection list entry wins, marked sandboxed with
// its bundle id and version. On 12 or later nothing else is tried. On 11 the fallbacks are the
// other detection list, then the clicked list, then the record's own name and version. An 11
// lookup therefore never returns nothing.
std::optional<QZDataManager::Dictionary> QZDataManager::getLocalAppInfoWays(const QZModelAppCommonInfo& app) {
    const std::string pkg = app.pkgName.value_or("");
    const Band band = systemBand();
    if (band == Band::Below11) {
        auto found = QZDatabaseOperation::sharedInstance().applicationWithBundleID(pkg);
        if (found.empty()) return std::nullopt;
        return found;
    }
    if (auto entry = ios12Entry(*this, pkg)) {
        Dictionary local{{"app_sort", Value("Y")}};
        if (auto it = entry->find("bundleID"); it != entry->end()) local["bundleID"] = it->second;
        if (auto it = entry->find("version"); it != entry->end()) local["version"] = it->second;
        return local;
    }
    if (band == Band::TwelveOrLater) return std::nullopt;
    // A version that is not safe is joined with the handled engine version when the app reports
    // one, and kept as is otherwise. An empty version leaves out the "version" key.
    if (auto found = lmapp(*this, pkg)) {
        Dictionary local{{"app_sort", Value("Y")}};
        setIfPresent(local, "bundleID", found->bundleIdentifier);
        const std::string version = found->shortVersionString.value_or("");
        if (!version.empty()) {
            const std::string engine = found->qzeVersion.value_or("");
            local["version"] = Value(!QZVersionTool::isSafeAppFromVersion(version) && !engine.empty()
                                         ? QZVersionTool::standVersionFromVersion(version, QZVersionTool::qzeVersionHandle(engine))
                                         : version);
        }
        return local;
    }
    if (auto clicked = getLocalAppInfoFromClickedArray(app)) return clicked;
    Dictionary local{{"bundleID", Value(pkg)}, {"app_sort", Value("Y")}};
    setIfPresent(local, "version", app.versionName);
    return local;
}

// Only clicked entries of the package whose scheme plus "://" the system can open are candidates.
// No entry of the package, or entries none of which opens, give nothing, and the caller then uses
// the record's own information.
std::optional<QZDataManager::Dictionary> QZDataManager::getLocalAppInfoFromClickedArray(const QZModelAppCommonInfo& app) {
    const std::string pkg = app.pkgName.value_or("");
    Records openable;
    bool any = false;
    for (const auto& entry : appClickedStoreArray()) {
        if (!samePackage(entry, pkg)) continue;
        any = true;
        if (ui::Application::shared().canOpenURL(entry->urlScheme.value_or("") + "://")) openable.push_back(entry);
    }
    if (!any) return std::nullopt;
    if (openable.empty()) {
        QZLOG("本地已安装的应用，在ios12,lmapp以及clickedArray中都没有找到该应用的信息,使用原应用的信息判断");
        return std::nullopt;
    }
    Record chosen;
    for (const auto& entry : openable)
        if (entry->modifiedTime.value_or(0) > 0 && (!chosen || *entry->modifiedTime > chosen->modifiedTime.value_or(0)))
            chosen = entry;
    if (!chosen) chosen = openable.front();  // none with a positive time: the first
    // "Y" only when the stored sort is the text "1". Any other value, or none, is "N".
    Dictionary local{{"app_sort", Value(chosen->appSort == "1" ? "Y" : "N")}};
    setIfPresent(local, "bundleID", chosen->pkgName);
    setIfPresent(local, "version", chosen->versionName);
    setIfPresent(local, "engineVersion", chosen->engineVersion);
    return local;
}

namespace {

// The record under which an installed copy is known, for any package: the
// detection caches and the installed, clicked and server lists indexed once.
class InstalledRecords {
public:
    // Snapshots both detection lists by shared pointer, which keeps them alive while the indices
    // and `find` point into them.
    explicit InstalledRecords(QZDataManager& manager)
        : scan_(manager.ios12InstalledArray()),
          apps_(manager.lmappArray()),
          scanIndex_(scan_ ? QZPackageIndex(*scan_, [](const Value& entry) { return entry["bundleID"].asString(); })
                           : QZPackageIndex()),
          appIndex_(apps_ ? QZPackageIndex(*apps_,
                                           [](const std::shared_ptr<const QZTmApp>& app) {
                                               return app && app->bundleIdentifier ? &*app->bundleIdentifier : nullptr;
                                           })
                          : QZPackageIndex()) {
        // The names are the index's keys: it is made in place and never copied.
        forEachListed(manager, [&](const QZDataManager::Record& record) {
            indexed_.push_back({record, record ? record->pkgName : std::nullopt});
        });
        // The map is filled only after `indexed_` has stopped growing. The views it keys by point
        // into those strings, which a later `push_back` could move.
        for (const auto& [record, pkg] : indexed_)
            if (record && pkg) byPackage_[*pkg].push_back(record);
    }

    // Copying is forbidden because `byPackage_` holds views into this object's own `indexed_`.
    InstalledRecords(const InstalledRecords&) = delete;
    InstalledRecords& operator=(const InstalledRecords&) = delete;

    // Whether the manager's lists are the ones indexed: the same detection
    // caches, and the same records in the same order under the same names.
    bool isOf(QZDataManager& manager) const {
        // The detection lists are compared by pointer, so a replaced list counts as changed even
        // with equal contents. The records are compared by pointer and their names by value, visit
        // by visit, and the counts must match too.
        if (manager.ios12InstalledArray() != scan_ || manager.lmappArray() != apps_) return false;
        std::size_t at = 0;
        bool same = true;
        forEachListed(manager, [&](const QZDataManager::Record& record) {
            same = same && at < indexed_.size() && indexed_[at].record == record &&
                   (!record || indexed_[at].pkg == record->pkgName);
            ++at;
        });
        return same && at == indexed_.size();
    }

    // Takes the installed version from the first detection list, falling back to the other only
    // when that is empty. It cuts from "#qze", or else from the first '#': "1.0#a#qze" gives
    // "1.0#a", "2.1#b" gives "2.1". It returns the first record of the package, in list order,
    // whose version name equals the result. An empty name or version gives null.
    QZDataManager::Record find(const std::string& pkgName) const {
        if (pkgName.empty()) return nullptr;
        std::string_view installed;
        if (const auto at = scanIndex_.find(pkgName)) installed = textView(*(*scan_)[*at].asDict(), "version");
        if (installed.empty())
            if (const auto at = appIndex_.find(pkgName))
                if (const auto& version = (*apps_)[*at]->shortVersionString) installed = *version;
        if (auto at = installed.find("#qze"); at != std::string_view::npos) installed = installed.substr(0, at);
        else if (auto hash = installed.find('#'); hash != std::string_view::npos) installed = installed.substr(0, hash);
        if (installed.empty()) return nullptr;
        const auto found = byPackage_.find(pkgName);
        if (found == byPackage_.end()) return nullptr;
        for (const auto& record : found->second)
            if (record->versionName == installed) return record;
        return nullptr;
    }

private:
    // The records of the installed, clicked and server lists, in that order.
    template <class Each>
    static void forEachListed(QZDataManager& manager, Each&& each) {
        // The order must stay the same for the constructor and `isOf`, since `isOf` matches
        // records position by position.
        for (const auto* list :
             {&manager.appListInstalledArray(), &manager.appClickedStoreArray(), &manager.appListArray()})
            for (const auto& record : *list) each(record);
    }

    struct Indexed {
        QZDataManager::Record record;
        std::optional<std::string> pkg;  // its name when indexed
    };

    // Declared before the two indices, which are built from them in the initializer list.
    std::shared_ptr<const Value::Array> scan_;
    std::shared_ptr<const QZTmApp::List> apps_;
    QZPackageIndex scanIndex_, appIndex_;
    std::vector<Indexed> indexed_;
    // Each package's records in the order of the lists.
    std::unordered_map<std::string_view, QZDataManager::Records> byPackage_;
};

// The index of the manager's lists, kept while they stay the same: a tick
// asks it of the same lists again and again.
std::shared_ptr<const InstalledRecords> installedRecords(QZDataManager& manager) {
    // Shared by every manager. Callers get a shared pointer, so an index one caller still uses
    // survives when another caller replaces `kept`. Each call still walks all three lists in
    // `isOf`, but it rebuilds the maps only after a change.
    static std::mutex mutex;
    static std::shared_ptr<const InstalledRecords> kept;  // guarded by mutex
    std::lock_guard lock(mutex);
    if (!kept || !kept->isOf(manager)) kept = std::make_shared<const InstalledRecords>(manager);
    return kept;
}

}  // namespace

QZDataManager::Record QZDataManager::findInstalledAppInfoFromBundleId(const std::string& pkgName) {
    return installedRecords(*this)->find(pkgName);
}

// Gets the index once for the whole batch. The output keeps the input's length and order, and null
// or nameless records pass through unchanged.
QZDataManager::Records QZDataManager::findInstalledAppInfoArray(const Records& records) {
    const auto known = installedRecords(*this);
    Records out;
    out.reserve(records.size());
    for (const auto& record : records) {
        Record installed = record && record->pkgName ? known->find(*record->pkgName) : nullptr;
        out.push_back(installed ? installed : record);
    }
    return out;
}

// For each record, the first server list record of the same package takes its place. Records
// without a match, or without a name, stay.
QZDataManager::Records QZDataManager::findServerDataAppInfoArray(const Records& records) {
    Records out;
    for (const auto& record : records) {
        Record server;
        if (record && record->pkgName)
            for (const auto& candidate : appListArray())
                if (samePackage(candidate, *record->pkgName)) {
                    server = candidate;
                    break;
                }
        out.push_back(server ? server : record);
    }
    return out;
}

// Filters in place and returns the same list. Null and nameless records are kept.
QZDataManager::Records& QZDataManager::dealLocalInstalledArrayOutDeletedArray(Records& records) {
    std::erase_if(records, [&](const Record& record) {
        return record && record->pkgName && hasPackage(appDeleteArray(), *record->pkgName);
    });
    return records;
}

// Reads the shared instance's list, not this object's. Entries without a text engine version, or
// with an empty one, are skipped.
bool QZDataManager::isExistLowiOS13SandBoxApp() {
    for (const auto& entry : shareInstance().appDicArray()) {
        const std::string* engine = entry["engineVersion"].asString();
        if (engine && !engine->empty() && QZVersionTool::isEngineVersionLowerIos13(*engine)) return true;
    }
    return false;
}
