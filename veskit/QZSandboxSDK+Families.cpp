// Entries of the class-method interface for set-up, versions, policies and
// group maintenance: each forwards to the file store.

#include "veskit/QZFileManager.h"
#include "veskit/QZSandboxSDK.h"

namespace veskit {

namespace {

QZFileManager& store() { return QZFileManager::shared(); }

}  // namespace

void QZSandboxSDK::setQZZidMode(std::int64_t mode) { store().setQZZidMode(mode); }

void QZSandboxSDK::setProjectCID(const std::optional<std::string>& projectCID) { store().setProjectCID(projectCID); }

std::optional<std::string> QZSandboxSDK::projectCID() { return store().projectCID(); }

std::optional<std::string> QZSandboxSDK::containerURLForCurrentGroup() {
    auto url = store().containerURL();
    if (!url) return std::nullopt;
    return url->string();
}

std::optional<std::string> QZSandboxSDK::sdkVersion() { return store().sdkVersion(); }

std::optional<std::string> QZSandboxSDK::qzeVersion(const std::optional<std::string>& bundleIdentifier) {
    return store().sandboxVersion(bundleIdentifier);
}

std::string QZSandboxSDK::qzeVersion() { return store().sandboxVersion(); }

std::optional<std::string> QZSandboxSDK::getPolicyWithAppId(const std::string& bundleIdentifier) {
    return store().getPolicyWithAppId(bundleIdentifier);
}

std::optional<std::string> QZSandboxSDK::getPolicyConfigWithAppId(const std::string& bundleIdentifier) {
    return store().getPolicyConfigWithAppId(bundleIdentifier);
}

std::optional<std::filesystem::path> QZSandboxSDK::configDirURLWithAppId(const std::string& bundleIdentifier) {
    return store().configDirURLWithAppId(bundleIdentifier);
}

void QZSandboxSDK::clearQZEData(const std::string& bundleIdentifier) { store().clearQZEData(bundleIdentifier); }

bool QZSandboxSDK::clearQZEData(const std::string& bundleIdentifier, bool isManageApp) {
    return store().clearQZEData(bundleIdentifier, isManageApp);
}

void QZSandboxSDK::clearAllAppPolicy() { store().clearAllAppPolicy(); }

foundation::Value QZSandboxSDK::getLeaveBehindAppPolicy() { return store().getLeaveBehindAppPolicy(); }

void QZSandboxSDK::updateEngin(const std::optional<std::filesystem::path>& package, std::function<void()> success,
                               std::function<void(const std::shared_ptr<foundation::Error>& error)> failure) {
    store().updateEngin(package, std::move(success), std::move(failure));
}

std::int32_t QZSandboxSDK::backUpOldGroupVersion() { return store().feedBackupState(); }

bool QZSandboxSDK::removeContentsOfGroup() { return store().removeContentsOfGroup(); }

}  // namespace veskit
