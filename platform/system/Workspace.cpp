#include "platform/system/Workspace.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <mutex>
#include <set>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/system/DeveloperTrust.h"
#include "platform/system/FolderWatch.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Image.h"

namespace sys {

namespace fs = std::filesystem;
using foundation::Value;

namespace {

constexpr const char* kInfoPlist = "Info.plist";
constexpr const char* kIconFile = "AppIcon.png";
constexpr const char* kPlugInsFolder = "PlugIns";
constexpr const char* kPlugInSuffix = ".appex";
constexpr const char* kInstallingFolder = ".installing";

std::optional<std::string> text(const Value& value) {
    if (const std::string* s = value.asString()) return *s;
    return std::nullopt;
}

std::vector<std::string> texts(const Value& value) {
    std::vector<std::string> out;
    if (const auto* items = value.asArray())
        for (const auto& item : *items)
            if (const std::string* s = item.asString()) out.push_back(*s);
    return out;
}

std::optional<std::vector<std::string>> textsIfPresent(const Value& value) {
    if (!value.isArray()) return std::nullopt;
    return texts(value);
}

// The Info.plist of a bundle folder when it is a dictionary whose
// CFBundleIdentifier is one path component equal to `expectedIdentifier`.
std::optional<Value> readInfo(const fs::path& folder, const std::string& expectedIdentifier) {
    auto bytes = foundation::files::readFile(folder / kInfoPlist);
    if (!bytes) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "workspace: no readable Info.plist in " + folder.filename().string());
        return std::nullopt;
    }
    auto info = Value::fromPlist(*bytes);
    if (!info || !info->isDictionary()) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "workspace: Info.plist is no dictionary in " + folder.filename().string());
        return std::nullopt;
    }
    auto identifier = text((*info)["CFBundleIdentifier"]);
    if (!identifier || !foundation::files::isSinglePathComponent(*identifier)) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "workspace: entry without usable CFBundleIdentifier skipped: " + folder.filename().string());
        return std::nullopt;
    }
    if (*identifier != expectedIdentifier) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "workspace: CFBundleIdentifier differs from its folder, skipped: " +
                            folder.filename().string());
        return std::nullopt;
    }
    return info;
}

// The size of the files under `folder`, each folder watched before it is listed.
std::int64_t diskUsage(const fs::path& folder, FolderWatch& watch) {
    watch.watch(folder);
    std::int64_t total = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code typeError;
        if (it->is_directory(typeError) && !it->is_symlink(typeError)) {
            total += diskUsage(it->path(), watch);
        } else if (it->is_regular_file(typeError)) {
            auto size = it->file_size(typeError);
            if (!typeError) total += static_cast<std::int64_t>(size);
        }
    }
    return total;
}

// The URL schemes an Info.plist declares.
std::vector<std::string> declaredSchemes(const Value& info) {
    std::vector<std::string> schemes;
    if (const auto* types = info["CFBundleURLTypes"].asArray())
        for (const auto& type : *types)
            for (auto& scheme : texts(type["CFBundleURLSchemes"])) schemes.push_back(std::move(scheme));
    return schemes;
}

ApplicationProxy proxyFrom(const Value& info, const fs::path& folder, FolderWatch& watch) {
    ApplicationProxy proxy;
    proxy.infoDictionary = info;
    proxy.bundleIdentifier = text(info["CFBundleIdentifier"]);
    proxy.applicationIdentifier = proxy.bundleIdentifier;
    proxy.shortVersionString = text(info["CFBundleShortVersionString"]);
    proxy.bundleVersion = text(info["CFBundleVersion"]);
    proxy.minimumSystemVersion = text(info["MinimumOSVersion"]);
    proxy.localizedName = text(info["CFBundleDisplayName"]);
    proxy.localizedShortName = text(info["CFBundleName"]);
    proxy.applicationType = "User";
    proxy.applicationDSID = text(info["ApplicationDSID"]);
    proxy.itemID = text(info["ItemID"]);
    proxy.itemName = text(info["ItemName"]);
    proxy.sdkVersion = text(info["DTPlatformVersion"]);
    proxy.teamID = text(info["TeamIdentifier"]);
    proxy.vendorName = text(info["VendorName"]);
    proxy.requiredDeviceCapabilities = texts(info["UIRequiredDeviceCapabilities"]);
    proxy.urlSchemes = declaredSchemes(info);
    proxy.appTags = textsIfPresent(info["SBAppTags"]);
    proxy.groupIdentifiers = textsIfPresent(info["GroupIdentifiers"]);
    proxy.staticDiskUsage = diskUsage(folder, watch);
    return proxy;
}

