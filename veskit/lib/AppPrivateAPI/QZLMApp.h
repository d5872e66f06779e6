#pragma once

// One installed application as the managed-app list shows it.

#include <optional>
#include <string>

namespace veskit {

class QZLMApp {
public:
    virtual ~QZLMApp() = default;
    virtual std::optional<std::string> bundleIdentifier() const = 0;
    virtual std::optional<std::string> name() const = 0;
};

}  // namespace veskit
