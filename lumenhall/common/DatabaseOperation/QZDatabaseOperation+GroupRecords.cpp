// The group records of the installed sandboxed applications, handed to the
// framework with a backup in the settings store, and the action-audit entries.

#include "common/DatabaseOperation/QZDatabaseOperation.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/DatabaseOperation/QZGroupRecord.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/dispatch/Queue.h"
#include "platform/foundation/Files.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/version/QZVersionTool.h"
#include "veskit/QZAppUtil.h"
#include "veskit/QZRuntime.h"
#include "veskit/QZSandboxSDK.h"

using foundation::Value;

namespace {

constexpr std::string_view kQze = "#qze";

bool present(const std::optional<std::string>& text) { return text && !text->empty(); }

// A framework call: the package's group record stored, or dropped when null.
struct Call {
    std::string pkg;
    grouprecord::Shared record;

    void operator()() const {
        if (!record) {
            (void)veskit::QZAppUtil::removeInfoWithBundleID(pkg, true);
            return;
        }
        // The framework's container builder, found by name: the framework then
        // writes the record ciphered and lists it among its applications.
        auto build = veskit::QZRuntime::classOperation("NSMutableDictionaryqzwriteto", "dictionaryDataWithObject:");
        if (!build) {
            QZLOG("the framework's container builder is missing; the group record is not stored");
            return;
        }
        (void)veskit::QZAppUtil::storeWithInfo(build(*record), pkg, true);
    }
};

// The framework calls gathered on this thread while FrameworkCalls scopes are open.
constexpr std::size_t kCallsPerJob = 64;
// The calls left when the outermost scope ends go out in smaller jobs, so that
// the global queue's workers share them instead of one making them all while
// the pass waits.
constexpr std::size_t kLastCallsPerJob = 16;
struct Gathered {
    int open = 0;
    std::vector<Call> calls;
};
thread_local Gathered gathered;

// One job on a global queue making `calls` in order.
void queueJob(std::vector<Call> calls) {
    auto job = std::make_shared<const std::vector<Call>>(std::move(calls));
    dispatch::Queue::global().async([job] {
        for (const auto& call : *job) call();
    });
}

// The gathered calls queued as one job.
void queueGathered() {
    if (gathered.calls.empty()) return;
    queueJob(std::exchange(gathered.calls, {}));
    gathered.calls.reserve(kCallsPerJob);
}

// The gathered calls queued as jobs of at most kLastCallsPerJob, in order.
void queueLastGathered() {
    auto calls = std::exchange(gathered.calls, {});
    for (std::size_t start = 0; start < calls.size(); start += kLastCallsPerJob) {
        const auto from = calls.begin() + static_cast<std::ptrdiff_t>(start);
        const auto to = calls.begin() + static_cast<std::ptrdiff_t>(std::min(calls.size(), start + kLastCallsPerJob));
        queueJob(std::vector<Call>(std::make_move_iterator(from), std::make_move_iterator(to)));
    }
}

void onGlobalQueue(Call call) {
    if (gathered.open == 0) {
        dispatch::Queue::global().async(std::move(call));
        return;
    }
    if (gathered.calls.capacity() == 0) gathered.calls.reserve(kCallsPerJob);
    gathered.calls.push_back(std::move(call));
    if (gathered.calls.size() >= kCallsPerJob) queueGathered();  // under way while the pass goes on
}

// The text after the last "." (the whole text without one).
std::string_view lastDotted(std::string_view text) {
    auto at = text.rfind('.');
    return at == std::string_view::npos ? text : text.substr(at + 1);
}

// A package's group record and its text for the log line, made again only
// when a field it is made from changes: a pass hands the same records on at
// every tick.
struct MadeRecord {
    std::optional<std::string> code, engine, name, scheme;
    grouprecord::Shared record;
    std::string text;

    bool madeFrom(const QZModelAppCommonInfo& r) const {
        return code == r.versionCode && engine == r.engineVersion && name == r.appName && scheme == r.urlScheme;
    }
};

constexpr std::size_t kMadeKept = 4096;  // packages; past it the kept records are made afresh
std::mutex madeMutex;
std::unordered_map<std::string, std::shared_ptr<const MadeRecord>> madeRecords;  // by package; guarded by madeMutex

}  // namespace

