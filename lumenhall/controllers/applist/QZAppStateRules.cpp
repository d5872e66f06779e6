#include "controllers/applist/QZAppStateRules.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "common/DataManager/QZDataManager.h"
#include "common/DataManager/QZH5Applications.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/system/Workspace.h"
#include "platform/ui/Application.h"
#include "controllers/home/QZHomeTables.h"
#include "utility/GetTargetAppDetailMessageMethond/QZGetTargetAppDetailMessage.h"
#include "utility/getAppChanges/QZGetAppChangesRequest.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/version/QZVersionTool.h"

using foundation::Value;

namespace {

using Record = QZAppStateRules::Record;
using Records = QZAppStateRules::Records;

constexpr std::uint64_t kLoading = 0, kNotInstalled = 1, kInstalled = 2, kUpdate = 3, kInstalling = 4, kOffShelf = 6;
// Stands in for an unknown engine on both sides of a comparison.
constexpr const char* kUnknownEngine = "1.0.0.666";

const Records kNone;
const Records& orNone(const Records* list) { return list ? *list : kNone; }

std::string text(const std::optional<std::string>& value) { return value.value_or(std::string()); }
// Present, not the null object's text and not empty.
bool usable(const std::optional<std::string>& value) { return value && !value->empty() && *value != "(null)"; }
// A text value of a detection answer; nothing for a missing, null or non-text one.
std::optional<std::string> textOf(const Value& value) {
    if (const auto* s = value.asString()) return *s;
    if (value.isNil() || value.isDictionary() || value.isArray()) return std::nullopt;
    return value.stringValue();
}

bool holds(const Records& list, const std::string& pkg) {
    return !pkg.empty() && QZDataManager::judgeTheModel(pkg, list);
}

std::string std_(const std::string& version, const std::string& engine) {
    return QZVersionTool::standVersionFromVersion(version, engine);
}

// upd (flag YES) and updNS (flag NO); equal versions are never an update.
bool updateDue(const std::string& server, const std::string& local, bool isSort = true) {
    if (server == local) return false;
    return QZDatabaseOperation::sharedInstance().checkTheUpdate(server, local, isSort);
}

// The H5 host's answer for the record's package; empty when not installed.
Value h5Answer(const QZModelAppCommonInfo& record, const QZAppStateInputs& in) {
    const std::string pkg = text(record.pkgName);
    if (pkg.empty()) return {};
    return in.h5Information ? in.h5Information(pkg) : QZH5Applications::applicationInformation(pkg);
}

// An answer about an installed package; one without an "application" dictionary is malformed and counts as none.
bool answered(const Value& answer) { return answer.isDictionary() && answer["application"].isDictionary(); }

// 2, or 3 when the server's version name is newer than the installed H5 package's.
std::uint64_t h5State(const QZModelAppCommonInfo& record, const Value& answer) {
    const auto installed = textOf(answer["application"]["versionName"]);
    return updateDue(text(record.versionName), installed.value_or(""), false) ? kUpdate : kInstalled;
}

const Value* scanEntry(const QZAppStateInputs& in, const std::string& pkg) {
    if (!in.ios12InstalledArray) return nullptr;
    for (const auto& entry : *in.ios12InstalledArray)
        if (const auto* id = entry["bundleID"].asString(); id && *id == pkg) return &entry;
    return nullptr;
}

// What is known of the installed copy of the record's application; `forUpdateList`
// takes the cached record's short version unchanged on 11.x.
Value::Dictionary localInformation(const QZModelAppCommonInfo& record, const QZAppStateInputs& in, bool forUpdateList) {
    const std::string pkg = text(record.pkgName);
    const float v = in.systemVersion;
    if (v < 11.0f) return QZDatabaseOperation::sharedInstance().applicationWithBundleID(pkg);
    const Value* entry = scanEntry(in, pkg);
    if (v >= 12.0f) {
        if (!entry) return {};
        return {{"bundleID", (*entry)["bundleID"]},
                {"versionName", (*entry)["version"]},
                {"engineVersion", (*entry)["version"]}};
    }
    if (entry) return {{"bundleID", (*entry)["bundleID"]}, {"version", (*entry)["version"]}, {"app_sort", "Y"}};
    if (in.lmappArray) {
        for (const auto& app : *in.lmappArray) {
            if (!app || app->bundleIdentifier != pkg) continue;
            Value::Dictionary local{{"app_sort", "Y"}};
            if (forUpdateList) {
                if (usable(app->shortVersionString)) local["version"] = *app->shortVersionString;
            } else {
                const auto lm = QZVersionTool::standVersionFromLMApp(
                    app->shortVersionString ? Value(*app->shortVersionString) : Value(),
                    app->qzeVersion ? Value(*app->qzeVersion) : Value());
                if (lm && !lm->empty()) local["version"] = *lm;
            }
            return local;
        }
    }
    return QZDatabaseOperation::sharedInstance().applicationWithBundleIDForiOS11(pkg, orNone(in.appListInstalledArray));
}

// applicationWithBundleIDForiOS11 for many packages of one list: the walk
// ends at the package's first record that is no H5 one, and every H5 record
// before it makes the answer "N"; both places are found in one pass.
class ListAnswers {
public:
    explicit ListAnswers(const Records& list) : list_(list) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            const auto& record = list[i];
            if (!record) continue;
            if (record->isH5App()) {
                firstH5_ = std::min(firstH5_, i);
                continue;
            }
            if (record->pkgName) first_.emplace(*record->pkgName, i);
        }
    }

    Value::Dictionary answer(const std::string& pkgName) const {
        Value::Dictionary answer;
        const auto found = first_.find(pkgName);
        const std::size_t end = found == first_.end() ? list_.size() : found->second;
        if (firstH5_ < end) answer["app_sort"] = "N";
        if (found == first_.end()) return answer;
        const auto& record = *list_[found->second];
        if (usable(record.versionCode)) {
            const std::string scheme = text(record.urlScheme);
            const bool opens = !scheme.empty() && ui::Application::shared().canOpenURL(scheme + "://");
            answer["app_sort"] = opens ? "Y" : "N";
        }
        return answer;
    }