std::vector<std::string> sortedEntries(const fs::path& folder) {
    auto names = foundation::files::listDirectory(folder);
    std::sort(names.begin(), names.end());
    return names;
}

bool isHidden(const ApplicationProxy& proxy) {
    return proxy.appTags && std::find(proxy.appTags->begin(), proxy.appTags->end(), "hidden") != proxy.appTags->end();
}

std::optional<fs::path> appFolder(const std::string& bundleIdentifier) {
    if (!foundation::files::isSinglePathComponent(bundleIdentifier)) return std::nullopt;
    return foundation::sandbox::applications() / bundleIdentifier;
}

// True while an installation of the application in `folder` has begun and not ended.
bool isInstalling(const fs::path& folder) { return foundation::files::isDirectory(folder / kInstallingFolder); }

// A bundle checked and encoded, ready to be written.
struct BundleFiles {
    std::string identifier;
    std::string infoPlist;
    std::vector<std::pair<std::string, std::string>> plugIns;  // folder name, plist
};

std::optional<BundleFiles> encodeBundle(const Value& info, const std::vector<Value>& plugIns) {
    BundleFiles bundle;
    auto identifier = text(info["CFBundleIdentifier"]);
    if (!identifier || !foundation::files::isSinglePathComponent(*identifier)) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "workspace: install refused, no usable CFBundleIdentifier");
        return std::nullopt;
    }
    bundle.identifier = *identifier;
    for (const auto& plugIn : plugIns) {
        auto plugInIdentifier = text(plugIn["CFBundleIdentifier"]);
        if (!plugInIdentifier || !foundation::files::isSinglePathComponent(*plugInIdentifier + kPlugInSuffix)) {
            PLATFORM_LOG(foundation::LogLevel::Warning, "workspace: install refused, a plug-in without usable CFBundleIdentifier");
            return std::nullopt;
        }
        auto plist = plugIn.toXmlPlist();
        if (!plist) return std::nullopt;
        bundle.plugIns.emplace_back(*plugInIdentifier + kPlugInSuffix, *plist);
    }
    auto plist = info.toXmlPlist();
    if (!plist) return std::nullopt;
    bundle.infoPlist = *plist;
    return bundle;
}

// Writes the bundle's files into `folder`, Info.plist last.
bool writeBundle(const fs::path& folder, const BundleFiles& bundle, const std::optional<foundation::Data>& icon) {
    bool written = foundation::files::removeAll(folder / kPlugInsFolder) && foundation::files::removeAll(folder / kIconFile);
    for (const auto& [name, bytes] : bundle.plugIns)
        written = written && foundation::files::writeFileAtomic(folder / kPlugInsFolder / name / kInfoPlist, bytes);
    if (icon)
        written = written && foundation::files::writeFileAtomic(
                                 folder / kIconFile, std::string_view(reinterpret_cast<const char*>(icon->data()), icon->size()));
    return written && foundation::files::writeFileAtomic(folder / kInfoPlist, bundle.infoPlist);
}

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Raised by every write through a workspace: a look taken before it is stale.
std::atomic<std::uint64_t> writeGeneration{0};

// One look at an applications folder. What it holds is read when first asked
// for and kept: the folder's listing (for the lists), each application's
// folder state, Info.plist and proxy. Every folder is watched before it is
// read, so the look can tell when something it may have read has changed.
struct Look {
    struct Folder {
        bool exists = false;
        bool installing = false;
    };

    Look(std::uint64_t writes, std::uint64_t rootChanges)
        : generation(writes), rootChanges(rootChanges), root(foundation::sandbox::applications()) {
        watch.watch(root, false);
    }

    const std::uint64_t generation;
    const std::uint64_t rootChanges;  // of the sandbox, when the look was taken
    const fs::path root;
    FolderWatch watch;
    bool listed = false;
    std::vector<std::string> names;  // entries that are folders, sorted (once listed)
    std::unordered_map<std::string, Folder> folders;
    std::unordered_map<std::string, std::optional<Value>> infos;  // installed Info.plists read so far
    std::unordered_map<std::string, std::optional<ApplicationProxy>> proxies;
    std::optional<std::vector<ApplicationProxy>> applications, placeholders;
    std::optional<std::vector<PlugInKitProxy>> plugIns;
    std::optional<std::unordered_set<std::string>> schemes;  // lower case

