// The lock state the managed applications read from the framework: the lock
// time and the gesture passcode.

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "platform/dispatch/Queue.h"
#include "platform/foundation/Value.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/time/QZTimeCalculate.h"
#include "veskit/QZAppUtil.h"

namespace {

// The passcode writes run one at a time in the order they were asked for, so
// "off, then a new pattern" always ends with the pattern in place.
dispatch::Queue& passcodeQueue() {
    static const std::shared_ptr<dispatch::Queue> queue = dispatch::Queue::serial("com.tavrix.portal.lockstate");
    return *queue;
}

}  // namespace

void QZDatabaseOperation::setSandBoxGestureLockWith(const std::optional<Array>& pattern) {
    // An empty pattern is no pattern: it clears like nothing.
    if (!pattern || pattern->empty()) {
        passcodeQueue().async([] {
            if (!veskit::QZAppUtil::setAppLockPasscode(std::nullopt)) QZLOG("the lock passcode could not be removed");
        });
        return;
    }
    std::string passcode;
    for (const auto& point : *pattern) passcode += point.stringValue();
    passcodeQueue().async([passcode] {
        QZLocalPersistenceUtil::sharedInstance().setGestureLockTimeRecord(
            QZTimeCalculate::sharedInstance().getCurrentTime());
        if (!veskit::QZAppUtil::setAppLockPasscode(passcode)) QZLOG("the lock passcode could not be written");
    });
}

void QZDatabaseOperation::setSandBoxAPPAndRYNLockTime(double seconds) {
    if (seconds < 0) return;
    // Whole minutes: the quotient in single precision, truncated toward zero.
    const double quotient = seconds / 60.0;
    const auto minutes = quotient <= std::numeric_limits<float>::max()
                             ? foundation::integerFromReal(static_cast<float>(quotient))
                             : std::nullopt;  // also NaN
    if (!minutes) {
        QZLOGF("lock time of %g seconds has no whole minutes in 64 bits; ignored", seconds);
        return;
    }
    if (veskit::QZAppUtil::setAppLockTimeOut(*minutes))
        QZLOG("沙箱统一应用锁超时时间设置成功 -success");
    else
        QZLOG("沙箱统一应用锁超时时间设置失败 -fail");
    QZLocalPersistenceUtil::sharedInstance().setRynAndSandBoxAppLockTime(LogHelper::format("%f", seconds));
}
