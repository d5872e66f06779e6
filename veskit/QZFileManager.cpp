/*
 * Keeps the file store's shared state (group identifier, storage mode, project folder, cached root
 * and info path) under one mutex and builds every per-application or common folder from the
 * resolved root. resolveRootLocked picks the root from the mode the first time it is needed and
 * caches it. folder and appFolder then create the folders below the root on demand. The policy,
 * config and timestamp writers all go through writeStamped, so one std::optional timestamp decides
 * between the plain and the timestamped ciphered write. Clearing and reloading are built from
 * these same writers, so they leave the same file layout behind.
 */
#include "veskit/QZFileManager.h"

#include <cstdio>

#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SharedInstances.h"
#include "veskit/QZAppGroupUtil.h"
#include "veskit/QZConsoleLog.h"
#include "veskit/QZWallClock.h"
#include "veskit/filemanager/CipherUtil/NSMutableDictionaryqzwriteto.h"
#include "veskit/filemanager/CipherUtil/NSStringqzwriteto.h"

namespace veskit {

namespace {

namespace files = foundation::files;
using foundation::Value;

// The open policy of a managed application whose data was cleared: every
// control off ("ctl" 1). Compact JSON, sections in this order.
constexpr const char kOpenPolicy[] =
    R"({"content":{"desc":"app-permission","ver":1,"app":{"pkg":"com.tavrix.sample"},"permission":{)"
    R"("third":{"open":1,"share":1,"airdrop":1},"launch":{"ctl":1},"autostart":{"ctl":1},)"
    R"("bg_run":{"ctl":1,"time_bg":5,"time_lock":1},"notification":{"ctl":1},)"
    R"("sms":{"send":1,"query":1,"update":1},"call":{"ctl":1},)"
    R"("call_logs":{"query":1,"update":1},"contacts":{"query":1,"update":1},)"
    R"("input":{"ctl":1,"status":0},"sensor":{"ctl":1},"phone":{"number":1},"location":{"ctl":1},)"
    R"("net":{"m_switch":1,"mobile":1,"w_switch":1,"wifi":1},"audio":{"ctl":1},"camera":{"ctl":1},)"
    R"("bluetooth":{"switch":1,"use":1},"window":{"shots":1,"record":1,"selfie":1},)"
    R"("range_zone":{"ctl":1,"act":{"on":1,"out":2,"dft":1},"lst":[]},)"
    R"("range_time":{"ctl":1,"act":{"on":1,"out":2,"dft":1},"lst":[]},)"
    R"("clipboard":{"ctl":1,"flag":2},"mail":{"ctl":1},"backup":{"ctl":1,"icloud":1},)"
    R"("print":{"ctl":1},"no_trace":{"ctl":1},"file":{"ctl":1,"mode":"aes256"},"doc":{"ctl":1,"dflags":0},)"
    R"("bookmark":{"ctl":1},"sso":{},"media_res":{"ctl":1},"config":{"dbim":1,"dbimmd":1},)"
    R"("web":{"urlbw":1,"urlrcd":1},"protect":{"record":1},"share":{"ctl":1,"share_flag":5,"share_list":""},)"
    R"("watermark":{"ctl":1,"act":{"text":"","fsize":"","fesize":"","fcolor":"","fecolor":"","rd":"","showtime":"1"}},)"
    R"("applock":{"ctl":1,"act":{"level":1,"bgcolor":"","fsize":0,"fcolor":"","efcolor":"","icolor":"","eicolor":"","text":""}},)"
    R"("vpn":{"ctl":1,"type":"sangfor","ip":"","port":""},"gateway":{"header":1,"filter":1}}}})";

constexpr const char* kGroupDir = "group/dir";

// Logs only the identifier's length, never its text, and the caller turns false into nothing or
// false.
bool acceptedAppId(const std::string& appId, const char* operation) {
    if (files::isSinglePathComponent(appId)) return true;
    VESKIT_LOG(foundation::LogLevel::Warning, std::string(operation) + ": refused bundle identifier of length " + std::to_string(appId.size()));
    return false;
}

// Only a string payload counts as text, so a parsed dictionary or an empty Value becomes
// std::nullopt for the caller.
std::optional<std::string> textOf(const Value& value) {
    if (const std::string* text = value.asString()) return *text;
    return std::nullopt;
}

}  // namespace

// The constructor leaves the mode at 0, so the first containerURL() uses the app-group container
// unless setModelType or setContainerURL runs before it.
QZFileManager::QZFileManager() { initPaths(); }

QZFileManager& QZFileManager::shared() { return foundation::SharedInstances::get<QZFileManager>(); }

// The identifier is read before taking the mutex, so the lock is never held during that call. A
// missing identifier is stored as the empty string.
void QZFileManager::initPaths() {
    std::string key = QZAppGroupUtil::appGroupIdentifier().value_or("");
    std::lock_guard lock(mutex_);
    groupKey_ = std::move(key);
}

// The caller must hold mutex_. A resolved root is cached, but a failed resolution is not, so the
// next call tries again. For example, with identifier "g" and project folder "p", mode 0 gives
// <container of g>/p. Any mode other than 0, 1 or 2 leaves the cache empty and gives nothing.
std::optional<QZFileManager::Path> QZFileManager::resolveRootLocked() {
    // Once a root is cached, whether resolved here or set through setContainerURL or
    // setAppGroupIdentifier, later changes to the mode or project folder have no effect.
    if (containerURL_) return containerURL_;
    if (modelType_ == 0 || modelType_ == 1) {
        auto identifier = QZAppGroupUtil::appGroupIdentifier();
        if (!identifier) return std::nullopt;
        Path container = foundation::sandbox::appGroupContainer(*identifier);
        if (container.empty()) {
            VESKIT_LOG(foundation::LogLevel::Warning, "no container for the app group");
            return std::nullopt;
        }
        // An empty project folder name is treated like none, so the container itself becomes the
        // root.
        if (projectCID_ && !projectCID_->empty()) {
            if (!files::isSinglePathComponent(*projectCID_)) {
                VESKIT_LOG(foundation::LogLevel::Warning, "refused project folder name");
                return std::nullopt;
            }
            container /= *projectCID_;
        }
        containerURL_ = container;
    } else if (modelType_ == 2) {
        Path local = foundation::sandbox::documents() / ".qzcache";
        if (!files::exists(local)) (void)files::createDirectories(local);
        containerURL_ = local;
    }
    return containerURL_;
}

std::optional<QZFileManager::Path> QZFileManager::containerURL() {
    std::lock_guard lock(mutex_);
    return resolveRootLocked();
}

// Passing std::nullopt drops the cached root, so the next containerURL() resolves it again from
// the mode. The cached info path is left as it is.
void QZFileManager::setContainerURL(std::optional<Path> url) {
    std::lock_guard lock(mutex_);
    containerURL_ = std::move(url);
}

// The container is looked up before the lock is taken. When the lookup fails, groupKey_ is still
// replaced and the cached root is cleared, so the next use falls back to resolving by mode.
void QZFileManager::setAppGroupIdentifier(const std::string& identifier) {
    Path container = foundation::sandbox::appGroupContainer(identifier);
    if (container.empty()) VESKIT_LOG(foundation::LogLevel::Warning, "refused app group identifier");
    std::lock_guard lock(mutex_);
    groupKey_ = identifier;
    containerURL_ = container.empty() ? std::nullopt : std::optional<Path>(container);
}

void QZFileManager::setQZZidMode(std::int64_t mode) { setModelType(mode); }

void QZFileManager::setProjectCID(std::optional<std::string> projectCID) {
    std::lock_guard lock(mutex_);
    projectCID_ = std::move(projectCID);
}

std::optional<std::string> QZFileManager::projectCID() const {
    std::lock_guard lock(mutex_);
    return projectCID_;
}

std::int64_t QZFileManager::modelType() const {
    std::lock_guard lock(mutex_);
    return modelType_;
}

void QZFileManager::setModelType(std::int64_t mode) {
    std::lock_guard lock(mutex_);
    modelType_ = mode;
}

std::int32_t QZFileManager::backupState() const {
    std::lock_guard lock(mutex_);
    return backupState_;
}

void QZFileManager::setBackupState(std::int32_t state) {
    std::lock_guard lock(mutex_);
    backupState_ = state;
}

std::string QZFileManager::groupKey() const {
    std::lock_guard lock(mutex_);
    return groupKey_;
}

// The mutex stays held across resolving the root and creating the folder, so two threads cannot
// cache different paths. The path is cached only after the folder exists, and later root changes
// do not alter it.
std::optional<QZFileManager::Path> QZFileManager::groupInfoPath() {
    std::lock_guard lock(mutex_);
    if (groupInfoPath_) return groupInfoPath_;
    auto root = resolveRootLocked();
    if (!root) return std::nullopt;
    Path info = *root / "group" / "info";
    if (!files::createDirectories(info)) return std::nullopt;
    groupInfoPath_ = info;
    return groupInfoPath_;
}

void QZFileManager::setGroupInfoPath(std::optional<Path> url) {
    std::lock_guard lock(mutex_);
    groupInfoPath_ = std::move(url);
}

// containerURL() releases the mutex before the folders are created, so creation runs unlocked.
// Forward slashes inside `relative` become nested components.
std::optional<QZFileManager::Path> QZFileManager::folder(const std::string& relative) {
    auto root = containerURL();
    if (!root) return std::nullopt;
    return createURLIfNotExists(*root / relative);
}

// For example, appId "com.a.b" with below "log/analyes" gives
// <root>/group/dir/com.a.b/log/analyes. The identifier is checked first, so ".." or "a/b" never
// reaches the path.
std::optional<QZFileManager::Path> QZFileManager::appFolder(const std::string& appId, const std::string& below) {
    if (!acceptedAppId(appId, "folder")) return std::nullopt;
    return folder(std::string(kGroupDir) + "/" + appId + "/" + below);
}

std::optional<QZFileManager::Path> QZFileManager::commonPolicyDirURL() { return folder(groupCommonPolicyPath_); }

std::optional<QZFileManager::Path> QZFileManager::policyDirURLWithAppId(const std::string& appId) {
    return appFolder(appId, "policy");
}

// This uses the same "config" folder as configDirURLWithAppId, so getPolicyConfigWithAppId reads
// config/policy.json rather than config.json.
std::optional<QZFileManager::Path> QZFileManager::policyConfigDirURLWithAppId(const std::string& appId) {
    return appFolder(appId, "config");
}

std::optional<QZFileManager::Path> QZFileManager::configDirURLWithAppId(const std::string& appId) {
    return appFolder(appId, "config");
}

std::optional<QZFileManager::Path> QZFileManager::logDirURLAppId(const std::string& appId) {
    return appFolder(appId, "log");
}

std::optional<QZFileManager::Path> QZFileManager::analyesDirURLAppId(const std::string& appId) {
    return appFolder(appId, "log/analyes");
}

std::optional<QZFileManager::Path> QZFileManager::netAnalyesDirURLAppId(const std::string& appId) {
    return appFolder(appId, "log/netanalyes");
}

std::optional<QZFileManager::Path> QZFileManager::netAnalyesDirURLAppId1(const std::string& appId) {
    return appFolder(appId, "log/netanalyes1");
}

std::optional<QZFileManager::Path> QZFileManager::appMonitorTimeDirURLAppId(const std::string&) {
    return commonPolicyDirURL();
}

bool QZFileManager::isDirectoryExists(const Path& path) { return files::isDirectory(path); }

bool QZFileManager::createDirectoryAtURL(const Path& url) { return files::createDirectories(url); }

// An existing directory is returned as is. Otherwise the whole chain of folders is created, and a
// failure gives nothing.
std::optional<QZFileManager::Path> QZFileManager::createURLIfNotExists(const Path& url) {
    if (isDirectoryExists(url) || createDirectoryAtURL(url)) return url;
    return std::nullopt;
}

bool QZFileManager::writeStr(const std::string& str, const Path& url) { return writeStamped(str, url, std::nullopt); }

bool QZFileManager::writeStr(const std::string& str, const Path& url, std::int64_t timeStamp) {
    return writeStamped(str, url, timeStamp);
}

// An empty timestamp selects the plain write. A given one is passed on to the timestamped writer,
// which compares it with the stored stamp.
bool QZFileManager::writeStamped(const std::string& str, const Path& url, std::optional<std::int64_t> timeStamp) {
    return timeStamp ? NSStringqzwriteto::writeToURL(url, str, *timeStamp) : NSStringqzwriteto::writeToURL(url, str);
}

// The two readers differ only in which ciphered reader decodes the file.
Value QZFileManager::readStrFrom(const Path& url) { return NSMutableDictionaryqzwriteto::objectWithContentOfURL(url); }

Value QZFileManager::readStrFromTimeStr(const Path& url) { return NSStringqzwriteto::stringWithContentOfURL(url); }

bool QZFileManager::savePolicy(const std::string& policy, const std::string& appId) {
    return saveAppPolicy(policy, appId, std::nullopt);
}

bool QZFileManager::savePolicy(const std::string& policy, const std::string& appId, std::int64_t timeStamp) {
    return saveAppPolicy(policy, appId, timeStamp);
}

bool QZFileManager::saveAppPolicy(const std::string& policy, const std::string& appId,
                                  std::optional<std::int64_t> timeStamp) {
    auto dir = policyDirURLWithAppId(appId);
    return dir && writeStamped(policy, *dir / "policy.json", timeStamp);
}

std::optional<std::string> QZFileManager::getPolicyWithAppId(const std::string& appId) {
    auto dir = policyDirURLWithAppId(appId);
    if (!dir) return std::nullopt;
    // A policy stored as a dictionary payload is not text, so it reads as nothing here.
    return textOf(readStrFrom(*dir / "policy.json"));
}

std::optional<std::string> QZFileManager::getPolicyConfigWithAppId(const std::string& appId) {
    auto dir = policyConfigDirURLWithAppId(appId);
    if (!dir) return std::nullopt;
    return textOf(readStrFrom(*dir / "policy.json"));
}

bool QZFileManager::reloadConfig(const std::string& appId) { return reloadStamped(appId, std::nullopt); }

bool QZFileManager::reloadConfig(const std::string& appId, std::int64_t timeStamp) {
    return reloadStamped(appId, timeStamp);
}

// The policy is read as a string (not through readStrFrom), and the same timestamp is passed to
// the config write. An empty policy is still copied, and clearPolicy depends on that.
bool QZFileManager::reloadStamped(const std::string& appId, std::optional<std::int64_t> timeStamp) {
    auto dir = policyDirURLWithAppId(appId);
    if (!dir) return false;
    // A missing policy file reads as nothing.
    auto policy = textOf(NSStringqzwriteto::stringWithContentOfURL(*dir / "policy.json"));
    return policy && saveConfigStamped(*policy, appId, timeStamp);
}

bool QZFileManager::saveConfig(const std::string& config, const std::string& appId) {
    return saveConfigStamped(config, appId, std::nullopt);
}

bool QZFileManager::saveConfig(const std::string& config, const std::string& appId, std::int64_t timeStamp) {
    return saveConfigStamped(config, appId, timeStamp);
}

bool QZFileManager::saveConfigStamped(const std::string& config, const std::string& appId,
                                      std::optional<std::int64_t> timeStamp) {
    auto dir = configDirURLWithAppId(appId);
    // The timestamp is renewed only after config.json was written. A refused timestamped write
    // leaves the old stamp in place.
    if (!dir || !writeStamped(config, *dir / "config.json", timeStamp)) return false;
    writeTimestamp(dir);
    return true;
}

Value QZFileManager::getConfig(const std::string& appId) {
    auto dir = configDirURLWithAppId(appId);
    return dir ? readStrFrom(*dir / "config.json") : Value();
}

void QZFileManager::updateConfigTimestamp(const std::string& appId) { writeTimestamp(configDirURLWithAppId(appId)); }

// The "%f" form with six decimals turns 12.5 seconds into "12.500000", which fits easily in 64
// bytes. The atomic write means readers see either the old stamp or the new one. A failure is only
// logged.
void QZFileManager::writeTimestamp(const std::optional<Path>& folder) {
    if (!folder) return;
    char text[64];
    std::snprintf(text, sizeof text, "%f", qzSecondsSince1970());
    if (!files::writeFileAtomic(*folder / "last_update_time_stamp", text))
        VESKIT_LOG(foundation::LogLevel::Warning, "cannot write the timestamp in " + folder->string());
}

// The empty policy is written without a timestamp. reloadConfig then copies that empty text into
// config.json and renews the configuration timestamp. Neither result is reported.
void QZFileManager::clearPolicy(const std::string& appId) {
    auto dir = policyDirURLWithAppId(appId);
    if (!dir) return;
    (void)writeStr("", *dir / "policy.json");
    (void)reloadConfig(appId);
}

// Only sub-folders are removed. Plain files directly in group/dir/<id> stay, and so does the
// folder itself.
void QZFileManager::clearQZEData(const std::string& appId) {
    if (!acceptedAppId(appId, "clearQZEData")) return;
    auto root = containerURL();
    if (!root) return;
    Path appDir = *root / kGroupDir / appId;
    for (const std::string& name : files::listDirectory(appDir))
        if (files::isDirectory(appDir / name)) (void)files::removeAll(appDir / name);
}

bool QZFileManager::clearQZEData(const std::string& appId, bool isManageApp) {
    return clearStamped(appId, isManageApp, std::nullopt);
}

bool QZFileManager::clearQZEData(const std::optional<std::string>& appId, bool isManageApp, std::int64_t timeStamp) {
    return appId && clearStamped(*appId, isManageApp, timeStamp);
}

// The identifier is checked before anything is removed. Both files are always attempted because
// each result is stored before they are combined, and the config write also renews the
// configuration timestamp.
bool QZFileManager::clearStamped(const std::string& appId, bool isManageApp, std::optional<std::int64_t> timeStamp) {
    if (!acceptedAppId(appId, "clearQZEData")) return false;
    clearQZEData(appId);
    if (!isManageApp) return true;
    bool policyWritten = saveAppPolicy(kOpenPolicy, appId, timeStamp);
    bool configWritten = saveConfigStamped(kOpenPolicy, appId, timeStamp);
    return policyWritten && configWritten;
}

// The removal also takes group/info and every application's folder. A failure is only logged.
void QZFileManager::clearAllAppPolicy() {
    auto root = containerURL();
    if (root && !files::removeAll(*root / "group")) VESKIT_LOG(foundation::LogLevel::Warning, "cannot remove the group folder");
}

// Only folders holding a "config" entry are listed. getPolicyWithAppId creates a missing policy
// folder as a side effect, skips (with a log line) names it refuses, and leaves out empty
// policies.
Value QZFileManager::getLeaveBehindAppPolicy() {
    Value list = Value::array();
    auto root = containerURL();
    if (!root) return list;
    Path dir = *root / kGroupDir;
    for (const std::string& name : files::listDirectory(dir)) {
        if (!files::exists(dir / name / "config")) continue;
        auto policy = getPolicyWithAppId(name);
        if (policy && !policy->empty()) list.append(Value::dict({{"bundleId", name}, {"policy", *policy}}));
    }
    return list;
}

bool QZFileManager::saveCommonPolicy(const std::string& policy) { return savePolicy(policy); }

bool QZFileManager::saveCommonPolicy(const std::string& policy, std::int64_t timeStamp) {
    return savePolicy(policy, timeStamp);
}

// These overloads, without an identifier, write common.json in the common policy folder rather
// than an application's policy.json.
bool QZFileManager::savePolicy(const std::string& policy) { return saveCommonStamped(policy, std::nullopt); }

bool QZFileManager::savePolicy(const std::string& policy, std::int64_t timeStamp) {
    return saveCommonStamped(policy, timeStamp);
}

bool QZFileManager::saveCommonStamped(const std::string& policy, std::optional<std::int64_t> timeStamp) {
    auto dir = commonPolicyDirURL();
    return dir && writeStamped(policy, *dir / "common.json", timeStamp);
}

void QZFileManager::updateCommonPolicyTimestamp() { writeTimestamp(commonPolicyDirURL()); }

// The scheme goes through the plain write, so it carries no timestamp and no timestamp file is
// renewed.
bool QZFileManager::setScheme(const std::string& scheme) {
    auto dir = commonPolicyDirURL();
    return dir && writeStr(scheme, *dir / "scheme");
}

}  // namespace veskit