namespace grouprecord {

bool acceptedPackage(const std::optional<std::string>& pkg) {
    if (pkg && foundation::files::isSinglePathComponent(*pkg)) return true;
    QZLOG("package name refused: not one path component; its group record is skipped");
    return false;
}

namespace {

// Hands `field` the texts the group record and its backup both hold, by key,
// each as the parts it is joined from.
template <class Field>
void identityFields(const QZModelAppCommonInfo& record, Field&& field) {
    if (record.pkgName) field("CFBundleIdentifier", *record.pkgName);
    if (present(record.versionCode) && present(record.engineVersion))
        field("CFBundleShortVersionString", *record.versionCode, kQze, *record.engineVersion);
    if (record.appName) field("CFBundleDisplayName", *record.appName);
}

// Hands `field` the texts of the backup record, by key.
template <class Field>
void backupFields(const QZModelAppCommonInfo& record, Field&& field) {
    identityFields(record, field);
    if (present(record.urlScheme)) field("scheme", *record.urlScheme);
}

// Adds the text joined from its parts under `key`.
struct Joined {
    Value::Dictionary& into;
    void operator()(const char* key, std::string_view a, std::string_view b = {}, std::string_view c = {}) const {
        std::string text;
        text.reserve(a.size() + b.size() + c.size());
        text.append(a).append(b).append(c);
        into.emplace(key, std::move(text));
    }
};

}  // namespace

Value::Dictionary groupRecord(const QZModelAppCommonInfo& record) {
    Value::Dictionary group;
    identityFields(record, Joined{group});
    Value::Array schemes;
    if (present(record.urlScheme)) schemes.emplace_back(*record.urlScheme);
    group.emplace("CFBundleURLSchemes", std::move(schemes));
    return group;
}

Value::Dictionary backupRecord(const QZModelAppCommonInfo& record) {
    Value::Dictionary backup;
    backupFields(record, Joined{backup});
    return backup;
}

bool holdsBackupOf(const Value::Dictionary& stored, const QZModelAppCommonInfo& record) {
    constexpr std::size_t kMostFields = 4;  // those of backupFields
    if (stored.size() > kMostFields) return false;
    std::size_t fields = 0;
    bool same = true;
    backupFields(record, [&](const char* key, std::string_view a, std::string_view b = {}, std::string_view c = {}) {
        ++fields;
        if (!same) return;
        // Looked through, each key compared by its length first.
        const std::string_view name(key);
        const auto it = std::find_if(stored.begin(), stored.end(),
                                     [&](const auto& entry) { return std::string_view(entry.first) == name; });
        const std::string* text = it == stored.end() ? nullptr : it->second.asString();
        same = text && text->size() == a.size() + b.size() + c.size() && text->starts_with(a) &&
               std::string_view(*text).substr(a.size()).starts_with(b) && text->ends_with(c);
    });
    return same && fields == stored.size();
}

void storeInFramework(Shared record, const std::string& pkg) {
    const auto* fields = record ? record->asDict() : nullptr;
    if (!fields || fields->empty()) return;
    onGlobalQueue(Call{pkg, std::move(record)});
}

void storeInFramework(Value::Dictionary record, const std::string& pkg) {
    if (record.empty()) return;
    storeInFramework(std::make_shared<const Value>(std::move(record)), pkg);
}

void removeFromFramework(const std::string& pkg) { onGlobalQueue(Call{pkg, nullptr}); }

FrameworkCalls::FrameworkCalls() { ++gathered.open; }

FrameworkCalls::~FrameworkCalls() {
    if (--gathered.open == 0) queueLastGathered();
}

}  // namespace grouprecord

