#include "platform/system/Workspace.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <set>
#include <system_error>

#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/system/DeveloperTrust.h"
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

std::int64_t diskUsage(const fs::path& folder) {
    std::int64_t total = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        std::error_code sizeError;
        if (it->is_regular_file(sizeError)) {
            auto size = it->file_size(sizeError);
            if (!sizeError) total += static_cast<std::int64_t>(size);
        }
    }
    return total;
}

ApplicationProxy proxyFrom(const Value& info, const fs::path& folder) {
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
    if (const auto* types = info["CFBundleURLTypes"].asArray())
        for (const auto& type : *types)
            for (auto& scheme : texts(type["CFBundleURLSchemes"])) proxy.urlSchemes.push_back(std::move(scheme));
    proxy.appTags = textsIfPresent(info["SBAppTags"]);
    proxy.groupIdentifiers = textsIfPresent(info["GroupIdentifiers"]);
    proxy.staticDiskUsage = diskUsage(folder);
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

// canOpenURL of the application also answers for the schemes that installed
// applications declare (compared in lower case, as the URL test reads them).
// Only the installed applications' Info.plist files are read (the same ones
// allApplications() takes), not their disk usage: the question is asked often.
bool schemeDeclaredByInstalledApplication(const std::string& scheme) {
    const fs::path root = foundation::sandbox::applications();
    for (const auto& name : sortedEntries(root)) {
        if (!foundation::files::isDirectory(root / name) || isInstalling(root / name)) continue;
        const auto info = readInfo(root / name, name);
        if (!info) continue;
        if (const auto* types = (*info)["CFBundleURLTypes"].asArray())
            for (const auto& type : *types)
                for (std::string declared : texts(type["CFBundleURLSchemes"])) {
                    std::transform(declared.begin(), declared.end(), declared.begin(),
                                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                    if (declared == scheme) return true;
                }
    }
    return false;
}

[[maybe_unused]] const bool kDeclaredSchemesAnswered = (ui::Application::setDeclaredSchemeQuery(&schemeDeclaredByInstalledApplication), true);

}  // namespace

Workspace& Workspace::defaultWorkspace() { return foundation::SharedInstances::get<Workspace>(); }

std::shared_ptr<Workspace> Workspace::defaultWorkspaceShared() {
    return foundation::SharedInstances::getShared<Workspace>();
}

std::vector<ApplicationProxy> Workspace::allApplications() const {
    std::vector<ApplicationProxy> out;
    const fs::path root = foundation::sandbox::applications();
    for (const auto& name : sortedEntries(root)) {
        if (!foundation::files::isDirectory(root / name) || isInstalling(root / name)) continue;
        if (auto info = readInfo(root / name, name)) out.push_back(proxyFrom(*info, root / name));
    }
    return out;
}

std::vector<ApplicationProxy> Workspace::placeholderApplications() const {
    std::vector<ApplicationProxy> out;
    const fs::path root = foundation::sandbox::applications();
    for (const auto& name : sortedEntries(root)) {
        if (!foundation::files::isDirectory(root / name) || !isInstalling(root / name)) continue;
        if (auto info = readInfo(root / name / kInstallingFolder, name)) out.push_back(proxyFrom(*info, root / name));
    }
    return out;
}

std::vector<ApplicationProxy> Workspace::allInstalledApplications() const { return allApplications(); }

std::vector<PlugInKitProxy> Workspace::installedPlugins() const {
    std::vector<PlugInKitProxy> out;
    for (const auto& app : allApplications()) {
        const fs::path plugIns = foundation::sandbox::applications() / *app.bundleIdentifier / kPlugInsFolder;
        for (const auto& name : sortedEntries(plugIns)) {
            const std::string suffix = kPlugInSuffix;
            if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            const std::string identifier = name.substr(0, name.size() - suffix.size());
            if (!readInfo(plugIns / name, identifier)) continue;
            out.push_back(PlugInKitProxy{identifier, app});
        }
    }
    return out;
}

std::optional<ApplicationProxy> Workspace::applicationProxyForIdentifier(const std::string& bundleIdentifier) const {
    auto folder = appFolder(bundleIdentifier);
    if (!folder || !foundation::files::isDirectory(*folder) || isInstalling(*folder)) return std::nullopt;
    auto info = readInfo(*folder, bundleIdentifier);
    if (!info) return std::nullopt;
    return proxyFrom(*info, *folder);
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

std::vector<std::string> Workspace::openedApplications() const {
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
    auto folder = appFolder(bundleIdentifier);
    if (!folder || !foundation::files::isDirectory(*folder)) return std::nullopt;
    return folder;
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
    for (const auto& observer : liveObservers()) observer->applicationsDidInstall({bundle->identifier});
    return true;
}

bool Workspace::beginInstallingApplication(const Value& info, const std::vector<Value>& plugIns,
                                           const std::optional<foundation::Data>& icon) {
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
    auto folder = appFolder(bundleIdentifier);
    if (!folder || !foundation::files::isDirectory(*folder)) return false;
    if (!foundation::files::removeAll(*folder)) return false;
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
