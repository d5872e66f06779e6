#pragma once

// The embedded provisioning profile (bundle resource "embedded.mobileprovision")
// and the rules that read the app group and team out of it. Each class that
// reads the profile owns one QZMobileProvision, so each keeps its own parsed
// copy for the life of the process (a shared-instance reset drops it).
// Safe from any thread.

#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/Value.h"

class QZMobileProvision {
public:
    QZMobileProvision();

    // The profile as a dictionary. An empty dictionary when the bundle has no
    // profile (kept), or when no property list can be cut out of it (not kept,
    // so the next call reads the file again; logged); nullopt when the file
    // cannot be read or the property list does not parse (logged, nothing kept).
    std::optional<foundation::Value> profile();

    // Of the profile's "com.apple.security.application-groups", sorted by
    // plain text comparison, the second when there are two or more, else the
    // only one; nullopt (logged "<caller>, No app group finded.") without groups.
    std::optional<std::string> appGroupIdentifier(const char* caller);
    // Every group identifier of the profile, unsorted; empty without a profile.
    std::vector<std::string> appGroups();
    // "com.apple.developer.team-identifier" of the profile's "Entitlements".
    std::optional<std::string> teamIdentifier();

private:
    std::mutex mutex_;
    std::optional<foundation::Value> kept_;  // guarded by mutex_
    foundation::ResetHookToken resetHook_;   // last: gone before what its hook clears
};
