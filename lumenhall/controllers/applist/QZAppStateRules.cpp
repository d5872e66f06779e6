#include "controllers/applist/QZAppStateRules.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "common/DataManager/QZDataManager.h"
#include "common/DataManager/QZH5Applications.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "model/app/QZPackageIndex.h"
#include "platform/system/Workspace.h"
#include "platform/ui/Application.h"
#include "controllers/home/QZHomeTables.h"
#include "utility/GetTargetAppDetailMessageMethond/QZGetTargetAppDetailMessage.h"
#include "utility/getAppChanges/QZGetAppChangesRequest.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/version/QZVersionTool.h"

using foundation::Value;

namespace {

// The answers about the lists of the inputs during one derivation. Asked
// about one record, each list is walked; over a whole list (a pass), each
// list is indexed on its first question, and every record is then looked up
// in constant time. The rules never change the lists meanwhile.
class Lookups {
public:
    explicit Lookups(bool pass) : pass_(pass) {}

    class Part {
    public:
        // The position of the package's element in `list` (null reads as empty).
        template <class List, class KeyOf>
        std::optional<std::size_t> find(bool pass, const List* list, KeyOf keyOf, std::string_view pkg,
                                        QZPackageIndex::Keep keep = QZPackageIndex::Keep::First) {
            if (!list) return std::nullopt;
            if (!pass) return QZPackageIndex::walk(*list, keyOf, pkg, keep);
            if (!index_) index_.emplace(*list, keyOf, keep);
            return index_->find(pkg);
        }

    private:
        std::optional<QZPackageIndex> index_;
    };

    template <class List, class KeyOf>
    std::optional<std::size_t> find(Part Lookups::*part, const List* list, KeyOf keyOf, std::string_view pkg,
                                    QZPackageIndex::Keep keep = QZPackageIndex::Keep::First) {
        return (this->*part).find(pass_, list, keyOf, pkg, keep);
    }

    Part temp, installing, installed, offShelf, scan, lmapps, lmappsLast, container;
    // Set once an answer asked the device itself (not the lists): such an
    // answer cannot be kept from pass to pass.
    bool askedDevice = false;

private:
    bool pass_;
};

}  // namespace

