/*
 * Supplies the servers' base addresses and builds the server trust for requests. Each address is a
 * build constant unless a setter or the stored server-address setting overrides it. The overrides
 * live in optionals under one mutex, while the pinning switches and the isURLCloud flag are
 * atomics, so the trust switches never take the lock. mobileConfigURL rebuilds an https address on
 * the profile port from the host of the stored setting, using the small parser addressParts and
 * hostOf. pinnedCertificates gathers certificates from the bundle or the Documents copy, plus the
 * embedded text, without duplicates.
 */
#include "utility/projectInfo/QZProjectInfo.h"

#include <string_view>

#include "common/QZBundle.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/security/Base64.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"

namespace {

// Addresses of this build.
constexpr std::string_view kDirectoryServiceURL = "https://cloud.lumenhall.example:9999";
constexpr std::string_view kDefaultAppServerURL = "https://emm.customer.example:9070";
constexpr std::string_view kRetrieveURL = "https://id.customer.example/retrieve/";
constexpr std::string_view kDownloadURL = "https://apps.customer.example:8443/#/download";
constexpr std::string_view kPushServerURL = "https://192.0.2.10:60002";
constexpr std::string_view kInternalProfileServer = "https://10.20.0.15:3002";
constexpr std::string_view kProfileInstallPath = "/zid/api/ios/installMC?uuid=%@&companyCode=%@";
constexpr std::string_view kProfileInstallPort = "3002";

// Certificate names, separated by ":".
constexpr std::string_view kCertificateNames = "cacertNet.cer";
constexpr std::string_view kDownloadedCertificate = "cert/cacertNet.cer";

// Empty parts are kept. For example, "a::b" gives "a", "", "b", and an empty text gives one empty
// part.
std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        auto end = text.find(separator, start);
        parts.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// The parts of an address "scheme://authority/path?query#fragment": where the
// authority begins and where the path begins (npos when there is no scheme).
struct AddressParts {
    std::size_t authority = std::string_view::npos;
    std::size_t path = std::string_view::npos;  // the end of the authority
};

AddressParts addressParts(std::string_view url) {
    AddressParts parts;
    auto scheme = url.find("://");
    if (scheme == std::string_view::npos) return parts;
    parts.authority = scheme + 3;
    parts.path = url.find_first_of("/?#", parts.authority);
    if (parts.path == std::string_view::npos) parts.path = url.size();
    return parts;
}

// The host of a stored server address: of "https://host:9070/x" the "host",
// of a bare "host" or "host:9070" the "host".
std::string hostOf(std::string_view address) {
    auto parts = addressParts(address);
    // Without a scheme, the authority runs from the start up to the first "/", "?" or "#".
    std::string_view authority = parts.authority == std::string_view::npos
                                     ? address.substr(0, address.find_first_of("/?#"))
                                     : address.substr(parts.authority, parts.path - parts.authority);
    // Anything up to the last "@" is dropped: "u@h:9070" gives "h".
    if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    // A bracketed host keeps its brackets: "[::1]:9070" gives "[::1]". An unclosed bracket keeps
    // the whole authority.
    if (authority.starts_with('[')) {  // [IPv6]:port
        auto close = authority.find(']');
        return std::string(authority.substr(0, close == std::string_view::npos ? authority.size() : close + 1));
    }
    // The text up to the first ":" drops the port. With no ":", the whole authority is the host.
    return std::string(authority.substr(0, authority.find(':')));
}

std::optional<foundation::Value> storedServerAddress() {
    auto value = QZLocalPersistenceUtil::objectForKey(QZSettingsKey::IPTextField);
    // Only nil counts as unset; callers take the text form of any other value.
    if (value.isNil()) return std::nullopt;
    return value;
}

}  // namespace

QZProjectInfo::QZProjectInfo() = default;

QZProjectInfo& QZProjectInfo::sharedInstance() { return foundation::SharedInstances::get<QZProjectInfo>(); }

std::string QZProjectInfo::serverURL() const {
    std::lock_guard lock(mutex_);
    return serverURL_ ? *serverURL_ : std::string(kDirectoryServiceURL);
}

void QZProjectInfo::setServerURL(std::optional<std::string> url) {
    std::lock_guard lock(mutex_);
    serverURL_ = std::move(url);
}

std::string QZProjectInfo::serverAppURL() const {
    if (auto stored = storedServerAddress()) return stored->stringValue();
    return defaultAppServerURL();
}