private:
    const Records& list_;
    std::unordered_map<std::string, std::size_t> first_;
    std::size_t firstH5_ = std::numeric_limits<std::size_t>::max();
};

bool wrapped(const QZModelAppCommonInfo& record) { return record.appSort && Value(*record.appSort).intValue() == 1; }

// The server version with its engine, when the record has an engine version.
std::string serverVersion(const QZModelAppCommonInfo& record) {
    const std::string name = text(record.versionName);
    return usable(record.engineVersion) ? std_(name, *record.engineVersion) : name;
}

// The state from the installed copy, by system band.
std::uint64_t installedState(const QZModelAppCommonInfo& record, const Value::Dictionary& local,
                             const QZAppStateInputs& in) {
    const float v = in.systemVersion;
    const auto& rules = in.rules;
    auto field = [&](const char* key) -> std::optional<std::string> {
        auto it = local.find(key);
        return it == local.end() ? std::nullopt : textOf(it->second);
    };
    const std::string name = text(record.versionName);
    if (v >= 12.0f) {
        const std::string s = serverVersion(record);
        const std::string l = field("versionName").value_or("");
        if (s == l) return kInstalled;
        const bool sameKind = QZVersionTool::isSafeAppFromVersion(s) == QZVersionTool::isSafeAppFromVersion(l);
        return sameKind && updateDue(s, l) ? kUpdate : kNotInstalled;
    }
    const auto d = field("version");
    if (v < 11.0f) {
        const bool safe = d && QZVersionTool::isSafeAppFromVersion(*d);
        if (wrapped(record)) {
            if (!safe) return kNotInstalled;
            // Without an engine version there is no server version to compare: no update.
            if (!usable(record.engineVersion)) return kInstalled;
            return updateDue(serverVersion(record), QZVersionTool::standVersionFromVersion(*d)) ? kUpdate : kInstalled;
        }
        if (safe) return kNotInstalled;
        return updateDue(name, d.value_or(""), rules.updateWithoutEngine) ? kUpdate : kInstalled;
    }
    // 11.x
    const bool confirmed = field("app_sort").value_or("") == "Y";
    const std::string e = d ? QZVersionTool::standVersionFromOtherVersionFormat(*d) : std::string();
    if (wrapped(record)) {
        if (!confirmed) return kNotInstalled;
        if (rules.wrappedAgainstServerEngine) {
            const std::string engine =
                record.engineVersion && !record.engineVersion->empty() ? *record.engineVersion : kUnknownEngine;
            return updateDue(std_(name, engine), std_(e, engine)) ? kUpdate : kInstalled;
        }
        if (usable(d))
            return updateDue(std_(name, text(record.engineVersion)), std_(e, *d)) ? kUpdate : kInstalled;
        return updateDue(std_(name, kUnknownEngine), std_(e, kUnknownEngine)) ? kUpdate : kNotInstalled;
    }
    if (confirmed) return kNotInstalled;
    return updateDue(name, e, rules.updateWithoutEngine) ? kUpdate : kInstalled;
}

