/*
 * Wraps one installed application's proxy. appWithPrivateProxy copies the proxy into a new record.
 * name prefers the localized name and falls back to the short one. icon asks the default workspace
 * by bundle identifier, and gives nullptr when the proxy has no identifier.
 */
#include "common/InstalledApps/LMApp.h"

#include "platform/system/Workspace.h"
#include "platform/ui/Image.h"

std::shared_ptr<LMApp> LMApp::appWithPrivateProxy(const sys::ApplicationProxy& proxy) {
    auto app = std::make_shared<LMApp>();
    app->proxy_ = proxy;
    return app;
}

std::optional<std::string> LMApp::name() const {
    return proxy_.localizedName ? proxy_.localizedName : proxy_.localizedShortName;
}

std::shared_ptr<ui::Image> LMApp::icon() const {
    if (!proxy_.bundleIdentifier) return nullptr;
    return sys::Workspace::defaultWorkspace().applicationIconImageForBundleIdentifier(*proxy_.bundleIdentifier, 10, 3.0);
}
