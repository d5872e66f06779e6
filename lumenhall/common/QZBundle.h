#pragma once

// The portal's resources: the main bundle, or the embedded resource bundle
// inside it while the application runs inside another one.

#include <filesystem>
#include <optional>
#include <string>

class QZBundle {
public:
    // The user-defaults flag set while the application runs embedded.
    static constexpr const char* kIsFrameworkKey = "__QZPortalIsFramework";
    static bool isEmbedded();
    // The embedded resource bundle inside the main bundle.
    static std::filesystem::path resourceBundlePath();
    // "<name>.<type>" in the resource bundle when embedded, else in the main bundle.
    static std::optional<std::filesystem::path> pathForPortalResource(const std::string& name,
                                                                      const std::string& type);
};
