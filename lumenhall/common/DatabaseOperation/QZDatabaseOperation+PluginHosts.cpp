// The host applications of the installed sandbox-engine extensions (".qzex"),
// kept and refreshed at most every 3 seconds in the background.

#include "common/DatabaseOperation/QZDatabaseOperation.h"

#include <algorithm>
#include <unordered_set>

#include "model/app/QZModelAppCommonInfo.h"
#include "model/app/QZPackageIndex.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Queue.h"
#include "platform/ui/Device.h"
#include "utility/getAppChanges/QZGetAppChangesRequest.h"
#include "utility/log/LogHelper.h"
#include "utility/version/QZVersionTool.h"

using foundation::Value;

namespace {

constexpr std::string_view kEngineExtension = ".qzex";
constexpr auto kPluginRefreshPace = std::chrono::seconds(3);

bool contains(const std::optional<std::string>& text, std::string_view part) {
    return text && text->find(part) != std::string::npos;
}

// {"bundleID", "version"} of a host; a key without value is left out.
Value::Dictionary localVersion(const std::optional<std::string>& bundleID, const std::optional<std::string>& version) {
    Value::Dictionary local;
    if (bundleID) local["bundleID"] = Value(*bundleID);
    if (version) local["version"] = Value(*version);
    return local;
}

}  // namespace

std::shared_ptr<const QZDatabaseOperation::Plugins> QZDatabaseOperation::refreshPlugins() {
    auto workspace = platformHandles().workspace;
    auto plugins = std::make_shared<const Plugins>(workspace ? workspace->installedPlugins() : Plugins{});
    // An unchanged device keeps its list: what was worked out from it (the
    // engine index, the lists' checks of installed records) stays good.
    if (auto kept = installedPluginList(); kept && *kept == *plugins) return kept;
    std::lock_guard lock(mutex_);
    installedPlugins_ = plugins;
    return plugins;
}

std::shared_ptr<const QZDatabaseOperation::Plugins> QZDatabaseOperation::installedPluginList() const {
    std::lock_guard lock(mutex_);
    return installedPlugins_;
}

bool QZDatabaseOperation::shouldRequestPlugin() {
    const auto now = dispatch::Clock::current().now();
    std::lock_guard lock(pacingMutex_);
    if (!lastPluginRefresh_) {
        lastPluginRefresh_ = now;
        return false;
    }
    if (now - *lastPluginRefresh_ > kPluginRefreshPace) {
        lastPluginRefresh_ = now;
        return true;
    }
    return false;
}

void QZDatabaseOperation::refreshPluginInfoInQueue(bool inBackground) {
    if (!inBackground) {
        (void)refreshPlugins();
        return;
    }
    if (!shouldRequestPlugin()) return;
    // The shared instance outlives the queue's work in the program; tests
    // wait for background work before they reset it.
    pluginRefreshQueue()->async([] { (void)QZDatabaseOperation::sharedInstance().refreshPlugins(); });
}

std::shared_ptr<const QZDatabaseOperation::EngineIndex> QZDatabaseOperation::engineIndexOf(
    const std::shared_ptr<const Plugins>& installed) {
    {
        std::lock_guard lock(mutex_);
        if (engineIndex_ && engineIndex_->source == installed) return engineIndex_;
    }
    auto engines = std::make_shared<Plugins>();
    if (installed)
        for (const auto& plugin : *installed)
            if (plugin.bundleIdentifier.find(kEngineExtension) != std::string::npos) engines->push_back(plugin);
    auto index = std::make_shared<EngineIndex>();
    for (std::size_t i = 0; i < engines->size(); ++i)
        if (const auto& host = (*engines)[i].containingBundle; host && host->bundleIdentifier)
            index->hostAt.emplace(*host->bundleIdentifier, i);
    index->source = installed;
    index->engines = std::move(engines);
    std::lock_guard lock(mutex_);
    engineIndex_ = index;
    return index;
}

void QZDatabaseOperation::refreshPluginArrayInQueue(bool inBackground) {
    refreshPluginInfoInQueue(inBackground);
    // A refresh queued just now has not run: its answer serves the next call.
    // The same kept list gives the same extensions: filtered once.
    setLmPluginArray(engineIndexOf(installedPluginList())->engines);
}

namespace {

// The refresh step of the queries: in the background once a list exists.
std::shared_ptr<const QZDatabaseOperation::Plugins> engineExtensions(QZDatabaseOperation& operation) {
    operation.refreshPluginArrayInQueue(operation.lmPluginArray() != nullptr);
    auto engines = operation.lmPluginArray();
    return engines ? engines : std::make_shared<const QZDatabaseOperation::Plugins>();
}

}  // namespace

