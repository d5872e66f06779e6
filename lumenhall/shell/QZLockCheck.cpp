/*
 * Reads the lock interval and the gesture-lock record from the settings store and asks
 * QZTimeCalculate whether the lock is due. It also moves the record forward when the framework's
 * lock timestamp is newer. All three methods are static and keep no state of their own.
 */
#include "shell/QZLockCheck.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/time/QZTimeCalculate.h"
#include "veskit/QZAppUtil.h"

double QZLockCheck::lockInterval() {
    auto stored = QZLocalPersistenceUtil::sharedInstance().rynAndSandBoxAppLockTime();
    if (!stored || stored->empty()) return kDefaultInterval;
    // strtof reads the leading number, e.g. "600" gives 600.0f, which is then widened to double.
    const double interval = static_cast<double>(std::strtof(stored->c_str(), nullptr));
    if (!std::isnan(interval)) return interval;
    QZLOG("the stored lock time is not a number; the default interval holds");
    return kDefaultInterval;
}

bool QZLockCheck::isLockDue() {
    const auto record = QZLocalPersistenceUtil::sharedInstance().gestureLockTimeRecord().value_or("");
    auto& time = QZTimeCalculate::sharedInstance();
    return time.isShowGestureLock(record, time.getCurrentTime(), lockInterval());
}

void QZLockCheck::reconcileRecord() {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    const double framework = veskit::QZAppUtil::getSanboxAppLockTimestamp();
    const double local = QZDatabaseOperation::getTimeStampByTimestamp(store.gestureLockTimeRecord().value_or(""));
    // The record changes only when the framework timestamp is strictly newer. For example, 1200.5
    // against a record worth 1100 stores a record made from the text "1200.500000".
    if (framework > local)
        store.setGestureLockTimeRecord(QZDatabaseOperation::dataInAuthor_3(foundation::Value(LogHelper::format("%f", framework))));
}
