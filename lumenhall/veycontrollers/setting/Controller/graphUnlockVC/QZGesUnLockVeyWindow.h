#pragma once

// The alternative screen set's unlock window: a second shared window, as
// large as the screen, that behaves as QZGesUnLockWindow and raises a fresh
// "QZGraphUnlockVeyViewController". Main thread only.

#include <memory>
#include <string>

#include "controllers/setting/gesture/QZGesUnLockWindow.h"

class QZGesUnLockVeyWindow : public QZGesUnLockWindow {
public:
    // The window; created once, with the main screen's bounds, kept for the process.
    static std::shared_ptr<QZGesUnLockVeyWindow> sharedInstance();
    using QZGesUnLockWindow::QZGesUnLockWindow;

protected:
    std::string unlockScreenClassName() const override { return "QZGraphUnlockVeyViewController"; }
};
