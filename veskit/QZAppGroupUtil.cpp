/*
 * Reads the app's embedded provisioning profile, extracts its plist and serves entitlements from
 * it: the app-group list, one chosen group identifier and the team identifier. All state lives in
 * one process-wide GroupState behind a mutex; each public method locks it, then calls the *Locked
 * helpers, which must not lock again. Results are cached there, some failures return nothing
 * uncached so a later call retries, and a SharedInstances reset hook clears every cache.
 */
#include "veskit/QZAppGroupUtil.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/SharedInstances.h"
#include "veskit/QZConsoleLog.h"

namespace veskit {

namespace {

using foundation::Value;

// The Value fields use nothing to mean not yet looked up.
struct GroupState {
    std::mutex mutex;
    Value mobileProvision;                      // guarded by mutex; nothing until read
    Value zidAppGroupArray;                     // guarded by mutex
    std::optional<std::string> appGroupIdentifier;  // guarded by mutex
};

GroupState& state() {
    // The static initialiser runs once even with concurrent callers, so the reset hook is
    // registered exactly once.
    static GroupState* s = [] {
        auto* made = new GroupState;  // lives until the process ends
        foundation::SharedInstances::addResetHook([made] {
            std::lock_guard lock(made->mutex);
            made->mobileProvision = Value();
            made->zidAppGroupArray = Value();
            made->appGroupIdentifier.reset();
        });
        return made;
    }();
    return *s;
}

Value emptyDictionary() { return Value(Value::Dictionary{}); }

// REQUIRES: s.mutex held.
Value mobileProvisionLocked(GroupState& s) {
    if (!s.mobileProvision.isNothing()) return s.mobileProvision;
    auto path = foundation::bundle::pathForResource("embedded", "mobileprovision");
    if (!path) {
        // A missing profile is cached as an empty dictionary, so later calls do not search again.
        s.mobileProvision = emptyDictionary();
        return s.mobileProvision;
    }
    auto text = foundation::files::readFile(*path);  // bytes, taken as Latin-1
    if (!text) {
        VESKIT_LOG(foundation::LogLevel::Warning, "cannot read the embedded provisioning profile");
        // A read failure is not cached; the next call reads the file again.
        return {};
    }
    std::size_t begin = text->find("<plist");
    if (begin == 0 || begin == std::string::npos) {
        VESKIT_LOG(foundation::LogLevel::Warning, "unable to find beginning of plist");
        // This empty result is not cached, so the next call scans the file again.
        return emptyDictionary();
    }
    std::size_t end = text->find("</plist>", begin);
    // find and substr leave out the closing tag, so it is added back; with no closing tag the rest
    // of the file is kept.
    std::string plist = text->substr(begin, end == std::string::npos ? std::string::npos : end - begin) + "</plist>";
    auto parsed = Value::fromPlist(plist);
    if (!parsed || !parsed->isDictionary()) {
        VESKIT_LOG(foundation::LogLevel::Warning, "error parsing extracted plist");
        s.mobileProvision = Value();
        return {};
    }
    s.mobileProvision = *parsed;
    return s.mobileProvision;
}

// REQUIRES: s.mutex held.
Value appGroupsLocked(GroupState& s) {
    if (!s.zidAppGroupArray.isNothing()) return s.zidAppGroupArray;
    Value profile = mobileProvisionLocked(s);
    const Value& groups = profile["Entitlements"]["com.apple.security.application-groups"];
    // A non-array leaves the cache nothing, so the lookup repeats on the next call.
    if (groups.isArray()) s.zidAppGroupArray = groups;
    return s.zidAppGroupArray;
}

}  // namespace

Value QZAppGroupUtil::getMobileProvision() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return mobileProvisionLocked(s);
}

Value QZAppGroupUtil::appGroups() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return appGroupsLocked(s);
}

std::optional<std::string> QZAppGroupUtil::appGroupIdentifier() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.appGroupIdentifier) return s.appGroupIdentifier;
    std::vector<std::string> groups;
    Value list = appGroupsLocked(s);
    if (const Value::Array* entries = list.asArray())
        for (const Value& group : *entries)
            if (const std::string* name = group.asString()) groups.push_back(*name);
    if (groups.empty()) {
        VESKIT_LOG(foundation::LogLevel::Info, "no app group in the provisioning profile");
        return std::nullopt;
    }
    std::sort(groups.begin(), groups.end());
    // Non-string entries were skipped; for example, b and a sort to a, b and b is picked, while a
    // single entry is used as is.
    s.appGroupIdentifier = groups.size() >= 2 ? groups[1] : groups[0];
    return s.appGroupIdentifier;
}

std::optional<std::string> QZAppGroupUtil::teamIdentifier() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    Value profile = mobileProvisionLocked(s);
    // Nothing is cached here beyond the profile itself.
    const std::string* team = profile["Entitlements"]["com.apple.developer.team-identifier"].asString();
    if (!team) return std::nullopt;
    return *team;
}

}  // namespace veskit