std::string QZProjectInfo::defaultAppServerURL() const {
    std::lock_guard lock(mutex_);
    return defaultAppServerURL_.value_or(std::string(kDefaultAppServerURL));
}

void QZProjectInfo::setDefaultAppServerURL(std::optional<std::string> url) {
    std::lock_guard lock(mutex_);
    defaultAppServerURL_ = std::move(url);
}

std::string QZProjectInfo::serverPushURL() const { return std::string(kPushServerURL); }

std::string QZProjectInfo::retrieveURL() const {
    std::lock_guard lock(mutex_);
    return retrieveURL_.value_or(std::string(kRetrieveURL));
}

void QZProjectInfo::setRetrieveURL(std::optional<std::string> url) {
    std::lock_guard lock(mutex_);
    retrieveURL_ = std::move(url);
}

std::string QZProjectInfo::downloadURL() const {
    std::lock_guard lock(mutex_);
    return downloadURL_.value_or(std::string(kDownloadURL));
}

void QZProjectInfo::setDownloadURL(std::optional<std::string> url) {
    std::lock_guard lock(mutex_);
    downloadURL_ = std::move(url);
}

std::string QZProjectInfo::mobileConfigURL() const {
    if (auto stored = storedServerAddress()) {
        return "https://" + hostOf(stored->stringValue()) + ":" + std::string(kProfileInstallPort) +
               std::string(kProfileInstallPath);
    }
    return std::string(kInternalProfileServer) + std::string(kProfileInstallPath);
}

std::string QZProjectInfo::getServerAddress() const {
    std::string url = serverURL();
    auto parts = addressParts(url);
    if (parts.path == std::string_view::npos || parts.path == url.size() || url[parts.path] != '/') return url;
    return url.substr(0, parts.path);
}

std::vector<foundation::Data> QZProjectInfo::pinnedCertificates() {
    std::vector<foundation::Data> certificates;
    // Empty reads and byte-for-byte duplicates are dropped by a linear scan, so certificates keep
    // the order they first appeared in.
    auto add = [&](foundation::Data bytes) {
        if (bytes.empty()) return;
        for (const auto& c : certificates) {
            if (c == bytes) return;  // a set: each certificate once
        }
        certificates.push_back(std::move(bytes));
    };
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    for (const auto& name : split(kCertificateNames, ':')) {
        // The first two "."-separated parts are the resource name and type, so "a.b.cer" would
        // look up "a" of type "b".
        auto parts = split(name, '.');
        if (parts.size() < 2) continue;
        std::optional<std::filesystem::path> path = QZBundle::pathForPortalResource(parts[0], parts[1]);
        // The Documents copy replaces the bundled path rather than adding to it. If that file is
        // missing, the name is skipped and the bundled file is not tried.
        if (store.isCertCorrect() && !isURLCloud_) path = foundation::sandbox::documents() / kDownloadedCertificate;
        if (!path || !foundation::files::exists(*path)) continue;
        if (auto bytes = foundation::files::readFile(*path)) add(foundation::Data(bytes->begin(), bytes->end()));
    }
    if (QZLocalPersistenceUtil::boolForKey(QZSettingsKey::PortalIsFramework)) {
        if (auto text = store.sdkCerString()) {
            // The embedded text is added after the files, so a certificate already read from a
            // file is not listed twice.
            if (auto bytes = security::base64::decode(*text)) add(std::move(*bytes));
            else QZLOG("QZProjectInfo: the kept certificate text is no Base64");
        }
    }
    // Cleared on every call, whatever was found.
    isURLCloud_ = false;
    return certificates;
}

net::Trust QZProjectInfo::trust() {
    net::Trust trust;  // the system trust store; chain and host name verified
    // Either switch returns before pinnedCertificates runs, so isURLCloud stays set in those
    // cases.
    if (sslReleased_ || !sslCheckEnabled_) return trust;
    for (const auto& certificate : pinnedCertificates())
        trust.pinnedCertificates.emplace_back(certificate.begin(), certificate.end());
    if (trust.pinnedCertificates.empty()) {
        // Pinning with nothing to pin to refuses every server rather than
        // falling back to the system store: a pin that is no certificate does that.
        QZLOG("QZProjectInfo: pinning is on but no certificate is available");
        trust.pinnedCertificates.emplace_back("no certificate");
    }
    return trust;
}
