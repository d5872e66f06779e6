/*
 * Supplies the alternative password-check screen with its parts: the graph-unlock screen it leads
 * to, the shared alternative unlock window, and the alert for a wrong password. The inherited
 * check flow calls these overrides when it needs them. registerClass must run before the screen
 * can be created by its class name.
 */
#include "veycontrollers/setting/Controller/gestureCode/QZSetGestureCodeVeyViewController.h"

#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ClassRegistry.h"
#include "utility/language/QZLanguageUtil.h"
#include "veycontrollers/setting/Controller/graphUnlockVC/QZGesUnLockVeyWindow.h"
#include "veycontrollers/setting/Controller/graphUnlockVC/QZGraphUnlockVeyViewController.h"

void QZSetGestureCodeVeyViewController::registerClass() {
    ui::ClassRegistry::shared().registerClass<QZSetGestureCodeVeyViewController>("QZSetGestureCodeVeyViewController",
                                                                                 "QZViewController");
}

// A new instance on each call, so no gesture state carries over from one check to the next.
std::shared_ptr<ui::ViewController> QZSetGestureCodeVeyViewController::makeGestureScreen() const {
    return std::make_shared<QZGraphUnlockVeyViewController>();
}

std::shared_ptr<QZGesUnLockWindow> QZSetGestureCodeVeyViewController::unlockWindow() const {
    return QZGesUnLockVeyWindow::sharedInstance();
}

void QZSetGestureCodeVeyViewController::popErrorAlertTip() {
    auto alert = ui::AlertController::create(QZLocalizedString("QZSetGestureCodeViewController_password_wrong"),
                                             std::nullopt, ui::AlertControllerStyle::Alert);
    auto sure = ui::AlertAction::create(QZLocalizedString("alertView_sure_button_title"), ui::AlertActionStyle::Default,
                                        [](ui::AlertAction&) {});
    // Tints the only button an RGB blue through an associated value; its empty handler means a tap
    // only closes the alert.
    sure->setAssociatedValue("titleTextColor", ui::Color::rgb(78, 161, 255, 1));
    alert->addAction(sure);
    presentViewController(alert, true);
}
