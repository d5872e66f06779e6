// The lock state the managed applications read from the framework: the lock
// time and the gesture passcode.

#include <cstdint>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "platform/dispatch/Queue.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/time/QZTimeCalculate.h"
#include "veskit/QZAppUtil.h"

void QZDatabaseOperation::setSandBoxGestureLockWith(const std::optional<Array>& pattern) {
    if (!pattern) {
        dispatch::Queue::global().async([] { (void)veskit::QZAppUtil::setAppLockPasscode(std::nullopt); });
        return;
    }
    std::string joined;
    for (const auto& point : *pattern) joined += point.stringValue();
    dispatch::Queue::global().async([joined] {
        QZLocalPersistenceUtil::sharedInstance().setGestureLockTimeRecord(QZTimeCalculate::sharedInstance().getCurrentTime());
        (void)veskit::QZAppUtil::setAppLockPasscode(joined);
    });
}

void QZDatabaseOperation::setSandBoxAPPAndRYNLockTime(double seconds) {
    if (seconds < 0) return;
    (void)veskit::QZAppUtil::setAppLockTimeOut(static_cast<std::int64_t>(seconds / 60.0));
    QZLocalPersistenceUtil::sharedInstance().setRynAndSandBoxAppLockTime(LogHelper::format("%f", seconds));
}
