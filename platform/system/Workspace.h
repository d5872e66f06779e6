#pragma once

// The workspace of installed applications and their plug-ins, read from the
// sandbox's "Applications" folder:
//
//   Applications/<bundle identifier>/                  the application; the folder is also its data
//                                                      container, so its presence means "installed"
//   Applications/<bundle identifier>/Info.plist        information property list (XML or binary)
//   Applications/<bundle identifier>/AppIcon.png       the icon (optional, PNG or JPEG)
//   Applications/<bundle identifier>/PlugIns/<plug-in identifier>.appex/Info.plist
//                                                      one plug-in carried by the application
//
// Keys of an Info.plist (only CFBundleIdentifier is required):
//   CFBundleIdentifier          text; must be one path component and equal the folder name
//                               (a plug-in's: its folder name without ".appex")
//   CFBundleShortVersionString  version text shown to people
//   CFBundleVersion             build version
//   CFBundleDisplayName         localized name; CFBundleName the short name
//   CFBundleURLTypes            [{"CFBundleURLSchemes": [text]}]
//   SBAppTags                   [text]; the tag "hidden" hides the application
//   MinimumOSVersion, DTPlatformVersion (sdk version), UIRequiredDeviceCapabilities [text],
//   TeamIdentifier, VendorName, ItemID, ItemName, ApplicationDSID,
//   GroupIdentifiers [text]     the application's app groups
//
// An entry that cannot be read, has no usable CFBundleIdentifier or one that
// differs from its folder is left out of every list with a log line.
//
// An installation that has begun and not ended keeps the coming bundle in
//   Applications/<bundle identifier>/.installing/      Info.plist, PlugIns/, AppIcon.png
// Until it ends the application is a placeholder (placeholderApplications):
// its container exists, but it is not installed, lists no plug-ins and its
// URL schemes open nothing.
//
// The system version is the device's (ui::Device::current().systemVersion(),
// settable by tests). One shared instance (defaultWorkspace()); every
// operation is safe from any thread.
//
// The questions (the lists, proxies, containers and the URL schemes that
// ui::Application::canOpenURL answers for) come from one look at the folder,
// each part read when first needed and kept, for every thread, until the
// device changes: an install, installation step or removal made through the
// workspace (on any thread), or any change under the folder made by anyone
// else (another process, a file written directly), which the look learns of
// from the system (inotify) on the folder and every folder it read. A look
// belongs to one Applications folder: a new sandbox root gets its own. Where
// the system will not watch a folder (its watch limit, no permission) a look
// is not kept and every question reads the folder afresh (logged once).
//
// A pass that asks many questions (one per record of a long list) opens a
// Workspace::LookScope: while one is open on a thread, the questions of that
// thread come from the one look the pass took, even when the device changed
// meanwhile behind the workspace's back, until a write made through the
// workspace; the next question then looks again.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/RecentRecords.h"
#include "platform/foundation/Value.h"
#include "platform/system/ApplicationProxy.h"

namespace ui {
class Image;
}

namespace sys {

// A plug-in and the application that carries it.
struct PlugInKitProxy {
    std::string bundleIdentifier;
    std::optional<ApplicationProxy> containingBundle;

    friend bool operator==(const PlugInKitProxy&, const PlugInKitProxy&) = default;
};

// Told about installs and removals made through the workspace; called on the
// thread that made them, after the files are in place.
class WorkspaceObserver {
public:
    virtual ~WorkspaceObserver() = default;
    virtual void applicationsDidInstall(const std::vector<std::string>& bundleIdentifiers) = 0;
    virtual void applicationsDidUninstall(const std::vector<std::string>& bundleIdentifiers) = 0;
};

class Workspace {
public:
    // One look at the device for the questions of this thread while it lives.
    // Scopes nest: the outermost one's look serves them all.
    class LookScope {
    public:
        LookScope();
        ~LookScope();
        LookScope(const LookScope&) = delete;
        LookScope& operator=(const LookScope&) = delete;
    };

    // Raised by every install, installation step and removal made through a
    // workspace of this process: a pass can tell whether the device changed
    // since an earlier one.
    static std::uint64_t writeCount();

    static Workspace& defaultWorkspace();
    static std::shared_ptr<Workspace> defaultWorkspaceShared();

