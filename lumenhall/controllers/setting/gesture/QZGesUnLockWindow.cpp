#include "controllers/setting/gesture/QZGesUnLockWindow.h"

#include "platform/foundation/SharedInstances.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ViewController.h"
#include "utility/log/LogHelper.h"
#include "platform/ui/Screen.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"

namespace {

// Holds the one window so that the shared-instance registry can create it
// with the main screen's bounds.
struct WindowHolder {
    std::shared_ptr<QZGesUnLockWindow> window =
        std::make_shared<QZGesUnLockWindow>(ui::Screen::main().bounds());
};

}  // namespace

std::shared_ptr<QZGesUnLockWindow> QZGesUnLockWindow::sharedInstance() {
    return foundation::SharedInstances::get<WindowHolder>().window;
}

QZGesUnLockWindow::QZGesUnLockWindow(const ui::Rect& frame) : ui::Window(frame) {}

void QZGesUnLockWindow::removeWindow() {
    auto keep = sharedAs<QZGesUnLockWindow>();
    const bool wasKey = isKeyWindow();
    setHidden(true);  // hiding the key window also resigns it
    if (wasKey && !ui::Window::keyWindow()) {
        auto visible = ui::Window::visibleWindows();
        if (!visible.empty()) visible.back()->makeKeyWindow();
    }
    QZLocalPersistenceUtil::sharedInstance().setIsInGestureLockView(false);
}

void QZGesUnLockWindow::show() {
    auto keep = sharedAs<QZGesUnLockWindow>();
    auto screen = std::dynamic_pointer_cast<ui::ViewController>(
        ui::ClassRegistry::shared().create(unlockScreenClassName()));
    if (!screen) {
        QZLOG("unlock window: no unlock screen class is registered");
        return;
    }
    auto root = rootViewController();
    if (!root) {  // the screen that presents alerts over the unlock screens
        root = std::make_shared<ui::ViewController>();
        setRootViewController(root);
    }
    // Only the newest unlock screen is reachable: the earlier one goes.
    if (auto old = navigationController_) {
        if (auto view = old->viewIfLoaded()) view->removeFromSuperview();
        old->removeFromParentViewController();
    }
    // Key before the screen loads its view: the screen asks whether it is in the key unlock window.
    makeKeyAndVisible();
    auto navigation = std::make_shared<ui::NavigationController>(screen);
    navigation->view()->setFrame(root->view()->bounds());
    root->view()->addSubview(navigation->view());
    root->addChildViewController(navigation);
    navigationController_ = navigation;
    QZLocalPersistenceUtil::sharedInstance().setIsInGestureLockView(true);
}
