/*
 * Installs one top-level screen at a time in a container screen that is created on first use. Each
 * show call clears whatever is installed and creates the screen by class name through the class
 * registry. Where the screen has one, it passes the screen its delegate through a registry
 * property. It then wraps the screen in a new navigation controller and adds that as the
 * container's child. The installed controllers are kept in fields so that clearAllViewController
 * can take them down before the next show.
 */
#include "QZHomeControlleriPhone.h"

#include "controllers/base/QZViewController.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/View.h"
#include "platform/ui/NavigationController.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"

std::shared_ptr<QZViewController> QZHomeControlleriPhone::viewController() {
    // The container is created on its first read, so initHomeController in ViewController and
    // every later install work with the same instance.
    if (!viewController_) viewController_ = std::make_shared<QZViewController>();
    return viewController_;
}

std::shared_ptr<ui::ViewController> QZHomeControlleriPhone::makeScreen(const std::string& className) {
    // A class that is not registered, or whose instance is not a view controller, gives null;
    // every show caller then returns without installing anything.
    auto screen = std::dynamic_pointer_cast<ui::ViewController>(ui::ClassRegistry::shared().create(className));
    if (!screen) QZLOGF("no screen class %s is registered; nothing installed", className.c_str());
    return screen;
}

std::shared_ptr<ui::NavigationController> QZHomeControlleriPhone::install(const std::shared_ptr<ui::ViewController>& screen) {
    auto navigation = std::make_shared<ui::NavigationController>(screen);
    auto container = viewController();
    auto view = navigation->view();
    // The view is sized to the container's bounds at the moment of install, and the mask keeps it
    // matching the container afterwards.
    view->setFrame(container->view()->bounds());
    view->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);  // follows a turn of the device
    container->view()->addSubview(view);
    // Both the view and the child link are added here, and remove undoes both of them.
    container->addChildViewController(navigation);
    return navigation;
}

void QZHomeControlleriPhone::remove(const std::shared_ptr<ui::ViewController>& screen) {
    // The disappearance callbacks are sent by hand around the view removal; viewIfLoaded returns
    // only a view that is already loaded, so a view never shown is not loaded just to be removed.
    screen->viewWillDisappear(false);
    if (auto view = screen->viewIfLoaded()) view->removeFromSuperview();
    screen->viewDidDisappear(false);
    screen->removeFromParentViewController();
}

void QZHomeControlleriPhone::showMainView() {
    clearAllViewController();
    auto screen = makeScreen("QZHomeViewController");
    if (!screen) return;
    screen->setNibName("QZHomeViewController");
    navigationController_ = install(screen);
    // This reference is weak because the navigation controller already holds the home screen, so
    // the screen goes away when clearAllViewController drops that controller.
    homeViewController_ = screen;
}

void QZHomeControlleriPhone::showLoginView() {
    clearAllViewController();
    auto screen = makeScreen("QZLoginViewController2010");
    if (!screen) return;
    // The delegate is set only while it is still alive and is a ui::Object; the registry's result
    // is ignored, so a screen without the property is still installed.
    if (auto delegate = std::dynamic_pointer_cast<ui::Object>(loginDelegate_.lock()))
        (void)ui::ClassRegistry::shared().setValue(*screen, "delegate", std::any(delegate));
    loginNavigationController_ = install(screen);
    loginViewController_ = screen;
}

void QZHomeControlleriPhone::showGestureUnlockView() {
    clearAllViewController();
    // The flag is set before the screen is created; the clearAllViewController call at the start
    // of every show sets it back to NO.
    QZLocalPersistenceUtil::sharedInstance().setIsInGestureLockView(true);
    auto screen = makeScreen("QZGraphUnlockViewController");
    if (!screen) return;
    if (auto delegate = std::dynamic_pointer_cast<ui::Object>(gestureUnlockDelegate_.lock()))
        (void)ui::ClassRegistry::shared().setValue(*screen, "gestureUnlockDelegate", std::any(delegate));
    gesUnlockVC_ = screen;
    navigationController_ = install(screen);
}

void QZHomeControlleriPhone::showAuthorizationView() {
    clearAllViewController();
    auto screen = makeScreen("QZAuthorizationViewController");
    if (!screen) return;
    // Only the navigation controller is kept for the authorization screen, so
    // clearAllViewController removes that screen through navigationController_.
    navigationController_ = install(screen);
}

void QZHomeControlleriPhone::clearAllViewController() {
    QZLocalPersistenceUtil::sharedInstance().setIsInGestureLockView(false);
    if (navigationController_) {
        // The unlock screen is also the root of navigationController_, so the wrapper is removed
        // first and the screen itself after it.
        remove(navigationController_);
        navigationController_.reset();
    }
    if (gesUnlockVC_) {
        remove(gesUnlockVC_);
        gesUnlockVC_.reset();
    }
    if (loginViewController_) {
        remove(loginViewController_);
        loginViewController_.reset();
    }
    if (loginNavigationController_) {
        remove(loginNavigationController_);
        loginNavigationController_.reset();
    }
}