    // Every readable application, hidden ones included, ordered by identifier.
    // Applications being installed are not among them.
    std::vector<ApplicationProxy> allApplications() const;
    // The applications whose installation has begun and not ended, with the
    // information of the coming bundle, ordered by identifier.
    std::vector<ApplicationProxy> placeholderApplications() const;
    // The same: the stand-in has no system applications to leave out.
    std::vector<ApplicationProxy> allInstalledApplications() const;
    // Every readable plug-in of every readable application, by application
    // and then plug-in identifier. A plug-in without a usable identifier is
    // left out with a log line.
    std::vector<PlugInKitProxy> installedPlugins() const;
    // The application's proxy; nothing when it is not installed or unreadable
    // or the identifier is not one path component.
    [[nodiscard]] std::optional<ApplicationProxy> applicationProxyForIdentifier(
        const std::string& bundleIdentifier) const;
    bool applicationIsInstalled(const std::string& bundleIdentifier) const;
    // Opens an installed application: recorded (openedApplications) and true,
    // and on the next turn of the main run loop the portal leaves for it (the
    // application enters the background); false for one that is not
    // installed or whose developer (TeamIdentifier) the device does not trust
    // (DeveloperTrust).
    [[nodiscard]] bool openApplicationWithBundleID(const std::string& bundleIdentifier);
    // The applications opened, in order: how many were, and the identifiers
    // of the last kKeptOpenedApplications by their numbers.
    static constexpr std::size_t kKeptOpenedApplications = 256;
    foundation::RecentRecords<std::string> openedApplications() const;

    // URL schemes declared by visible applications (public) and by hidden ones
    // (private), each sorted and without repeats.
    std::vector<std::string> publicURLSchemes() const;
    std::vector<std::string> privateURLSchemes() const;

    // Observers are held weakly; an expired one is dropped.
    void addObserver(const std::weak_ptr<WorkspaceObserver>& observer);
    void removeObserver(const std::shared_ptr<WorkspaceObserver>& observer);

    // The application's data container (the container manager's answer):
    // its folder when the application's folder exists, otherwise nothing.
    [[nodiscard]] std::optional<std::filesystem::path> containerWithIdentifier(
        const std::string& bundleIdentifier) const;
    // Whether containerWithIdentifier answers a folder (its path not made).
    [[nodiscard]] bool hasContainerWithIdentifier(const std::string& bundleIdentifier) const;

    // The icon of an application, by its proxy or its identifier; nullptr
    // when it has none. The stand-in keeps one icon per application, so the
    // format is not used; the scale is the image's.
    [[nodiscard]] std::shared_ptr<ui::Image> iconForResourceProxy(const ApplicationProxy& proxy, int format) const;
    [[nodiscard]] std::shared_ptr<ui::Image> applicationIconImageForBundleIdentifier(
        const std::string& bundleIdentifier, int format, double scale) const;

    // Installs or replaces an application: its folder with Info.plist, the
    // plug-ins' Info.plists and the icon. False (nothing written) when an
    // identifier is missing or not one path component.
    [[nodiscard]] bool installApplication(const foundation::Value& info,
                                          const std::vector<foundation::Value>& plugIns = {},
                                          const std::optional<foundation::Data>& icon = std::nullopt);
    // Removes the application's folder; false when it was not installed.
    [[nodiscard]] bool uninstallApplication(const std::string& bundleIdentifier);

    // Begins an installation: the application's folder (its container) is
    // made and the coming bundle kept beside it; the application is a
    // placeholder until finishInstallingApplication. An installed copy stays
    // in place but counts as not installed meanwhile. False (nothing written)
    // for the same refusals as installApplication.
    [[nodiscard]] bool beginInstallingApplication(const foundation::Value& info,
                                                  const std::vector<foundation::Value>& plugIns = {},
                                                  const std::optional<foundation::Data>& icon = std::nullopt);
    // Ends a begun installation: the kept bundle takes its place (as
    // installApplication) and the placeholder ends. False when none was begun
    // or the bundle cannot be put in place (then it stays a placeholder).
    [[nodiscard]] bool finishInstallingApplication(const std::string& bundleIdentifier);
    // Begins an installation and ends it installingDuration() later by
    // dispatch::Clock, on the main run loop. Any thread.
    [[nodiscard]] bool installApplicationOverTime(const foundation::Value& info,
                                                  const std::vector<foundation::Value>& plugIns = {},
                                                  const std::optional<foundation::Data>& icon = std::nullopt);
    // How long installApplicationOverTime stays installing (2 seconds unless set).
    std::chrono::nanoseconds installingDuration() const;
    void setInstallingDuration(std::chrono::nanoseconds duration);

    // The system version as a number: the leading number of the version text
    // ("10.3.3" reads as 10.3, "13" as 13).
    static double systemVersionNumber();

private:
    std::vector<std::shared_ptr<WorkspaceObserver>> liveObservers();

    mutable std::mutex mutex_;
    std::vector<std::weak_ptr<WorkspaceObserver>> observers_;  // guarded by mutex_
    foundation::RecentRecords<std::string> opened_{kKeptOpenedApplications};  // guarded by mutex_
    std::chrono::nanoseconds installingDuration_ = std::chrono::seconds(2);  // guarded by mutex_
};

}  // namespace sys
