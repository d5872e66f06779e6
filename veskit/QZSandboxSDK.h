#pragma once

// The framework's class-method interface for the application. Every entry runs
// on the caller's thread; failures show as false, nothing or nothing written.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "veskit/QZSandboxSDKDelegate.h"
#include "veskit/VeskitExport.h"

namespace veskit {

// Keys shared by the framework and the application.
VESKIT_EXPORT extern const char* const qzKeyAppBundleIdentifier;  // "__qzKeyAppBundleIdentifier"
VESKIT_EXPORT extern const char* const qzKeyAppName;              // "__qzKeyAppName"
VESKIT_EXPORT extern const char* const qzKeyVPNAccount;           // "__qzKeyVPNAccount"
VESKIT_EXPORT extern const char* const qzKeyVPNPasscode;          // "__qzKeyVPNPasscode"
VESKIT_EXPORT extern const char* const qzKeyVPNDomain;            // "__qzKeyVPNDomain"
VESKIT_EXPORT extern const char* const qzKeyVPNPort;              // "__qzKeyVPNPort"

class VESKIT_EXPORT QZSandboxSDK {
public:
    // The one shared object; it carries the delegate.
    static QZSandboxSDK& shared();
    // Opens the framework log "qz_log.txt" afresh in the Documents folder. Runs
    // once when the library is loaded.
    static void load();

    std::shared_ptr<QZSandboxSDKDelegate> delegate() const;
    void setDelegate(std::weak_ptr<QZSandboxSDKDelegate> delegate);

    // Keeps the group and takes its container as the file store's root at once.
    static void setAppGroupIdentifier(const std::string& identifier);
    // The identifier from the embedded provisioning profile (not the one set above).
    static std::optional<std::string> getAppGroupIdentifier();
    // Stores the delegate weakly and writes the scheme for the managed
    // applications' engines (ciphered, common policy folder "scheme").
    static void setDelegate(std::weak_ptr<QZSandboxSDKDelegate> delegate, const std::string& scheme);

    // URL entry. The options' "UIApplicationOpenURLOptionsSourceApplicationKey"
    // names the source application.
    static void handleOpenURL(const std::string& url, const foundation::Value& options);
    static void handleOpenURL(const std::string& url, const std::optional<std::string>& sourceApplication,
                              const foundation::Value& annotation);
    // At most one callback per URL, synchronously: "vpnoption=1" asks for the
    // VPN account; "appstartopt=1|2|3" reports a refused launch (any
    // "appstartopt" ends the dispatch); "appvalidtime=1" reports an expired
    // validity. A step whose callback the delegate lacks passes on.
    static void handleSource(const std::optional<std::string>& source, const std::string& url);
    // {"__qzKeyAppBundleIdentifier": source, "__qzKeyAppName": its managed-app
    // name}; empty without source, no name when the list lacks the source.
    static foundation::Value paramsWith(const std::optional<std::string>& source);

    // Writes the policy text as "policy.json" of every application it names and
    // copies it into "config.json" with a new configuration timestamp. True when
    // at least one configuration was refreshed; false for no text, text that is
    // not JSON or names no application.
    static bool updatePolicy(const std::optional<std::string>& policy);
    static bool updatePolicy(const std::optional<std::string>& policy, std::int64_t timeStamp);

    // Empties an application's policy and configuration.
    static void clearPolicy(const std::string& bundleIdentifier);

    // Replaces "launchedforApps.plist" of the common policy folder (made when
    // missing) with the XML property list {"__qzEnableLaunchedForPotral__":
    // flag}, which the managed applications' engines read. A failed write is
    // only logged.
    static void setAppLaunchedForPotral(bool flag);

private:
    mutable std::mutex mutex_;
    std::weak_ptr<QZSandboxSDKDelegate> delegate_;  // guarded by mutex_
};

}  // namespace veskit