namespace {

// The group record of `record` (its package accepted).
std::shared_ptr<const MadeRecord> madeGroupRecord(const QZModelAppCommonInfo& record) {
    const std::string& pkg = *record.pkgName;
    {
        std::lock_guard lock(madeMutex);
        if (auto it = madeRecords.find(pkg); it != madeRecords.end() && it->second->madeFrom(record)) return it->second;
    }
    auto made = std::make_shared<MadeRecord>(
        MadeRecord{record.versionCode, record.engineVersion, record.appName, record.urlScheme, nullptr, {}});
    made->record = std::make_shared<const Value>(grouprecord::groupRecord(record));
    made->text = made->record->toJson().value_or("");
    std::lock_guard lock(madeMutex);
    if (madeRecords.size() >= kMadeKept) madeRecords.clear();
    madeRecords.insert_or_assign(pkg, made);
    return made;
}

}  // namespace

void QZDatabaseOperation::updateAppGroupAppInfo(const QZModelAppCommonInfo& record, const QZTmApp::List& installed) {
    if (!grouprecord::acceptedPackage(record.pkgName)) return;
    const std::string& pkg = *record.pkgName;

    bool recorded = false;
    for (const auto& app : installed) {
        if (!app || app->bundleIdentifier != pkg || !record.versionName || app->shortVersionString != record.versionName)
            continue;
        const std::string version = app->shortVersionString.value_or("");
        const std::string engine = version.find(kQze) != std::string::npos
                                       ? version.substr(version.rfind(kQze) + kQze.size())
                                       : QZVersionTool::qzeVersionHandle(app->qzeVersion.value_or(""));
        if (record.engineVersion && engine == *record.engineVersion) {
            recorded = true;
            break;
        }
    }
    if (!recorded) {
        const auto group = madeGroupRecord(record);
        QZLOGF("group record %s for %s", group->text.c_str(), pkg.c_str());
        grouprecord::storeInFramework(group->record, pkg);
    }

    auto& store = QZLocalPersistenceUtil::sharedInstance();
    bool replace = false, same = false;
    store.readGroupAppInfoBackupWithPkgName(Value(pkg), [&](const Value::Dictionary* backup) {
        const auto version = backup ? backup->find("CFBundleShortVersionString") : Value::Dictionary::const_iterator();
        const std::string* stored = backup && version != backup->end() ? version->second.asString() : nullptr;
        replace = !stored || stored->empty();
        if (const std::string_view text = stored ? *stored : std::string_view();
            !replace && text.find('#') != std::string_view::npos) {
            const std::string_view first = text.substr(0, text.find('#'));
            const std::string_view last = text.substr(text.rfind('#') + 1);
            replace = !(record.versionCode && first == *record.versionCode && record.engineVersion &&
                        last == lastDotted(*record.engineVersion));
        }
        // The backup stored again as it is (the rule keeps none of the "#qze" form) changes nothing.
        same = replace && backup && grouprecord::holdsBackupOf(*backup, record);
    });
    if (replace && !same) store.setGroupAppInfoBackupWithPkgName(Value(pkg), Value(grouprecord::backupRecord(record)));
}

std::optional<QZDatabaseOperation::Array> QZDatabaseOperation::getTheSandboxAppActionAuditContentMeswith(
    const Records& records) {
    const Value content = veskit::QZSandboxSDK::getAppActionAuditContent();
    const auto* rows = content["content"]["column"].asArray();
    if (!rows || rows->empty()) return std::nullopt;
    Array entries;
    for (const auto& row : *rows) {
        const auto* cells = row.asArray();
        if (!cells || cells->size() <= 4) continue;
        const auto groupType = (*cells)[1].intValue(), checkType = (*cells)[2].intValue();
        if (checkType == 1 || groupType < 241 || groupType > 243) continue;
        const std::string* pkg = (*cells)[0].asString();
        if (!pkg) continue;
        for (const auto& record : records) {
            if (!record || record->pkgName != *pkg || !present(record->appName)) continue;
            entries.push_back(Value::dict({{"appName", Value(*record->appName)},
                                           {"bundleID", Value(*pkg)},
                                           {"time", (*cells)[3]},
                                           {"type", Value("shotcut")}}));
            break;
        }
    }
    return entries;
}