    Folder folderState(const std::string& name) {
        const fs::path folder = root / name;
        watch.watch(folder);  // its entries tell whether it is installing
        const bool exists = foundation::files::isDirectory(folder);
        return {exists, exists && isInstalling(folder)};
    }

    const std::vector<std::string>& list() {
        if (listed) return names;
        for (auto& name : sortedEntries(root)) {
            const Folder state = folderState(name);
            if (!state.exists) continue;
            folders[name] = state;
            names.push_back(std::move(name));
        }
        listed = true;
        return names;
    }

    // `name` must be one path component.
    const Folder& folder(const std::string& name) {
        auto it = folders.find(name);
        if (it == folders.end()) it = folders.emplace(name, listed ? Folder{} : folderState(name)).first;
        return it->second;
    }

    bool isInstalled(const std::string& name) {
        const Folder& state = folder(name);
        return state.exists && !state.installing;
    }

    const std::optional<Value>& info(const std::string& name) {
        auto it = infos.find(name);
        if (it != infos.end()) return it->second;
        (void)folder(name);  // watched before its Info.plist is read
        return infos.emplace(name, readInfo(root / name, name)).first->second;
    }

    // The installed application's proxy, as applicationProxyForIdentifier answers it.
    const std::optional<ApplicationProxy>& proxy(const std::string& name) {
        auto it = proxies.find(name);
        if (it != proxies.end()) return it->second;
        std::optional<ApplicationProxy> made;
        if (isInstalled(name))
            if (const auto& read = info(name)) made = proxyFrom(*read, root / name, watch);
        return proxies.emplace(name, std::move(made)).first->second;
    }

    const std::vector<ApplicationProxy>& installed() {
        if (!applications) {
            applications.emplace();
            for (const auto& name : list())
                if (const auto& made = proxy(name)) applications->push_back(*made);
        }
        return *applications;
    }

    const std::vector<ApplicationProxy>& installing() {
        if (!placeholders) {
            placeholders.emplace();
            for (const auto& name : list()) {
                if (!folder(name).installing) continue;
                const fs::path staging = root / name / kInstallingFolder;
                watch.watch(staging);
                if (auto read = readInfo(staging, name)) placeholders->push_back(proxyFrom(*read, root / name, watch));
            }
        }
        return *placeholders;
    }

    const std::vector<PlugInKitProxy>& installedPlugIns() {
        if (!plugIns) {
            plugIns.emplace();
            const std::string suffix = kPlugInSuffix;
            for (const auto& app : installed()) {
                const fs::path folder = root / *app.bundleIdentifier / kPlugInsFolder;
                watch.watch(folder);
                for (const auto& name : sortedEntries(folder)) {
                    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
                        continue;
                    const std::string identifier = name.substr(0, name.size() - suffix.size());
                    watch.watch(folder / name);
                    if (!readInfo(folder / name, identifier)) continue;
                    plugIns->push_back(PlugInKitProxy{identifier, app});
                }
            }
        }
        return *plugIns;
    }
};

// Ends every look taken before it, at once and again when it goes (after the
// files of a write are in place, on every path out).
struct LookStale {
    LookStale() { ++writeGeneration; }
    ~LookStale() { ++writeGeneration; }
    LookStale(const LookStale&) = delete;
    LookStale& operator=(const LookStale&) = delete;
};

// The look kept across questions and threads while nothing it watches has
// changed, nothing was written through a workspace and the applications folder
// is the same; a look that could not watch everything it read is not kept.
std::mutex lookMutex;                // guards keptLook, unwatchedNoted and every look's contents
std::shared_ptr<Look> keptLook;      // guarded by lookMutex
fs::path unwatchedNoted;             // the folder whose lack of watching was logged; guarded by lookMutex
thread_local int lookDepth = 0;
thread_local std::shared_ptr<Look> scopeLook;  // the look of this thread's scope, once taken

