/*
 * Prints, names, reads and writes the application status. Reading and writing go through the
 * settings store's integer with the header's constexpr conversions, so any stored integer comes
 * back unchanged.
 */
#include "common/QZAppStatus.h"

#include <ostream>

#include "utility/localPersistence/QZLocalPersistenceUtil.h"

std::ostream& operator<<(std::ostream& out, QZAppStatus status) { return out << storedAppStatus(status); }

std::string_view appStatusName(QZAppStatus status) {
    switch (status) {
    case QZAppStatus::NotSet: return "not set";
    case QZAppStatus::Login: return "login";
    case QZAppStatus::Home: return "signed in";
    case QZAppStatus::GestureUnlock: return "unlock";
    case QZAppStatus::Consent: return "privacy consent";
    }
    // The switch has no default, so this line is reached for a stored integer that matches none of
    // the named values.
    return "unknown";
}

QZAppStatus QZAppStatusStore::current() {
    return appStatusFromStored(QZLocalPersistenceUtil::sharedInstance().appStatus());
}

void QZAppStatusStore::set(QZAppStatus status) {
    QZLocalPersistenceUtil::sharedInstance().setAppStatus(storedAppStatus(status));
}
