#pragma once

// What code below the screens knows of the window that carries the gesture
// unlock screen (QZGesUnLockWindow implements it): whether a window is that
// window, and taking it down. Services ask a window for it by a cast, so they
// reach the unlock window without the screens' headers. Main thread only.

#include <memory>

#include "platform/ui/Window.h"

class QZUnlockWindowProtocol {
public:
    virtual ~QZUnlockWindowProtocol() = default;

    // The window stops being key and hides; the application's own window
    // becomes key again and the settings store's isInGestureLockView is NO.
    virtual void removeWindow() = 0;

    // The unlock window when `window` is it, else nothing.
    static std::shared_ptr<QZUnlockWindowProtocol> from(const std::shared_ptr<ui::Window>& window) {
        return std::dynamic_pointer_cast<QZUnlockWindowProtocol>(window);
    }
};
