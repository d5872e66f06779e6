#pragma once

// The application's wrapper of an installed application's proxy, as the
// framework's QZLMApp: bundle identifier and version are the proxy's (the
// version unsplit, "#qze" and engine version included for a sandboxed build),
// the name its localized name or else its short name, the icon the system's
// application icon.

#include <memory>
#include <optional>
#include <string>

#include "platform/system/ApplicationProxy.h"

namespace ui {
class Image;
}

class LMApp {
public:
    static std::shared_ptr<LMApp> appWithPrivateProxy(const sys::ApplicationProxy& proxy);

    std::optional<std::string> bundleIdentifier() const { return proxy_.bundleIdentifier; }
    std::optional<std::string> shortVersionString() const { return proxy_.shortVersionString; }
    std::optional<std::string> name() const;
    // The icon at format 10 and scale 3.0; nullptr when there is none.
    std::shared_ptr<ui::Image> icon() const;

private:
    sys::ApplicationProxy proxy_;
};
