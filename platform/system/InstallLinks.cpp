/*
 * Handles install links: manifestURL parses and checks a link, and install fetches the manifest,
 * downloads the named package into a fresh staging folder, unpacks it on a global queue, reads the
 * single application bundle and hands it to the workspace. Every step reports through the done
 * closure, which posts to the main run loop; there finish logs the result, records it in results_
 * under mutex_ and calls the completion. Once the staging folder has been created, each path
 * removes it before reporting. The handler for the link scheme is registered during static
 * initialisation of this file.
 */
#include "platform/system/InstallLinks.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <memory>

#include "platform/dispatch/Queue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/Uuid.h"
#include "platform/foundation/Value.h"
#include "platform/foundation/ZipArchive.h"
#include "platform/net/HttpClient.h"
#include "platform/net/UrlEncoding.h"
#include "platform/system/Workspace.h"
#include "platform/ui/Application.h"

namespace sys {

namespace fs = std::filesystem;
using foundation::Value;

namespace {

constexpr std::string_view kAction = "download-manifest";

std::string lower(std::string text) {
    // Characters go through unsigned char because std::tolower is undefined for negative values
    // other than EOF.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool startsWithNoCase(const std::string& text, std::string_view prefix) {
    return text.size() >= prefix.size() && lower(text.substr(0, prefix.size())) == prefix;
}

// Where one link's files are kept until it is done: the device's installer
// staging, a folder per link.
fs::path stagingFolder() {
    // A fresh identifier per call keeps links that run at the same time in separate folders.
    return foundation::sandbox::device() / "private" / "var" / "installd" / "Library" / "Caches" / "Staging" /
           foundation::makeUuidString();
}

struct Manifest {
    std::string bundleIdentifier;
    std::string packageURL;
};

// reason is written only when nothing is returned.
std::optional<Manifest> readManifest(const std::string& bytes, std::string& reason) {
    auto plist = Value::fromPlist(bytes);
    if (!plist || !plist->isDictionary()) {
        reason = "the manifest is no property list";
        return std::nullopt;
    }
    const auto* items = (*plist)["items"].asArray();
    // Only the first item is used; further items are ignored.
    if (!items || items->empty() || !(*items)[0].isDictionary()) {
        reason = "the manifest has no item";
        return std::nullopt;
    }
    const Value& item = (*items)[0];
    Manifest manifest;
    // A missing or non-string identifier leaves the field empty, and the single-path-component
    // check below decides on it either way.
    if (const auto* id = item["metadata"]["bundle-identifier"].asString()) manifest.bundleIdentifier = *id;
    if (!foundation::files::isSinglePathComponent(manifest.bundleIdentifier)) {
        reason = "the manifest has no usable bundle-identifier";
        return std::nullopt;
    }
    // The first asset of kind software-package with a string address wins; later ones are not
    // looked at.
    if (const auto* assets = item["assets"].asArray())
        for (const auto& asset : *assets)
            if (asset["kind"].stringValue() == "software-package" && asset["url"].isString()) {
                manifest.packageURL = asset["url"].stringValue();
                break;
            }
    if (!startsWithNoCase(manifest.packageURL, "https://")) {
        reason = "the manifest names no HTTPS software-package";
        return std::nullopt;
    }
    return manifest;
}

struct Bundle {
    Value info;
    std::vector<Value> plugIns;
    std::optional<foundation::Data> icon;
};

// A missing file, bytes that do not parse, and a top level that is not a dictionary all give
// nothing.
std::optional<Value> readPlist(const fs::path& path) {
    auto bytes = foundation::files::readFile(path);
    if (!bytes) return std::nullopt;
    auto value = Value::fromPlist(*bytes);
    if (!value || !value->isDictionary()) return std::nullopt;
    return value;
}

bool hasSuffix(const std::string& text, std::string_view suffix) {
    // The strict comparison means a name made only of the suffix, such as ".app", does not count.
    return text.size() > suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The one "Payload/<name>.app/" of an unpacked package.
std::optional<Bundle> readPayload(const fs::path& unpacked, std::string& reason) {
    const fs::path payload = unpacked / "Payload";
    std::vector<std::string> apps;
    for (const auto& name : foundation::files::listDirectory(payload))
        if (hasSuffix(name, ".app") && foundation::files::isDirectory(payload / name)) apps.push_back(name);
    // Exactly one application folder is accepted; zero and several get different reasons.
    if (apps.size() != 1) {
        reason = apps.empty() ? "the package has no Payload/<name>.app" : "the package has more than one application";
        return std::nullopt;
    }
    const fs::path app = payload / apps.front();
    Bundle bundle;
    auto info = readPlist(app / "Info.plist");
    if (!info) {
        reason = "the application's Info.plist is missing or unreadable";
        return std::nullopt;
    }
    bundle.info = std::move(*info);
    auto plugInNames = foundation::files::listDirectory(app / "PlugIns");
    // Sorting makes the order of plugIns independent of the order the directory is listed in.
    std::sort(plugInNames.begin(), plugInNames.end());
    for (const auto& name : plugInNames) {
        // Entries without the .appex suffix are skipped, but a .appex without a readable
        // Info.plist fails the whole package.
        if (!hasSuffix(name, ".appex")) continue;
        auto plugIn = readPlist(app / "PlugIns" / name / "Info.plist");
        if (!plugIn) {
            reason = "the plug-in " + name + " has no readable Info.plist";
            return std::nullopt;
        }
        bundle.plugIns.push_back(std::move(*plugIn));
    }
    auto files = foundation::files::listDirectory(app);
    std::sort(files.begin(), files.end());
    std::optional<std::string> iconName;
    // An exact "AppIcon.png" is preferred; otherwise the first match in sorted order is used, so
    // "AppIcon60x60.png" is chosen before "AppIcon76x76.png".
    if (std::find(files.begin(), files.end(), "AppIcon.png") != files.end()) iconName = "AppIcon.png";
    for (const auto& name : files)
        if (!iconName && name.rfind("AppIcon", 0) == 0 && hasSuffix(name, ".png")) iconName = name;
    // An unreadable icon leaves the bundle without one and is not a failure.
    if (iconName)
        if (auto bytes = foundation::files::readFile(app / *iconName))
            bundle.icon = foundation::Data(bytes->begin(), bytes->end());
    return bundle;
}

bool serveInstallLink(const std::string& url) {
    // Bad links are refused at once; a good one starts install without a completion and returns
    // true before anything is fetched.
    if (!InstallLinks::manifestURL(url)) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "install link: not a download-manifest link with an HTTPS address");
        return false;
    }
    InstallLinks::shared().install(url);
    return true;
}

// The comma expression registers the handler and yields true, so the registration can run as this
// constant's initializer.
[[maybe_unused]] const bool kInstallLinksServed =
    (ui::Application::setSystemURLHandler(InstallLinks::kScheme, &serveInstallLink), true);

}  // namespace

