#pragma once

// The window's root screen: decides which of the four top-level screens the
// user sees (the application status of the settings store: 1 login, 4 main,
// 11 gesture or Touch ID unlock, 12 authorization) and has its home
// controller install it. Other parts switch the screen only by posting the
// notifications "logOut", "ReLoginFailed", "tokenInvalid",
// "notigicationPushToLogin" (login), "push_to_main_vc" (main),
// "openGestureLockOverTime" (unlock) and "RELOAD_THE_VIEW_OF_VIEWCONTROLLER"
// (status computed again); the first six do not change the stored status.
//
// Main thread only.

#include <memory>

#include "QZHomeController.h"
#include "QZLoginDelegate.h"
#include "controllers/base/QZViewController.h"

class ViewController : public QZViewController, public QZLoginDelegate, public QZGestureUnlockDelegate {
public:
    ViewController() = default;
    ~ViewController() override;

    std::shared_ptr<QZHomeController> homeController() const { return homeController_; }
    void setHomeController(std::shared_ptr<QZHomeController> controller) { homeController_ = std::move(controller); }

    // Observes the notifications, installs the home controller's container,
    // computes the status and shows its screen; records the application
    // version in the shared container on a global queue.
    void viewDidLoad() override;

    void initHomeController();
    // The first-screen rule: computes and stores the application status.
    void initViewController();
    // Shows the screen of the stored status; another value shows nothing.
    void loadViewController();
    void loadTheViewOfViewController();

    void pushToMainViewController() override;
    void pushToGestureUnlockViewController() override;
    void pushToLogInViewController();
    void deviceFoundHandle() { loadViewController(); }

private:
    std::shared_ptr<QZHomeController> homeController_;
};
