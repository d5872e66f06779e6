#pragma once

// The operations of other subsystems that the application delegate and the
// root screen switch call, in one place. Each forwards to the subsystem that
// owns it; where that subsystem offers nothing yet, the body here is the
// least one its callers rely on (noted at each member).
//
// Main thread, except where noted.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace ui {
class Window;
}

class QZShellServices {
public:
    // ---- gesture lock (database-operation object and unlock window)

    // `setSandBoxGestureLockWith:`: with a pattern, joins the points into one
    // text and, on a global queue, records the current time as
    // gestureLockTimeRecord and gives the text to the framework as the
    // application-lock passcode; with nothing, clears the framework's passcode
    // on a global queue.
    static void setSandBoxGestureLockWith(const std::optional<foundation::Value::Array>& pattern);
    // `setSandBoxAPPAndRYNLockTime:`: a negative value is ignored; otherwise
    // the framework gets the lock time-out in minutes and the seconds ("%f")
    // become the settings store's rynAndSandBoxAppLockTime. Any thread.
    static void setSandBoxAPPAndRYNLockTime(double seconds);
    // The unlock window's `show`: the alternative window (QZGesUnLockVeyWindow)
    // while an application window shows the alternative home screen, else
    // QZGesUnLockWindow. Removing and asking take whichever of the two is key.
    static void showGestureUnlockWindow();
    static void removeGestureUnlockWindow();
    static bool isGestureUnlockWindowKey();

    // ---- session and push services

    // The device sign-in (`requestOfSignInToServer`). Any thread.
    static void requestOfSignInToServer();
    // The combined screenshot and statistics upload of a push-started run
    // (`uploadScreenAndAppStaticInfo`); the caller entered the screenshot group.
    static void uploadScreenAndAppStaticInfo();
    // The screenshot upload (`requestOfUploadScreenshotWith:`); it leaves the
    // screenshot group when it ends.
    static void requestOfUploadScreenshotWith(const std::vector<std::string>& packages);
    // `registerNotification` (AppDelegateNotification): asks for alert, badge
    // and sound rights and registers for remote pushes; remote payloads go to
    // `noticeCheck` and then to the push handler; opened notices use `window`.
    static void registerNotification(std::weak_ptr<ui::Window> window,
                                     std::function<void(const foundation::Value&)> noticeCheck);
    // `addLocalNotificationMessage:`: a local notice at once, titled with the
    // text "AppDelegateNotification_remind_newApp", under "RYNUpdateNotification".
    static void addLocalNotificationMessage(const std::string& body);
    // `+[QZVeskitHandle shareInstance]`: the framework's delegate, registered
    // with the framework under its scheme when first made.
    static void createFrameworkDelegate();
    // `-[QZHandleAPNSPush handleNotificationUserInfo:]`: the sequence check
    // and the command of the push's code.
    static void handleNotificationUserInfo(const foundation::Value& payload);
    // Sign-in on behalf of a calling application (QZLoginMethond), answered
    // by URL in the caller's scheme.
    static void requestOfLoginMethondWithCompanyCode(const std::optional<std::string>& companyCode,
                                                    const std::optional<std::string>& userName,
                                                    const std::optional<std::string>& password,
                                                    const std::optional<std::string>& urlSchemes);
    // An install request of a calling application (QZGetTargetAppDetailMessage),
    // answered by URL in the caller's scheme.
    static void requestOfInstallWithToken(const std::optional<std::string>& token,
                                          const std::optional<std::string>& appId,
                                          const std::optional<std::string>& companyCode,
                                          const std::optional<std::string>& pkgName,
                                          const std::optional<std::string>& versionName,
                                          const std::optional<std::string>& urlSchemes);

    // ---- skin

    // A colour text or font size of the skin (QZHandleSkinTool: the downloaded
    // skin, else the bundle's defaults); nothing when neither has the key.
    static std::optional<std::string> skinColorString(const std::string& key);
    static std::optional<double> skinFontSize(const std::string& key);
};
