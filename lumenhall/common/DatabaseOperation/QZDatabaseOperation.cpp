/*
 * Implements the shared QZDatabaseOperation helper. It covers an erase of stored preferences that
 * keeps chosen values, time and date conversion, network state and local addresses, URL parsing
 * and building, and the answer to a calling application. It also covers plist caches under the
 * caches directory, a table migration run as one transaction, alert label alignment and policy
 * JSON. Cache methods go through cacheFile, which checks the name before any path is built, and
 * each set/get pair shares a folder constant, so a value is only found by the reader of the folder
 * it was written to. The platform handles and shared fields are guarded by mutex_, with getters
 * returning copies, and getNetWorkStates publishes its last answer in netWorkState_.
 */
#include "common/DatabaseOperation/QZDatabaseOperation.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory_resource>
#include <string_view>
#include <system_error>
#include <unordered_set>

#include "common/QZAppStatus.h"
#include "library/Rowbase/Rowbase.h"
#include "platform/db/Connection.h"
#include "platform/db/Identifier.h"
#include "platform/db/Transaction.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Queue.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Regex.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/ImageDownloader.h"
#include "platform/net/NetworkInterfaces.h"
#include "platform/net/Reachability.h"
#include "platform/net/UrlEncoding.h"
#include "platform/security/Crypto.h"
#include "platform/system/H5ApplicationManager.h"
#include "platform/system/Workspace.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "utility/appGroup/QZAppGroupUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/time/QZTimeCalculate.h"

namespace fs = std::filesystem;

