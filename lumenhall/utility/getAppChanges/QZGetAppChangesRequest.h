#pragma once

// The application-change service: keeps the user's managed applications and
// their policies in step with the server.
//
// So far this holds what the push handling and the security-certification
// window call:
//   - requestTheChangeOfApp() starts a full refresh. The refresh itself is not
//     built yet: the call logs and announces its end at once (on the next
//     main-loop turn) with "updatePolicyCompleted" and the object
//     {"updateStatus": "NO"}, so that a waiting screen is never left hanging.
//   - requestTheChangeOfAppInServer() sends "pkgNameAndEditionGetChanges" for
//     the named packages that have a row in the current user's application
//     table; the reply is logged, not yet applied.
//
// One shared instance (sharedInstance()). Main thread.

#include <memory>
#include <string>
#include <mutex>
#include <vector>

#include "platform/foundation/Value.h"
#include "utility/network/QZRequest.h"

class QZGetAppChangesRequest : public QZRequestDelegate, public std::enable_shared_from_this<QZGetAppChangesRequest> {
public:
    static std::shared_ptr<QZGetAppChangesRequest> sharedInstance();

    // Starts the refresh of all of the user's applications; returns at once.
    void requestTheChangeOfApp();
    // For each name with a row in the user's application table, in the given
    // order: {"pkgName", "versionCode" (the row's version name before "#qze"),
    // "timestamp": 0} into "apps"; sends nothing when none matches.
    void requestTheChangeOfAppInServer(const std::vector<std::string>& pkgNames);

    void requestSucceedChanges(QZRequest& request);
    void requestFailChanges(QZRequest& request);

    // The installed applications of system 11 for the next changes request
    // (dictionaries with "pkgName"); null until set. Replaced whole, never
    // changed in place, so a reader on another thread keeps the list it took.
    std::shared_ptr<const foundation::Value::Array> iOS11InstalledArray() const {
        std::lock_guard lock(installedMutex_);
        return iOS11InstalledArray_;
    }
    void setIOS11InstalledArray(std::shared_ptr<const foundation::Value::Array> list) {
        std::lock_guard lock(installedMutex_);
        iOS11InstalledArray_ = std::move(list);
    }

private:
    mutable std::mutex installedMutex_;
    std::shared_ptr<const foundation::Value::Array> iOS11InstalledArray_;  // guarded by installedMutex_
};
