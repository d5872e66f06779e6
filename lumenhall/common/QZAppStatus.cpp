#include "common/QZAppStatus.h"

#include <ostream>

#include "utility/localPersistence/QZLocalPersistenceUtil.h"

std::ostream& operator<<(std::ostream& out, QZAppStatus status) { return out << storedAppStatus(status); }

QZAppStatus QZAppStatusStore::current() {
    return appStatusFromStored(QZLocalPersistenceUtil::sharedInstance().appStatus());
}

void QZAppStatusStore::set(QZAppStatus status) {
    QZLocalPersistenceUtil::sharedInstance().setAppStatus(storedAppStatus(status));
}