// The host of the package among `engines` (held by the caller); null for none.
const sys::ApplicationProxy* QZDatabaseOperation::pluginHostIn(const Plugins& engines, const std::string& bundleIdentifier) {
    if (std::shared_ptr<const EngineIndex> index = [&] {
            std::lock_guard lock(mutex_);
            return engineIndex_;
        }();
        index && index->engines.get() == &engines) {
        const auto at = index->hostAt.find(bundleIdentifier);
        return at == index->hostAt.end() || !engines[at->second].containingBundle ? nullptr
                                                                                 : &*engines[at->second].containingBundle;
    }
    for (const auto& plugin : engines)
        if (plugin.containingBundle && plugin.containingBundle->bundleIdentifier == bundleIdentifier)
            return &*plugin.containingBundle;
    return nullptr;
}

std::optional<sys::ApplicationProxy> QZDatabaseOperation::pluginLMAppWithBundleID(const std::string& bundleIdentifier) {
    // Held here: a refresh on another thread may replace the stored list meanwhile.
    const auto engines = engineExtensions(*this);
    const auto* host = pluginHostIn(*engines, bundleIdentifier);
    return host ? std::optional<sys::ApplicationProxy>(*host) : std::nullopt;
}

bool QZDatabaseOperation::hasPluginLMAppWithBundleID(const std::string& bundleIdentifier) {
    const auto engines = engineExtensions(*this);
    return pluginHostIn(*engines, bundleIdentifier) != nullptr;
}

QZDatabaseOperation::Dictionary QZDatabaseOperation::pluginAppWithBundleID(const std::string& bundleIdentifier) {
    auto host = pluginLMAppWithBundleID(bundleIdentifier);
    if (!host) return {};
    return localVersion(host->bundleIdentifier, host->shortVersionString);
}

QZDatabaseOperation::Array QZDatabaseOperation::iOS12AllInstalledApplicationMethond() {
    Array hosts;
    const auto engines = engineExtensions(*this);  // held while the loop reads it
    for (const auto& plugin : *engines)
        if (plugin.containingBundle)
            hosts.emplace_back(localVersion(plugin.containingBundle->bundleIdentifier,
                                            plugin.containingBundle->shortVersionString));
    return hosts;
}

namespace {

// The records of a list by package, for the hosts of one pass: of the records
// of a package whose version (with its engine) carries the engine mark just
// when the host's version does, the last one.
class HostRecords {
public:
    using Record = std::shared_ptr<QZModelAppCommonInfo>;

    explicit HostRecords(const QZDatabaseOperation::Records& records) : records_(records) {
        for (std::size_t at = 0; at < records.size(); ++at) {
            const auto& r = records[at];
            if (r && r->pkgName) (tagged(*r) ? tagged_ : plain_).add(*r->pkgName, at, QZPackageIndex::Keep::Last);
        }
    }

    Record find(const std::string& bundleIdentifier, const std::string& version) const {
        const auto& index = version.find("#qze") != std::string::npos ? tagged_ : plain_;
        const auto at = index.find(bundleIdentifier);
        return at ? records_[*at] : nullptr;
    }

    // The record's version, joined with its engine version when it has one,
    // carries the mark. Joining keeps a version that holds "#" and gives any
    // other one the mark, so no joined text need be made.
    static bool tagged(const QZModelAppCommonInfo& record) {
        const std::string_view version = record.versionName ? std::string_view(*record.versionName) : std::string_view();
        const bool joined = record.engineVersion && !record.engineVersion->empty() && version.find('#') == version.npos;
        return joined || QZVersionTool::isSafeAppFromVersion(version);
    }

private:
    const QZDatabaseOperation::Records& records_;
    QZPackageIndex tagged_, plain_;
};

}  // namespace

std::shared_ptr<QZModelAppCommonInfo> QZDatabaseOperation::getTheAppModelWith(const std::string& bundleIdentifier,
                                                                              const std::string& version,
                                                                              const Records& records) {
    return HostRecords(records).find(bundleIdentifier, version);
}

std::optional<QZDatabaseOperation::Dictionary> QZDatabaseOperation::getTheAppModelWithLocal(
    const std::string& bundleIdentifier, const std::string& version, const Records& records) {
    if (!getTheAppModelWith(bundleIdentifier, version, records)) return std::nullopt;
    return localVersion(bundleIdentifier, version);
}