namespace {

using Record = QZAppStateRules::Record;
using Records = QZAppStateRules::Records;

constexpr std::uint64_t kLoading = 0, kNotInstalled = 1, kInstalled = 2, kUpdate = 3, kInstalling = 4, kOffShelf = 6;
// Stands in for an unknown engine on both sides of a comparison.
constexpr const char* kUnknownEngine = "1.0.0.666";


std::string text(const std::optional<std::string>& value) { return value.value_or(std::string()); }
// Present, not the null object's text and not empty.
bool usable(const std::optional<std::string>& value) { return value && !value->empty() && *value != "(null)"; }
// A text value of a detection answer; nothing for a missing, null or non-text one.
std::optional<std::string> textOf(const Value& value) {
    if (const auto* s = value.asString()) return *s;
    if (value.isNil() || value.isDictionary() || value.isArray()) return std::nullopt;
    return value.stringValue();
}

using Keep = QZPackageIndex::Keep;

std::optional<std::size_t> findRecord(Lookups& look, Lookups::Part Lookups::*part, const Records* list,
                                      const std::string& pkg) {
    return look.find(part, list, QZPackageIndex::pkgNameOf, pkg);
}

const std::string* bundleIdOfEntry(const Value& entry) { return entry["bundleID"].asString(); }
const std::string* pkgNameOfEntry(const Value& entry) { return entry["pkgName"].asString(); }

const std::string* bundleIdOf(const std::shared_ptr<const QZTmApp>& app) {
    return app && app->bundleIdentifier ? &*app->bundleIdentifier : nullptr;
}

// A record of the package in one of the list's arrays.
bool holds(Lookups& look, Lookups::Part Lookups::*part, const Records* list, const std::string& pkg) {
    return !pkg.empty() && findRecord(look, part, list, pkg).has_value();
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

// The first entry of the extension scan for the package.
const Value* scanEntry(const QZAppStateInputs& in, const std::string& pkg, Lookups& look) {
    const auto* scan = in.ios12InstalledArray.get();
    const auto at = look.find(&Lookups::scan, scan, bundleIdOfEntry, pkg);
    return at ? &(*scan)[*at] : nullptr;
}

// The first (or last) installed sandboxed application of the package.
const QZTmApp* cachedApp(const QZAppStateInputs& in, const std::string& pkg, Keep keep, Lookups& look) {
    const auto* apps = in.lmappArray.get();
    const auto part = keep == Keep::First ? &Lookups::lmapps : &Lookups::lmappsLast;
    const auto at = look.find(part, apps, bundleIdOf, pkg, keep);
    return at ? (*apps)[*at].get() : nullptr;
}

// What is known of the installed copy of the record's application; `forUpdateList`
// takes the cached record's short version unchanged on 11.x.
Value::Dictionary localInformation(const QZModelAppCommonInfo& record, const QZAppStateInputs& in, bool forUpdateList,
                                   Lookups& look) {
    const std::string pkg = text(record.pkgName);
    const float v = in.systemVersion;
    if (v < 11.0f) {
        look.askedDevice = true;
        return QZDatabaseOperation::sharedInstance().applicationWithBundleID(pkg);
    }
    const Value* entry = scanEntry(in, pkg, look);
    if (v >= 12.0f) {
        if (!entry) return {};
        return {{"bundleID", (*entry)["bundleID"]},
                {"versionName", (*entry)["version"]},
                {"engineVersion", (*entry)["version"]}};
    }
    if (entry) return {{"bundleID", (*entry)["bundleID"]}, {"version", (*entry)["version"]}, {"app_sort", "Y"}};
    if (const QZTmApp* app = cachedApp(in, pkg, Keep::First, look)) {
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
    const auto* installed = in.appListInstalledArray;
    const auto at = findRecord(look, &Lookups::installed, installed, pkg);
    look.askedDevice = true;
    return QZDatabaseOperation::sharedInstance().applicationWithBundleIDForiOS11(pkg, at ? (*installed)[*at] : nullptr);
}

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
bool installedNative(const std::string& pkg, const QZAppStateInputs& in, Lookups& look) {
    const auto* installed = in.appListInstalledArray;
    const auto at = findRecord(look, &Lookups::installed, installed, pkg);
    return at && !(in.rules.h5Applications && (*installed)[*at]->isH5App());
}

bool inContainerOnly(const std::string& pkg, const QZAppStateInputs& in, Lookups& look) {
    if (in.systemVersion < 12.0f) return false;
    return look.find(&Lookups::container, in.iOS11InstalledArray.get(), pkgNameOfEntry, pkg).has_value();
}

// The server's version code (joined with its engine when both are there).
std::string serverVersionCode(const QZModelAppCommonInfo& record) {
    const std::string code = text(record.versionCode);
    return usable(record.versionCode) && usable(record.engineVersion) ? std_(code, *record.engineVersion) : code;
}

// The installed sandboxed application's version is newer than `serverVersion`.
bool installedIsNewer(const QZTmApp& app, const std::string& serverVersion) {
    return updateDue(text(app.shortVersionString), serverVersion);
}

// Below 11: an installed sandboxed copy is newer than the server's version code.
bool installedCopyIsNewer(const QZModelAppCommonInfo& record, const QZAppStateInputs& in, Lookups& look) {
    const QZTmApp* app = cachedApp(in, text(record.pkgName), Keep::Last, look);
    return app && installedIsNewer(*app, serverVersionCode(record));
}

// Steps shared by rows and the update list: the installed rules, then the
// shared-container entries from 12 on.
std::uint64_t detectedState(const QZModelAppCommonInfo& record, std::uint64_t state, const QZAppStateInputs& in,
                            bool forUpdateList, Lookups& look) {
    const std::string pkg = text(record.pkgName);
    if (installedNative(pkg, in, look))
        state = installedState(record, localInformation(record, in, forUpdateList, look), in);
    if (inContainerOnly(pkg, in, look)) state = kUpdate;
    return state;
}

// The state of the row of `record` (see appStateOfRecord).
std::uint64_t rowState(const Record& record, const QZAppStateInputs& in, Lookups& look) {
    std::uint64_t state = kNotInstalled;
    const std::string pkg = record ? text(record->pkgName) : std::string();
    if (record && !pkg.empty()) {
        if (holds(look, &Lookups::temp, in.tempInstallingArray, pkg)) state = kLoading;
        if (holds(look, &Lookups::installing, in.appListInstallingArray, pkg)) state = kInstalling;
        if (in.rules.h5Applications && record->isH5App()) {
            if (const Value answer = h5Answer(*record, in); answered(answer)) state = h5State(*record, answer);
        } else {
            state = detectedState(*record, state, in, false, look);
            if (in.systemVersion < 11.0f && state == kInstalled && installedCopyIsNewer(*record, in, look))
                state = kNotInstalled;
            if (state == kUpdate && holds(look, &Lookups::offShelf, in.appDeleteArray, pkg)) state = kNotInstalled;
        }
    }
    if (in.notInstalledOffShelfTab != 0 && in.selectBtnTag == in.notInstalledOffShelfTab && state == kNotInstalled)
        state = kOffShelf;
    if (in.offShelfTab != 0 && in.selectBtnTag == in.offShelfTab) state = kOffShelf;
    return state;
}

// applicationWithBundleIDForiOS11 for any package of one list: an H5 record
// before the package's first other record (or anywhere, without one) makes
// it "N"; that record, when it has a version code, "Y" when its scheme opens.
// Indexes the records of `list` after those `index` holds.
void extendSchemes(QZSchemeIndex& index, const Records& list) {
    for (std::size_t i = index.records.size(); i < list.size(); ++i) {
        const auto& record = list[i];
        index.records.push_back(record);
        if (!record) continue;
        if (record->isH5App()) {
            if (!index.firstH5) index.firstH5 = i;
        } else if (record->pkgName) {
            index.firstOther.try_emplace(*record->pkgName, i);
        }
    }
}

// Adds to `changed` the hashes of the names whose first element (by `keyOf`)
// may differ between the two lists, or that only one of them holds. The lists
// are walked side by side, the elements the same by `same` paired in order:
// the names of the elements left unpaired on either side are the ones. (A
// name whose first element in `now` is paired has an unpaired earlier one in
// `before` unless the two first elements are the same.) A list that only
// grows pairs everything else; one that loses an element marks what follows.
template <class List, class KeyOf, class Same>
void changedFirsts(const List* before, const List* now, KeyOf keyOf, Same same, std::unordered_set<std::size_t>& changed) {
    static const List none;
    const List& was = before ? *before : none;
    const List& is = now ? *now : none;
    const auto mark = [&](const auto& element) {
        if (const std::string* key = keyOf(element)) changed.insert(std::hash<std::string_view>()(*key));
    };
    std::size_t i = 0;
    for (const auto& element : is) {
        if (i < was.size() && same(was[i], element))
            ++i;
        else
            mark(element);
    }
    for (; i < was.size(); ++i) mark(was[i]);
}

class SchemeAnswers {
public:
    explicit SchemeAnswers(const QZSchemeIndex& index) : index_(index) {}

    Value::Dictionary answer(const std::string& pkg) const {
        Value::Dictionary answer;
        const auto found = index_.firstOther.find(pkg);
        const std::optional<std::size_t> at =
            found == index_.firstOther.end() ? std::nullopt : std::optional<std::size_t>(found->second);
        if (index_.firstH5 && (!at || *index_.firstH5 < *at)) answer["app_sort"] = "N";
        if (!at) return answer;
        const auto& record = *index_.records[*at];
        if (usable(record.versionCode)) {
            const std::string scheme = text(record.urlScheme);
            const bool opens = !scheme.empty() && ui::Application::shared().canOpenURL(scheme + "://");
            answer["app_sort"] = opens ? "Y" : "N";
        }
        return answer;
    }

private:
    const QZSchemeIndex& index_;
};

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
    Lookups look(false);
    return rowState(record, in, look);
}

std::vector<std::uint64_t> QZAppStateRules::appStatesOfRecords(const Records& list, const QZAppStateInputs& in) {
    Lookups look(true);
    std::vector<std::uint64_t> states;
    states.reserve(list.size());
    for (const auto& record : list) states.push_back(rowState(record, in, look));
    return states;
}

QZAppStateRules::Records QZAppStateRules::upDateTheArrayOfUpdateArrayWith(const Records& list,
                                                                         const QZAppStateInputs& in,
                                                                         QZUpdateListKept* kept) {
    Lookups look(true);
    // From 11 on a native record's answer rests on its own package's inputs
    // only, unless it asked the device (below 11 always; on 11.x for a package
    // neither scanned nor cached): the other answers can be kept.
    if (kept && (in.systemVersion < 11.0f || kept->systemVersion != in.systemVersion || !(kept->rules == in.rules)))
        *kept = QZUpdateListKept{};
    // The packages whose inputs changed since the last pass, by the hashes of
    // their names (two names of one hash are both judged again).
    std::unordered_set<std::size_t> changed;
    if (kept && in.systemVersion >= 11.0f) {
        kept->systemVersion = in.systemVersion;
        kept->rules = in.rules;
        kept->answers.resize(list.size());
        static const Records none;
        const Records& installed = in.appListInstalledArray ? *in.appListInstalledArray : none;
        if (kept->installed != installed) {
            const Records was = std::exchange(kept->installed, installed);
            changedFirsts(&was, &kept->installed, QZPackageIndex::pkgNameOf, std::equal_to<>(), changed);
        }
        if (kept->scan != in.ios12InstalledArray) {
            const auto was = std::exchange(kept->scan, in.ios12InstalledArray);
            changedFirsts(was.get(), kept->scan.get(), bundleIdOfEntry, std::equal_to<>(), changed);
        }
        if (kept->lmapps != in.lmappArray) {
            const auto was = std::exchange(kept->lmapps, in.lmappArray);
            changedFirsts(was.get(), kept->lmapps.get(), bundleIdOf, std::equal_to<>(), changed);
        }
        if (kept->container != in.iOS11InstalledArray) {
            const auto was = std::exchange(kept->container, in.iOS11InstalledArray);
            changedFirsts(was.get(), kept->container.get(), pkgNameOfEntry,
                          [](const Value& a, const Value& b) {
                              const std::string *x = pkgNameOfEntry(a), *y = pkgNameOfEntry(b);
                              return x && y ? *x == *y : x == y;
                          },
                          changed);
        }
    } else {
        kept = nullptr;
    }
    Records updates;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& record = list[i];
        // A kept answer of the same record is taken without reading the record.
        if (kept && record && kept->answers[i].record == record) {
            const auto& answer = kept->answers[i];
            if (answer.nameless) continue;
            if (!answer.h5 && !answer.askedDevice && (changed.empty() || !changed.count(answer.pkgHash))) {
                if (answer.update) updates.push_back(record);
                continue;
            }
        }
        if (!record || !usable(record->pkgName)) {
            if (kept) kept->answers[i] = {record, 0, true};
            continue;
        }
        std::uint64_t state = kNotInstalled;
        look.askedDevice = false;
        if (record->isH5App()) {
            const Value answer = h5Answer(*record, in);
            if (answered(answer) && h5State(*record, answer) == kUpdate) state = kUpdate;
        } else {
            state = detectedState(*record, state, in, true, look);
        }
        if (kept) {
            const std::size_t pkgHash = std::hash<std::string_view>()(*record->pkgName);
            kept->answers[i] = {record, pkgHash, false, record->isH5App(), state == kUpdate, look.askedDevice};
        }
        if (state == kUpdate) updates.push_back(record);
    }
    if (!in.appDeleteArray || in.appDeleteArray->empty()) return updates;
    std::erase_if(updates, [&](const Record& r) {
        return holds(look, &Lookups::offShelf, in.appDeleteArray, text(r->pkgName));
    });
    return updates;
}

QZAppStateRules::Records QZAppStateRules::installedForClickedTable(const Records& list, const QZAppStateInputs& in,
                                                                   std::size_t from, QZSchemeIndex* schemes) {
    auto& operation = QZDatabaseOperation::sharedInstance();
    const bool below11 = in.systemVersion < 11.0f;
    QZSchemeIndex own;
    QZSchemeIndex& index = schemes ? *schemes : own;
    extendSchemes(index, list);
    const SchemeAnswers answers(index);
    Lookups look(true);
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
            const Value answer(answers.answer(pkg));
            const auto* sort = answer["app_sort"].asString();
            wrappedCopy = sort && *sort == "Y";
        }
        const long sort = Value(text(record->appSort)).intValue();
        if (sort == 1 && wrappedCopy) {
            if (below11 && installedCopyIsNewer(*record, in, look)) continue;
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
        if (same) {
            from = checks->checked.size();
            now.schemes = std::move(checks->schemes);
        }
        now.rows = std::move(checks->rows);
        *checks = std::move(now);
    }
    std::vector<const QZModelAppCommonInfo*> entries;
    std::vector<std::string> packages;
    for (const auto& record : installedForClickedTable(list, in, from, checks ? &checks->schemes : nullptr)) {
        entries.push_back(record.get());
        packages.push_back(text(record->pkgName));
    }
    if (!checks) {
        if (!entries.empty()) QZGetTargetAppDetailMessage::writeClickedAppDataModelsToServer(entries);
        return qzhome::readTable(*table);
    }
    if (entries.empty()) return qzhome::readTableKept(*table, checks->rows);
    // The write updates the rows of its packages in place and adds the others after all rows.
    const std::uint64_t before = qzhome::tableWrites(*table);
    QZGetTargetAppDetailMessage::writeClickedAppDataModelsToServer(entries);
    return qzhome::readTableKeptAfterWrite(*table, checks->rows, before, packages);
}

bool QZAppStateRules::iOS10ServerVersionLowerEditionAndNativeHigherEditionPkgName(const std::string& pkgName,
                                                                                  const std::string& serverVersion,
                                                                                  const QZTmApp::List& installed) {
    const auto at = QZPackageIndex::walk(installed, bundleIdOf, pkgName, Keep::Last);
    return at && installedIsNewer(*installed[*at], serverVersion);
}

Value::Dictionary QZAppStateRules::applicationWithBundleIDForiOS11(const std::string& pkgName, const Records& list) {
    QZSchemeIndex index;
    extendSchemes(index, list);
    return SchemeAnswers(index).answer(pkgName);
}
