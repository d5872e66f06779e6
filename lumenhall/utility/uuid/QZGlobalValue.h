#pragma once

// Values the whole process reads often and that do not change while it runs:
// the device identifier and the application's short version
// ("CFBundleShortVersionString" of the Info dictionary). Each is filled on
// first use and kept; a value that came back empty is asked for again on the
// next call. After UUID::deleteUUID() the cache still answers the old
// identifier until the process ends.
//
// Safe from any thread: the first fill runs under the instance's lock, so two
// threads asking at once get the same identifier.

#include <mutex>
#include <string>

class QZGlobalValue {
public:
    static QZGlobalValue& sharedInstance();

    // The values of the shared instance (the callers' usual entry).
    static std::string uuid();
    static std::string appVersion();

    // The instance's properties. The getters are named apart from the class
    // operations above, which C++ cannot overload on static-ness.
    std::string getUuid();
    std::string getAppVersion();
    void setUuid(const std::string& uuid);
    void setAppVersion(const std::string& appVersion);

private:
    std::mutex mutex_;
    std::string uuid_;        // guarded by mutex_
    std::string appVersion_;  // guarded by mutex_
};
