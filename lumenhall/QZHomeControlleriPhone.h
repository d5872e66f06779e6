#pragma once

// The home controller of this build (phones and tablets alike). Each show
// operation first clears whatever is installed, then creates a fresh screen
// by its class name through the class registry, wraps it in a new navigation
// controller and puts it into the container screen:
//   main           "QZHomeViewController" (interface file "QZHomeViewController")
//   login          "QZLoginViewController2010", with the login delegate
//   gesture unlock "QZGraphUnlockViewController", with the unlock delegate;
//                  the settings store's isInGestureLockView becomes YES
//   authorization  "QZAuthorizationViewController"
// A class that is not registered installs nothing (logged). Main thread only.

#include <memory>

#include "QZHomeController.h"
#include "platform/ui/Object.h"

namespace ui {
class NavigationController;
class ViewController;
}  // namespace ui

class QZHomeControlleriPhone : public ui::Object, public QZHomeController {
public:
    void setGestureUnlockDelegate(std::weak_ptr<QZGestureUnlockDelegate> delegate) override {
        gestureUnlockDelegate_ = std::move(delegate);
    }
    void setLoginDelegate(std::weak_ptr<QZLoginDelegate> delegate) override { loginDelegate_ = std::move(delegate); }
    // Created on first read: a plain QZViewController.
    std::shared_ptr<QZViewController> viewController() override;

    void showMainView() override;
    void showLoginView() override;
    void showGestureUnlockView() override;
    void showAuthorizationView() override;
    // Removes, when present and in this order, the navigation controller, the
    // unlock screen, the login screen and its navigation controller; the
    // settings store's isInGestureLockView becomes NO.
    void clearAllViewController();

    std::shared_ptr<ui::NavigationController> loginNavigationController() const { return loginNavigationController_; }
    std::shared_ptr<ui::ViewController> loginViewController() const { return loginViewController_; }
    std::shared_ptr<ui::ViewController> homeViewController() const { return homeViewController_.lock(); }
    std::shared_ptr<ui::NavigationController> navigationController() const { return navigationController_; }
    std::shared_ptr<ui::ViewController> gesUnlockVC() const { return gesUnlockVC_; }

private:
    std::shared_ptr<ui::ViewController> makeScreen(const std::string& className);
    std::shared_ptr<ui::NavigationController> install(const std::shared_ptr<ui::ViewController>& screen);
    static void remove(const std::shared_ptr<ui::ViewController>& screen);

    std::shared_ptr<QZViewController> viewController_;
    std::shared_ptr<ui::NavigationController> loginNavigationController_;
    std::shared_ptr<ui::ViewController> loginViewController_;
    std::weak_ptr<ui::ViewController> homeViewController_;
    std::shared_ptr<ui::NavigationController> navigationController_;
    std::shared_ptr<ui::ViewController> gesUnlockVC_;
    std::weak_ptr<QZLoginDelegate> loginDelegate_;
    std::weak_ptr<QZGestureUnlockDelegate> gestureUnlockDelegate_;
};