InstallLinks& InstallLinks::shared() { return foundation::SharedInstances::get<InstallLinks>(); }

std::optional<std::string> InstallLinks::manifestURL(const std::string& link) {
    const std::string prefix = std::string(kScheme) + ":";
    // The prefix is compared without case, so an upper-case scheme is accepted.
    if (!startsWithNoCase(link, prefix)) return std::nullopt;
    const auto question = link.find('?');
    if (question == std::string::npos) return std::nullopt;
    std::optional<std::string> action, address;
    std::string_view query(link);
    query.remove_prefix(question + 1);
    while (!query.empty()) {
        const auto amp = query.find('&');
        const std::string_view piece = query.substr(0, amp);
        const auto eq = piece.find('=');
        if (eq != std::string_view::npos) {
            const std::string name(piece.substr(0, eq));
            if (name == "action") action = net::percentDecode(piece.substr(eq + 1));
            else if (name == "url") address = net::percentDecode(piece.substr(eq + 1));
        }
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    // The action must match exactly, with case, after decoding.
    if (action != kAction || !address || !startsWithNoCase(*address, "https://")) return std::nullopt;
    return address;
}

foundation::RecentRecords<InstallLinks::Result> InstallLinks::results() const {
    std::lock_guard lock(mutex_);
    // A copy is returned so the caller reads it without holding the lock.
    return results_;
}

void InstallLinks::finish(Result result, const Completion& completion) {
    if (result.outcome == Outcome::Installing)
        PLATFORM_LOG(foundation::LogLevel::Info, "install link: installing " + result.bundleIdentifier);
    else
        PLATFORM_LOG(foundation::LogLevel::Warning, "install link: nothing installed: " + result.reason);
    {
        // The lock covers only the record; the completion runs after it is released, so it can
        // call results() on this non-recursive mutex without deadlocking.
        std::lock_guard lock(mutex_);
        results_.push_back(result);
    }
    if (completion) completion(result);
}

void InstallLinks::install(const std::string& link, Completion completion) {
    // The steps hold the shared instance weakly: a reset between tests ends them.
    std::weak_ptr<InstallLinks> weak = foundation::SharedInstances::getShared<InstallLinks>();
    // Steps finish on other threads, so done moves each result to the main run loop; if the shared
    // instance is gone by then, the result is dropped and the completion is not called.
    auto done = [weak, completion](Result result) {
        dispatch::mainloop::post([weak, completion, result = std::move(result)]() mutable {
            if (auto self = weak.lock()) self->finish(std::move(result), completion);
        });
    };
    auto manifestAddress = manifestURL(link);
    if (!manifestAddress) {
        // Even a refused link is reported later on the main run loop, never from within install.
        done({Outcome::NotALink, {}, "not a download-manifest link with an HTTPS address"});
        return;
    }
    auto request = net::Request::get(*manifestAddress);
    (void)net::HttpClient::shared().send(std::move(request), [done](net::Response response) {
        // A transport failure and a status outside 2xx both count as a failed manifest.
        if (!response.ok() || !response.isSuccessStatus()) {
            done({Outcome::ManifestFailed, {},
                  "the manifest could not be fetched (" + std::string(net::errorName(response.error)) + ", status " +
                      std::to_string(response.status) + ")"});
            return;
        }
        std::string reason;
        auto manifest = readManifest(response.body, reason);
        if (!manifest) {
            done({Outcome::ManifestFailed, {}, reason});
            return;
        }
        // The staging folder is created only after the manifest has been read, so earlier failures
        // have nothing to remove.
        const fs::path staging = stagingFolder();
        if (!foundation::files::createDirectories(staging)) {
            done({Outcome::PackageFailed, manifest->bundleIdentifier, "no staging folder"});
            return;
        }
        const fs::path package = staging / "package.ipa";
        const std::string id = manifest->bundleIdentifier;
        // Each later closure captures its own copy, so clean-up works from whichever thread fails.
        auto cleanUp = [staging] { (void)foundation::files::removeAll(staging); };
        (void)net::HttpClient::shared().download(
            net::Request::get(manifest->packageURL), package, [done, id, staging, package, cleanUp](net::Response reply) {
                if (!reply.ok()) {
                    cleanUp();
                    done({Outcome::PackageFailed, id,
                          "the package could not be downloaded (" + std::string(net::errorName(reply.error)) +
                              ", status " + std::to_string(reply.status) + ")"});
                    return;
                }
                // Unpacking a large package stays off the main thread.
                dispatch::Queue::global().async([done, id, staging, package, cleanUp] {
                    std::string error;
                    const fs::path unpacked = staging / "unpacked";
                    if (!foundation::zip::unpackArchive(package, unpacked, &error)) {
                        cleanUp();
                        done({Outcome::PackageFailed, id, "the package did not unpack: " + error});
                        return;
                    }
                    std::string reason;
                    auto bundle = readPayload(unpacked, reason);
                    // A payload naming a different application is turned into a refusal, as though
                    // reading it had failed.
                    if (bundle && bundle->info["CFBundleIdentifier"].stringValue() != id) {
                        reason = "the package holds " + bundle->info["CFBundleIdentifier"].stringValue() +
                                 ", not the manifest's " + id;
                        bundle.reset();
                    }
                    // Payload problems are reported as Refused, not PackageFailed, because the
                    // archive itself did unpack.
                    if (!bundle) {
                        cleanUp();
                        done({Outcome::Refused, id, reason});
                        return;
                    }
                    const bool begun =
                        Workspace::defaultWorkspace().installApplicationOverTime(bundle->info, bundle->plugIns, bundle->icon);
                    // The workspace gets values that are already read into memory, so the files
                    // are removed whether or not it began installing.
                    cleanUp();
                    if (!begun) {
                        done({Outcome::Refused, id, "the workspace refused the bundle"});
                        return;
                    }
                    done({Outcome::Installing, id, {}});
                });
            });
    });
}

}  // namespace sys