// The look that answers now. Under lookMutex.
std::shared_ptr<Look> lookNow() {
    const auto generation = writeGeneration.load();
    // A look of another sandbox root is of another applications folder (made,
    // when missing, for a new look only).
    const auto rootChanges = foundation::sandbox::rootChanges();
    const auto current = [&](const std::shared_ptr<Look>& look) {
        return look && look->generation == generation && look->rootChanges == rootChanges;
    };
    // A scope keeps its look until a write through a workspace, whatever else changes.
    if (lookDepth > 0 && current(scopeLook)) return scopeLook;
    if (!current(keptLook) || keptLook->watch.changed())
        keptLook = std::make_shared<Look>(generation, rootChanges);
    if (lookDepth > 0) scopeLook = keptLook;
    return keptLook;
}

// `answer(look)`'s result, from the look that answers now.
template <class Answer>
auto withLook(Answer&& answer) {
    std::lock_guard lock(lookMutex);
    const std::shared_ptr<Look> look = lookNow();
    auto result = answer(*look);
    if (look->watch.failed() && keptLook == look) {
        keptLook.reset();  // the next question reads afresh
        if (unwatchedNoted != look->root) {
            unwatchedNoted = look->root;
            PLATFORM_LOG(foundation::LogLevel::Warning,
                         "workspace: cannot watch the applications folder (" + look->watch.why() +
                             "); every question reads it afresh");
        }
    }
    return result;
}

// canOpenURL of the application also answers for the schemes that installed
// applications declare (compared in lower case, as the URL test reads them).
// Only the installed applications' Info.plist files are read (the same ones
// allApplications() takes), not their disk usage: the question is asked often.
// Which application a scheme was last found declared by (lower case scheme
// -> application): a later look first reads that one application's bundle,
// and reads every bundle only when it no longer declares the scheme. A hint
// is only where to look first; the answer always comes from the look.
std::mutex hintMutex;
std::unordered_map<std::string, std::string> declaredByHint;  // guarded by hintMutex

bool declaredByHinted(Look& look, const std::string& scheme) {
    std::string hinted;
    {
        std::lock_guard lock(hintMutex);
        const auto found = declaredByHint.find(scheme);
        if (found == declaredByHint.end()) return false;
        hinted = found->second;
    }
    if (!look.isInstalled(hinted)) return false;
    const auto& info = look.info(hinted);
    if (!info) return false;
    for (auto& declared : declaredSchemes(*info))
        if (lowerCase(std::move(declared)) == scheme) return true;
    return false;
}

bool schemeDeclaredByInstalledApplication(const std::string& scheme) {
    return withLook([&](Look& look) {
        if (!look.schemes && declaredByHinted(look, scheme)) return true;
        if (!look.schemes) {
            look.schemes.emplace();
            std::unordered_map<std::string, std::string> declaredBy;
            for (const auto& name : look.list()) {
                if (!look.isInstalled(name)) continue;
                if (const auto& info = look.info(name))
                    for (auto& declared : declaredSchemes(*info)) {
                        auto lower = lowerCase(std::move(declared));
                        declaredBy.emplace(lower, name);
                        look.schemes->insert(std::move(lower));
                    }
            }
            std::lock_guard lock(hintMutex);
            for (auto& [declared, name] : declaredBy) declaredByHint.insert_or_assign(declared, std::move(name));
        }
        return look.schemes->count(scheme) > 0;
    });
}

[[maybe_unused]] const bool kDeclaredSchemesAnswered = (ui::Application::setDeclaredSchemeQuery(&schemeDeclaredByInstalledApplication), true);

}  // namespace

Workspace& Workspace::defaultWorkspace() { return foundation::SharedInstances::get<Workspace>(); }

std::shared_ptr<Workspace> Workspace::defaultWorkspaceShared() {
    return foundation::SharedInstances::getShared<Workspace>();
}

std::uint64_t Workspace::writeCount() { return writeGeneration.load(); }

Workspace::LookScope::LookScope() { ++lookDepth; }

Workspace::LookScope::~LookScope() {
    if (--lookDepth == 0) scopeLook.reset();
}

std::vector<ApplicationProxy> Workspace::allApplications() const {
    return withLook([](Look& look) { return look.installed(); });
}

std::vector<ApplicationProxy> Workspace::placeholderApplications() const {
    return withLook([](Look& look) { return look.installing(); });
}

std::vector<ApplicationProxy> Workspace::allInstalledApplications() const { return allApplications(); }

std::vector<PlugInKitProxy> Workspace::installedPlugins() const {
    return withLook([](Look& look) { return look.installedPlugIns(); });
}

