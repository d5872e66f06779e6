/*
 * Keeps the password-change permission behind one mutex and passes each assignment to observers
 * registered against a weakly held owner. A status request's reply is sorted by readStatusReply
 * and mapped to one of the three permission constants by requestSucceedMethond. A failed request
 * sets the unknown value.
 */
#include "utility/passwordPermission/QZPasswordPermission.h"

#include <string>

#include "model/reply/QZReplyModels.h"
#include "platform/foundation/SharedInstances.h"
#include "utility/log/LogHelper.h"
#include "utility/network/QZRequest.h"

QZPasswordPermission& QZPasswordPermission::sharedInstance() { return *sharedPointer(); }

std::shared_ptr<QZPasswordPermission> QZPasswordPermission::sharedPointer() {
    return foundation::SharedInstances::getShared<QZPasswordPermission>();
}

std::int32_t QZPasswordPermission::permissionType() const {
    std::lock_guard lock(mutex_);
    return permissionType_;
}

void QZPasswordPermission::setPermissionType(std::int32_t permissionType) {
    std::vector<Observer> toTell;
    {
        std::lock_guard lock(mutex_);
        permissionType_ = permissionType;
        // Entries whose owner has gone are pruned on each assignment, so a dead owner's observer
        // is never called.
        std::erase_if(observers_, [](const Entry& entry) { return entry.owner.expired(); });
        for (const auto& entry : observers_) toTell.push_back(entry.observer);
    }
    // Observers are called on a copy after the lock is released, so an observer may read the value
    // or add or remove observers without blocking on the same mutex.
    for (const auto& observer : toTell) observer(permissionType);
}

void QZPasswordPermission::addObserver(const std::shared_ptr<void>& owner, Observer observer) {
    // A null owner or an empty observer is ignored and nothing is stored.
    if (!owner || !observer) return;
    std::lock_guard lock(mutex_);
    observers_.push_back({owner, std::move(observer)});
}

void QZPasswordPermission::removeObserver(const std::shared_ptr<void>& owner) {
    std::lock_guard lock(mutex_);
    std::erase_if(observers_, [&](const Entry& entry) {
        auto held = entry.owner.lock();
        // Removes every entry of this owner, since one owner may have added several, and sweeps
        // out entries whose owners are gone.
        return !held || held == owner;
    });
}

void QZPasswordPermission::requestGetAdLdapStatus() {
    auto request = QZRequest::requestWithName("requestGetAdldapStatus");
    if (!request) {
        QZLOG("requestGetAdldapStatus: no such request");
        return;
    }
    request->setHttpBody({});
    // shared_from_this requires the holder to be owned by a shared_ptr, as sharedPointer gives it,
    // when this runs.
    request->setDelegate(shared_from_this(), &QZPasswordPermission::requestSucceedMethond,
                         &QZPasswordPermission::requestFail);
    request->start();
}

QZAdLdapAnswer QZPasswordPermission::readStatusReply(const QZRequest& request) {
    std::string error;
    auto model = QZModel::modelWithDictionary<QZAdlDapStatusModel>(request.result(), &error);
    if (!model) {
        QZLOGF("getAdLdapStatus: unreadable reply (%s)", error.c_str());
        return QZAdLdapAnswer::Unreadable;
    }
    const auto code = request.resultCode();
    if (!code) {
        QZLOG("getAdLdapStatus: a reply without a result code");
        return QZAdLdapAnswer::NoCode;
    }
    // Any code other than 10 reads as a directory account before adStatus is looked at. For
    // example, code 20 with adStatus 0 still gives Directory.
    if (*code != 10) return QZAdLdapAnswer::Directory;
    // A missing adStatus, or one whose intValue is 0, gives NotDirectory. Any other value gives
    // Directory.
    const bool directory = model->adStatus && foundation::Value(*model->adStatus).intValue() != 0;
    return directory ? QZAdLdapAnswer::Directory : QZAdLdapAnswer::NotDirectory;
}

void QZPasswordPermission::requestSucceedMethond(QZRequest& request) {
    switch (readStatusReply(request)) {
        case QZAdLdapAnswer::Unreadable:
        case QZAdLdapAnswer::NoCode: setPermissionType(kUnknown); break;  // says nothing about the account
        case QZAdLdapAnswer::NotDirectory: setPermissionType(kMayChange); break;
        case QZAdLdapAnswer::Directory: setPermissionType(kMayNotChange); break;
    }
}

void QZPasswordPermission::requestFail(QZRequest& request) {
    // error() may be null, which is why the placeholder text is there.
    QZLOGF("getAdLdapStatus failed: %s", request.error() ? request.error()->description().c_str() : "(null)");
    setPermissionType(kUnknown);
}
