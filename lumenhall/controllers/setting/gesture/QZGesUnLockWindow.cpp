#include "controllers/setting/gesture/QZGesUnLockWindow.h"

#include "platform/foundation/SharedInstances.h"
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
