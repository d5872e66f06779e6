// QZAppUtil's entries for the lock settings that the application mirrors for
// the managed applications' engines.

#include "veskit/QZAppUtil.h"
#include "veskit/QZFileManager.h"

namespace veskit {

// The optional is passed through untouched, so a nil reaches the store, which decides what a nil
// does.
bool QZAppUtil::setAppLockPasscode(const std::optional<std::string>& passcode) {
    return QZFileManager::shared().setAppLockPasscode(passcode);
}

std::optional<std::string> QZAppUtil::appLockPasscode() { return QZFileManager::shared().appLockPasscode(); }

// The seconds are forwarded with no range check; appLockTimestamp reads back whatever value the
// store keeps.
bool QZAppUtil::setAppLockTimestamp(double seconds) { return QZFileManager::shared().setAppLockTimestamp(seconds); }

double QZAppUtil::appLockTimestamp() { return QZFileManager::shared().appLockTimestamp(); }

// A store entry of its own, separate from setAppLockTimestamp; nothing in this layer keeps the two
// timestamps in step.
bool QZAppUtil::setSanboxAppLockTimestamp(double seconds) {
    return QZFileManager::shared().setSanboxAppLockTimestamp(seconds);
}

double QZAppUtil::getSanboxAppLockTimestamp() { return QZFileManager::shared().getSanboxAppLockTimestamp(); }

bool QZAppUtil::setTouchIDEnable(bool enable) { return QZFileManager::shared().setTouchIDEnable(enable); }

bool QZAppUtil::touchIDEnable() { return QZFileManager::shared().touchIDEnable(); }

// The count is forwarded as given, negative values included; nothing in this layer clamps it.
bool QZAppUtil::setGesturesPasswordErrorCount(std::int32_t count) {
    return QZFileManager::shared().setGesturesPasswordErrorCount(count);
}

std::int32_t QZAppUtil::gesturesPasswordErrorCount() { return QZFileManager::shared().gesturesPasswordErrorCount(); }

// The 64-bit timeout is forwarded unchanged, and its unit is the store's.
bool QZAppUtil::setAppLockTimeOut(std::int64_t timeOut) { return QZFileManager::shared().setAppLockTimeOut(timeOut); }

// The optional goes to the store whole, so the store's answer is the result for both a nil and a
// present identifier.
bool QZAppUtil::setManagerAppId(const std::optional<std::string>& appId) {
    return QZFileManager::shared().setManagerAppId(appId);
}

}  // namespace veskit
