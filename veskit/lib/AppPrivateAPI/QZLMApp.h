#pragma once

// One installed application as the framework sees it, over the platform's
// application proxy (sys::Workspace). Properties are read from the proxy on
// every call; without a proxy they read as nothing, false, empty or 0.
//
// A sandbox-wrapped application's version is the application version, the
// tag "#qze" and the engine version run together: shortVersionString is the
// part before the tag, qzeVersion the part after it.
//
// An object may be read from one thread at a time (the icon is kept after
// its first load).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/ApplicationProxy.h"
#include "veskit/VeskitExport.h"

namespace ui {
class Image;
}

namespace veskit {

class VESKIT_EXPORT QZLMApp {
public:
    static std::shared_ptr<QZLMApp> appWithPrivateProxy(const sys::ApplicationProxy& proxy);
    explicit QZLMApp(std::optional<sys::ApplicationProxy> proxy);
    // The proxy that the workspace gives for the identifier (none when the
    // application is not installed).
    static std::shared_ptr<QZLMApp> appWithBundleIdentifier(const std::string& bundleIdentifier);
    virtual ~QZLMApp();

    const std::optional<sys::ApplicationProxy>& applicationProxy() const { return applicationProxy_; }

    virtual std::optional<std::string> bundleIdentifier() const;
    std::optional<std::string> applicationDSID() const;
    std::optional<std::string> applicationIdentifier() const;
    std::optional<std::string> applicationType() const;
    std::optional<std::string> itemID() const;
    std::optional<std::string> itemName() const;
    std::optional<std::string> minimumSystemVersion() const;
    std::vector<std::string> requiredDeviceCapabilities() const;
    std::optional<std::string> sdkVersion() const;
    std::optional<std::string> teamID() const;
    std::optional<std::string> vendorName() const;
    std::vector<std::string> appTags() const;
    // The localized name, else the short name.
    virtual std::optional<std::string> name() const;
    std::vector<std::string> groupIdentifiers() const;
    std::int64_t staticDiskUsage() const;
    // Never set: always nothing.
    std::optional<std::int64_t> dynamicDiskUsage() const { return std::nullopt; }
    std::optional<std::string> roleIdentifier() const { return std::nullopt; }
    std::optional<std::string> sourceAppIdentifier() const { return std::nullopt; }

    // The version before "#qze" (the whole version when it has no tag).
    virtual std::optional<std::string> shortVersionString() const;
    // The engine version after "#qze"; nothing when there is none.
    virtual std::optional<std::string> qzeVersion() const;
    // True when the proxy's tags hold "hidden".
    bool isHiddenApp() const;
    // Loaded on first use (by proxy from system version 11 on, by identifier
    // below) and kept; nullptr when there is none (asked again next time).
    virtual std::shared_ptr<ui::Image> icon();

    const std::vector<std::string>& shemeArray() const { return shemeArray_; }
    void setShemeArray(std::vector<std::string> schemes) { shemeArray_ = std::move(schemes); }

protected:
    std::shared_ptr<ui::Image> icon_;

private:
    std::optional<sys::ApplicationProxy> applicationProxy_;
    std::vector<std::string> shemeArray_;
};

// The pieces of `text` split at every "#qze".
std::vector<std::string> splitAtEngineTag(const std::string& text);

}  // namespace veskit
