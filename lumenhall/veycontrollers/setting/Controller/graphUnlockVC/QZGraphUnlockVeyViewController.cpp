/*
 * Fills in the alternative gesture screen's hooks: its registration with a delegate property, the
 * pattern view and its frame, the shared alternative window, Touch ID on unlock, and the exit to
 * the main screen when there is no delegate. The inherited screen calls each hook at its step, and
 * a Touch ID success goes through the same handling as a right drawing.
 */
#include "veycontrollers/setting/Controller/graphUnlockVC/QZGraphUnlockVeyViewController.h"

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Screen.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "veycontrollers/setting/Controller/graphUnlockVC/QZGesUnLockVeyWindow.h"
#include "veycontrollers/setting/view/graphUnlock/QZGULoginGestureCodeVeyView.h"

void QZGraphUnlockVeyViewController::registerClass() {
    auto& registry = ui::ClassRegistry::shared();
    registry.registerClass<QZGraphUnlockVeyViewController>("QZGraphUnlockVeyViewController", "QZViewController");
    // Exposes the delegate as a named property, so a creator working by class name can set it.
    registry.property("QZGraphUnlockVeyViewController", "gestureUnlockDelegate",
                      &QZGraphUnlockViewController::setGestureUnlockDelegate,
                      &QZGraphUnlockViewController::gestureUnlockDelegate);
}

ui::Rect QZGraphUnlockVeyViewController::patternViewFrame(ui::Size screen) {
    // Only exact sizes match: 375 by 812 gives y 40, while 390 by 844 falls to y 20.
    const bool notched = screen == ui::Size{375, 812} || screen == ui::Size{414, 896};
    return {0, notched ? 40.0 : 20.0, screen.width, screen.height};
}

std::shared_ptr<QZGULoginGestureCodeView> QZGraphUnlockVeyViewController::makePatternView() {
    return QZGULoginGestureCodeVeyView::create(patternViewFrame(ui::Screen::main().bounds().size));
}

std::shared_ptr<QZGesUnLockWindow> QZGraphUnlockVeyViewController::unlockWindow() const {
    return QZGesUnLockVeyWindow::sharedInstance();
}

void QZGraphUnlockVeyViewController::offerTouchIDToUnlock(const std::shared_ptr<QZGULoginGestureCodeView>& view,
                                                          bool) {
    // With finger verification off, the button stays as it was and no prompt starts.
    if (!QZLocalPersistenceUtil::sharedInstance().isSetFingerVerification()) return;
    view->setIsTouchIDButton(true);
    // Weak, so the prompt's callback does not keep a closed screen alive.
    std::weak_ptr<QZGraphUnlockVeyViewController> weak = sharedAs<QZGraphUnlockVeyViewController>();
    QZDatabaseOperation::sharedInstance().fingerLockMethondWith(
        [weak] {
            // As a right drawing: in the unlock window raised on a return, the window goes.
            auto self = weak.lock();
            if (!self) return;
            // A view with a right-drawing block takes the success; otherwise the screen moves on
            // as after a finished step.
            if (auto view = self->gc(); view && view->blockRightAns) view->blockRightAns();
            else self->pushOrPopToNextViewController();
        },
        [] { QZLOG("fail"); }, [] {}, [] { QZLOG("AndEnterPassword"); }, "验证登录密码", true);
}

void QZGraphUnlockVeyViewController::mainScreenWithoutDelegate() {
    foundation::NotificationCenter::defaultCenter().post("push_to_main_vc");
}
