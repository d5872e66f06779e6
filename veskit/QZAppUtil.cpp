// QZAppUtil: the managed-app list, the records of the managed applications
// and their configuration switches, the filter bundle list.

#include "veskit/QZAppUtil.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/foundation/Files.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/security/Base64.h"
#include "platform/system/Workspace.h"
#include "platform/ui/Image.h"
#include "veskit/QZAppGroupUtil.h"
#include "veskit/QZConsoleLog.h"
#include "veskit/QZFileManager.h"
#include "veskit/filemanager/CipherUtil/NSMutableDictionaryqzwriteto.h"
#include "veskit/filemanager/CipherUtil/NSStringqzwriteto.h"
#include "veskit/lib/AppPrivateAPI/QZLMAppController.h"

namespace veskit {

namespace {

namespace fs = std::filesystem;
using foundation::Value;

constexpr const char* kRecordSuffix = ".xml";
constexpr const char* kNeedSuffix = "_need.json";
constexpr const char* kEngineTag = "#qze";

std::optional<std::string> textOf(const Value& value) {
    if (const std::string* text = value.asString()) return *text;
    return std::nullopt;
}

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Base64 that skips characters outside the alphabet, as the records' icon
// data may carry line breaks.
std::optional<foundation::Data> decodeLenient(const std::string& text) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
            c == '=')
            clean.push_back(c);
    }
    return security::base64::decode(clean);
}

std::shared_ptr<QZiOSXILMApp> appFromRecord(const Value& record) {
    auto app = QZiOSXILMApp::make();
    if (const std::string* iconText = record["CFBundleIconData"].asString()) {
        if (auto data = decodeLenient(*iconText)) app->setIcon(ui::Image::fromData(*data));
    }
    app->setBundleIdentifier(textOf(record["CFBundleIdentifier"]));
    app->setQzeVersion(textOf(record["CFBundleShortVersionString"]));
    app->setName(textOf(record["CFBundleDisplayName"]));
    std::vector<std::string> schemes;
    if (const auto* items = record["CFBundleURLSchemes"].asArray())
        for (const auto& item : *items)
            if (const std::string* scheme = item.asString()) schemes.push_back(*scheme);
    app->setShemeArray(std::move(schemes));
    return app;
}

// The record and flag paths of an application; nothing (with a log line) for
// an identifier that is not one path component or without a container.
struct RecordPaths {
    std::string record;  // in the system's form, not split into parts
    std::string flag;
};

// The paths alone, the folder not looked at.
std::optional<RecordPaths> recordPathsOf(const std::string& bundleIdentifier) {
    if (!foundation::files::isSinglePathComponent(bundleIdentifier)) {
        VESKIT_LOG(foundation::LogLevel::Warning, "app record refused: the bundle identifier is not one path component");
        return std::nullopt;
    }
    auto info = QZFileManager::shared().groupInfoPath();
    if (!info) {
        VESKIT_LOG(foundation::LogLevel::Warning, "app record: no group information folder");
        return std::nullopt;
    }
    std::string folder = info->native();
    if (folder.empty() || folder.back() != '/') folder += '/';
    folder += bundleIdentifier;
    return RecordPaths{folder + kRecordSuffix, folder + kNeedSuffix};
}

void makeFolderOf(const RecordPaths& paths) {
    const auto folder = fs::path(paths.record).parent_path();
    if (!foundation::files::exists(folder)) (void)foundation::files::createDirectories(folder);
}

// The paths, with the folder made when missing.
std::optional<RecordPaths> recordPaths(const std::string& bundleIdentifier) {
    auto paths = recordPathsOf(bundleIdentifier);
    if (paths) makeFolderOf(*paths);
    return paths;
}

const char* flagText(bool isNeedUpdate) { return isNeedUpdate ? "YES" : "NO"; }

bool isRecordDictionary(const Value& info) {
    if (info.isDictionary()) return true;
    VESKIT_LOG(foundation::LogLevel::Warning, "app record refused: not a dictionary");
    return false;
}

bool removeRecordFile(const fs::path& record) {
    return foundation::files::exists(record) && foundation::files::removeAll(record);
}

