/*
 * Handles the application's notifications. Registration picks the user-notification centre from
 * system version 10 on and the legacy remote-notification calls below it, and remote registration
 * follows in both cases. Remote pushes are logged, shown in a HUD, handed to the optional
 * noticeCheck_ callback and then to the APNS push handler. Local reminders are posted through
 * either system, and the device token is stored as a hex push token. A tap on a reminder, or
 * confirming its alert, ends in turnToAppCenter. The one shared instance lives in the
 * shared-instances registry, and its window is held weakly, falling back to the key window.
 */
#include "AppDelegate+Notification.h"

#include <chrono>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "common/QZAppStatus.h"
#include "platform/dispatch/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Color.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "utility/handleAPNSPush/QZHandleAPNSPush.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/string/NSStringChangeString.h"
#include "view/hud/ProgressOverlay+QZ.h"

namespace {

// Wraps the shared_ptr so the registry creates the delegate object together with the Holder;
// weak_from_this in the methods below needs the object to be owned by a shared_ptr.
struct Holder {
    std::shared_ptr<AppDelegateNotification> instance = std::make_shared<AppDelegateNotification>();
};

// True from system version 10 on; this choice decides, in each method that asks, between
// UserNotificationCenter and the legacy RemoteNotifications calls.
bool hasUserNotificationCenter() { return ui::Device::current().systemVersionAtLeast("10"); }

std::string describeInfo(const foundation::Value& info) { return foundation::describe(info); }

// Used as the title of the reminder and alert, and as the body when a legacy local notification is
// given an empty one.
std::string remindText() { return QZLocalizedString("AppDelegateNotification_remind_newApp"); }

}  // namespace

std::shared_ptr<AppDelegateNotification> AppDelegateNotification::shared() {
    return foundation::SharedInstances::get<Holder>().instance;
}

// window_ is weak: once it expires or was never set, the current key window is used, which may
// itself be null.
std::shared_ptr<ui::Window> AppDelegateNotification::applicationWindow() const {
    if (auto window = window_.lock()) return window;
    return ui::Window::keyWindow();
}

// Delegates are handed weak references, so a released instance stops receiving callbacks.
// registerForRemoteNotifications runs after whichever permission path was taken.
void AppDelegateNotification::registerNotification() {
    sys::RemoteNotifications::shared().setDelegate(weak_from_this());
    if (hasUserNotificationCenter()) {
        auto& center = sys::UserNotificationCenter::current();
        center.setDelegate(weak_from_this());
        center.requestAuthorizationWithOptions(
            sys::NotificationOptionBadge | sys::NotificationOptionSound | sys::NotificationOptionAlert,
            [](bool granted, std::shared_ptr<foundation::Error>) {
                QZLOG(granted ? "注册IOS10本地通知成功" : "注册IOS10本地通知失败");
            });
    } else {
        sys::RemoteNotifications::shared().registerUserNotificationSettings(
            {sys::UserNotificationTypeBadge | sys::UserNotificationTypeSound | sys::UserNotificationTypeAlert});
    }
    sys::RemoteNotifications::shared().registerForRemoteNotifications();
}

// Below version 10, the reminder is posted at once through the legacy path with an empty userInfo.
// Above it, the fixed kUpdateNotificationIdentifier is what didReceiveNotificationResponse matches
// to route a tap to the app centre.
void AppDelegateNotification::addLocalNotificationMessage(const std::string& body) {
    if (!hasUserNotificationCenter()) {
        addLocalNotificationAlertBody(body, foundation::Value());
        return;
    }
    auto& center = sys::UserNotificationCenter::current();
    center.setDelegate(weak_from_this());
    sys::NotificationRequest request;
    request.identifier = kUpdateNotificationIdentifier;
    request.content.title = sys::UserNotificationCenter::localizedUserNotificationStringForKey(remindText());
    request.content.body = sys::UserNotificationCenter::localizedUserNotificationStringForKey(body);
    request.content.defaultSound = true;
    center.addNotificationRequest(request, [](std::shared_ptr<foundation::Error>) { QZLOG("成功添加推送"); });
}

// fireDate is the current wall time, and the notice is presented immediately rather than
// scheduled.
void AppDelegateNotification::addLocalNotificationAlertBody(const std::string& body, const foundation::Value& userInfo) {
    sys::LocalNotification notice;
    notice.alertBody = body.empty() ? remindText() : body;
    notice.soundName = sys::kLocalNotificationDefaultSoundName;
    notice.userInfo = userInfo;
    notice.fireDate = dispatch::Clock::current().wallNow();
    sys::RemoteNotifications::shared().presentLocalNotificationNow(notice);
}