// The first installed record of the package, when it is no H5 application.
bool installedNative(const std::string& pkg, const QZAppStateInputs& in) {
    for (const auto& r : orNone(in.appListInstalledArray))
        if (r && r->pkgName && *r->pkgName == pkg) return !(in.rules.h5Applications && r->isH5App());
    return false;
}

bool inContainerOnly(const std::string& pkg, const QZAppStateInputs& in) {
    if (in.systemVersion < 12.0f || !in.iOS11InstalledArray) return false;
    return std::any_of(in.iOS11InstalledArray->begin(), in.iOS11InstalledArray->end(), [&](const Value& entry) {
        const auto* name = entry["pkgName"].asString();
        return name && *name == pkg;
    });
}

// The server's version code (joined with its engine when both are there).
std::string serverVersionCode(const QZModelAppCommonInfo& record) {
    const std::string code = text(record.versionCode);
    return usable(record.versionCode) && usable(record.engineVersion) ? std_(code, *record.engineVersion) : code;
}

// Below 11: an installed sandboxed copy is newer than the server's version code.
bool installedCopyIsNewer(const QZModelAppCommonInfo& record, const QZAppStateInputs& in) {
    return in.lmappArray && QZAppStateRules::iOS10ServerVersionLowerEditionAndNativeHigherEditionPkgName(
                                text(record.pkgName), serverVersionCode(record), *in.lmappArray);
}

// Steps shared by rows and the update list: the installed rules, then the
// shared-container entries from 12 on.
std::uint64_t detectedState(const QZModelAppCommonInfo& record, std::uint64_t state, const QZAppStateInputs& in,
                            bool forUpdateList) {
    const std::string pkg = text(record.pkgName);
    if (installedNative(pkg, in))
        state = installedState(record, localInformation(record, in, forUpdateList), in);
    if (inContainerOnly(pkg, in)) state = kUpdate;
    return state;
}

}  // namespace

QZAppStateInputs::Rules QZAppStateInputs::Rules::alternativeList() {
    Rules rules;
    rules.h5Applications = false;
    rules.updateWithoutEngine = true;
    rules.wrappedAgainstServerEngine = true;
    rules.nativeClickedEntries = true;
    return rules;
}

QZAppStateInputs QZAppStateInputs::current() {
    QZAppStateInputs in;
    in.systemVersion = QZDatabaseOperation::systemVersionFloat();
    auto& manager = QZDataManager::shareInstance();
    in.ios12InstalledArray = manager.ios12InstalledArray();
    in.lmappArray = manager.lmappArray();
    in.iOS11InstalledArray = QZGetAppChangesRequest::sharedInstance()->iOS11InstalledArray();
    return in;
}

std::uint64_t QZAppStateRules::appStateOfRecord(const Record& record, const QZAppStateInputs& in) {
    std::uint64_t state = kNotInstalled;
    const std::string pkg = record ? text(record->pkgName) : std::string();
    if (record && !pkg.empty()) {
        if (holds(orNone(in.tempInstallingArray), pkg)) state = kLoading;
        if (holds(orNone(in.appListInstallingArray), pkg)) state = kInstalling;
        if (in.rules.h5Applications && record->isH5App()) {
            if (const Value answer = h5Answer(*record, in); answered(answer)) state = h5State(*record, answer);
        } else {
            state = detectedState(*record, state, in, false);
            if (in.systemVersion < 11.0f && state == kInstalled && installedCopyIsNewer(*record, in)) state = kNotInstalled;
            if (state == kUpdate && holds(orNone(in.appDeleteArray), pkg)) state = kNotInstalled;
        }
    }
    if (in.notInstalledOffShelfTab != 0 && in.selectBtnTag == in.notInstalledOffShelfTab && state == kNotInstalled)
        state = kOffShelf;
    if (in.offShelfTab != 0 && in.selectBtnTag == in.offShelfTab) state = kOffShelf;
    return state;
}

