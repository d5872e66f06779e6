/*
 * Puts one shared front over the platform workspace. The constructor takes the shared default
 * workspace once, and every later call goes to it. installedApplications calls readApplications,
 * which chooses where proxies come from by system version. It wraps each proxy in a QZLMApp and
 * drops the ones marked hidden, and the result replaces the kept list.
 */
#include "veskit/lib/AppPrivateAPI/QZLMAppController.h"

#include <map>

#include "platform/foundation/SharedInstances.h"
#include "platform/system/Workspace.h"

namespace veskit {

QZLMAppController::QZLMAppController() : workspace_(sys::Workspace::defaultWorkspaceShared()) {}

QZLMAppController& QZLMAppController::sharedInstance() {
    return foundation::SharedInstances::get<QZLMAppController>();
}

std::vector<std::shared_ptr<QZLMApp>> QZLMAppController::installedApplications() {
    installedApplications_ = readApplications();
    return installedApplications_;
}

std::vector<std::shared_ptr<QZLMApp>> QZLMAppController::readApplications() {
    // The version is compared as a number, so 11.0 and above take the plug-in route. That route
    // asks sys::Workspace::defaultWorkspace() directly rather than workspace_.
    const std::vector<sys::ApplicationProxy> source = sys::Workspace::systemVersionNumber() >= 11.0
                                                          ? iOS11AllApplicationWithType()
                                                          : workspace_->allApplications();
    std::vector<std::shared_ptr<QZLMApp>> apps;
    apps.reserve(source.size());
    for (const auto& proxy : source) {
        auto app = QZLMApp::appWithPrivateProxy(proxy);
        // Each wrapper reads the proxy's tags here, so hiding is decided at read time and not
        // cached.
        if (!app->isHiddenApp()) apps.push_back(std::move(app));
    }
    return apps;
}

std::vector<sys::ApplicationProxy> QZLMAppController::iOS11AllApplicationWithType() {
    std::map<std::string, sys::ApplicationProxy> byIdentifier;
    for (auto& plugIn : sys::Workspace::defaultWorkspace().installedPlugins()) {
        // A plug-in with no containing bundle, or whose bundle has no identifier, gives no key and
        // is skipped.
        if (!plugIn.containingBundle || !plugIn.containingBundle->bundleIdentifier) continue;
        // Moving out of the plug-in is fine because the plug-in list is a temporary that is not
        // read again.
        byIdentifier.insert_or_assign(*plugIn.containingBundle->bundleIdentifier, std::move(*plugIn.containingBundle));
    }
    std::vector<sys::ApplicationProxy> apps;
    apps.reserve(byIdentifier.size());
    // The map is dropped on return, so its proxies are moved out rather than copied.
    for (auto& [identifier, proxy] : byIdentifier) apps.push_back(std::move(proxy));
    return apps;
}

bool QZLMAppController::openAppWithBundleIdentifier(const std::string& bundleIdentifier) {
    return workspace_->openApplicationWithBundleID(bundleIdentifier);
}

bool QZLMAppController::applicationIsInstalled(const std::string& bundleIdentifier) {
    return workspace_->applicationIsInstalled(bundleIdentifier);
}

void QZLMAppController::addObserver(const std::shared_ptr<sys::WorkspaceObserver>& observer) {
    workspace_->addObserver(observer);
}

void QZLMAppController::removeObserver(const std::shared_ptr<sys::WorkspaceObserver>& observer) {
    workspace_->removeObserver(observer);
}

std::vector<std::string> QZLMAppController::privateURLSchemes() { return workspace_->privateURLSchemes(); }

std::vector<std::string> QZLMAppController::publicURLSchemes() { return workspace_->publicURLSchemes(); }

}  // namespace veskit
