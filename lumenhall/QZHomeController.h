#pragma once

// The home-controller interface: the object that installs one of the four
// top-level screens (main, login, gesture unlock, authorization) in its
// container screen for the root screen switch (ViewController).

#include <memory>
#include <string>

#include "QZLoginDelegate.h"

class QZViewController;

class QZHomeController {
public:
    virtual ~QZHomeController() = default;
    virtual void setGestureUnlockDelegate(std::weak_ptr<QZGestureUnlockDelegate> delegate) = 0;
    virtual void setLoginDelegate(std::weak_ptr<QZLoginDelegate> delegate) = 0;
    // The container screen whose view holds the current screen.
    virtual std::shared_ptr<QZViewController> viewController() = 0;
    // Not used by this build's home controller.
    virtual void functionClicked(int function) {}
    virtual void setBadge(const std::string& badge, int function) {}
    virtual void showMainView() = 0;
    virtual void showLoginView() = 0;
    virtual void showGestureUnlockView() = 0;
    virtual void showAuthorizationView() = 0;
};