QZAppStateRules::Records QZAppStateRules::upDateTheArrayOfUpdateArrayWith(const Records& list,
                                                                         const QZAppStateInputs& in) {
    Records updates;
    for (const auto& record : list) {
        if (!record || !usable(record->pkgName)) continue;
        std::uint64_t state = kNotInstalled;
        if (record->isH5App()) {
            const Value answer = h5Answer(*record, in);
            if (answered(answer) && h5State(*record, answer) == kUpdate) state = kUpdate;
        } else {
            state = detectedState(*record, state, in, true);
        }
        if (state == kUpdate) updates.push_back(record);
    }
    const Records& offShelf = orNone(in.appDeleteArray);
    std::erase_if(updates, [&](const Record& r) { return holds(offShelf, text(r->pkgName)); });
    return updates;
}

QZAppStateRules::Records QZAppStateRules::installedForClickedTable(const Records& list, const QZAppStateInputs& in,
                                                                   std::size_t from) {
    auto& operation = QZDatabaseOperation::sharedInstance();
    const bool below11 = in.systemVersion < 11.0f;
    std::optional<ListAnswers> answers;  // built once, for 11 and later
    Records entries;
    for (std::size_t i = from; i < list.size(); ++i) {
        const auto& record = list[i];
        const std::string pkg = record ? text(record->pkgName) : std::string();
        if (pkg.empty() || !operation.isAppIsInstalledBothInIOS11AndLowerWith(pkg)) continue;
        bool wrappedCopy = false;
        if (below11) {
            const Value local(operation.applicationWithBundleID(pkg));
            const auto* version = local["version"].asString();
            wrappedCopy = version && QZVersionTool::isSafeAppFromVersion(*version);
        } else {
            if (!answers) answers.emplace(list);
            const Value answer(answers->answer(pkg));
            const auto* sort = answer["app_sort"].asString();
            wrappedCopy = sort && *sort == "Y";
        }
        const long sort = Value(text(record->appSort)).intValue();
        if (sort == 1 && wrappedCopy) {
            if (below11 && installedCopyIsNewer(*record, in)) continue;
            entries.push_back(record);
        } else if (in.rules.nativeClickedEntries && sort == 0 && !wrappedCopy) {
            entries.push_back(record);
        }
    }
    return entries;
}

QZAppStateRules::Records QZAppStateRules::writeInstalledToClickedTable(const Records& list, const QZAppStateInputs& in,
                                                                       QZClickedTableChecks* checks) {
    const auto table = QZLocalPersistenceUtil::sharedInstance().userClickedAppListName();
    if (!table || table->empty()) return {};
    std::size_t from = 0;
    if (checks) {
        QZClickedTableChecks now;
        now.deviceWrites = sys::Workspace::writeCount();
        now.plugins = QZDatabaseOperation::sharedInstance().installedPluginList().get();
        now.lmapps = in.lmappArray.get();
        now.systemVersion = in.systemVersion;
        now.table = *table;
        now.checked.reserve(list.size());
        for (const auto& record : list) now.checked.push_back(record.get());
        const bool same = now.deviceWrites == checks->deviceWrites && now.plugins == checks->plugins &&
                          now.lmapps == checks->lmapps && now.systemVersion == checks->systemVersion &&
                          now.table == checks->table && checks->checked.size() <= list.size() &&
                          std::equal(checks->checked.begin(), checks->checked.end(), now.checked.begin());
        if (same) from = checks->checked.size();
        *checks = std::move(now);
    }
    std::vector<const QZModelAppCommonInfo*> entries;
    for (const auto& record : installedForClickedTable(list, in, from)) entries.push_back(record.get());
    if (!entries.empty()) QZGetTargetAppDetailMessage::writeClickedAppDataModelsToServer(entries);
    return qzhome::readTable(*table);
}

bool QZAppStateRules::iOS10ServerVersionLowerEditionAndNativeHigherEditionPkgName(const std::string& pkgName,
                                                                                  const std::string& serverVersion,
                                                                                  const QZTmApp::List& installed) {
    bool newer = false;
    for (const auto& app : installed)
        if (app && app->bundleIdentifier && *app->bundleIdentifier == pkgName)
            newer = updateDue(text(app->shortVersionString), serverVersion);
    return newer;
}

Value::Dictionary QZAppStateRules::applicationWithBundleIDForiOS11(const std::string& pkgName, const Records& list) {
    return ListAnswers(list).answer(pkgName);
}
