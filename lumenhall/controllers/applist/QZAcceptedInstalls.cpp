/*
 * Tracks installs by asking QZDatabaseOperation whether each package is installing, installed or
 * neither, and keeps a process-wide generation counter under one mutex. follow adds a record only
 * when the device already shows the package, and it replaces any earlier record for the same
 * package. look drops every followed record that is no longer installing, and it bumps the
 * generation once when any of them turned up installed. refreshDetection reads the generation
 * before its slow queries and stores their results through storeIfCurrent, so results gathered
 * before a bump are thrown away.
 */
#include "controllers/applist/QZAcceptedInstalls.h"

#include <algorithm>
#include <mutex>

#include "common/DataManager/QZDataManager.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "controllers/applist/QZAppInstallFlow.h"
#include "model/app/QZModelAppCommonInfo.h"

using foundation::Value;

namespace {

enum class OnDevice { Neither, Installing, Installed };

// Installed is checked before the installing list, so a package in both counts as installed; an
// entry whose bundleID is not a string never matches.
OnDevice lookAt(const std::string& pkg) {
    auto& operation = QZDatabaseOperation::sharedInstance();
    if (operation.applicationIsInstalled(pkg)) return OnDevice::Installed;
    for (const auto& entry : operation.getInstallingApplicationMessage())
        if (entry["bundleID"].isString() && entry["bundleID"].stringValue() == pkg) return OnDevice::Installing;
    return OnDevice::Neither;
}

// A null record or an absent package name gives the empty string, which follow refuses.
std::string pkgOf(const QZAcceptedInstalls::Record& r) { return r && r->pkgName ? *r->pkgName : std::string(); }

std::mutex generationMutex;
// Starts at zero and only ever goes up, in look.
std::uint64_t currentGeneration = 0;  // guarded by generationMutex

}  // namespace

bool QZAcceptedInstalls::follow(const Record& record) {
    if (!record || record->isH5App() || pkgOf(record).empty()) return false;
    if (lookAt(pkgOf(record)) == OnDevice::Neither) return false;
    // Keeps at most one record per package, the newest: following a second record for the same
    // package drops the first.
    std::erase_if(followed_, [&](const Record& r) { return pkgOf(r) == pkgOf(record); });
    followed_.push_back(record);
    return true;
}

bool QZAcceptedInstalls::look(Records* installing) {
    bool installed = false;
    // The predicate also does the bookkeeping. A record still installing stays; an installed or
    // vanished one leaves followed_ and, when a list is given, the caller's installing list too.
    std::erase_if(followed_, [&](const Record& r) {
        const OnDevice now = lookAt(pkgOf(r));
        if (now == OnDevice::Installing) return false;
        installed |= now == OnDevice::Installed;
        if (installing) std::erase(*installing, r);
        return true;
    });
    // Bumped once per call, however many records were found installed.
    if (installed) {
        std::lock_guard lock(generationMutex);
        ++currentGeneration;
    }
    return installed;
}

void QZAcceptedInstalls::showIn(Records& installing) const { QZDataManager::addObjectFromArray(followed_, installing); }

void QZAcceptedInstalls::showIn(std::uint64_t& appState, std::int64_t& markInstall) const {
    // With nothing followed, the detail's own decision stands untouched.
    if (followed_.empty()) return;
    appState = QZAppInstallFlow::kStateInstalling;
    markInstall = 1;
}

void QZAcceptedInstalls::refreshDetection(const Records* list, std::optional<std::uint64_t> generation) {
    // Read before any query, so a bump during the queries below turns the final store into a
    // no-op.
    const std::uint64_t lookedIn = generation.value_or(QZAcceptedInstalls::generation());
    auto& operation = QZDatabaseOperation::sharedInstance();
    operation.refreshPluginArrayInQueue(false);
    if (!list) return;
    const float v = QZDatabaseOperation::systemVersionFloat();
    // Below 11.0 nothing more is fetched. 11.x fetches the plug-in app list, 12 and later fetch
    // the plug-in hosts for the list, and every band from 11 fetches the local-version scan.
    if (v < 11.0f) return;
    std::shared_ptr<const QZTmApp::List> apps;
    std::shared_ptr<const Records> hosts;
    if (v < 12.0f)
        apps = std::make_shared<const QZTmApp::List>(operation.getPlugInAppList());
    else
        hosts = std::make_shared<const Records>(operation.pluginAppsIn(*list).value_or(Records{}));
    auto scan = std::make_shared<const Value::Array>(operation.pluginAppsInIsLocal(*list).value_or(Value::Array{}));
    // The lambda runs while generationMutex is held, so look cannot bump the generation between
    // the check and the three setters.
    storeIfCurrent(lookedIn, [&] {
        auto& manager = QZDataManager::shareInstance();
        if (apps) manager.setLmappArray(std::move(apps));
        if (hosts) manager.setLmPulginArray(std::move(hosts));
        manager.setIos12InstalledArray(std::move(scan));
    });
}

std::uint64_t QZAcceptedInstalls::generation() {
    std::lock_guard lock(generationMutex);
    return currentGeneration;
}

bool QZAcceptedInstalls::storeIfCurrent(std::uint64_t generation, const std::function<void()>& store) {
    std::lock_guard lock(generationMutex);
    // On a mismatch, store never runs and the caller learns it from the false.
    if (generation != currentGeneration) return false;
    store();
    return true;
}