std::optional<ApplicationProxy> Workspace::applicationProxyForIdentifier(const std::string& bundleIdentifier) const {
    if (!foundation::files::isSinglePathComponent(bundleIdentifier)) return std::nullopt;
    return withLook([&](Look& look) { return look.proxy(bundleIdentifier); });
}

bool Workspace::applicationIsInstalled(const std::string& bundleIdentifier) const {
    return applicationProxyForIdentifier(bundleIdentifier).has_value();
}

bool Workspace::openApplicationWithBundleID(const std::string& bundleIdentifier) {
    auto proxy = applicationProxyForIdentifier(bundleIdentifier);
    if (!proxy) {
        PLATFORM_LOG(foundation::LogLevel::Info, "workspace: cannot open an application that is not installed");
        return false;
    }
    if (!DeveloperTrust::shared().isTrusted(proxy->teamID)) {
        PLATFORM_LOG(foundation::LogLevel::Info,
                     "workspace: " + bundleIdentifier + " not opened: its developer is not trusted on this device");
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        opened_.push_back(bundleIdentifier);
    }
    // The opened application comes to the front: the portal resigns active
    // and enters the background on the next turn of the main run loop.
    dispatch::mainloop::post([] { ui::Application::shared().setApplicationState(ui::ApplicationState::Background); });
    return true;
}

foundation::RecentRecords<std::string> Workspace::openedApplications() const {
    std::lock_guard lock(mutex_);
    return opened_;
}

std::vector<std::string> Workspace::publicURLSchemes() const {
    std::set<std::string> schemes;
    for (const auto& app : allApplications())
        if (!isHidden(app)) schemes.insert(app.urlSchemes.begin(), app.urlSchemes.end());
    return {schemes.begin(), schemes.end()};
}

std::vector<std::string> Workspace::privateURLSchemes() const {
    std::set<std::string> schemes;
    for (const auto& app : allApplications())
        if (isHidden(app)) schemes.insert(app.urlSchemes.begin(), app.urlSchemes.end());
    return {schemes.begin(), schemes.end()};
}

void Workspace::addObserver(const std::weak_ptr<WorkspaceObserver>& observer) {
    std::lock_guard lock(mutex_);
    observers_.push_back(observer);
}

void Workspace::removeObserver(const std::shared_ptr<WorkspaceObserver>& observer) {
    std::lock_guard lock(mutex_);
    std::erase_if(observers_, [&](const std::weak_ptr<WorkspaceObserver>& held) {
        auto live = held.lock();
        return !live || live == observer;
    });
}

std::vector<std::shared_ptr<WorkspaceObserver>> Workspace::liveObservers() {
    std::lock_guard lock(mutex_);
    std::erase_if(observers_, [](const std::weak_ptr<WorkspaceObserver>& held) { return held.expired(); });
    std::vector<std::shared_ptr<WorkspaceObserver>> live;
    for (const auto& held : observers_)
        if (auto observer = held.lock()) live.push_back(std::move(observer));
    return live;
}

std::optional<fs::path> Workspace::containerWithIdentifier(const std::string& bundleIdentifier) const {
    if (!foundation::files::isSinglePathComponent(bundleIdentifier)) return std::nullopt;
    return withLook([&](Look& look) -> std::optional<fs::path> {
        if (!look.folder(bundleIdentifier).exists) return std::nullopt;
        return look.root / bundleIdentifier;
    });
}

bool Workspace::hasContainerWithIdentifier(const std::string& bundleIdentifier) const {
    if (!foundation::files::isSinglePathComponent(bundleIdentifier)) return false;
    return withLook([&](Look& look) { return look.folder(bundleIdentifier).exists; });
}

std::shared_ptr<ui::Image> Workspace::iconForResourceProxy(const ApplicationProxy& proxy, int format) const {
    if (!proxy.bundleIdentifier) return nullptr;
    return applicationIconImageForBundleIdentifier(*proxy.bundleIdentifier, format, 1.0);
}

std::shared_ptr<ui::Image> Workspace::applicationIconImageForBundleIdentifier(const std::string& bundleIdentifier,
                                                                              int /*format*/, double scale) const {
    auto folder = appFolder(bundleIdentifier);
    if (!folder || !foundation::files::exists(*folder / kIconFile)) return nullptr;
    return ui::Image::fromFile(*folder / kIconFile, scale);
}

