/*
 * Gives the shell one static entry point per service, each forwarding to the shared instance of
 * the object that does the work. The gesture unlock uses two windows, QZGesUnLockWindow and
 * QZGesUnLockVeyWindow. Showing picks the second when a visible window other than these two holds
 * QZHomeVeyViewController. Removal and the key test act on whichever of the two is key.
 * Notification setup hands over the window and callback before registering.
 */
#include "shell/QZShellServices.h"

#include <cstdint>

#include "AppDelegate+Notification.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "controllers/setting/gesture/QZGesUnLockWindow.h"
#include "platform/ui/Window.h"
#include "veycontrollers/setting/Controller/graphUnlockVC/QZGesUnLockVeyWindow.h"
#include "platform/dispatch/Queue.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "utility/appSignIn/QZAppSignIn.h"
#include "utility/handleAPNSPush/QZHandleAPNSPush.h"
#include "utility/GetTargetAppDetailMessageMethond/QZGetTargetAppDetailMessage.h"
#include "utility/LoginMethond/QZLoginMethond.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/skin/QZHandleSkinTool.h"
#include "utility/skin/QZHandleSkinTool.h"
#include "utility/time/QZTimeCalculate.h"
#include "utility/uploadScreenshotRequest/QZUploadScreenshot.h"
#include "utility/veskithandle/QZVeskitHandle.h"
#include "veskit/QZAppUtil.h"

void QZShellServices::setSandBoxGestureLockWith(const std::optional<foundation::Value::Array>& pattern) {
    // Nothing is stored here; the pattern, or its absence, goes to the database operation's shared
    // instance as given.
    QZDatabaseOperation::sharedInstance().setSandBoxGestureLockWith(pattern);
}

void QZShellServices::setSandBoxAPPAndRYNLockTime(double seconds) {
    QZDatabaseOperation::sharedInstance().setSandBoxAPPAndRYNLockTime(seconds);
}

namespace {

// Depth-first search by class name: the screen itself, then each child controller, then the
// presented controller, with a null screen ending a branch. For example, a navigation whose second
// child is QZHomeVeyViewController returns true on reaching that child.
bool holdsAlternativeHome(const std::shared_ptr<ui::ViewController>& screen) {
    if (!screen) return false;
    if (screen->className() == "QZHomeVeyViewController") return true;
    for (const auto& child : screen->childViewControllers())
        if (holdsAlternativeHome(child)) return true;
    return holdsAlternativeHome(screen->presentedViewController());
}

// The alternative screen set is in use when one of the application's own
// visible windows shows a navigation holding the alternative home screen.
bool alternativeHomeShown() {
    // The two unlock windows are compared by address and skipped, so their own root controllers
    // never decide which screen set is in use.
    const ui::Window* unlock = QZGesUnLockWindow::sharedInstance().get();
    const ui::Window* veyUnlock = QZGesUnLockVeyWindow::sharedInstance().get();
    for (const auto& window : ui::Window::visibleWindows()) {
        if (window.get() == unlock || window.get() == veyUnlock) continue;
        if (holdsAlternativeHome(window->rootViewController())) return true;
    }
    return false;
}

// The unlock window that is key, if either is.
std::shared_ptr<QZGesUnLockWindow> keyUnlockWindow() {
    // QZGesUnLockVeyWindow's instance converts to a QZGesUnLockWindow pointer, so it derives from
    // that class. The plain window is tested first and wins if both report key.
    std::shared_ptr<QZGesUnLockWindow> windows[] = {QZGesUnLockWindow::sharedInstance(),
                                                    QZGesUnLockVeyWindow::sharedInstance()};
    for (auto& window : windows)
        if (window->isKeyWindow()) return window;
    return nullptr;
}

}  // namespace

void QZShellServices::showGestureUnlockWindow() {
    // The choice is recomputed on each call from the windows visible at that moment, so it follows
    // whichever home screen is showing now.
    if (alternativeHomeShown()) QZGesUnLockVeyWindow::sharedInstance()->show();
    else QZGesUnLockWindow::sharedInstance()->show();
}

void QZShellServices::removeGestureUnlockWindow() {
    // When neither window is key, removal falls back to the plain window's removeWindow, and
    // QZGesUnLockVeyWindow is left as it is.
    if (auto window = keyUnlockWindow()) window->removeWindow();
    else QZGesUnLockWindow::sharedInstance()->removeWindow();
}

bool QZShellServices::isGestureUnlockWindowKey() { return keyUnlockWindow() != nullptr; }

void QZShellServices::requestOfSignInToServer() { QZAppSignIn::sharedInstance().requestOfSignInToServer(); }

void QZShellServices::uploadScreenAndAppStaticInfo() { QZAppSignIn::sharedInstance().uploadScreenAndAppStaticInfo(); }

void QZShellServices::requestOfUploadScreenshotWith(const std::vector<std::string>& packages) {
    QZUploadScreenshot::sharedInstance().requestOfUploadScreenshotWith(packages);
}

void QZShellServices::registerNotification(std::weak_ptr<ui::Window> window,
                                           std::function<void(const foundation::Value&)> noticeCheck) {
    // The window and the callback are handed over before registerNotification runs, so both are in
    // place when registration starts.
    auto notifications = AppDelegateNotification::shared();
    notifications->setWindow(std::move(window));
    notifications->setNoticeCheck(std::move(noticeCheck));
    notifications->registerNotification();
}

void QZShellServices::addLocalNotificationMessage(const std::string& body) {
    AppDelegateNotification::shared()->addLocalNotificationMessage(body);
}

// Only forces the framework handler's shared instance into existence; the returned reference is
// discarded.
void QZShellServices::createFrameworkDelegate() { (void)QZVeskitHandle::shareInstance(); }

void QZShellServices::handleNotificationUserInfo(const foundation::Value& payload) {
    QZHandleAPNSPush::sharedInstance()->handleNotificationUserInfo(payload);
}

void QZShellServices::requestOfLoginMethondWithCompanyCode(const std::optional<std::string>& companyCode,
                                                           const std::optional<std::string>& userName,
                                                           const std::optional<std::string>& password,
                                                           const std::optional<std::string>& urlSchemes) {
    QZLoginMethond::sharedInstance().requestOfLoginMethondWithCompanyCode(companyCode, userName, password, urlSchemes);
}

void QZShellServices::requestOfInstallWithToken(const std::optional<std::string>& token,
                                                const std::optional<std::string>& appId,
                                                const std::optional<std::string>& companyCode,
                                                const std::optional<std::string>& pkgName,
                                                const std::optional<std::string>& versionName,
                                                const std::optional<std::string>& urlSchemes) {
    // Forwards to a method named requestOfLoginMethondWithToken on the target-app-detail object,
    // passing all six arguments in the same order.
    QZGetTargetAppDetailMessage::sharedInstance().requestOfLoginMethondWithToken(token, appId, companyCode, pkgName,
                                                                                  versionName, urlSchemes);
}

std::optional<std::string> QZShellServices::skinColorString(const std::string& key) {
    return QZHandleSkinTool::sharedInstance().colorFromConfigFileWithKey(key);
}

std::optional<double> QZShellServices::skinFontSize(const std::string& key) {
    const double size = QZHandleSkinTool::sharedInstance().fontFromConfigFileWithKey(key);  // 0: no value
    // Zero and any negative size become std::nullopt; e.g. 14 returns 14, and 0 returns nothing.
    if (size > 0) return size;
    return std::nullopt;
}
