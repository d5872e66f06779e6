// Which managed applications are installed, by system band: the workspace
// below 11, containers and URL probes on 11, extension hosts from 12 on.

#include "common/DatabaseOperation/QZDatabaseOperation.h"

#include <algorithm>
#include <atomic>
#include <set>

#include "common/DataManager/QZDataManager.h"
#include "common/DataManager/QZH5Applications.h"
#include "common/InstalledApps/LMApp.h"
#include "library/Rowbase/Rowbase.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/dispatch/Queue.h"
#include "platform/foundation/Files.h"
#include "platform/ui/Application.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Image.h"
#include "utility/appGroup/QZAppGroupUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"

using foundation::Value;

namespace {

// The installed H5 version of the package, or nullopt when it has none.
std::optional<std::string> h5Version(const std::string& bundleIdentifier) {
    return QZH5Applications::installedVersion(bundleIdentifier);
}

// Each key appears only when the app supplies that value, so an app with no identifier, version or
// name gives an empty dictionary.
QZDatabaseOperation::Dictionary localInformation(const LMApp& app) {
    QZDatabaseOperation::Dictionary record;
    if (auto id = app.bundleIdentifier()) record["bundleID"] = Value(*id);
    if (auto version = app.shortVersionString()) record["version"] = Value(*version);
    if (auto name = app.name()) record["localizedName"] = Value(*name);
    return record;
}

// One record per proxy, in proxy order, each built through an LMApp made from the proxy.
QZDatabaseOperation::Array informationOf(const std::vector<sys::ApplicationProxy>& proxies) {
    QZDatabaseOperation::Array records;
    for (const auto& proxy : proxies) records.emplace_back(localInformation(*LMApp::appWithPrivateProxy(proxy)));
    return records;
}


// A background refresh of the installed inventory is queued and has not begun.
std::atomic<bool> inventoryQueued{false};

// Rejects a missing value, empty text and the literal "(null)"; for example "(null)" gives false
// and "1.0" gives true.
bool isTextValue(const std::optional<std::string>& text) { return text && !text->empty() && *text != "(null)"; }

}  // namespace

// Three sources, tried in order: extension hosts from hostInventory(), then the cached app array
// with a background refresh, then a synchronous inventory read.
QZTmApp::List QZDatabaseOperation::getPlugInAppList() {
    const auto hosts = hostInventory();
    auto& manager = QZDataManager::shareInstance();
    QZTmApp::List list;
    if (!hosts->records.empty()) {
        list = hosts->records;
        const auto& seen = hosts->identifiers;
        // The 32-bit 11.4 widens to 11.3999996: the band holds 11.4 and 11.4.1.
        const float version = systemVersionFloat();
        if (version >= 11.0f && static_cast<double>(version) < 11.4) {
            // In this band the cached apps supplement the hosts, skipping bundle IDs already
            // listed; an app without an identifier is compared as the empty string.
            if (auto cached = manager.lmappArray())
                for (const auto& app : *cached)
                    if (app && !seen.count(app->bundleIdentifier.value_or(""))) list.push_back(app);
        }
        return list;
    }
    // With no hosts, the cached list is returned as it stands, possibly stale, and a refresh is
    // queued.
    if (auto cached = manager.lmappArray()) {
        list = *cached;
        // The next call sees the refreshed inventory. A refresh queued and not
        // yet begun reads the device after this call anyway: no second one.
        if (!inventoryQueued.exchange(true))
            dispatch::Queue::global().async([] {
                inventoryQueued = false;  // begun: a later call queues another
                // Replaces the cached array with a fresh inventory, which the next call returns.
                QZDataManager::shareInstance().setLmappArray(std::make_shared<const QZTmApp::List>(QZTmApp::inventory()));
            });
        return list;
    }
    // With no cache, the inventory is read on the calling thread and is not stored.
    return QZTmApp::inventory();
}

// With no workspace handle, this and the placeholder query below return an empty array.
QZDatabaseOperation::Array QZDatabaseOperation::getAllInstalledAppsMessage() {
    auto workspace = platformHandles().workspace;
    return workspace ? informationOf(workspace->allApplications()) : Array{};
}

QZDatabaseOperation::Array QZDatabaseOperation::getInstallingApplicationMessage() {
    auto workspace = platformHandles().workspace;
    return workspace ? informationOf(workspace->placeholderApplications()) : Array{};
}

bool QZDatabaseOperation::applicationIsInstalled(const std::string& bundleIdentifier) {
    auto workspace = platformHandles().workspace;
    return workspace && workspace->applicationIsInstalled(bundleIdentifier);
}

