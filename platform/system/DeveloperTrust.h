#pragma once

// The device's trust in the developers of enterprise applications. A
// developer is named by the TeamIdentifier of its applications' Info.plist;
// every developer is trusted until marked otherwise, and an application
// without a TeamIdentifier is always trusted. The workspace refuses to launch
// an application whose developer is not trusted (Workspace::openApplicationWithBundleID).
//
// One shared instance (shared()), fresh after SharedInstances::resetAll. Any thread.

#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace sys {

class DeveloperTrust {
public:
    static DeveloperTrust& shared();

    void setTrusted(const std::string& teamIdentifier, bool trusted);
    bool isTrusted(const std::optional<std::string>& teamIdentifier) const;

private:
    mutable std::mutex mutex_;
    std::set<std::string> untrusted_;  // guarded by mutex_
};

}  // namespace sys
