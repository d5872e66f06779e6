/*
 * Holds the root-screen logic. On load it subscribes to the screen-switch notifications, installs
 * the home controller's container as its child, computes the application status from the settings
 * store, and has the home controller show that status's screen. The order matters: the container
 * must be in place before initViewController and loadViewController run, and loadViewController
 * reads back the status that initViewController has just stored. The notification handlers and the
 * delegate calls from the login and unlock screens go straight to the home controller without
 * storing a status. The only exception is the reload notification, which runs both steps again.
 */
#include "ViewController.h"

#include "common/QZAppStatus.h"
#include "platform/dispatch/Queue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/View.h"
#include "shell/QZLockCheck.h"
#include "utility/appGroup/QZAppGroupUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"

// The observers added in viewDidLoad are tied to this object, so they are removed here.
ViewController::~ViewController() { foundation::NotificationCenter::defaultCenter().removeObserver(this); }

void ViewController::viewDidLoad() {
    QZViewController::viewDidLoad();
    auto& center = foundation::NotificationCenter::defaultCenter();
    // Each handler captures a weak pointer so that the notification center does not keep the
    // screen alive; a handler that fires after the screen is destroyed does nothing.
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
    // The screen is both delegates, so the login and unlock screens reach pushToMainViewController
    // and pushToGestureUnlockViewController in this class.
    homeController_->setLoginDelegate(sharedAs<ViewController>());
    homeController_->setGestureUnlockDelegate(sharedAs<ViewController>());
    auto container = homeController_->viewController();
    auto containerView = container->view();
    containerView->setTranslatesAutoresizingMaskIntoConstraints(true);
    containerView->setFrame(view()->bounds());
    containerView->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    // The container's appearance callbacks are sent by hand around the insertion of its view,
    // before it becomes a child.
    container->viewWillAppear(false);
    view()->addSubview(containerView);
    container->viewDidAppear(true);
    addChildViewController(container);
}

void ViewController::initViewController() {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    const auto stored = QZAppStatusStore::current();
    // This branch covers a first launch or a stored Consent status. NotSet or Consent becomes
    // Consent and anything else becomes Login; for example, a first launch with Login already
    // stored keeps Login.
    if (QZLocalPersistenceUtil::isFirstLaunched() || stored == QZAppStatus::Consent) {
        const bool consentDue = stored == QZAppStatus::NotSet || stored == QZAppStatus::Consent;
        QZAppStatusStore::set(consentDue ? QZAppStatus::Consent : QZAppStatus::Login);
        return;
    }
    if (store.gestureLockOpen() || store.isSetFingerVerification()) {
        // With a gesture lock or fingerprint configured: a due lock asks to unlock, with the
        // Unlock mark. When the lock is not due, a user who set Touch ID and gesture at first
        // login goes to the main screen; otherwise the unlock screen asks for a first pattern.
        if (QZLockCheck::isLockDue()) {
            QZAppStatusStore::set(QZAppStatus::GestureUnlock);
            store.setUnlockMarkStatus(storedUnlockMark(QZUnlockMark::Unlock));
            store.setIsFromGesLogIn(false);
        } else if (store.isSetTouchIDAndGestureInFirstLogin()) {
            QZAppStatusStore::set(QZAppStatus::Home);
        } else {
            QZAppStatusStore::set(QZAppStatus::GestureUnlock);
            store.setUnlockMarkStatus(storedUnlockMark(QZUnlockMark::SetFirstPattern));
        }
        return;
    }
    // With no lock configured: a temporary skip goes to the main screen. Otherwise a due password
    // change goes to the main screen and everything else to the unlock screen, and both of these
    // paths store the SetFirstPattern mark.
    if (store.isTemporaryNotSetClicked()) {
        QZAppStatusStore::set(QZAppStatus::Home);
    } else {
        QZAppStatusStore::set(store.isNeedModifyPwd() ? QZAppStatus::Home : QZAppStatus::GestureUnlock);
        store.setUnlockMarkStatus(storedUnlockMark(QZUnlockMark::SetFirstPattern));
    }
}

void ViewController::loadViewController() {
    if (!homeController_) return;
    switch (QZAppStatusStore::current()) {
    case QZAppStatus::Login: homeController_->showLoginView(); break;
    case QZAppStatus::Home: homeController_->showMainView(); break;
    case QZAppStatus::GestureUnlock: homeController_->showGestureUnlockView(); break;
    case QZAppStatus::Consent: homeController_->showAuthorizationView(); break;
    default: break;  // nothing stored yet, or a status that names no screen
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