// The record with its application version replaced by `version`; nothing
// when it is missing, not a container dictionary or without a tagged version.
std::optional<Value> recordWithVersion(const fs::path& record, const std::string& version) {
    if (!foundation::files::exists(record)) return std::nullopt;
    Value info = NSMutableDictionaryqzwriteto::objectWithContentOfPath(record);
    if (!info.isDictionary()) return std::nullopt;
    const std::string* text = info["CFBundleShortVersionString"].asString();
    if (!text || text->find(kEngineTag) == std::string::npos) return std::nullopt;
    const std::string old = splitAtEngineTag(*text).front();
    std::string updated = *text;
    if (!old.empty()) {
        std::string replaced;
        std::size_t start = 0;
        for (std::size_t at; (at = updated.find(old, start)) != std::string::npos; start = at + old.size())
            replaced += updated.substr(start, at - start) + version;
        replaced += updated.substr(start);
        updated = std::move(replaced);
    }
    info.set("CFBundleShortVersionString", updated);
    // Kept in container form, so the list still reads the record afterwards.
    Value container = NSMutableDictionaryqzwriteto::dictionaryDataWithObject(info);
    if (!container.isDictionary()) return std::nullopt;
    return container;
}

// What each record's last store or removal in this process left: a call
// handed the same again finds the store holding it already, and writes
// nothing (no lock file, no rewrite, no sync), when at this call both files
// are looked at and found to be exactly the files that call left. Each
// identity kept comes from the write itself (the descriptor of the file
// written or found holding the bytes), change time included, never from the
// paths afterwards: the group container is written by other processes that
// link the framework too, so a file anyone wrote, replaced, removed or
// touched since (its modification time set back included) is another
// version, and the call writes again. Calls for one record are kept apart by
// a stripe lock, so what is kept is always what that call wrote.
class KeptRecords {
public:
    using Identity = std::optional<foundation::files::FileIdentity>;

    static KeptRecords& shared() { return foundation::SharedInstances::get<KeptRecords>(); }

    // The records of one stripe and the lock that keeps their calls apart: a
    // call holds it throughout, and holds() and leave() run under it.
    class Stripe {
    public:
        std::mutex mutex;

        // True when the last call for the record stored `info` (nothing:
        // removed it) with `flag`, and both files are, now, the versions it left.
        bool holds(const RecordPaths& paths, const Value& info, const char* flag) const {
            const auto it = kept_.find(paths.record);
            if (it == kept_.end() || it->second.flag != flag || !it->second.info.isIdenticalTo(info)) return false;
            if (foundation::files::regularFileIdentity(paths.flag.c_str()) != it->second.flagFile) return false;
            // After a removal nothing may stand at the record's path, as a removal would find.
            const Identity& record = it->second.record;
            return record ? foundation::files::regularFileIdentity(paths.record.c_str()) == record
                          : !foundation::files::exists(paths.record);
        }
        // After a call: what it left when it succeeded whole and its writes
        // could vouch for the files they left (`record` nothing after a
        // removal), otherwise nothing, so the next call writes.
        void leave(const RecordPaths& paths, bool succeeded, const Value& info, const char* flag, Identity record,
                   Identity flagFile) {
            if (succeeded && flagFile && record.has_value() == !info.isNothing())
                kept_.insert_or_assign(paths.record, Kept{info, flag, record, flagFile});
            else
                kept_.erase(paths.record);
        }

    private:
        struct Kept {
            Value info;        // the record stored; nothing after a removal
            std::string flag;  // "YES" or "NO"
            Identity record, flagFile;
        };
        std::unordered_map<std::string, Kept> kept_;  // by record path; guarded by mutex
    };

    Stripe& stripeOf(const RecordPaths& paths) {
        return stripes_[std::hash<std::string>{}(paths.record) % stripes_.size()];
    }

private:
    std::array<Stripe, 64> stripes_;
};

// The record and its flag of one update become durable together, once,
// before the update answers; one whose files may not be on storage answers false.
class RecordSync {
public:
    bool commit() {
        const bool synced = scope_.commit();
        if (!synced) VESKIT_LOG(foundation::LogLevel::Warning, "app record: written, but not known to be on storage");
        return synced;
    }

private:
    foundation::files::SyncScope scope_;
};

