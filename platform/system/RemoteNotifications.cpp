/*
 * Simulates the system's push side. Registration hands out a device token or a preset error,
 * remote payloads and legacy local notices reach a weakly held delegate, and the granted legacy
 * settings are recorded. One mutex guards all state. Each method copies what it needs under the
 * lock, releases it, then posts the delegate call to the main run loop, where the delegate is
 * locked from a weak pointer and skipped if gone. Test hooks set the token, error and user answer
 * before the calls that read them.
 */
#include "platform/system/RemoteNotifications.h"

#include "platform/dispatch/Clock.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/ui/Application.h"

namespace sys {

namespace {

// A fixed 32-byte token whose byte i is 0xA0 + i, so every call yields the same bytes.
foundation::Data defaultToken() {
    foundation::Data token(32);
    for (std::size_t i = 0; i < token.size(); ++i) token[i] = static_cast<std::uint8_t>(0xA0 + i);
    return token;
}

}  // namespace

void ApplicationPushDelegate::didReceiveRemoteNotificationFetch(const foundation::Value& userInfo,
                                                                std::function<void(BackgroundFetchResult)> completion) {
    // The plain form runs first, then the completion is called at once with NoData. A null
    // completion is skipped.
    didReceiveRemoteNotification(userInfo);
    if (completion) completion(BackgroundFetchResult::NoData);
}

RemoteNotifications& RemoteNotifications::shared() { return foundation::SharedInstances::get<RemoteNotifications>(); }

void RemoteNotifications::setDelegate(std::weak_ptr<ApplicationPushDelegate> delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

std::weak_ptr<ApplicationPushDelegate> RemoteNotifications::delegateWeak() const {
    std::lock_guard lock(mutex_);
    return delegate_;
}

std::shared_ptr<ApplicationPushDelegate> RemoteNotifications::delegate() const {
    std::lock_guard lock(mutex_);
    return delegate_.lock();
}

void RemoteNotifications::registerForRemoteNotifications() {
    std::shared_ptr<foundation::Error> error;
    foundation::Data token;
    {
        std::lock_guard lock(mutex_);
        error = registrationError_;
        // The first registration without a set token stores the default, so later registrations
        // hand out the same bytes.
        if (token_.empty()) token_ = defaultToken();
        token = token_;
        // A failed registration leaves registered_ as it was, so an earlier success still counts.
        if (!error) registered_ = true;
    }
    PLATFORM_LOG(foundation::LogLevel::Debug, error ? "remote notification registration refused" : "remote notification registration");
    // delegateWeak locks mutex_ itself, so it is called only after the block above has released
    // the lock. The weak capture means a pending call cannot keep the delegate alive.
    dispatch::mainloop::post([weak = delegateWeak(), error, token] {
        auto target = weak.lock();
        if (!target) return;
        if (error)
            target->didFailToRegisterForRemoteNotificationsWithError(*error);
        else
            target->didRegisterForRemoteNotificationsWithDeviceToken(token);
    });
}

bool RemoteNotifications::isRegisteredForRemoteNotifications() const {
    std::lock_guard lock(mutex_);
    return registered_;
}

void RemoteNotifications::registerUserNotificationSettings(const UserNotificationSettings& settings) {
    UserNotificationSettings granted;
    {
        std::lock_guard lock(mutex_);
        // Refusal grants nothing whatever was asked: asking Badge | Alert with userAllows_ false
        // records and reports UserNotificationTypeNone.
        granted.types = userAllows_ ? settings.types : UserNotificationTypeNone;
        settings_ = granted;
    }
    dispatch::mainloop::post([weak = delegateWeak(), granted] {
        if (auto target = weak.lock()) target->didRegisterUserNotificationSettings(granted);
    });
}

std::optional<UserNotificationSettings> RemoteNotifications::currentUserNotificationSettings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

void RemoteNotifications::presentLocalNotificationNow(const LocalNotification& notification) {
    LocalNotification fired = notification;
    // The fire date is always now, whatever the caller set.
    fired.fireDate = dispatch::Clock::current().wallNow();
    {
        std::lock_guard lock(mutex_);
        presented_.push_back(fired);
    }
    dispatch::mainloop::post([weak = delegateWeak(), fired] {
        // The state is read when the posted block runs, not at presentation. The notice stays
        // recorded either way.
        if (ui::Application::shared().applicationState() != ui::ApplicationState::Active) return;
        if (auto target = weak.lock()) target->didReceiveLocalNotification(fired);
    });
}

std::vector<LocalNotification> RemoteNotifications::presentedLocalNotifications() const {
    std::lock_guard lock(mutex_);
    return presented_;
}

void RemoteNotifications::setDeviceToken(foundation::Data token) {
    std::lock_guard lock(mutex_);
    token_ = std::move(token);
}

foundation::Data RemoteNotifications::deviceToken() const {
    std::lock_guard lock(mutex_);
    // Hands out the default without storing it, unlike registerForRemoteNotifications.
    return token_.empty() ? defaultToken() : token_;
}

void RemoteNotifications::setRegistrationError(std::shared_ptr<foundation::Error> error) {
    std::lock_guard lock(mutex_);
    registrationError_ = std::move(error);
}

void RemoteNotifications::setUserAllowsNotifications(bool allows) {
    std::lock_guard lock(mutex_);
    userAllows_ = allows;
}

void RemoteNotifications::deliverRemoteNotification(const foundation::Value& payload,
                                                    std::function<void(BackgroundFetchResult)> fetchResult) {
    dispatch::mainloop::post([weak = delegateWeak(), payload, fetchResult = std::move(fetchResult)] {
        auto target = weak.lock();
        if (!target) return;
        // The delegate always gets a callable completion, which forwards to fetchResult only when
        // one was given.
        target->didReceiveRemoteNotificationFetch(payload, [fetchResult](BackgroundFetchResult result) {
            if (fetchResult) fetchResult(result);
        });
    });
}

bool RemoteNotifications::openLocalNotification(std::size_t index) {
    LocalNotification notice;
    {
        std::lock_guard lock(mutex_);
        // An index past the recorded notices returns false and posts nothing.
        if (index >= presented_.size()) return false;
        notice = presented_[index];
    }
    // The application's state stays as it is: a test that opens the notice
    // from outside puts the application in the background first.
    dispatch::mainloop::post([weak = delegateWeak(), notice] {
        // Unlike presentLocalNotificationNow, no application-state check is made here.
        if (auto target = weak.lock()) target->didReceiveLocalNotification(notice);
    });
    return true;
}

}  // namespace sys
