#pragma once

// The push side of the application object: registration for remote (APNS)
// pushes with a device token, delivery of remote payloads and of legacy local
// notifications into the application delegate, and the legacy
// user-notification settings. One shared instance (SharedInstances).
//
// Everything the system would do on its own is driven here by tests: which
// token registration hands out (or that it fails), which payloads arrive,
// which notice the user opens.
//
// Threads: every member is safe from any thread. Delegate callbacks always
// run on the main run loop, posted, never from inside the call that caused
// them, and never under a lock of this class.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace sys {

// Kinds of user notification (badge, sound, alert), combined as bits.
enum UserNotificationType : unsigned {
    UserNotificationTypeNone = 0,
    UserNotificationTypeBadge = 1u << 0,
    UserNotificationTypeSound = 1u << 1,
    UserNotificationTypeAlert = 1u << 2,
};

struct UserNotificationSettings {
    unsigned types = UserNotificationTypeNone;
};

// The sound name that asks for the system's default sound.
inline constexpr const char* kLocalNotificationDefaultSoundName = "UILocalNotificationDefaultSoundName";

// A legacy local notification.
struct LocalNotification {
    std::string alertBody;
    std::string soundName;         // empty: silent
    foundation::Value userInfo;    // a dictionary, or nothing
    std::chrono::system_clock::time_point fireDate{};
};

enum class BackgroundFetchResult { NewData, NoData, Failed };

// The application delegate's push entries. Defaults do nothing.
class ApplicationPushDelegate {
public:
    virtual ~ApplicationPushDelegate() = default;
    virtual void didRegisterUserNotificationSettings(const UserNotificationSettings& settings) {}
    virtual void didRegisterForRemoteNotificationsWithDeviceToken(const foundation::Data& deviceToken) {}
    virtual void didFailToRegisterForRemoteNotificationsWithError(const foundation::Error& error) {}
    // A remote payload arrived (plain form).
    virtual void didReceiveRemoteNotification(const foundation::Value& userInfo) {}
    // A remote payload arrived (background-fetch form). This is the entry
    // the platform calls; the default hands the payload to the plain form and
    // completes with NoData. `completion` may be called once, from any thread.
    virtual void didReceiveRemoteNotificationFetch(const foundation::Value& userInfo,
                                                   std::function<void(BackgroundFetchResult)> completion);
    // A legacy local notification fired while the application was active, or
    // the user opened one from outside.
    virtual void didReceiveLocalNotification(const LocalNotification& notification) {}
};

class RemoteNotifications {
public:
    static RemoteNotifications& shared();

    // The application delegate, held weakly.
    void setDelegate(std::weak_ptr<ApplicationPushDelegate> delegate);
    std::shared_ptr<ApplicationPushDelegate> delegate() const;

    // ---- what the application asks for
    // Asks for remote pushes. On the main loop the delegate hears the device
    // token, or the registration error when one is set (setRegistrationError).
    void registerForRemoteNotifications();
    bool isRegisteredForRemoteNotifications() const;
    // Records the settings; the delegate hears the granted part (the asked
    // types when the user allows notifications, none otherwise).
    void registerUserNotificationSettings(const UserNotificationSettings& settings);
    std::optional<UserNotificationSettings> currentUserNotificationSettings() const;
    // Presents a legacy local notification at once: it is recorded and, when
    // the application is active, the delegate hears it on the main loop.
    void presentLocalNotificationNow(const LocalNotification& notification);
    std::vector<LocalNotification> presentedLocalNotifications() const;

    // ---- what the system does (tests)
    // The token registration hands out; default: 32 fixed bytes per process.
    void setDeviceToken(foundation::Data token);
    foundation::Data deviceToken() const;
    // Makes the next registrations fail with this error (nullptr: succeed again).
    void setRegistrationError(std::shared_ptr<foundation::Error> error);
    // Whether the user allows notifications (legacy settings); default yes.
    void setUserAllowsNotifications(bool allows);
    // Delivers a remote payload to the delegate on the main loop; the fetch
    // result the delegate reports goes to `fetchResult` (when given).
    void deliverRemoteNotification(const foundation::Value& payload,
                                   std::function<void(BackgroundFetchResult)> fetchResult = {});
    // The user opens the legacy notice at `index` of presentedLocalNotifications()
    // from outside; false when there is none.
    [[nodiscard]] bool openLocalNotification(std::size_t index);

private:
    std::weak_ptr<ApplicationPushDelegate> delegateWeak() const;

    mutable std::mutex mutex_;
    std::weak_ptr<ApplicationPushDelegate> delegate_;              // guarded by mutex_
    bool registered_ = false;                                      // guarded by mutex_
    foundation::Data token_;                                       // guarded by mutex_
    std::shared_ptr<foundation::Error> registrationError_;         // guarded by mutex_
    bool userAllows_ = true;                                       // guarded by mutex_
    std::optional<UserNotificationSettings> settings_;             // guarded by mutex_
    std::vector<LocalNotification> presented_;                     // guarded by mutex_
};

}  // namespace sys