// The filter bundle list of the process.
struct FilterBundleList {
    std::mutex mutex;
    std::vector<std::string> identifiers;  // guarded by mutex
};

}  // namespace

std::vector<std::shared_ptr<QZLMApp>> QZAppUtil::getAppList() {
    if (sys::Workspace::systemVersionNumber() >= 11.0) {
        auto records = iOS11AllLocationFiles();
        return {records.begin(), records.end()};
    }
    return getAppListForPlugin();
}

std::vector<std::shared_ptr<QZiOSXILMApp>> QZAppUtil::iOS11AllLocationFiles() {
    std::vector<std::shared_ptr<QZiOSXILMApp>> list;
    auto info = QZFileManager::shared().groupInfoPath();
    if (!info) return list;
    for (const std::string& name : foundation::files::listDirectory(*info)) {
        Value record = NSMutableDictionaryqzwriteto::objectWithContentOfPath(*info / name);
        if (!record.isDictionary()) {
            if (!endsWith(name, kNeedSuffix)) VESKIT_LOG(foundation::LogLevel::Info, "app list: skipped an entry that is no record: " + name);
            continue;
        }
        auto app = appFromRecord(record);
        auto identifier = app->bundleIdentifier();
        if (identifier && isExistWithBundleID(*identifier)) list.push_back(std::move(app));
    }
    return list;
}

std::vector<std::shared_ptr<QZLMApp>> QZAppUtil::getAppListForPlugin() {
    std::vector<std::shared_ptr<QZLMApp>> list;
    for (auto& app : QZLMAppController::sharedInstance().installedApplications())
        if (isQZEApp(*app)) list.push_back(std::move(app));
    return list;
}

bool QZAppUtil::isQZEApp(const QZLMApp& app) {
    auto engine = app.qzeVersion();
    return engine && !engine->empty();
}

bool QZAppUtil::isExistWithBundleID(const std::string& bundleIdentifier) {
    return sys::Workspace::defaultWorkspace().hasContainerWithIdentifier(bundleIdentifier);
}

bool QZAppUtil::storeWithInfo(const Value& info, const std::string& bundleIdentifier, bool isNeedUpdate) {
    RecordSync durable;
    auto paths = recordPathsOf(bundleIdentifier);
    if (!paths) return false;
    auto& kept = KeptRecords::shared().stripeOf(*paths);
    std::lock_guard one(kept.mutex);
    if (info.isDictionary() && kept.holds(*paths, info, flagText(isNeedUpdate))) return durable.commit();
    makeFolderOf(*paths);
    KeptRecords::Identity recordLeft, flagLeft;
    const bool record = isRecordDictionary(info) &&
                        NSMutableDictionaryqzwriteto::writeToFileWithDictionary(paths->record, info, recordLeft);
    const bool flag = NSStringqzwriteto::writeToFile(paths->flag, flagText(isNeedUpdate), flagLeft);
    const bool stored = durable.commit() && record && flag;
    kept.leave(*paths, stored, info, flagText(isNeedUpdate), recordLeft, flagLeft);
    return stored;
}

bool QZAppUtil::storeWithInfo(const Value& info, const std::string& bundleIdentifier, bool isNeedUpdate,
                              std::int64_t timeStamp) {
    RecordSync durable;
    auto paths = recordPaths(bundleIdentifier);
    if (!paths) return false;
    const bool record =
        isRecordDictionary(info) && NSMutableDictionaryqzwriteto::writeToFileDictionary(paths->record, info);
    const bool flag = NSStringqzwriteto::writeToFile(paths->flag, flagText(isNeedUpdate), timeStamp);
    return durable.commit() && record && flag;
}

bool QZAppUtil::removeInfoWithBundleID(const std::string& bundleIdentifier, bool isNeedUpdate) {
    RecordSync durable;
    auto paths = recordPathsOf(bundleIdentifier);
    if (!paths) return false;
    auto& kept = KeptRecords::shared().stripeOf(*paths);
    std::lock_guard one(kept.mutex);
    // Removed already, the flag as it was left: no record is deleted, as before.
    if (kept.holds(*paths, Value(), flagText(isNeedUpdate))) {
        (void)durable.commit();
        return false;
    }
    makeFolderOf(*paths);
    const bool record = removeRecordFile(paths->record);
    KeptRecords::Identity flagLeft;
    const bool flag = NSStringqzwriteto::writeToFile(paths->flag, flagText(isNeedUpdate), flagLeft);
    const bool synced = durable.commit();
    kept.leave(*paths, synced && flag, Value(), flagText(isNeedUpdate), std::nullopt, flagLeft);
    return synced && record && flag;
}