// With no root view controller, nothing is shown and a log line is left. Cancel has no handler;
// only the confirm action, which captures a weak reference, leads to turnToAppCenter.
void AppDelegateNotification::showLocalAlertMessage(const std::string& message) {
    auto window = applicationWindow();
    auto root = window ? window->rootViewController() : nullptr;
    if (!root) {
        QZLOG("local notice alert not shown: no window");
        return;
    }
    auto alert = ui::AlertController::create(remindText(), message, ui::AlertControllerStyle::Alert);
    alert->addAction(
        ui::AlertAction::create(QZLocalizedString("alertView_cancel_button_title"), ui::AlertActionStyle::Default));
    auto weak = weak_from_this();
    auto sure = ui::AlertAction::create(QZLocalizedString("alertView_sure_button_title"), ui::AlertActionStyle::Default,
                                        [weak](ui::AlertAction&) {
                                            if (auto self = weak.lock()) self->turnToAppCenter();
                                        });
    // The confirm button's title colour is passed as an associated value under the key
    // titleTextColor.
    sure->setAssociatedValue("titleTextColor", ui::Color::rgb(78, 161, 255, 1));
    alert->addAction(sure);
    root->presentViewController(alert, true);
}

// Acts only when the launch options carry UIApplicationLaunchOptionsLocalNotificationKey and a
// root view controller exists; the notice's userInfo is only logged.
void AppDelegateNotification::localNotificationWithOptions(const foundation::Value& options) {
    const auto& notice = options["UIApplicationLaunchOptionsLocalNotificationKey"];
    if (notice.isNothing()) return;
    QZLOGF("localNo = %s", describeInfo(notice["userInfo"]).c_str());
    auto window = applicationWindow();
    auto root = window ? window->rootViewController() : nullptr;
    if (!root) return;
    auto label = std::make_shared<ui::Label>(ui::Rect{100, 100, 100, 100});
    label->setBackgroundColor(ui::Color::red());
    root->view()->addSubview(label);
}

void AppDelegateNotification::didRegisterUserNotificationSettings(const sys::UserNotificationSettings& settings) {
    (void)settings.types;
}

void AppDelegateNotification::didRegisterForRemoteNotificationsWithDeviceToken(const foundation::Data& deviceToken) {
    // The raw token bytes are stored as a hex string.
    QZLocalPersistenceUtil::sharedInstance().setPushToken(NSStringChangeString::hexStringForData(deviceToken));
}

void AppDelegateNotification::didFailToRegisterForRemoteNotificationsWithError(const foundation::Error& error) {
    QZLOGF("注册失败error--%s", error.description().c_str());
}

// Order: log, HUD, then the optional noticeCheck_ callback, which sees the payload before the push
// handler does.
void AppDelegateNotification::didReceiveRemoteNotification(const foundation::Value& userInfo) {
    QZLOGF("received push notification: %s", describeInfo(userInfo).c_str());
    qzoverlay::displayHudError("推送已收到");
    if (noticeCheck_) noticeCheck_(userInfo);
    QZHandleAPNSPush::sharedInstance()->handleNotificationUserInfo(userInfo);
}

void AppDelegateNotification::didReceiveRemoteNotificationFetch(
    const foundation::Value& userInfo, std::function<void(sys::BackgroundFetchResult)> completion) {
    didReceiveRemoteNotification(userInfo);
    // Always reports NewData, whatever the handler did with the payload.
    if (completion) completion(sys::BackgroundFetchResult::NewData);
}

void AppDelegateNotification::didReceiveLocalNotification(const sys::LocalNotification& notification) {
    QZLOGF("ios8 ， ios9收到本地通知 = %s", describeInfo(notification.userInfo).c_str());
    // Outside the Active state, the tap goes straight to the app centre; while active, an alert
    // asks first.
    if (ui::Application::shared().applicationState() != ui::ApplicationState::Active) {
        turnToAppCenter();
    } else {
        showLocalAlertMessage(notification.alertBody);
    }
}

void AppDelegateNotification::willPresentNotification(const sys::Notification& notification,
                                                      std::function<void(unsigned)> completion) {
    QZLOGF("Userinfo %s", describeInfo(notification.request.content.userInfo).c_str());
    // While in the foreground, only the alert is presented; sound and badge are not requested.
    if (completion) completion(sys::NotificationOptionAlert);
}

void AppDelegateNotification::didReceiveNotificationResponse(const sys::NotificationResponse& response,
                                                             std::function<void()> completion) {
    QZLOGF("Userinfo %s", describeInfo(response.notification.request.content.userInfo).c_str());
    // Only responses to the update reminder route to the app centre; completion is called in every
    // case.
    if (response.notification.request.identifier == kUpdateNotificationIdentifier) turnToAppCenter();
    if (completion) completion();
}

// The flag is always set, but the push_to_main_vc notification is posted only while the app status
// is Home.
void AppDelegateNotification::turnToAppCenter() {
    QZDatabaseOperation::sharedInstance().setHomeTurnToCenter(true);
    if (QZAppStatusStore::current() == QZAppStatus::Home)
        foundation::NotificationCenter::defaultCenter().post("push_to_main_vc");
}
