#include "shell/QZShellServices.h"

#include <cstdint>

#include "AppDelegate+Notification.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "controllers/setting/gesture/QZGesUnLockWindow.h"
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
#include "view/hud/ProgressHUD.h"

void QZShellServices::setSandBoxGestureLockWith(const std::optional<foundation::Value::Array>& pattern) {
    QZDatabaseOperation::sharedInstance().setSandBoxGestureLockWith(pattern);
}

void QZShellServices::setSandBoxAPPAndRYNLockTime(double seconds) {
    QZDatabaseOperation::sharedInstance().setSandBoxAPPAndRYNLockTime(seconds);
}

void QZShellServices::showGestureUnlockWindow() { QZGesUnLockWindow::sharedInstance()->show(); }

void QZShellServices::removeGestureUnlockWindow() { QZGesUnLockWindow::sharedInstance()->removeWindow(); }

bool QZShellServices::isGestureUnlockWindowKey() { return QZGesUnLockWindow::sharedInstance()->isKeyWindow(); }

void QZShellServices::requestOfSignInToServer() { QZAppSignIn::sharedInstance().requestOfSignInToServer(); }

void QZShellServices::uploadScreenAndAppStaticInfo() { QZAppSignIn::sharedInstance().uploadScreenAndAppStaticInfo(); }

void QZShellServices::requestOfUploadScreenshotWith(const std::vector<std::string>& packages) {
    QZUploadScreenshot::sharedInstance().requestOfUploadScreenshotWith(packages);
}

void QZShellServices::registerNotification(std::weak_ptr<ui::Window> window,
                                           std::function<void(const foundation::Value&)> noticeCheck) {
    auto notifications = AppDelegateNotification::shared();
    notifications->setWindow(std::move(window));
    notifications->setNoticeCheck(std::move(noticeCheck));
    notifications->registerNotification();
}

void QZShellServices::addLocalNotificationMessage(const std::string& body) {
    AppDelegateNotification::shared()->addLocalNotificationMessage(body);
}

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
    QZGetTargetAppDetailMessage::sharedInstance().requestOfLoginMethondWithToken(token, appId, companyCode, pkgName,
                                                                                  versionName, urlSchemes);
}

void QZShellServices::displayHudError(const std::string& message) { ProgressHUD::displayHudError(message); }

std::optional<std::string> QZShellServices::skinColorString(const std::string& key) {
    return QZHandleSkinTool::sharedInstance().colorFromConfigFileWithKey(key);
}

std::optional<double> QZShellServices::skinFontSize(const std::string& key) {
    const double size = QZHandleSkinTool::sharedInstance().fontFromConfigFileWithKey(key);  // 0: no value
    if (size > 0) return size;
    return std::nullopt;
}
