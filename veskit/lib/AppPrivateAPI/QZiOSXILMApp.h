#pragma once

// An application made from a group information record instead of a proxy.
// Name, identifier and icon are plain stored values; setQzeVersion stores the
// whole version text (tag included), from which qzeVersion and
// shortVersionString are the parts after and before "#qze".

#include <memory>
#include <optional>
#include <string>

#include "veskit/VeskitExport.h"
#include "veskit/lib/AppPrivateAPI/QZLMApp.h"

namespace veskit {

class VESKIT_EXPORT QZiOSXILMApp : public QZLMApp {
public:
    QZiOSXILMApp();
    static std::shared_ptr<QZiOSXILMApp> make() { return std::make_shared<QZiOSXILMApp>(); }

    std::optional<std::string> bundleIdentifier() const override { return bundleIdentifier_; }
    std::optional<std::string> name() const override { return name_; }
    std::shared_ptr<ui::Image> icon() override { return icon_; }
    // The part after "#qze" when it is not empty; otherwise nothing.
    std::optional<std::string> qzeVersion() const override;
    // The part before "#qze" when it is not empty; otherwise nothing.
    std::optional<std::string> shortVersionString() const override;

    void setBundleIdentifier(std::optional<std::string> identifier) { bundleIdentifier_ = std::move(identifier); }
    void setName(std::optional<std::string> name) { name_ = std::move(name); }
    void setIcon(std::shared_ptr<ui::Image> icon) { icon_ = std::move(icon); }
    void setQzeVersion(std::optional<std::string> versionText) { versionText_ = std::move(versionText); }

private:
    std::optional<std::string> bundleIdentifier_;
    std::optional<std::string> name_;
    std::optional<std::string> versionText_;
};

}  // namespace veskit
