/*
 * Keeps one alternative unlock window for the whole process. It is built on the first request,
 * with the main screen's bounds as its frame, and every later request returns that same window.
 */
#include "veycontrollers/setting/Controller/graphUnlockVC/QZGesUnLockVeyWindow.h"

#include "platform/foundation/SharedInstances.h"
#include "platform/ui/Screen.h"

namespace {

struct VeyWindowHolder {
    std::shared_ptr<QZGesUnLockVeyWindow> window =
        std::make_shared<QZGesUnLockVeyWindow>(ui::Screen::main().bounds());
};

}  // namespace

std::shared_ptr<QZGesUnLockVeyWindow> QZGesUnLockVeyWindow::sharedInstance() {
    return foundation::SharedInstances::get<VeyWindowHolder>().window;
}
