#pragma once

// The two delegates that the top-level screens talk back through: the login
// screen asks its QZLoginDelegate, the unlock screen its
// QZGestureUnlockDelegate, to show the main screen or the gesture unlock.
// A screen created by class name receives its delegate through the class
// registry's properties "delegate" (login) and "gestureUnlockDelegate"
// (unlock), as a ui::Object that conforms to the protocol; it keeps it weakly.

class QZLoginDelegate {
public:
    virtual ~QZLoginDelegate() = default;
    virtual void pushToMainViewController() = 0;
    virtual void pushToGestureUnlockViewController() = 0;
};

class QZGestureUnlockDelegate {
public:
    virtual ~QZGestureUnlockDelegate() = default;
    virtual void pushToMainViewController() = 0;
    virtual void pushToGestureUnlockViewController() = 0;
};
