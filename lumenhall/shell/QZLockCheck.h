#pragma once

// The lock-time test that the root screen switch and the life-cycle handlers
// share. The time of leaving is the settings store's gestureLockTimeRecord
// ("yyyy-MM-dd HH:mm:ss"); the interval is rynAndSandBoxAppLockTime read as
// a single-precision number, 300 seconds when it is absent, empty or not a
// number (logged). The lock is due only when strictly more seconds than the
// interval have passed.
// Any thread.

class QZLockCheck {
public:
    static constexpr double kDefaultInterval = 300;

    static double lockInterval();
    // Due from gestureLockTimeRecord to now.
    static bool isLockDue();
    // When the framework's lock timestamp is newer than gestureLockTimeRecord,
    // the record becomes the framework's moment: a managed application used
    // after the portal moves the portal's start of idleness forward.
    static void reconcileRecord();
};
