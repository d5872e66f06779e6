/*
 * Holds the shared data manager's lock-guarded state and its logout reset. The lists filled from
 * background queues are immutable and swapped whole under mutex_. Getters hand out the pointer
 * they find. Setters keep the held list when the new one has the same elements, so what readers
 * keep by the list's identity stays valid. appDicArray is copied out and replaced whole under the
 * same lock. appBundleIdsFromApi calls an injected source when one is set, and otherwise asks the
 * shared database operation object for installed entries. handleLogout clears the unguarded record
 * lists in place and goes through the locking setters for the guarded ones.
 */
#include "common/DataManager/QZDataManager.h"

#include <algorithm>
#include <functional>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "platform/foundation/SharedInstances.h"
#include "utility/log/LogHelper.h"

QZDataManager& QZDataManager::shareInstance() { return foundation::SharedInstances::get<QZDataManager>(); }

// The source is copied under the lock and called after the lock is released. A source that calls
// back into the manager, such as setAppBundleIdsSource, therefore does not block on the
// non-recursive mutex_.
std::vector<std::string> QZDataManager::appBundleIdsFromApi() {
    std::function<std::vector<std::string>()> source;
    {
        std::lock_guard lock(mutex_);
        source = appBundleIdsSource_;
    }
    if (source) return source();
    // 11 and later: the hosts of installed extensions; below: the workspace's
    // applications whose version carries the engine mark.
    auto& operation = QZDatabaseOperation::sharedInstance();
    std::vector<std::string> identifiers;
    // The system version is read once and picks both the list and the filter. At 11.0 or above,
    // every entry with an identifier counts. Below that, for example at 10.3, only entries whose
    // version text contains "#qze" count.
    const bool hosts = QZDatabaseOperation::systemVersionFloat() >= 11.0f;
    for (const auto& entry : hosts ? operation.iOS12AllInstalledApplicationMethond() : operation.getAllInstalledAppsMessage()) {
        const auto* id = entry["bundleID"].asString();
        const auto* version = entry["version"].asString();
        // Entries without a string "bundleID" are skipped in both bands. Below 11, an entry
        // without a string version is skipped as well.
        if (!id) continue;
        if (hosts || (version && version->find("#qze") != std::string::npos)) identifiers.push_back(*id);
    }
    return identifiers;
}

// Hands out the held pointer itself. The list is const, so the caller keeps a stable snapshot even
// when a setter later swaps in another list.
std::shared_ptr<const QZTmApp::List> QZDataManager::lmappArray() const {
    std::lock_guard lock(mutex_);
    return lmappArray_;
}

namespace {

// `held` stays when `list` holds the same elements, so that what readers keep
// by the list's identity stays valid while the device is unchanged.
template <class List, class Same>
void replaceUnlessSame(std::shared_ptr<const List>& held, std::shared_ptr<const List> list, Same same) {
    // Both sides must be present for the comparison, so a null held or new list always replaces.
    // This lets null clear the held list and lets a first list always land. std::equal over two
    // ranges also compares lengths: [a,b] against [a,b,c] replaces.
    if (held && list && std::equal(held->begin(), held->end(), list->begin(), list->end(), same)) return;
    held = std::move(list);
}

}  // namespace

void QZDataManager::setLmappArray(std::shared_ptr<const QZTmApp::List> list) {
    std::lock_guard lock(mutex_);
    // Elements are compared with their own operator== through std::equal_to<>.
    replaceUnlessSame(lmappArray_, std::move(list), std::equal_to<>());
}

std::shared_ptr<const QZDataManager::Records> QZDataManager::lmPulginArray() const {
    std::lock_guard lock(mutex_);
    return lmPulginArray_;
}

void QZDataManager::setLmPulginArray(std::shared_ptr<const Records> list) {
    std::lock_guard lock(mutex_);
    // For Records, operator== compares the shared pointers. Only the same record objects in the
    // same order count as the same list, not records with equal contents.
    replaceUnlessSame(lmPulginArray_, std::move(list), std::equal_to<>());
}

std::shared_ptr<const QZDataManager::Array> QZDataManager::ios12InstalledArray() const {
    std::lock_guard lock(mutex_);
    return ios12InstalledArray_;
}

void QZDataManager::setIos12InstalledArray(std::shared_ptr<const Array> list) {
    std::lock_guard lock(mutex_);
    // Entries are compared with isIdenticalTo rather than with ==.
    replaceUnlessSame(ios12InstalledArray_, std::move(list),
                      [](const foundation::Value& a, const foundation::Value& b) { return a.isIdenticalTo(b); });
}

// Returns a copy made under the lock, so the caller may iterate it while another thread replaces
// the list.
QZDataManager::Array QZDataManager::appDicArray() const {
    std::lock_guard lock(mutex_);
    return appDicArray_;
}

void QZDataManager::setAppDicArray(Array list) {
    std::lock_guard lock(mutex_);
    appDicArray_ = std::move(list);
}

void QZDataManager::setAppBundleIdsSource(std::function<std::vector<std::string>()> source) {
    std::lock_guard lock(mutex_);
    appBundleIdsSource_ = std::move(source);
}

std::shared_ptr<dispatch::Group> QZDataManager::screenGroup() const {
    std::lock_guard lock(mutex_);
    return screenGroup_;
}

std::shared_ptr<dispatch::Queue> QZDataManager::screenQueue() const {
    std::lock_guard lock(mutex_);
    return screenQueue_;
}

bool QZDataManager::isScreenShotFinished() const {
    std::lock_guard lock(mutex_);
    return isScreenShotFinished_;
}

void QZDataManager::setIsScreenShotFinished(bool finished) {
    std::lock_guard lock(mutex_);
    isScreenShotFinished_ = finished;
}

// Replaces the group and the queue on every call. Holders of the earlier ones keep them through
// their own shared pointers. The flag is set to true whatever it was before.
void QZDataManager::groupQueueCommonInit() {
    std::lock_guard lock(mutex_);
    screenGroup_ = dispatch::Group::create();
    screenQueue_ = dispatch::Queue::serial("com.tavrix.screenshot");
    isScreenShotFinished_ = true;
}

// The record lists cleared here are not guarded by mutex_. appDicArray and ios12InstalledArray go
// through their locking setters instead.
void QZDataManager::handleLogout() {
    auto emptyList = [](auto& list) {
        if (!list.empty()) list.clear();
    };
    emptyList(appListArray_);
    setAppDicArray({});
    emptyList(appListInstalledArray_);
    emptyList(appListInstallingArray_);
    emptyList(appClickedStoreArray_);
    emptyList(appDeleteArray_);
    // The three optional lists are cleared only when present. Absent ones stay null rather than
    // being created.
    if (appFromChangedArray_) emptyList(*appFromChangedArray_);
    if (appStatusNormalArray_) emptyList(*appStatusNormalArray_);
    if (appStatusDeletedArray_) emptyList(*appStatusDeletedArray_);
    emptyList(appTempInstallingArray_);
    // Swapped whole for its readers on other threads: an empty list in its place.
    if (auto installed = ios12InstalledArray(); installed && !installed->empty())
        setIos12InstalledArray(std::make_shared<const Array>());
    emptyList(appUpdateArray_);
}
