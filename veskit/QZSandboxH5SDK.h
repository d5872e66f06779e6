#pragma once

// The class-method interface of the H5 application policy store: each entry
// forwards to the shared QZH5FileManager (see there for the files). appId is
// the hosting application's bundle identifier (nil: the main bundle's),
// h5BundleID the H5 application's identifier. Runs on the caller's thread.

#include <filesystem>
#include <optional>
#include <string>

#include "veskit/VeskitExport.h"

namespace veskit {

class VESKIT_EXPORT QZSandboxH5SDK {
public:
    using Id = std::optional<std::string>;

    // Writes the policy as the H5 application's "policy.json" and copies it
    // into "config.json"; false for no policy or no h5BundleID, or when
    // either write fails.
    [[nodiscard]] static bool tavrixUpdateH5Policy(const Id& policy, const Id& appId, const Id& h5BundleID);
    static void tavrixClearH5PolicyWithAppId(const Id& appId, const Id& h5BundleID);
    [[nodiscard]] static std::optional<std::string> tavrixH5GetPolicyWithAppId(const Id& appId, const Id& h5BundleID);
    [[nodiscard]] static std::optional<std::filesystem::path> tavrixH5ConfigDirURLWithAppId(const Id& appId,
                                                                                            const Id& h5BundleID);
    // Removes every H5 application of one host.
    static void tavrixH5clearAllAppPolicyWithAppId(const Id& appId);
    [[nodiscard]] static std::optional<std::string> tavrixH5ScreenshotFilePathAppId(const Id& appId,
                                                                                    const Id& h5BundleID);
    [[nodiscard]] static bool tavrixH5CleanScreenshotFileAppId(const Id& appId, const Id& h5BundleID);
};

}  // namespace veskit