namespace {

// Configuration of this build: the file server used when a request names no
// file, and the one customer whose applications get a file of their own.
constexpr std::string_view kDefaultFileServerURL = "https://files.lumenhall.example/rynserver";
// Compared with the stored login company code in writeToAppGroupSecMail.
constexpr std::string_view kSecMailCompanyCode = "secmail";

// kDateFormat is date only and kTimeFormat is date and time; kTimeFormat is also the pattern
// getTimeStampByTimestamp parses with.
constexpr std::string_view kDateFormat = "yyyy-MM-dd";
constexpr std::string_view kTimeFormat = "yyyy-MM-dd HH:mm:ss";

// These are two separate folders. The array and dictionary caches and getCacheSize use
// kCacheFolder, while the methods ending in Folder use kDictionaryCacheFolder.
constexpr std::string_view kCacheFolder = "myFolder";
constexpr std::string_view kDictionaryCacheFolder = "Folder";

// Wall-clock seconds since the clock's epoch, fraction included.
double nowSeconds() {
    auto wall = dispatch::Clock::current().wallNow().time_since_epoch();
    return std::chrono::duration<double>(wall).count();
}

// A URL scheme: a letter, then letters, digits, "+", "-" or ".".
bool isUrlScheme(std::string_view scheme) {
    // Empty text and a leading digit or sign are refused, so "1app" and "+x" are not schemes.
    if (scheme.empty()) return false;
    char first = scheme.front();
    if (!((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z'))) return false;
    for (char c : scheme) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                  c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

std::string formatSeconds(const foundation::Value& seconds, std::string_view format) {
    return foundation::DateFormatter(format).string(foundation::Date{seconds.doubleValue()});
}

// "<caches>/<folder>/<name>.dat", making the folder; nothing (logged) for a
// name that cannot be a file name.
std::optional<fs::path> cacheFile(std::string_view folder, const std::string& name, bool makeFolder) {
    const std::string fileName = name + ".dat";
    // Both the bare name and the name with ".dat" must be one path component, so a name with a
    // separator cannot place the file outside the folder.
    if (!foundation::files::isSinglePathComponent(name) || !foundation::files::isSinglePathComponent(fileName)) {
        QZLOG("cache name refused: it cannot be a file name");
        return std::nullopt;
    }
    fs::path directory = QZDatabaseOperation::getCachesDirectory() / folder;
    // A folder that cannot be created is only logged. The path is still returned, and the later
    // write or existence test fails instead.
    if (makeFolder && !foundation::files::createDirectories(directory)) QZLOG("cache folder cannot be created");
    return directory / fileName;
}

// Writes the value as a binary plist with an atomic file write. It gives false when the name is
// refused, the value cannot become a plist, or the write fails.
bool writeCache(std::string_view folder, const foundation::Value& value, const std::string& name) {
    auto path = cacheFile(folder, name, true);
    if (!path) return false;
    auto bytes = value.toBinaryPlist();
    if (!bytes || !foundation::files::writeFileAtomic(*path, *bytes)) {
        QZLOGF("cache %s not written", name.c_str());
        return false;
    }
    return true;
}

// Every failure (refused name, missing file, bad plist) yields an empty Value, which the callers
// read as neither array nor dictionary.
foundation::Value readCache(std::string_view folder, const std::string& name) {
    auto path = cacheFile(folder, name, false);
    if (!path) return {};
    auto bytes = foundation::files::readFile(*path);
    if (!bytes) return {};
    auto value = foundation::Value::fromPlist(*bytes);
    if (!value) {
        QZLOGF("cache %s is unreadable", name.c_str());
        return {};
    }
    return *value;
}

}  // namespace

// Returns the single instance that SharedInstances keeps for this type; its constructor loads the
// platform handles.
QZDatabaseOperation& QZDatabaseOperation::sharedInstance() {
    return foundation::SharedInstances::get<QZDatabaseOperation>();
}

// ---- platform handles

QZPlatformHandles QZPlatformHandles::load() {
    // The stand-in platform carries the container manager and the workspace
    // in itself, so the library, its class and the lookup are always there.
    QZPlatformHandles handles;
    handles.containerLibrary = true;
    handles.containerClass = true;
    handles.containerLookup = true;
    handles.workspace = sys::Workspace::defaultWorkspaceShared();
    return handles;
}

// All three flags must be set. load() sets them all, so the answer then comes from the default
// workspace's container lookup.
bool QZPlatformHandles::containerExists(const std::string& bundleIdentifier) const {
    if (!containerLibrary || !containerClass || !containerLookup) return false;
    return sys::Workspace::defaultWorkspace().hasContainerWithIdentifier(bundleIdentifier);
}

QZDatabaseOperation::QZDatabaseOperation() : handles_(QZPlatformHandles::load()) {}

// Returns a copy taken under mutex_, so no caller holds a reference into the guarded member.
QZPlatformHandles QZDatabaseOperation::platformHandles() const {
    std::lock_guard lock(mutex_);
    return handles_;
}

void QZDatabaseOperation::setPlatformHandles(QZPlatformHandles handles) {
    std::lock_guard lock(mutex_);
    handles_ = std::move(handles);
}

// strtof reads the leading number: "10.3.1" gives 10.3 and unparsable text gives 0.
float QZDatabaseOperation::systemVersionFloat() {
    const std::string& version = ui::Device::current().systemVersion();
    return std::strtof(version.c_str(), nullptr);
}

// The queue is created once on first call, since static initialization runs once even with
// concurrent callers. Every caller shares it, so tasks posted here run one at a time.
std::shared_ptr<dispatch::Queue> QZDatabaseOperation::pluginRefreshQueue() {
    static const std::shared_ptr<dispatch::Queue> queue =
        dispatch::Queue::serial("com.tavrix.plugin.refresh.manager.processing");
    return queue;
}

// ---- erase and clicks

void QZDatabaseOperation::clearDeviceData() {
    // Snapshots the values to keep, wipes the defaults domain, then writes the snapshot back.
    // Reading after the wipe would find nothing.
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    foundation::UserDefaults defaults = foundation::UserDefaults::standardUserDefaults();

    // The values that survive the erase.
    const auto pushToken = store.pushToken();
    const auto voipToken = store.voipToken();
    const auto pushSequenceNo = store.pushSequenceNo();
    const auto clickedTime = store.clickedTime();
    const auto clientUserId = store.clientUserId();
    const auto loginCompanyCode = store.loginCompanyCode();
    std::optional<std::string> sessionToken;
    // The session token is carried over only when the defaults hold something under its key;
    // otherwise it is written back as nothing.
    if (!defaults.objectForKey(QZSettingsKey::sessionToken).isNothing()) sessionToken = store.sessionToken();
    const bool teachIntroduceShow = QZLocalPersistenceUtil::teachIntroduceShow();
    const bool teachRcmdIntroduceShow = QZLocalPersistenceUtil::teachRcmdIntroduceShow();
    const foundation::Value ipTextField = QZLocalPersistenceUtil::objectForKey(QZSettingsKey::IPTextField);
    const bool updateNotFirstLaunchnedTh = QZLocalPersistenceUtil::boolForKey(QZSettingsKey::updateNotFirstLaunchnedTh);
    const bool isReadTheProtocol = store.isReadTheProtocol();

    // Removes every key in the app's defaults domain, including those restored below.
    foundation::UserDefaults::removePersistentDomainForName(defaults.domainName());

    // The user id first: the push sequence number goes into that user's entry.
    store.setClientUserId(clientUserId);
    store.setPushToken(pushToken);
    store.setVoipToken(voipToken);
    store.setPushSequenceNo(pushSequenceNo);
    store.setClickedTime(clickedTime);
    // These two are reset, not restored: the language change is off and the launch introduction is
    // marked not shown.
    store.setIsChangeLanguage(false);
    store.setLoginCompanyCode(loginCompanyCode);
    store.setSessionToken(sessionToken);
    QZLocalPersistenceUtil::setLaunchIntroduceShow(false);
    QZLocalPersistenceUtil::setTeachIntroduceShow(teachIntroduceShow);
    QZLocalPersistenceUtil::setTeachRcmdIntroduceShow(teachRcmdIntroduceShow);
    QZLocalPersistenceUtil::setObject(ipTextField, QZSettingsKey::IPTextField);
    (void)defaults.synchronize();  // a failed write is logged and stays pending for the next one

    // After the erase the application status returns to Login, and the erase mark "YES" is logged
    // as read back.
    QZAppStatusStore::set(QZAppStatus::Login);
    store.setIsEraseDevice(std::string("YES"));
    QZLOGF("hasErasedRYN, %s", store.isEraseDevice().value_or("(null)").c_str());

    store.setIsReadTheProtocol(isReadTheProtocol);
    QZLocalPersistenceUtil::setBool(updateNotFirstLaunchnedTh, QZSettingsKey::updateNotFirstLaunchnedTh);

    // Web application caches are cleared as part of the erase.
    sys::H5ApplicationManager::defaultManager().removeAllCache();
}

void QZDatabaseOperation::recordButtonClickedTime(const std::string& buttonName) {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // A missing map starts empty. The button's entry is added or overwritten with the current
    // time, then the whole map is written back.
    Dictionary clicked = store.clickedTime().value_or(Dictionary{});
    clicked[buttonName] = QZTimeCalculate::sharedInstance().getCurrentTime();
    store.setClickedTime(std::move(clicked));
}

// ---- time and date

double QZDatabaseOperation::dateInAuthor() { return nowSeconds(); }

// Truncates to whole seconds before formatting: 12.9 gives "12".
std::string QZDatabaseOperation::dataInAuthor_1() {
    return std::to_string(static_cast<long>(nowSeconds()));
}

std::string QZDatabaseOperation::dataInAuthor_2(const foundation::Value& seconds) {
    return formatSeconds(seconds, kDateFormat);
}

std::string QZDatabaseOperation::dataInAuthor_3(const foundation::Value& seconds) {
    return formatSeconds(seconds, kTimeFormat);
}

std::int64_t QZDatabaseOperation::timeSwitchTimestamp(std::string_view time, std::string_view format) {
    auto date = foundation::DateFormatter(format).date(time);
    // Text that does not fit the format, or seconds that integerFromReal cannot turn into an
    // integer, both give 0. A 0 result cannot be told apart from a failure.
    return date ? foundation::integerFromReal(date->secondsSince1970).value_or(0) : 0;
}

double QZDatabaseOperation::getTimeStampByTimestamp(std::string_view time) {
    return static_cast<double>(timeSwitchTimestamp(time, kTimeFormat));
}

// True when some element of array holds the same key with the same text as dictionary's value. A
// nil value, or an array argument that is not an array, gives false.
bool QZDatabaseOperation::compareDictionary(const foundation::Value& dictionary, const foundation::Value& array,
                                            std::string_view key) {
    const foundation::Value& wanted = dictionary[key];
    if (wanted.isNil() || !array.isArray()) return false;
    // Values are compared as stringValue text, and elements whose value under key is nil are
    // passed over.
    const std::string text = wanted.stringValue();
    for (const foundation::Value& element : *array.asArray()) {
        const foundation::Value& value = element[key];
        if (!value.isNil() && value.stringValue() == text) return true;
    }
    return false;
}

// ---- network and addresses

std::uint64_t QZDatabaseOperation::getNetWorkStates() {
    // The platform's status bar has no data-network item; the HTTP client's
    // reachability tells the same. Mobile data of no known generation reads as "other".
    std::uint64_t state = kNetNone;
    // Only WiFi and WWAN change the answer; not reachable and unknown stay kNetNone.
    switch (net::Reachability::shared().status()) {
        case net::ReachabilityStatus::ReachableViaWiFi:
            state = kNetWiFi;
            break;
        case net::ReachabilityStatus::ReachableViaWWAN:
            state = kNetOther;
            break;
        case net::ReachabilityStatus::NotReachable:
        case net::ReachabilityStatus::Unknown:
            break;
    }
    // The answer is also stored in netWorkState_ as the last known state.
    netWorkState_.store(state);
    return state;
}

// The raw status as an int; getIPAdressInWifiOrMobileNet compares it with enum values cast the
// same way.
int QZDatabaseOperation::getNetWorkReachabilityStatus() const {
    return static_cast<int>(net::Reachability::shared().status());
}

// WiFi reads the en0 address and mobile data the preference list with IPv4 first; any other status
// gives empty text.
std::string QZDatabaseOperation::getIPAdressInWifiOrMobileNet() {
    switch (getNetWorkReachabilityStatus()) {
        case static_cast<int>(net::ReachabilityStatus::ReachableViaWiFi):
            return deviceIPAdress();
        case static_cast<int>(net::ReachabilityStatus::ReachableViaWWAN):
            return getIPAddress(true);
        default:
            return {};
    }
}

std::string QZDatabaseOperation::deviceIPAdress() {
    const std::string notFound = "an error occurred when obtaining ip address";
    std::string address = notFound;
    for (const net::InterfaceAddress& item : net::interfaceAddresses()) {
        // Each IPv4 entry named en0 overwrites the previous one, so the last in the list wins.
        if (item.family == net::InterfaceAddress::Family::IPv4 && item.name == "en0") address = item.address;
    }
    QZLOGF("手机的IP是：%s", address.c_str());
    return address == notFound ? "0.0.0.1" : address;
}

std::optional<QZDatabaseOperation::Dictionary> QZDatabaseOperation::getIPAddresses() {
    Dictionary addresses;
    for (const net::InterfaceAddress& item : net::interfaceAddresses()) {
        // Interfaces that are down or have no address are left out.
        if (!item.up || item.address.empty()) continue;
        // Every family other than IPv4 is labelled ipv6.
        const char* family = item.family == net::InterfaceAddress::Family::IPv4 ? "ipv4" : "ipv6";
        // Keys look like "en0/ipv4", and a later address for the same key replaces the earlier
        // one.
        addresses[item.name + "/" + family] = item.address;
    }
    // An empty map becomes nothing, which getIPAddress treats as no address under any key.
    if (addresses.empty()) return std::nullopt;
    return addresses;
}

std::string QZDatabaseOperation::getIPAddress(bool preferIPv4) {
    static const char* const kIPv4First[] = {"utun0/ipv4", "utun0/ipv6",   "en0/ipv4",
                                             "en0/ipv6",   "pdp_ip0/ipv4", "pdp_ip0/ipv6"};
    static const char* const kIPv6First[] = {"utun0/ipv6", "utun0/ipv4",   "en0/ipv6",
                                             "en0/ipv4",   "pdp_ip0/ipv6", "pdp_ip0/ipv4"};
    const auto addresses = getIPAddresses();
    std::optional<std::string> address;
    // Keys are tried in order, and address is reset each time. A loop with no valid hit therefore
    // ends holding the last key's value, which may be IPv6 text.
    for (const char* key : preferIPv4 ? kIPv4First : kIPv6First) {
        address.reset();
        if (addresses) {
            auto found = addresses->find(key);
            if (found != addresses->end() && found->second.isString()) address = *found->second.asString();
        }
        // Only dotted IPv4 text passes. With kIPv6First an IPv6 entry is passed over, and the
        // first key holding a valid IPv4 address wins.
        if (isValidatIP(address)) break;
    }
    return address ? *address : "0.0.0.0";
}

bool QZDatabaseOperation::isValidatIP(const std::optional<std::string>& text) {
    if (!text || text->empty()) return false;
    static const foundation::Regex kPattern(
        "^([01]?\\d\\d?|2[0-4]\\d|25[0-5])\\.([01]?\\d\\d?|2[0-4]\\d|25[0-5])\\.([01]?\\d\\d?|2[0-4]\\d|25[0-5])\\."
        "([01]?\\d\\d?|2[0-4]\\d|25[0-5])$");
    return kPattern.matches(*text);
}

// ---- URLs and calling applications

std::optional<std::string> QZDatabaseOperation::replaceURLCharacter(const std::string& link) const {
    // Text before the first "plist" is copied as is, and from there on &, = and ? become percent
    // codes. For example "a?x=plist&b=c" gives "a?x=plist%26b%3Dc". Without "plist" the result is
    // nothing.
    std::size_t at = link.find("plist");
    if (at == std::string::npos) return std::nullopt;
    std::string result = link.substr(0, at);
    for (char c : std::string_view(link).substr(at)) {
        switch (c) {
            case '&': result += "%26"; break;
            case '=': result += "%3D"; break;
            case '?': result += "%3F"; break;
            default: result += c;
        }
    }
    return result;
}

std::optional<QZDatabaseOperation::Dictionary> QZDatabaseOperation::dictionaryWithUrlString(
    const std::optional<std::string>& url) const {
    if (!url || url->empty()) return std::nullopt;
    const std::vector<std::string> halves = foundation::text::split(*url, "?");
    // Exactly one "?" is required; none, several, or an empty query give nothing.
    if (halves.size() != 2 || halves[1].empty()) {
        QZLOG("the URL has no query to read");
        return std::nullopt;
    }
    Dictionary pairs;
    for (const std::string& piece : foundation::text::split(halves[1], "&")) {
        if (piece.empty()) continue;
        const std::vector<std::string> parts = foundation::text::split(piece, "=");
        if (parts.size() == 2) pairs[parts[0]] = parts[1];
    }
    return pairs;
}

void QZDatabaseOperation::backToTheUserAppWithCode(const std::string& code, const std::string& urlSchemes) {
    // The check ensures that the text before "://" is only a scheme.
    if (!isUrlScheme(urlSchemes)) {
        QZLOG("answer to the calling application refused: its URL scheme is not a scheme");
        return;
    }
    const std::string url = urlSchemes + "://type=LogIn&code=" + code;
    auto& application = ui::Application::shared();
    // Below system version 10 the one-argument open is used; otherwise the open with a completion
    // handler, which only logs.
    if (!ui::Device::current().systemVersionAtLeast("10")) {
        (void)application.openURL(url);
    } else {
        (void)application.openURL(url, [](bool) { QZLOG("YES"); });
    }
    // The call-up mark is removed whether or not the open succeeded.
    removeSDKVisitRemark();
}

void QZDatabaseOperation::removeSDKVisitRemark() {
    foundation::UserDefaults::standardUserDefaults().removeObjectForKey(QZSettingsKey::FrameworkCallupProtal);
}

std::string QZDatabaseOperation::packageFileURL(const foundation::Value& fileId) const {
    // A nil file id returns the fixed default server URL. Otherwise the stored server, user and
    // company fill the URL, each missing one as empty text.
    if (fileId.isNil()) return std::string(kDefaultFileServerURL);
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    return fileDownloadURL(store.fileServerAddr().value_or(""), store.clientUserId().value_or(""),
                           store.loginCompanyCode().value_or(""), fileId.stringValue());
}

std::string QZDatabaseOperation::fileDownloadURL(std::string server, std::string userId, std::string companyCode,
                                                 std::string fileId, Blanks blanks) {
    // With Blanks::Remove, spaces are stripped from all four parts before encoding. The parameters
    // are copies, so the callers' text is untouched.
    if (blanks == Blanks::Remove)
        for (auto* part : {&server, &userId, &companyCode, &fileId}) std::erase(*part, ' ');
    // The server goes in unencoded and the three query values are percent-encoded. Example with
    // Remove: server "s", user "u 1", company "c" and file "f" give
    // "s?userId=u1&companyCode=c&fId=f".
    return server + "?userId=" + net::percentEncodeQueryComponent(userId) +
           "&companyCode=" + net::percentEncodeQueryComponent(companyCode) +
           "&fId=" + net::percentEncodeQueryComponent(fileId);
}

std::string QZDatabaseOperation::iconAddressForFid(const std::string& iconFid) {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    return fileDownloadURL(store.fileServerAddr().value_or(""), store.clientUserId().value_or(""),
                           store.loginCompanyCode().value_or(""), iconFid, Blanks::Remove);
}

// Base64 of the raw 20-byte HMAC-SHA1 digest, so always 28 characters.
std::string QZDatabaseOperation::hmac_sha1(std::string_view key, std::string_view text) {
    return security::base64Encode(security::hmacSha1(security::asBytes(key), security::asBytes(text)));
}

void QZDatabaseOperation::setImageDownloaderHeader(const foundation::Value& /*ignored*/) {
    auto& downloader = net::ImageDownloader::shared();
    // The argument is ignored. Both fixed headers are set on the shared downloader, replacing
    // earlier values, and "bytes=0-" asks for the body from its first byte.
    downloader.setValue(std::string("text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,*/*;q=0.8"),
                        "Accept");
    downloader.setValue(std::string("bytes=0-"), "Range");
}

void QZDatabaseOperation::writeToAppGroupSecMail(const std::string& pkgName) {
    // The package name must be one path component, so the folder removed below stays inside the
    // container.
    if (!foundation::files::isSinglePathComponent(pkgName)) {
        QZLOG("company file refused: the package name cannot be a folder name");
        return;
    }
    QZAppGroupUtil group;
    const auto companyCode = QZLocalPersistenceUtil::sharedInstance().loginCompanyCode();
    // For this company code, the bundled appPolicy entry of that code is written to the app group.
    // Every other code removes the package's folder instead.
    if (companyCode && *companyCode == kSecMailCompanyCode) {
        auto policies = foundation::bundle::plistResource("appPolicy");
        if (!policies || !policies->isDictionary()) return;
        const foundation::Value& entry = (*policies)[*companyCode];
        // A missing entry writes nothing.
        if (!entry.isNothing()) (void)group.writeDataToAppGroup(entry, foundation::Value(pkgName));
        return;
    }
    auto container = group.containerURL();
    if (!container || container->empty()) return;
    const fs::path folder = *container / pkgName;
    std::error_code ec;
    // symlink_status sees a link itself, so a dangling link is found and removed too. An error
    // from the status test reads as not existing.
    if (fs::exists(fs::symlink_status(folder, ec)) && !foundation::files::removeAll(folder))
        QZLOGF("the folder of %s could not be removed", pkgName.c_str());
}

// ---- lists

QZDatabaseOperation::Array QZDatabaseOperation::checkoutDifferentElementArr1(const Array& arr1, const Array& arr2) {
    Array result;
    for (const foundation::Value& element : arr1) {
        bool found = false;
        for (const foundation::Value& other : arr2) {
            if (other == element) {
                found = true;
                break;
            }
        }
        if (!found) result.push_back(element);
    }
    return result;
}

void QZDatabaseOperation::pickupTheSameElementInModelArray(std::vector<std::shared_ptr<QZModelAppCommonInfo>>& records) {
    // The names of the records kept (their records live on in the list), in
    // storage of the pass.
    std::pmr::monotonic_buffer_resource storage;
    // The views point into the kept records' own pkgName strings. erase_if moves only the
    // shared_ptrs, so those strings stay in place while the set is used.
    std::pmr::unordered_set<std::string_view> seen(&storage);
    seen.reserve(records.size());
    // A record without a package name repeats no other.
    std::erase_if(records, [&](const std::shared_ptr<QZModelAppCommonInfo>& record) {
        // The first record of each package name stays and later ones are removed. Null records and
        // records without a name are always kept.
        return record && record->pkgName && !seen.insert(*record->pkgName).second;
    });
}

// ---- caches

fs::path QZDatabaseOperation::getCachesDirectory() { return foundation::sandbox::caches(); }

fs::path QZDatabaseOperation::getDocumentDirectory() { return foundation::sandbox::documents(); }

// Asking creates the cache folder as a side effect, and a refused name gives false.
bool QZDatabaseOperation::isHaveCache(const std::string& name) const {
    auto path = cacheFile(kCacheFolder, name, true);
    return path && foundation::files::exists(*path);
}

bool QZDatabaseOperation::isHaveCacheFolder(const std::string& name) const {
    auto path = cacheFile(kDictionaryCacheFolder, name, true);
    return path && foundation::files::exists(*path);
}

bool QZDatabaseOperation::setCacheWithArray(const Array& array, const std::string& name) const {
    return writeCache(kCacheFolder, foundation::Value(array), name);
}

bool QZDatabaseOperation::setCacheWithDictionary(const Dictionary& dictionary, const std::string& name) const {
    return writeCache(kCacheFolder, foundation::Value(dictionary), name);
}

bool QZDatabaseOperation::setCacheWithDictionaryFolder(const Dictionary& dictionary, const std::string& name) const {
    return writeCache(kDictionaryCacheFolder, foundation::Value(dictionary), name);
}

std::optional<QZDatabaseOperation::Array> QZDatabaseOperation::getCacheWithName_Array(const std::string& name) const {
    foundation::Value value = readCache(kCacheFolder, name);
    // Nothing is returned when the cache is missing, unreadable or of the other kind, e.g. a
    // dictionary saved under a name read here as an array.
    if (const Array* array = value.asArray()) return *array;
    return std::nullopt;
}

std::optional<QZDatabaseOperation::Dictionary> QZDatabaseOperation::getCacheWithName_Dictionary(
    const std::string& name) const {
    foundation::Value value = readCache(kCacheFolder, name);
    if (const Dictionary* dictionary = value.asDict()) return *dictionary;
    return std::nullopt;
}

std::optional<QZDatabaseOperation::Dictionary> QZDatabaseOperation::getCacheWithName_DictionaryFolder(
    const std::string& name) const {
    foundation::Value value = readCache(kDictionaryCacheFolder, name);
    if (const Dictionary* dictionary = value.asDict()) return *dictionary;
    return std::nullopt;
}

// Sums the sizes of regular files in megabytes (bytes / 1024 / 1024), descending into subfolders;
// symbolic links are neither followed nor counted. For example, 3145728 bytes count as 3.0.
float QZDatabaseOperation::fileSizeForDir(const fs::path& folder) {
    float total = 0;
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    // A folder that cannot be opened counts as 0.
    if (ec) return 0;
    for (; it != end; it.increment(ec)) {
        // An error while advancing stops the walk with the sum so far.
        if (ec) break;
        const fs::path path = it->path();
        fs::file_status status = fs::symlink_status(path, ec);
        if (ec) continue;
        if (fs::is_directory(status)) {
            total += fileSizeForDir(path);
        } else if (fs::is_regular_file(status)) {
            auto size = fs::file_size(path, ec);
            if (!ec) total += static_cast<float>(static_cast<double>(size) / 1024.0 / 1024.0);
        }
    }
    return total;
}

std::string QZDatabaseOperation::getCacheSize() const {
    char text[64];
    // Only the kCacheFolder folder is measured, printed with six decimals: 3 MB gives "3.000000".
    std::snprintf(text, sizeof text, "%f", static_cast<double>(fileSizeForDir(getCachesDirectory() / kCacheFolder)));
    return text;
}

// ---- database

void QZDatabaseOperation::emptyHomeTables() {
    auto db = Rowbase::shareDatabase();
    if (!db) return;
    // Each table is emptied only when it exists, and the tables themselves stay.
    for (const char* table : {kHomePagesTable, kHomeDockTable})
        if (db->vt_isExistTable(table)) db->vt_deleteAllDataFromTable(table);
    QZLOG("home tables emptied for another user");
}

void QZDatabaseOperation::recordTheTimeOfLoginOffAppWithUserFile() {
    const auto table = QZLocalPersistenceUtil::sharedInstance().clientUserFileName();
    // Without a user file name, a database or that table, nothing is looked up.
    if (!table || table->empty()) return;
    auto database = Rowbase::shareDatabase();
    if (!database || !database->vt_isExistTable(*table)) return;
    (void)database->vt_lookupTable(*table, QZModelAppCommonInfo::reflection());
}

bool QZDatabaseOperation::changeDBData(db::Connection& db, const std::string& tableName) {
    // The name is spliced into the SQL below, so only an identifier is accepted.
    if (!db::isSafeIdentifier(tableName)) {
        QZLOG("table migration refused: the table name is not an identifier");
        return false;
    }
    if (auto opened = db.open(); !opened) {
        QZLOGF("DB open error %d \"%s\" (%s)", opened.error().code(), opened.error().message().c_str(),
               db.path().filename().c_str());
        return false;
    }
    // The old rows live under this name until the copy has finished.
    const std::string oldTable = tableName + "_Old";
    // The steps are: rename, create the new layout, copy rows from the old column names, then drop
    // the old table. The two column lists of the copy match position by position.
    const std::string statements[] = {
        "ALTER TABLE " + tableName + " RENAME TO " + oldTable,
        "create table if not exists " + tableName +
            " (versionName text,abstract text, appCategoryName text, appDesc text, appGuard integer, iconFid text, "
            "appId integer, appName text, appRebUrl text, appSize integer, appSort text, appFid text, minVersion "
            "text, modifiedTime integer, pkgName text, publisher text, timestamp integer, urlScheme text, "
            "versionCode text, appPolicyConfig text, count integer, appStatus integer)",
        "insert into " + tableName +
            " (versionName, abstract, appCategoryName, appDesc, appGuard, iconFid, appId, appName, appRebUrl, "
            "appSize, appSort, appFid, minVersion, modifiedTime, pkgName, publisher, timestamp, urlScheme, "
            "versionCode, appPolicyConfig, count, appStatus) SELECT app_version_name, app_abstract, app_category, "
            "app_description, app_guard, app_icon_path, appId, app_name, app_icon_md5, app_size, app_sort, "
            "app_file_path, app_min_version, modify_time, app_pkg_name, publisher, timestamp, URLScheme, "
            "app_version_code, appPolicyConfig, count,  app_status FROM " +
            oldTable,
        "DROP TABLE " + oldTable,
    };
    bool ok = false;
    {
        auto transaction = db::Transaction::begin(db, db::Transaction::Mode::Exclusive);
        // A failed begin becomes the first error, so no statement runs and commit is never
        // reached.
        db::Result<void> done = transaction ? db::Result<void>() : transaction.error();
        for (const std::string& sql : statements) {
            // The first failing statement stops the rest.
            if (!done) break;
            done = db.execute(sql);
        }
        // Commit only when every statement succeeded; a failed commit also counts as failure.
        if (done) done = transaction->commit();
        ok = done.ok();
        if (!ok) {
            QZLOGF("DB Error: %d \"%s\"", done.error().code(), done.error().message().c_str());
            QZLOGF("table migration of %s failed; the table stays as it was", tableName.c_str());
        }
    }  // a transaction that did not commit is rolled back here
    (void)db.close();
    // True only when all four statements and the commit succeeded; a failed open returns before
    // any close.
    return ok;
}

// ---- interface

void QZDatabaseOperation::setTheAlertViewController(const std::shared_ptr<ui::AlertController>& alert,
                                                    ui::TextAlignment messageAlignment) {
    // Nothing happens without a non-empty message.
    if (!alert || !alert->message() || alert->message()->empty()) return;
    auto title = alert->alertTitle();
    // The message label comes after the title's, so a title with the same text is passed over.
    std::shared_ptr<ui::Label> label;
    std::function<void(const std::shared_ptr<ui::View>&)> walk;
    // titleSeen starts true unless a title carrying the message's text must be passed over first.
    bool titleSeen = !title || title->empty() || *title != *alert->message();
    walk = [&](const std::shared_ptr<ui::View>& view) {
        // The walk is depth-first and does nothing more once a label has been found.
        if (!view || label) return;
        // Only labels whose text equals the message count.
        if (auto candidate = std::dynamic_pointer_cast<ui::Label>(view); candidate && candidate->text() == *alert->message()) {
            if (titleSeen) label = candidate;
            else titleSeen = true;
        }
        for (const auto& child : view->subviews()) walk(child);
    };
    walk(alert->view());
    // When no label matches, the alert is left unchanged.
    if (label) label->setTextAlignment(messageAlignment);
}

// ---- policy texts and JSON

std::string QZDatabaseOperation::jsonFromDictionary(const foundation::Value& dictionary) const {
    // A nil value gives empty text, as does one that toJson cannot write.
    if (dictionary.isNil()) return {};
    auto json = dictionary.toJson();
    if (!json) {
        QZLOG("the dictionary cannot be written as JSON");
        return {};
    }
    return *json;
}

foundation::Value QZDatabaseOperation::dealWithPolicyString(const std::optional<std::string>& policy) {
    // A missing or empty text and invalid JSON both give an empty Value, each with a log line.
    if (!policy || policy->empty()) {
        QZLOG("解析失败：策略为空/nil");
        return {};
    }
    auto parsed = foundation::Value::fromJson(*policy);
    if (!parsed) {
        QZLOGF("json解析失败：%s", "the text is not valid JSON");
        return {};
    }
    return *parsed;
}

std::optional<std::string> QZDatabaseOperation::dealWithPolicyString(const foundation::Value& /*policy*/,
                                                                    const std::optional<std::string>& controlString,
                                                                    const std::optional<std::string>& /*settingString*/,
                                                                    bool /*isCommon*/) {
    // Returns the control text unchanged; the other arguments are not read.
    return controlString;
}

// ---- shared fields

QZDatabaseOperation::Array QZDatabaseOperation::deviceHisArray() const {
    // Each shared field below is read as a copy and replaced by a move, both under mutex_, so a
    // reader never sees a half-written value.
    std::lock_guard lock(mutex_);
    return deviceHisArray_;
}
void QZDatabaseOperation::setDeviceHisArray(Array value) {
    std::lock_guard lock(mutex_);
    deviceHisArray_ = std::move(value);
}
QZDatabaseOperation::Array QZDatabaseOperation::pluginApps() const {
    std::lock_guard lock(mutex_);
    return pluginApps_;
}
void QZDatabaseOperation::setPluginApps(Array value) {
    std::lock_guard lock(mutex_);
    pluginApps_ = std::move(value);
}
// The plugin list is shared as a pointer to const, so a reader keeps its snapshot while a setter
// installs a new one.
std::shared_ptr<const QZDatabaseOperation::Plugins> QZDatabaseOperation::lmPluginArray() const {
    std::lock_guard lock(mutex_);
    return lmPluginArray_;
}
void QZDatabaseOperation::setLmPluginArray(std::shared_ptr<const Plugins> value) {
    std::lock_guard lock(mutex_);
    lmPluginArray_ = std::move(value);
}
std::shared_ptr<ui::AlertView> QZDatabaseOperation::alertView() const {
    std::lock_guard lock(mutex_);
    return alertView_;
}
void QZDatabaseOperation::setAlertView(std::shared_ptr<ui::AlertView> value) {
    std::lock_guard lock(mutex_);
    alertView_ = std::move(value);
}
std::shared_ptr<ui::AlertController> QZDatabaseOperation::alertController() const {
    std::lock_guard lock(mutex_);
    return alertController_;
}
void QZDatabaseOperation::setAlertController(std::shared_ptr<ui::AlertController> value) {
    std::lock_guard lock(mutex_);
    alertController_ = std::move(value);
}
std::shared_ptr<QZModelBaseAppPolicy> QZDatabaseOperation::basePolicyModel() const {
    std::lock_guard lock(mutex_);
    return basePolicyModel_;
}
void QZDatabaseOperation::setBasePolicyModel(std::shared_ptr<QZModelBaseAppPolicy> value) {
    std::lock_guard lock(mutex_);
    basePolicyModel_ = std::move(value);
}
