#pragma once

// The data manager of the application lists. So far it holds what the
// screenshot step needs: its dispatch group, its serial queue and the flag
// that no step runs, and the list of installed managed applications.
//
// One shared instance (shareInstance()). Safe from any thread.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dispatch/Queue.h"
#include "platform/foundation/Value.h"

class QZDataManager {
public:
    static QZDataManager& shareInstance();

    // The bundle identifiers of the installed managed applications (the
    // framework's application records); empty when there are none.
    std::vector<std::string> appBundleIdsFromApi();
    // Replaces where that list comes from (tests); an empty function restores
    // the default. Reset with the shared instances.
    void setAppBundleIdsSource(std::function<std::vector<std::string>()> source);

    // The cached records of the managed applications found on the device; null
    // until first filled. The list is replaced whole: a reader keeps the list it
    // took while another thread swaps in a new one.
    std::shared_ptr<const foundation::Value::Array> lmappArray() const;
    void setLmappArray(std::shared_ptr<const foundation::Value::Array> list);

    // Empties every in-memory application list; the database tables are not
    // touched. The manager holds no application lists yet, so this only logs.
    void handleLogout();

    // The screenshot step's group and serial queue ("com.tavrix.screenshot");
    // null until groupQueueCommonInit().
    std::shared_ptr<dispatch::Group> screenGroup() const;
    std::shared_ptr<dispatch::Queue> screenQueue() const;
    // True while no screenshot step runs.
    bool isScreenShotFinished() const;
    void setIsScreenShotFinished(bool finished);
    // Creates the group and the queue and marks no step as running.
    void groupQueueCommonInit();

private:
    mutable std::mutex mutex_;
    std::shared_ptr<dispatch::Group> screenGroup_;                  // guarded by mutex_
    std::shared_ptr<dispatch::Queue> screenQueue_;                  // guarded by mutex_
    bool isScreenShotFinished_ = false;                             // guarded by mutex_
    std::function<std::vector<std::string>()> appBundleIdsSource_;  // guarded by mutex_
    std::shared_ptr<const foundation::Value::Array> lmappArray_;    // guarded by mutex_
};
