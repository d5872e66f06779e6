#pragma once

// The full-screen window that carries the unlock screen over whatever the
// user left when the application returns after the lock interval. One shared
// window for the process, created on first use with the main screen's bounds,
// at the normal window level and without a root screen.
//
// Other code tells whether the unlock screen is up by asking isKeyWindow().
// The settings store's isInGestureLockView mirrors it (memory only).
//
// Main thread only.

#include <memory>
#include <string>

#include "common/QZUnlockWindowProtocol.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

class QZGesUnLockWindow : public ui::Window, public QZUnlockWindowProtocol {
public:
    // The window; created once, kept for the process (fresh after a
    // shared-instance reset in tests).
    static std::shared_ptr<QZGesUnLockWindow> sharedInstance();

    explicit QZGesUnLockWindow(const ui::Rect& frame = {});

    // The navigation controller of the newest unlock screen.
    std::shared_ptr<ui::NavigationController> navigationController() const { return navigationController_; }
    void setNavigationController(std::shared_ptr<ui::NavigationController> controller) {
        navigationController_ = std::move(controller);
    }

    // Raises a fresh unlock screen ("QZGraphUnlockViewController", configured
    // for the unlock mark status the caller set) in a navigation controller in
    // place of the earlier one, makes the window key and visible, and sets the
    // settings store's isInGestureLockView.
    void show();

    // Takes the window down: it stops being the key window, hides, and the
    // settings store's isInGestureLockView becomes NO. The unlock screens it
    // carries stay in it. The application's own window (the topmost other
    // visible window) becomes the key window again. Harmless on a window that
    // was never shown.
    void removeWindow() override;

protected:
    // The registered name of the unlock screen that show() raises.
    virtual std::string unlockScreenClassName() const { return "QZGraphUnlockViewController"; }

private:
    std::shared_ptr<ui::NavigationController> navigationController_;
};
