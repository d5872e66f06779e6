#pragma once

// The application delegate's notification section: asks for the right to show
// notices and registers for remote pushes, keeps the APNS device token, hands
// remote payloads to the notice check and the push handler, posts the local
// notices about new and updated applications ("RYNUpdateNotification"), and
// when the user opens such a notice makes the home screen open the app center
// (and shows it when the main screen is the current one).
//
// One shared object (shared()); registerNotification() makes it the delegate
// of the user-notification centre and of the remote-notification entries.
//
// Main thread: every entry is a platform callback or called by the
// application delegate. The authorisation answer and the add-request
// completion arrive on a platform queue and only log.

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/system/RemoteNotifications.h"
#include "platform/system/UserNotificationCenter.h"

namespace ui {
class Window;
}

class AppDelegateNotification : public sys::ApplicationPushDelegate,
                                public sys::UserNotificationCenterDelegate,
                                public std::enable_shared_from_this<AppDelegateNotification> {
public:
    static constexpr const char* kUpdateNotificationIdentifier = "RYNUpdateNotification";

    static std::shared_ptr<AppDelegateNotification> shared();

    // The application's window: its root screen presents the in-application
    // alert. Without one the key window's is used.
    void setWindow(std::weak_ptr<ui::Window> window) { window_ = std::move(window); }
    // The application delegate's notice check of push payloads
    // (addlocalNotificationForNewVersionwithDictionary); runs before the push
    // handler. Without one only the push handler reads the payload.
    void setNoticeCheck(std::function<void(const foundation::Value& payload)> check) {
        noticeCheck_ = std::move(check);
    }

    // Called once at launch: from system version 10 on, the user-notification
    // centre (alert, badge, sound); below, the legacy settings; then remote pushes.
    void registerNotification();
    // A notice delivered at once, titled with the localised
    // "AppDelegateNotification_remind_newApp"; below version 10 the legacy form.
    void addLocalNotificationMessage(const std::string& body);
    // The legacy notice: the body (the remind text when empty), default sound,
    // the user information, firing now.
    void addLocalNotificationAlertBody(const std::string& body, const foundation::Value& userInfo);
    // The alert for a legacy notice that arrives while the application is in
    // front: cancel, and a confirm button that opens the app center.
    void showLocalAlertMessage(const std::string& message);
    // Launch options holding a local notification: logged, and a red 100 x 100
    // label at (100, 100) added to the root screen's view.
    void localNotificationWithOptions(const foundation::Value& options);

    // ---- platform callbacks
    void didRegisterUserNotificationSettings(const sys::UserNotificationSettings& settings) override;
    void didRegisterForRemoteNotificationsWithDeviceToken(const foundation::Data& deviceToken) override;
    void didFailToRegisterForRemoteNotificationsWithError(const foundation::Error& error) override;
    void didReceiveRemoteNotification(const foundation::Value& userInfo) override;
    // Completes with NewData once the payload was handed on.
    void didReceiveRemoteNotificationFetch(const foundation::Value& userInfo,
                                           std::function<void(sys::BackgroundFetchResult)> completion) override;
    void didReceiveLocalNotification(const sys::LocalNotification& notification) override;
    // Shows the alert only (no sound, no badge).
    void willPresentNotification(const sys::Notification& notification, std::function<void(unsigned)> completion) override;
    void didReceiveNotificationResponse(const sys::NotificationResponse& response,
                                        std::function<void()> completion) override;

private:
    // Sets the open-app-center flag and, on the main screen (status 4), posts "push_to_main_vc".
    void turnToAppCenter();
    std::shared_ptr<ui::Window> applicationWindow() const;

    std::weak_ptr<ui::Window> window_;
    std::function<void(const foundation::Value&)> noticeCheck_;
};