namespace {

// Takes the hosts out of the change request's installed list (replaced whole).
template <class IsHost>
void leaveChangeRequestList(IsHost isHost) {
    auto request = QZGetAppChangesRequest::sharedInstance();
    auto current = request->iOS11InstalledArray();
    if (!current) return;
    auto copy = std::make_shared<Value::Array>(*current);
    const auto before = copy->size();
    std::erase_if(*copy, [&](const Value& entry) {
        const std::string* pkg = entry["pkgName"].asString();
        return pkg && isHost(*pkg);
    });
    if (copy->size() != before) request->setIOS11InstalledArray(std::move(copy));
}

const std::string kNoText;

// For each extension with a host, `take(id, version, record)` when `find(id,
// version)` gives a record; then the hosts leave the change request's list.
template <class Find, class Take>
void matchHosts(const QZDatabaseOperation::Plugins& engines, Find find, Take take) {
    std::unordered_set<std::string> hosts;
    for (const auto& plugin : engines) {
        if (!plugin.containingBundle) continue;
        const auto& host = *plugin.containingBundle;
        const std::string& id = host.bundleIdentifier ? *host.bundleIdentifier : kNoText;
        const std::string& version = host.shortVersionString ? *host.shortVersionString : kNoText;
        if (auto record = find(id, version)) take(id, version, std::move(record));
        if (host.bundleIdentifier) hosts.insert(*host.bundleIdentifier);
    }
    if (!hosts.empty()) leaveChangeRequestList([&](const std::string& pkg) { return hosts.count(pkg) > 0; });
}

using Record = std::shared_ptr<QZModelAppCommonInfo>;

// Brings the kept records up to `records`: anew when the list no longer
// starts with them.
void indexHostRecords(QZHostRecordsKept& kept, const QZDatabaseOperation::Records& records) {
    bool same = kept.indexed.size() <= records.size();
    for (std::size_t i = 0; same && i < kept.indexed.size(); ++i) same = kept.indexed[i] == records[i].get();
    if (!same) kept = QZHostRecordsKept{};
    kept.indexed.reserve(records.size());
    kept.held.reserve(records.size());
    for (std::size_t at = kept.indexed.size(); at < records.size(); ++at) {
        const auto& record = records[at];
        kept.indexed.push_back(record.get());
        kept.held.push_back(record);
    }
}

bool markedVersion(const std::string& version) { return version.find("#qze") != std::string::npos; }

// Brings each extension's record up to the indexed records: all again for
// another extension list, else the records indexed since looked up by
// package (a later record of the same kind takes the place of an earlier one).
void matchKept(QZHostRecordsKept& kept, const std::shared_ptr<const QZDatabaseOperation::Plugins>& engines) {
    if (kept.engines != engines) {
        kept.engines = engines;
        kept.extensionsOf.clear();
        kept.hosts.clear();
        kept.matched.assign(engines->size(), nullptr);
        kept.matchedAmong = 0;
        for (std::size_t e = 0; e < engines->size(); ++e) {
            const auto& host = (*engines)[e].containingBundle;
            if (!host) continue;
            kept.extensionsOf[host->bundleIdentifier.value_or("")].push_back(e);
            if (host->bundleIdentifier) kept.hosts.insert(*host->bundleIdentifier);
        }
        ++kept.changes;
    }
    for (std::size_t at = kept.matchedAmong; at < kept.indexed.size(); ++at) {
        const auto* record = kept.indexed[at];
        if (!record || !record->pkgName) continue;
        const auto found = kept.extensionsOf.find(*record->pkgName);
        if (found == kept.extensionsOf.end()) continue;
        const bool tagged = HostRecords::tagged(*record);
        for (const std::size_t e : found->second)
            if (markedVersion((*engines)[e].containingBundle->shortVersionString.value_or("")) == tagged) {
                kept.matched[e] = kept.held[at];
                ++kept.changes;
            }
    }
    kept.matchedAmong = kept.indexed.size();
    leaveChangeRequestList([&](const std::string& pkg) { return kept.hosts.count(pkg) > 0; });
}

}  // namespace

std::optional<QZDatabaseOperation::Records> QZDatabaseOperation::pluginAppsIn(const Records& records) {
    auto engines = engineExtensions(*this);
    if (engines->empty()) return std::nullopt;
    const HostRecords byPackage(records);
    Records found;
    matchHosts(
        *engines, [&](const std::string& id, const std::string& version) { return byPackage.find(id, version); },
        [&](const std::string&, const std::string&, auto record) { found.push_back(std::move(record)); });
    return found;
}

