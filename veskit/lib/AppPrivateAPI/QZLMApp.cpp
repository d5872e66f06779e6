/*
 * Wraps an optional application proxy from the system workspace and exposes its properties.
 * Without a proxy, each one gives nothing, an empty list or zero. The short version string may
 * carry an engine version after the "#qze" tag: shortVersionString gives the part before the tag
 * and qzeVersion the part after it. The icon is looked up on first request and kept in icon_.
 */
#include "veskit/lib/AppPrivateAPI/QZLMApp.h"

#include <algorithm>

#include "platform/system/Workspace.h"
#include "platform/ui/Image.h"

namespace veskit {

namespace {

constexpr const char* kEngineTag = "#qze";
constexpr int kIconFormat = 10;
constexpr double kIconScale = 2.0;

}  // namespace

// Example: "1.2#qze3.4" gives {"1.2", "3.4"}, "1.2" gives {"1.2"}, and "a#qze" gives {"a", ""}.
// The result always has at least one piece, so front() is valid.
std::vector<std::string> splitAtEngineTag(const std::string& text) {
    std::vector<std::string> pieces;
    const std::string tag = kEngineTag;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(tag, start)) != std::string::npos; start = at + tag.size())
        pieces.push_back(text.substr(start, at - start));
    pieces.push_back(text.substr(start));
    return pieces;
}

std::shared_ptr<QZLMApp> QZLMApp::appWithPrivateProxy(const sys::ApplicationProxy& proxy) {
    return std::make_shared<QZLMApp>(proxy);
}

QZLMApp::QZLMApp(std::optional<sys::ApplicationProxy> proxy) : applicationProxy_(std::move(proxy)) {}

QZLMApp::~QZLMApp() = default;

std::shared_ptr<QZLMApp> QZLMApp::appWithBundleIdentifier(const std::string& bundleIdentifier) {
    return std::make_shared<QZLMApp>(sys::Workspace::defaultWorkspace().applicationProxyForIdentifier(bundleIdentifier));
}

// Defines a const getter that returns the proxy field of the same name, or nothing when there is
// no proxy.
#define QZLMAPP_PROXY_TEXT(property)                                                            \
    std::optional<std::string> QZLMApp::property() const {                                      \
        return applicationProxy_ ? applicationProxy_->property : std::optional<std::string>(); \
    }

QZLMAPP_PROXY_TEXT(bundleIdentifier)
QZLMAPP_PROXY_TEXT(applicationDSID)
QZLMAPP_PROXY_TEXT(applicationIdentifier)
QZLMAPP_PROXY_TEXT(applicationType)
QZLMAPP_PROXY_TEXT(itemID)
QZLMAPP_PROXY_TEXT(itemName)
QZLMAPP_PROXY_TEXT(minimumSystemVersion)
QZLMAPP_PROXY_TEXT(sdkVersion)
QZLMAPP_PROXY_TEXT(teamID)
QZLMAPP_PROXY_TEXT(vendorName)

#undef QZLMAPP_PROXY_TEXT

std::vector<std::string> QZLMApp::requiredDeviceCapabilities() const {
    return applicationProxy_ ? applicationProxy_->requiredDeviceCapabilities : std::vector<std::string>();
}

std::vector<std::string> QZLMApp::appTags() const {
    return applicationProxy_ && applicationProxy_->appTags ? *applicationProxy_->appTags : std::vector<std::string>();
}

std::optional<std::string> QZLMApp::name() const {
    if (!applicationProxy_) return std::nullopt;
    // The localized name is preferred, with the localized short name as the fallback.
    return applicationProxy_->localizedName ? applicationProxy_->localizedName : applicationProxy_->localizedShortName;
}

std::vector<std::string> QZLMApp::groupIdentifiers() const {
    if (!applicationProxy_ || !applicationProxy_->groupIdentifiers) return {};
    return *applicationProxy_->groupIdentifiers;
}

std::int64_t QZLMApp::staticDiskUsage() const {
    return applicationProxy_ ? applicationProxy_->staticDiskUsage.value_or(0) : 0;
}

std::optional<std::string> QZLMApp::shortVersionString() const {
    if (!applicationProxy_ || !applicationProxy_->shortVersionString) return std::nullopt;
    const std::string& version = *applicationProxy_->shortVersionString;
    // An empty version stays an empty string rather than becoming nothing.
    if (version.empty()) return version;
    return splitAtEngineTag(version).front();
}

std::optional<std::string> QZLMApp::qzeVersion() const {
    if (!applicationProxy_ || !applicationProxy_->shortVersionString) return std::nullopt;
    auto pieces = splitAtEngineTag(*applicationProxy_->shortVersionString);
    // Only the text between the first and second tag is taken; for example "1.2#qze3.4#qze5" gives
    // "3.4", and a tag with nothing after it gives nothing.
    if (pieces.size() < 2 || pieces[1].empty()) return std::nullopt;
    return pieces[1];
}

bool QZLMApp::isHiddenApp() const {
    if (!applicationProxy_ || !applicationProxy_->appTags) return false;
    const auto& tags = *applicationProxy_->appTags;
    // The match is exact and case-sensitive against "hidden".
    return std::find(tags.begin(), tags.end(), "hidden") != tags.end();
}

std::shared_ptr<ui::Image> QZLMApp::icon() {
    // A cached icon is returned without asking the workspace again. A null lookup result is not
    // cached, so later calls try again.
    if (icon_ || !applicationProxy_) return icon_;
    auto& workspace = sys::Workspace::defaultWorkspace();
    // From system version 11.0 the icon comes from the proxy itself. Earlier versions need a
    // bundle identifier, and without one the icon stays null.
    if (sys::Workspace::systemVersionNumber() >= 11.0) {
        icon_ = workspace.iconForResourceProxy(*applicationProxy_, kIconFormat);
    } else if (applicationProxy_->bundleIdentifier) {
        icon_ = workspace.applicationIconImageForBundleIdentifier(*applicationProxy_->bundleIdentifier, kIconFormat,
                                                                  kIconScale);
    }
    return icon_;
}

}  // namespace veskit
