#pragma once

// An application made from a group information record.

#include <optional>
#include <string>

#include "veskit/lib/AppPrivateAPI/QZLMApp.h"

namespace veskit {

class QZiOSXILMApp : public QZLMApp {
public:
    std::optional<std::string> bundleIdentifier() const override { return bundleIdentifier_; }
    std::optional<std::string> name() const override { return name_; }
    void setBundleIdentifier(std::optional<std::string> identifier) { bundleIdentifier_ = std::move(identifier); }
    void setName(std::optional<std::string> name) { name_ = std::move(name); }

private:
    std::optional<std::string> bundleIdentifier_;
    std::optional<std::string> name_;
};

}  // namespace veskit
