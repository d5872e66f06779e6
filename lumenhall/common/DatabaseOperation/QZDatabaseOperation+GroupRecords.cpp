// The group records of the installed sandboxed applications, handed to the
// framework with a backup in the settings store, and the action-audit entries.

#include "common/DatabaseOperation/QZDatabaseOperation.h"

#include <functional>
#include <memory>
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

using Call = std::function<void()>;

// The framework calls gathered on this thread while FrameworkCalls scopes are open.
struct Gathered {
    int open = 0;
    std::vector<Call> calls;
};
thread_local Gathered gathered;

constexpr std::size_t kCallsPerJob = 64;

// One job on a global queue making the gathered calls in order.
void queueGathered() {
    auto job = std::make_shared<const std::vector<Call>>(std::exchange(gathered.calls, {}));
    if (job->empty()) return;
    dispatch::Queue::global().async([job] {
        for (const auto& call : *job) call();
    });
}

void onGlobalQueue(Call call) {
    if (gathered.open == 0) {
        dispatch::Queue::global().async(std::move(call));
        return;
    }
    gathered.calls.push_back(std::move(call));
    if (gathered.calls.size() >= kCallsPerJob) queueGathered();  // under way while the pass goes on
}

// The text after the last "." (the whole text without one).
std::string lastDotted(const std::string& text) {
    auto at = text.rfind('.');
    return at == std::string::npos ? text : text.substr(at + 1);
}

}  // namespace

namespace grouprecord {

bool acceptedPackage(const std::optional<std::string>& pkg) {
    if (pkg && foundation::files::isSinglePathComponent(*pkg)) return true;
    QZLOG("package name refused: not one path component; its group record is skipped");
    return false;
}

namespace {

// Hands `field` the texts the group record and its backup both hold, by key.
template <class Field>
void identityFields(const QZModelAppCommonInfo& record, Field&& field) {
    if (record.pkgName) field("CFBundleIdentifier", *record.pkgName);
    if (present(record.versionCode) && present(record.engineVersion))
        field("CFBundleShortVersionString", *record.versionCode + std::string(kQze) + *record.engineVersion);
    if (record.appName) field("CFBundleDisplayName", *record.appName);
}

// Hands `field` the texts of the backup record, by key.
template <class Field>
void backupFields(const QZModelAppCommonInfo& record, Field&& field) {
    identityFields(record, field);
    if (present(record.urlScheme)) field("scheme", *record.urlScheme);
}

}  // namespace

Value::Dictionary groupRecord(const QZModelAppCommonInfo& record) {
    Value::Dictionary group;
    identityFields(record, [&](const char* key, std::string text) { group.emplace(key, std::move(text)); });
    Value::Array schemes;
    if (present(record.urlScheme)) schemes.emplace_back(*record.urlScheme);
    group.emplace("CFBundleURLSchemes", std::move(schemes));
    return group;
}

Value::Dictionary backupRecord(const QZModelAppCommonInfo& record) {
    Value::Dictionary backup;
    backupFields(record, [&](const char* key, std::string text) { backup.emplace(key, std::move(text)); });
    return backup;
}

bool holdsBackupOf(const Value::Dictionary& stored, const QZModelAppCommonInfo& record) {
    std::size_t fields = 0;
    bool same = true;
    backupFields(record, [&](const char* key, const std::string& text) {
        ++fields;
        const auto it = stored.find(std::string_view(key));
        same = same && it != stored.end() && it->second.asString() && *it->second.asString() == text;
    });
    return same && fields == stored.size();
}

void storeInFramework(Value::Dictionary record, const std::string& pkg) {
    if (record.empty()) return;
    onGlobalQueue([record = Value(std::move(record)), pkg] {
        // The framework's container builder, found by name: the framework then
        // writes the record ciphered and lists it among its applications.
        auto build = veskit::QZRuntime::classOperation("NSMutableDictionaryqzwriteto", "dictionaryDataWithObject:");
        if (!build) {
            QZLOG("the framework's container builder is missing; the group record is not stored");
            return;
        }
        (void)veskit::QZAppUtil::storeWithInfo(build(record), pkg, true);
    });
}

void removeFromFramework(const std::string& pkg) {
    onGlobalQueue([pkg] { (void)veskit::QZAppUtil::removeInfoWithBundleID(pkg, true); });
}

FrameworkCalls::FrameworkCalls() { ++gathered.open; }

FrameworkCalls::~FrameworkCalls() {
    if (--gathered.open == 0) queueGathered();
}

}  // namespace grouprecord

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
        Value group(grouprecord::groupRecord(record));
        QZLOGF("group record %s for %s", group.toJson().value_or("").c_str(), pkg.c_str());
        grouprecord::storeInFramework(std::move(*group.asDict()), pkg);
    }

    auto& store = QZLocalPersistenceUtil::sharedInstance();
    bool replace = false, same = false;
    store.readGroupAppInfoBackupWithPkgName(Value(pkg), [&](const Value::Dictionary* backup) {
        const auto version = backup ? backup->find("CFBundleShortVersionString") : Value::Dictionary::const_iterator();
        const std::string* stored = backup && version != backup->end() ? version->second.asString() : nullptr;
        replace = !stored || stored->empty();
        if (!replace && stored->find('#') != std::string::npos) {
            const std::string first = stored->substr(0, stored->find('#'));
            const std::string last = stored->substr(stored->rfind('#') + 1);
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
