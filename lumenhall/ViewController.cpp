#include "ViewController.h"

#include "platform/dispatch/Queue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/View.h"
#include "shell/QZLockCheck.h"
#include "utility/appGroup/QZAppGroupUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"

ViewController::~ViewController() { foundation::NotificationCenter::defaultCenter().removeObserver(this); }

void ViewController::viewDidLoad() {
    QZViewController::viewDidLoad();
    auto& center = foundation::NotificationCenter::defaultCenter();
    std::weak_ptr<ViewController> weak = sharedAs<ViewController>();
    auto observe = [&](const char* name, void (ViewController::*action)()) {
        center.addObserver(shared_from_this(), name, [weak, action](const foundation::Notification&) {
            if (auto self = weak.lock()) ((*self).*action)();
        });
    };
    observe("logOut", &ViewController::pushToLogInViewController);
    observe("ReLoginFailed", &ViewController::pushToLogInViewController);
    observe("tokenInvalid", &ViewController::pushToLogInViewController);
    observe("push_to_main_vc", &ViewController::pushToMainViewController);
    observe("openGestureLockOverTime", &ViewController::pushToGestureUnlockViewController);
    observe("notigicationPushToLogin", &ViewController::pushToLogInViewController);
    observe("RELOAD_THE_VIEW_OF_VIEWCONTROLLER", &ViewController::loadTheViewOfViewController);
    initHomeController();
    initViewController();
    loadViewController();
    dispatch::Queue::global().async([] { (void)QZAppGroupUtil::saveVersinInGroup(); });
}

void ViewController::initHomeController() {
    if (!homeController_) return;
    homeController_->setLoginDelegate(sharedAs<ViewController>());
    homeController_->setGestureUnlockDelegate(sharedAs<ViewController>());
    auto container = homeController_->viewController();
    auto containerView = container->view();
    containerView->setTranslatesAutoresizingMaskIntoConstraints(true);
    containerView->setFrame(view()->bounds());
    container->viewWillAppear(false);
    view()->addSubview(containerView);
    container->viewDidAppear(true);
    addChildViewController(container);
}

void ViewController::initViewController() {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    const auto stored = store.appStatus();
    if (QZLocalPersistenceUtil::isFirstLaunched() || stored == 12) {
        store.setAppStatus(stored == 0 || stored == 12 ? 12 : 1);
        return;
    }
    if (store.gestureLockOpen() || store.isSetFingerVerification()) {
        if (QZLockCheck::isLockDue()) {
            store.setAppStatus(11);
            store.setUnlockMarkStatus(1);
            store.setIsFromGesLogIn(false);
        } else if (store.isSetTouchIDAndGestureInFirstLogin()) {
            store.setAppStatus(4);
        } else {
            store.setAppStatus(11);
            store.setUnlockMarkStatus(0);
        }
        return;
    }
    if (store.isTemporaryNotSetClicked()) {
        store.setAppStatus(4);
    } else {
        store.setAppStatus(store.isNeedModifyPwd() ? 4 : 11);
        store.setUnlockMarkStatus(0);
    }
}

void ViewController::loadViewController() {
    if (!homeController_) return;
    switch (QZLocalPersistenceUtil::sharedInstance().appStatus()) {
    case 1: homeController_->showLoginView(); break;
    case 4: homeController_->showMainView(); break;
    case 11: homeController_->showGestureUnlockView(); break;
    case 12: homeController_->showAuthorizationView(); break;
    default: break;
    }
}

void ViewController::loadTheViewOfViewController() {
    initViewController();
    loadViewController();
}

void ViewController::pushToMainViewController() {
    if (homeController_) homeController_->showMainView();
}

void ViewController::pushToGestureUnlockViewController() {
    if (homeController_) homeController_->showGestureUnlockView();
}

void ViewController::pushToLogInViewController() {
    if (homeController_) homeController_->showLoginView();
}