bool Workspace::installApplication(const Value& info, const std::vector<Value>& plugIns,
                                   const std::optional<foundation::Data>& icon) {
    LookStale stale;
    auto bundle = encodeBundle(info, plugIns);
    if (!bundle) return false;
    // A replaced application keeps its folder (its data container); its
    // bundle files are written afresh.
    const fs::path folder = foundation::sandbox::applications() / bundle->identifier;
    const bool existed = foundation::files::isDirectory(folder);
    // Info.plist last: the application shows up only once its bundle is complete.
    if (!writeBundle(folder, *bundle, icon)) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "workspace: install of " + bundle->identifier + " failed");
        if (!existed) (void)foundation::files::removeAll(folder);
        return false;
    }
    ++writeGeneration;  // the observers see the files as they are now
    for (const auto& observer : liveObservers()) observer->applicationsDidInstall({bundle->identifier});
    return true;
}

bool Workspace::beginInstallingApplication(const Value& info, const std::vector<Value>& plugIns,
                                           const std::optional<foundation::Data>& icon) {
    LookStale stale;
    auto bundle = encodeBundle(info, plugIns);
    if (!bundle) return false;
    const fs::path folder = foundation::sandbox::applications() / bundle->identifier;
    const bool existed = foundation::files::isDirectory(folder);
    const fs::path staging = folder / kInstallingFolder;
    if (!foundation::files::removeAll(staging) || !writeBundle(staging, *bundle, icon)) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "workspace: installation of " + bundle->identifier + " cannot begin");
        (void)foundation::files::removeAll(existed ? staging : folder);
        return false;
    }
    return true;
}

bool Workspace::finishInstallingApplication(const std::string& bundleIdentifier) {
    LookStale stale;
    auto folder = appFolder(bundleIdentifier);
    if (!folder || !isInstalling(*folder)) return false;
    const fs::path staging = *folder / kInstallingFolder;
    auto info = readInfo(staging, bundleIdentifier);
    if (!info) return false;
    std::vector<Value> plugIns;
    for (const auto& name : sortedEntries(staging / kPlugInsFolder)) {
        auto bytes = foundation::files::readFile(staging / kPlugInsFolder / name / kInfoPlist);
        auto plugIn = bytes ? Value::fromPlist(*bytes) : std::nullopt;
        if (plugIn && plugIn->isDictionary()) plugIns.push_back(std::move(*plugIn));
    }
    std::optional<foundation::Data> icon;
    if (auto bytes = foundation::files::readFile(staging / kIconFile))
        icon = foundation::Data(bytes->begin(), bytes->end());
    auto bundle = encodeBundle(*info, plugIns);
    if (!bundle || !writeBundle(*folder, *bundle, icon) || !foundation::files::removeAll(staging)) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "workspace: installation of " + bundleIdentifier + " cannot end");
        return false;
    }
    ++writeGeneration;  // the observers see the files as they are now
    for (const auto& observer : liveObservers()) observer->applicationsDidInstall({bundleIdentifier});
    return true;
}

bool Workspace::installApplicationOverTime(const Value& info, const std::vector<Value>& plugIns,
                                           const std::optional<foundation::Data>& icon) {
    if (!beginInstallingApplication(info, plugIns, icon)) return false;
    const std::string identifier = *text(info["CFBundleIdentifier"]);
    std::weak_ptr<Workspace> weak = defaultWorkspaceShared();
    dispatch::mainloop::after(installingDuration(), [weak, identifier] {
        if (auto workspace = weak.lock()) (void)workspace->finishInstallingApplication(identifier);
    });
    return true;
}

std::chrono::nanoseconds Workspace::installingDuration() const {
    std::lock_guard lock(mutex_);
    return installingDuration_;
}

void Workspace::setInstallingDuration(std::chrono::nanoseconds duration) {
    std::lock_guard lock(mutex_);
    installingDuration_ = duration;
}

bool Workspace::uninstallApplication(const std::string& bundleIdentifier) {
    LookStale stale;
    auto folder = appFolder(bundleIdentifier);
    if (!folder || !foundation::files::isDirectory(*folder)) return false;
    if (!foundation::files::removeAll(*folder)) return false;
    ++writeGeneration;  // the observers see the files as they are now
    for (const auto& observer : liveObservers()) observer->applicationsDidUninstall({bundleIdentifier});
    return true;
}

double Workspace::systemVersionNumber() {
    const std::string& version = ui::Device::current().systemVersion();
    double number = 0;
    std::from_chars(version.data(), version.data() + version.size(), number);
    return number;
}

}  // namespace sys