// An installed H5 version wins: the result is then only app_sort "N" and that version, with no
// workspace lookup.
QZDatabaseOperation::Dictionary QZDatabaseOperation::applicationWithBundleID(const std::string& bundleIdentifier) {
    Dictionary result;
    if (auto version = h5Version(bundleIdentifier)) {
        result["app_sort"] = Value("N");
        result["version"] = Value(*version);
        return result;
    }
    auto workspace = platformHandles().workspace;
    auto proxy = workspace ? workspace->applicationProxyForIdentifier(bundleIdentifier) : std::nullopt;
    // A proxy alone is not enough; the workspace must also report the app installed, or the result
    // is an empty dictionary.
    if (!proxy || !applicationIsInstalled(bundleIdentifier)) {
        QZLOG("手机上无此应用");
        return {};
    }
    auto app = LMApp::appWithPrivateProxy(*proxy);
    result = localInformation(*app);
    // The icon, when the app has one, is stored as PNG data.
    if (auto icon = app->icon()) result["icon"] = Value(ui::pngData(*icon));
    return result;
}

// Installation here means only that a container exists for the identifier.
bool QZDatabaseOperation::applicationIsInstalledForiOS11(const std::string& bundleIdentifier) {
    return platformHandles().containerExists(bundleIdentifier);
}

QZDatabaseOperation::Dictionary QZDatabaseOperation::applicationWithBundleIDForiOS11(const std::string& bundleIdentifier) {
    return applicationWithBundleIDForiOS11(bundleIdentifier, std::nullopt);
}

QZDatabaseOperation::Dictionary QZDatabaseOperation::applicationWithBundleIDForiOS11(
    const std::string& bundleIdentifier, const std::optional<Records>& installedArray) {
    std::shared_ptr<QZModelAppCommonInfo> record;
    // A supplied array is searched for the first record whose pkgName matches; otherwise the first
    // row with that pkgName in the client user table is used. An empty table name or no database
    // leaves the record null, which yields an empty result.
    if (installedArray) {
        for (const auto& candidate : *installedArray)
            if (candidate && candidate->pkgName == bundleIdentifier) {
                record = candidate;
                break;
            }
    } else if (auto table = QZLocalPersistenceUtil::sharedInstance().clientUserFileName(); table && !table->empty()) {
        // The package name is bound, never pasted into the statement.
        if (auto database = Rowbase::shareDatabase()) {
            auto rows = database->vt_lookupTable(*table, QZModelAppCommonInfo::reflection(), "WHERE pkgName = ?",
                                                 {Value(bundleIdentifier)});
            if (!rows.empty()) record = std::dynamic_pointer_cast<QZModelAppCommonInfo>(rows.front());
        }
    }
    return applicationWithBundleIDForiOS11(bundleIdentifier, record);
}

QZDatabaseOperation::Dictionary QZDatabaseOperation::applicationWithBundleIDForiOS11(
    const std::string& bundleIdentifier, const std::shared_ptr<QZModelAppCommonInfo>& record) {
    Dictionary result;
    if (!record) return result;
    // H5 records get app_sort "N" and a version only when an H5 version is installed. Other
    // records need a non-empty versionCode to get an app_sort at all.
    if (record->isH5App()) {
        if (auto version = h5Version(bundleIdentifier)) {
            result["app_sort"] = Value("N");
            result["version"] = Value(*version);
        }
    } else if (record->versionCode && !record->versionCode->empty()) {
        // A missing scheme gives the probe "://".
        const std::string probe = record->urlScheme.value_or("") + "://";
        bool sandboxed = ui::Application::shared().canOpenURL(probe);
        // app_sort becomes "Y" when the probe can be opened, contains "tavrix", or appSort reads
        // as 1. For example, appSort "1" gives "Y" even when canOpenURL is false.
        if (probe.find("tavrix") != std::string::npos || Value(record->appSort.value_or("")).intValue() == 1)
            sandboxed = true;
        result["app_sort"] = Value(sandboxed ? "Y" : "N");
    }
    // The app group version is applied last, so a non-empty one replaces any H5 version set above.
    if (auto versions = QZAppGroupUtil().readFromAppGroup(); versions && record->pkgName) {
        const Value& version = (*versions)[*record->pkgName];
        if (const std::string* text = version.asString(); text && !text->empty()) result["version"] = version;
    }
    return result;
}

bool QZDatabaseOperation::isAppIsInstalledBothInIOS11AndLowerWith(const std::string& bundleIdentifier) {
    // Both checks always run before the results are combined, so the extension-host lookup and its
    // refresh step happen even when the band check is already true.
    const bool byBand = systemVersionFloat() >= 11.0f ? applicationIsInstalledForiOS11(bundleIdentifier)
                                                      : applicationIsInstalled(bundleIdentifier);
    const bool asHost = hasPluginLMAppWithBundleID(bundleIdentifier);
    return byBand || asHost;
}

QZDatabaseOperation::Records QZDatabaseOperation::getInstlledArriOS11ForGetAppChange(const Records& records) {
    return getInstlledArriOS11ForGetAppChange(records, std::nullopt);
}