bool QZAppUtil::removeInfoWithBundleID(const std::string& bundleIdentifier, bool isNeedUpdate,
                                       std::int64_t timeStamp) {
    RecordSync durable;
    auto paths = recordPaths(bundleIdentifier);
    if (!paths) return false;
    const bool record = removeRecordFile(paths->record);
    const bool flag = NSStringqzwriteto::writeToFile(paths->flag, flagText(isNeedUpdate), timeStamp);
    return durable.commit() && record && flag;
}

bool QZAppUtil::iOS11UpdateAppInfoForVersionWithBundleID(const std::string& version,
                                                         const std::string& bundleIdentifier) {
    auto paths = recordPaths(bundleIdentifier);
    if (!paths) return false;
    auto updated = recordWithVersion(paths->record, version);
    return updated && NSMutableDictionaryqzwriteto::writeToFileWithDictionary(paths->record, *updated);
}

bool QZAppUtil::iOS11UpdateAppInfoForVersionBundleID(const std::string& version, const std::string& bundleIdentifier) {
    auto paths = recordPaths(bundleIdentifier);
    if (!paths) return false;
    auto updated = recordWithVersion(paths->record, version);
    return updated && NSMutableDictionaryqzwriteto::writeToFileDictionary(paths->record, *updated);
}

QZAppConfig QZAppUtil::getAppConfig(const std::string& bundleIdentifier) {
    QZAppConfig config;
    Value stored = QZFileManager::shared().getConfig(bundleIdentifier);
    Value chat, vpn;
    if (const std::string* text = stored.asString()) {
        chat = configValueWithKeyPath("content.permission.config.dbim", *text);
        vpn = configValueWithKeyPath("content.permission.vpn.ctl", *text);
    } else if (stored.isDictionary()) {  // a configuration stored as a JSON object
        chat = stored["content"]["permission"]["config"]["dbim"];
        vpn = stored["content"]["permission"]["vpn"]["ctl"];
    } else {
        return config;
    }
    // In the policy document 2 switches a section on and 1 off.
    config.setChatEnable(chat.intValue() == 2);
    config.setVpnEnable(vpn.intValue() == 2);
    return config;
}

Value QZAppUtil::configValueWithKeyPath(const std::string& keyPath, const std::string& config) {
    auto document = Value::fromJson(config);
    if (!document) return {};
    const Value* at = &*document;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = keyPath.find('.', start);
        const std::string key = keyPath.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        at = &(*at)[key];
        if (at->isNothing()) return {};
        if (dot == std::string::npos) return *at;
        start = dot + 1;
    }
}

std::optional<std::string> QZAppUtil::teamID() { return QZAppGroupUtil::teamIdentifier(); }

void QZAppUtil::startApp(const std::string& bundleIdentifier) {
    (void)QZLMAppController::sharedInstance().openAppWithBundleIdentifier(bundleIdentifier);
}

std::vector<std::string> QZAppUtil::tavrixFilterBundles() { return {"com.tavrix.zid.ios", "com.tavrix.DODUVIrud"}; }

std::vector<std::string> QZAppUtil::filterBundleIdentifieres() {
    auto& list = foundation::SharedInstances::get<FilterBundleList>();
    std::lock_guard lock(list.mutex);
    if (list.identifiers.empty()) list.identifiers = tavrixFilterBundles();
    return list.identifiers;
}

void QZAppUtil::setFilterBundleIdentifiers(const std::optional<std::vector<std::string>>& identifiers) {
    auto& list = foundation::SharedInstances::get<FilterBundleList>();
    std::lock_guard lock(list.mutex);
    if (list.identifiers.empty()) list.identifiers = tavrixFilterBundles();
    if (identifiers) list.identifiers.insert(list.identifiers.end(), identifiers->begin(), identifiers->end());
}

}  // namespace veskit
