#include "veskit/QZSandboxSDK.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SharedInstances.h"
#include "veskit/QZAppGroupUtil.h"
#include "veskit/QZAppUtil.h"
#include "veskit/QZConsoleLog.h"
#include "veskit/QZFileManager.h"
#include "veskit/QZLog.h"
#include "veskit/QZPolicyParser.h"

namespace veskit {

const char* const qzKeyAppBundleIdentifier = "__qzKeyAppBundleIdentifier";
const char* const qzKeyAppName = "__qzKeyAppName";
const char* const qzKeyVPNAccount = "__qzKeyVPNAccount";
const char* const qzKeyVPNPasscode = "__qzKeyVPNPasscode";
const char* const qzKeyVPNDomain = "__qzKeyVPNDomain";
const char* const qzKeyVPNPort = "__qzKeyVPNPort";

namespace {

constexpr const char* kSourceApplicationKey = "UIApplicationOpenURLOptionsSourceApplicationKey";

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The delegate when it is alive and answers `selector`.
std::shared_ptr<QZSandboxSDKDelegate> answering(const char* selector) {
    auto delegate = QZSandboxSDK::shared().delegate();
    return delegate && delegate->respondsToSelector(selector) ? delegate : nullptr;
}

// The policy update over one application at a time; `save` and `reload` are
// the plain or the stamped writes.
template <class Save, class Reload>
bool updateEach(const std::optional<std::string>& policy, Save save, Reload reload) {
    if (!policy) return false;
    std::vector<std::string> ids = QZPolicyParser::appIdsWithPolicy(*policy);
    if (ids.empty()) {
        VESKIT_LOG(foundation::LogLevel::Warning, "policy update: not JSON or no application named, length " + std::to_string(policy->size()));
        return false;
    }
    // Every application's files become durable together, once, before the
    // update answers; an update whose files may not be on storage answers NO.
    foundation::files::SyncScope durable;
    bool refreshed = false;
    for (const std::string& id : ids)
        if (save(*policy, id) && reload(id)) refreshed = true;
    const bool synced = durable.commit();
    if (!synced) VESKIT_LOG(foundation::LogLevel::Warning, "policy update: written, but not known to be on storage");
    return refreshed && synced;
}

}  // namespace

QZSandboxSDK& QZSandboxSDK::shared() { return foundation::SharedInstances::get<QZSandboxSDK>(); }

void QZSandboxSDK::load() { qz_log_init(foundation::sandbox::documents().string(), "qz_log.txt"); }

std::shared_ptr<QZSandboxSDKDelegate> QZSandboxSDK::delegate() const {
    std::lock_guard lock(mutex_);
    return delegate_.lock();
}

void QZSandboxSDK::setDelegate(std::weak_ptr<QZSandboxSDKDelegate> delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

void QZSandboxSDK::setAppGroupIdentifier(const std::string& identifier) {
    QZFileManager::shared().setAppGroupIdentifier(identifier);
}

std::optional<std::string> QZSandboxSDK::getAppGroupIdentifier() { return QZAppGroupUtil::appGroupIdentifier(); }

void QZSandboxSDK::setDelegate(std::weak_ptr<QZSandboxSDKDelegate> delegate, const std::string& scheme) {
    shared().setDelegate(std::move(delegate));
    if (!QZFileManager::shared().setScheme(scheme)) VESKIT_LOG(foundation::LogLevel::Warning, "cannot write the scheme file");
}

void QZSandboxSDK::handleOpenURL(const std::string& url, const foundation::Value& options) {
    const std::string* source = options[kSourceApplicationKey].asString();
    handleSource(source ? std::optional<std::string>(*source) : std::nullopt, url);
}

void QZSandboxSDK::handleOpenURL(const std::string& url, const std::optional<std::string>& sourceApplication,
                                 const foundation::Value&) {
    handleSource(sourceApplication, url);
}

void QZSandboxSDK::handleSource(const std::optional<std::string>& source, const std::string& url) {
    if (contains(url, "vpnoption=1")) {
        if (auto delegate = answering("sandoboxRequestVPNAccountInfo")) {
            delegate->sandoboxRequestVPNAccountInfo();
            return;
        }
    }
    if (contains(url, "appstartopt")) {
        if (auto delegate = answering("sandboxAppDisabledLaunch:appStartType:")) {
            std::int32_t type = contains(url, "appstartopt=1")   ? 1
                                : contains(url, "appstartopt=2") ? 2
                                : contains(url, "appstartopt=3") ? 3
                                                                 : 0;
            if (type != 0) delegate->sandboxAppDisabledLaunch(paramsWith(source), type);
            return;
        }
    }
    if (contains(url, "appvalidtime=1")) {
        if (auto delegate = answering("sandboxAppBeyondValidTime:")) delegate->sandboxAppBeyondValidTime(paramsWith(source));
    }
}

foundation::Value QZSandboxSDK::paramsWith(const std::optional<std::string>& source) {
    foundation::Value params(foundation::Value::Dictionary{});
    if (!source) return params;
    params.set(qzKeyAppBundleIdentifier, *source);
    for (const auto& app : QZAppUtil::getAppList()) {
        if (app->bundleIdentifier() == *source) {
            if (auto name = app->name()) params.set(qzKeyAppName, *name);
            break;
        }
    }
    return params;
}

bool QZSandboxSDK::updatePolicy(const std::optional<std::string>& policy) {
    auto& store = QZFileManager::shared();
    return updateEach(
        policy, [&store](const std::string& text, const std::string& id) { return store.savePolicy(text, id); },
        [&store](const std::string& id) { return store.reloadConfig(id); });
}

bool QZSandboxSDK::updatePolicy(const std::optional<std::string>& policy, std::int64_t timeStamp) {
    auto& store = QZFileManager::shared();
    return updateEach(
        policy,
        [&store, timeStamp](const std::string& text, const std::string& id) { return store.savePolicy(text, id, timeStamp); },
        [&store, timeStamp](const std::string& id) { return store.reloadConfig(id, timeStamp); });
}

void QZSandboxSDK::clearPolicy(const std::string& bundleIdentifier) {
    QZFileManager::shared().clearPolicy(bundleIdentifier);
}

}  // namespace veskit