QZDatabaseOperation::Records QZDatabaseOperation::getInstlledArriOS11ForGetAppChange(
    const Records& records, const std::optional<QZTmApp::List>& installed) {
    // A supplied list avoids calling getPlugInAppList.
    const QZTmApp::List list = installed ? *installed : getPlugInAppList();
    const auto handles = platformHandles();
    Records out;
    for (const auto& record : records) {
        if (!record) continue;
        const std::string pkg = record->pkgName.value_or("");
        // Null records and records without an existing container and appSort 1 are dropped from
        // the output.
        const bool qualifies = handles.containerExists(pkg) && Value(record->appSort.value_or("")).intValue() == 1;
        if (!qualifies) continue;
        bool found = false;
        std::shared_ptr<QZModelAppCommonInfo> built;
        // When several list apps match the package, the last one with a non-empty version builds
        // the replacement.
        for (const auto& app : list) {
            if (!app || app->bundleIdentifier != pkg) continue;
            found = true;
            if (!app->shortVersionString || app->shortVersionString->empty()) continue;
            // The version is cut at the first '#': "2.1#qze" becomes "2.1"; with no '#', find
            // gives npos and the whole string is kept.
            const std::string version = app->shortVersionString->substr(0, app->shortVersionString->find('#'));
            Value::Dictionary fields{{"pkgName", Value(pkg)}};
            if (isTextValue(version)) {
                fields["versionName"] = Value(version);
                fields["versionCode"] = Value(version);
            }
            // engineVersion falls back to "0" when qzeVersion is missing, empty or "(null)".
            fields["engineVersion"] = Value(isTextValue(app->qzeVersion) ? *app->qzeVersion : std::string("0"));
            built = std::make_shared<QZModelAppCommonInfo>();
            (void)built->initWithDictionary(Value(fields), nullptr);
        }
        // A matching app with no usable version leaves the original record in place.
        out.push_back(found && built ? built : record);
    }
    return out;
}

bool QZDatabaseOperation::isOtherAppHasTheSameSchemesForApp(const QZModelAppCommonInfo& record,
                                                            const std::optional<QZTmApp::List>& installed) {
    // A record with no scheme, or an empty one, never conflicts.
    if (!record.urlScheme || record.urlScheme->empty()) return false;
    const QZTmApp::List list = installed ? *installed : getPlugInAppList();
    for (const auto& app : list) {
        if (!app || !app->shemeArray) continue;
        const auto& schemes = *app->shemeArray;
        // The match counts only for an app with a different bundle identifier, so the record's own
        // app never triggers it.
        if (std::find(schemes.begin(), schemes.end(), *record.urlScheme) != schemes.end() &&
            app->bundleIdentifier != record.pkgName)
            return true;
    }
    return false;
}

bool QZDatabaseOperation::isAppIsInstalled(const std::string& bundleIdentifier) {
    // Loads the container manager afresh.
    const QZPlatformHandles handles = QZPlatformHandles::load();
    const bool exists = handles.containerExists(bundleIdentifier);
    if (exists) QZLOG("安装中/已安装");
    return exists;
}

std::optional<QZDatabaseOperation::Records> QZDatabaseOperation::iOS11InstallingAppsWithScope(
    const Records& scope, const std::vector<std::string>& installedBundleIDs) {
    const auto handles = platformHandles();
    // nullopt means containers cannot be checked, which differs from an empty result.
    if (!handles.containerLibrary) return std::nullopt;
    Records out;
    for (const auto& record : scope) {
        if (!record || record->isH5App()) continue;
        const std::string pkg = record->pkgName.value_or("");
        if (!handles.containerExists(pkg)) {
            QZLOGF("本地没有 %s", pkg.c_str());
            continue;
        }
        // Keeps the scope order and drops packages already listed as installed; each lookup is a
        // linear search.
        if (std::find(installedBundleIDs.begin(), installedBundleIDs.end(), pkg) == installedBundleIDs.end())
            out.push_back(record);
    }
    return out;
}

bool QZDatabaseOperation::isInstalledSortApp(const QZModelAppCommonInfo& record) {
    const std::string pkg = record.pkgName.value_or("");
    const Value host(pluginAppWithBundleID(pkg));
    // An extension-host version containing "qze" settles the answer on any system band.
    if (const std::string* version = host["version"].asString(); version && version->find("qze") != std::string::npos)
        return true;
    if (systemVersionFloat() < 11.0f) {
        const Value found(applicationWithBundleID(pkg));
        const std::string* version = found["version"].asString();
        // Below 11, both appSort "1" and a workspace version carrying "#qze" are required.
        return record.appSort == "1" && version && version->find("#qze") != std::string::npos;
    }
    // On 11 and later, any inventory app with the same identifier counts; the inventory is read
    // afresh on each call.
    for (const auto& app : QZTmApp::inventory())
        if (app->bundleIdentifier == pkg) return true;
    return false;
}