std::optional<QZDatabaseOperation::Array> QZDatabaseOperation::pluginAppsInIsLocal(const Records& records) {
    auto engines = engineExtensions(*this);
    if (engines->empty()) return std::nullopt;
    const HostRecords byPackage(records);
    Array found;
    matchHosts(
        *engines, [&](const std::string& id, const std::string& version) { return byPackage.find(id, version); },
        [&](const std::string& id, const std::string& version, auto) { found.emplace_back(localVersion(id, version)); });
    return found;
}

std::optional<QZDatabaseOperation::Records> QZDatabaseOperation::pluginAppsIn(const Records& records,
                                                                             QZHostRecordsKept& kept) {
    auto engines = engineExtensions(*this);
    if (engines->empty()) return std::nullopt;
    indexHostRecords(kept, records);
    matchKept(kept, engines);
    if (kept.recordsAt != kept.changes) {
        kept.records.clear();
        for (const auto& record : kept.matched)
            if (record) kept.records.push_back(record);
        kept.recordsAt = kept.changes;
    }
    return kept.records;
}

std::optional<std::shared_ptr<const QZDatabaseOperation::Array>> QZDatabaseOperation::pluginAppsInIsLocal(
    const Records& records, QZHostRecordsKept& kept) {
    auto engines = engineExtensions(*this);
    if (engines->empty()) return std::nullopt;
    indexHostRecords(kept, records);
    matchKept(kept, engines);
    if (kept.localAt != kept.changes || !kept.local) {
        auto found = std::make_shared<Array>();
        for (std::size_t e = 0; e < kept.matched.size(); ++e)
            if (kept.matched[e]) {
                const auto& host = *(*engines)[e].containingBundle;
                found->emplace_back(localVersion(host.bundleIdentifier.value_or(""), host.shortVersionString.value_or("")));
            }
        kept.local = std::move(found);
        kept.localAt = kept.changes;
    }
    return kept.local;
}

std::optional<QZDatabaseOperation::Records> QZDatabaseOperation::pluginAppsWithAppMap(
    const std::map<std::string, std::shared_ptr<QZModelAppCommonInfo>>& map) {
    auto engines = engineExtensions(*this);
    if (engines->empty()) return std::nullopt;
    Records found;
    for (const auto& plugin : *engines) {
        if (!plugin.containingBundle) continue;
        const auto& host = *plugin.containingBundle;
        auto it = host.applicationIdentifier ? map.find(*host.applicationIdentifier) : map.end();
        if (it != map.end() && it->second) {
            it->second->updateWithProxy(host);
            found.push_back(it->second);
        } else {
            QZLOGF("%s 已下架", host.applicationIdentifier.value_or("(null)").c_str());
        }
    }
    return found;
}

namespace {

// The hosts of the extensions whose version carries "#qze", each once (its
// first listing decides), in list order.
std::vector<const sys::ApplicationProxy*> sandboxHostsOf(const QZDatabaseOperation::Plugins& installed) {
    std::vector<const sys::ApplicationProxy*> hosts;
    std::unordered_set<std::optional<std::string>> seen;  // hosts already listed
    for (const auto& plugin : installed) {
        if (!plugin.containingBundle) continue;
        const auto& host = *plugin.containingBundle;
        if (seen.insert(host.bundleIdentifier).second && contains(host.shortVersionString, "#qze"))
            hosts.push_back(&host);
    }
    return hosts;
}

}  // namespace

std::vector<sys::ApplicationProxy> QZDatabaseOperation::pluginAppsForAllSandboxApp() {
    refreshPluginInfoInQueue(installedPluginList() != nullptr);
    // The scan covers the whole installed-extension list as kept.
    const auto installed = installedPluginList();
    std::vector<sys::ApplicationProxy> hosts;
    if (installed)
        for (const auto* host : sandboxHostsOf(*installed)) hosts.push_back(*host);
    return hosts;
}

std::shared_ptr<const QZDatabaseOperation::HostInventory> QZDatabaseOperation::hostInventory() {
    refreshPluginInfoInQueue(installedPluginList() != nullptr);
    auto installed = installedPluginList();
    const std::string system = ui::Device::current().systemVersion();
    {
        std::lock_guard lock(mutex_);
        if (hostInventory_ && hostInventory_->source == installed && hostInventory_->systemVersion == system)
            return hostInventory_;
    }
    auto made = std::make_shared<HostInventory>();
    if (installed)
        for (const auto* host : sandboxHostsOf(*installed))
            if (made->identifiers.insert(host->bundleIdentifier.value_or("")).second)
                made->records.push_back(QZTmApp::initWithLMApp(*host));
    made->source = std::move(installed);
    made->systemVersion = system;
    std::lock_guard lock(mutex_);
    hostInventory_ = made;
    return made;
}
