#pragma once

// Install links of enterprise applications, as the device serves them:
//
//   itms-services://?action=download-manifest&url=<manifest address>
//
// An opened link (ui::Application::openURL) comes here. The manifest, a
// property list {"items": [{"assets": [{"kind": "software-package", "url":
// ...}, ...], "metadata": {"bundle-identifier": ..., ...}}]}, is fetched over
// HTTPS with the device's trust (the HTTP client's default certificate
// checks); the package it names is downloaded (HTTPS, 2xx only) and unpacked
// whole into a staging folder (foundation::zip: no escaping entries, bounded
// size). The package holds one "Payload/<name>.app/" with its Info.plist,
// optional "PlugIns/<plug-in>.appex/Info.plist" files and an optional icon
// ("AppIcon.png", else the first "AppIcon*.png"). Its CFBundleIdentifier must
// be the manifest's "bundle-identifier". Then the workspace installs it over
// time (Workspace::installApplicationOverTime: a placeholder first, installed
// and observers told when the installing time is over).
//
// Any failure installs nothing and leaves an installed version as it was;
// it is logged and reported to the completion. The staging folder lives in
// the device's file system and is removed when the link is done.
//
// Any thread; completions run on the main run loop.

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/RecentRecords.h"

namespace sys {

class InstallLinks {
public:
    enum class Outcome {
        Installing,      // the package was accepted; the workspace is installing it
        NotALink,        // not an install link, or its manifest address is not HTTPS
        ManifestFailed,  // the manifest could not be fetched or read
        PackageFailed,   // the package could not be downloaded or unpacked
        Refused,         // the package is not the manifest's application, or the workspace refused it
    };
    struct Result {
        Outcome outcome = Outcome::NotALink;
        std::string bundleIdentifier;  // the manifest's, when it was read
        std::string reason;            // for the log; empty on success
    };
    using Completion = std::function<void(const Result&)>;

    static constexpr const char* kScheme = "itms-services";

    static InstallLinks& shared();

    // The manifest address of an install link; nothing when `link` is not
    // one or the address is not HTTPS.
    static std::optional<std::string> manifestURL(const std::string& link);

    // Handles the link; the completion (if any) hears the outcome. Any thread.
    void install(const std::string& link, Completion completion = {});

    // The outcomes of the links handled so far, in order: how many there
    // were, and the last kKeptResults of them by their numbers.
    static constexpr std::size_t kKeptResults = 64;
    foundation::RecentRecords<Result> results() const;

private:
    void finish(Result result, const Completion& completion);

    mutable std::mutex mutex_;
    foundation::RecentRecords<Result> results_{kKeptResults};  // guarded by mutex_
};

}  // namespace sys
