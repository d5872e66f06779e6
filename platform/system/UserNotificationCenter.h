#pragma once

// The user-notification centre: authorisation to show notices, immediate
// local notices (identifier, title, body, sound, user information), their
// presentation while the application is in front, and the callback when the
// user opens one. One shared centre (current()).
//
// What the user does is driven by tests: the answer to the authorisation
// question (setAuthorizationAnswer) and the opening of a delivered notice
// (openNotification).
//
// Threads: members are safe from any thread. The authorisation answer and
// the add-request completion run on a global queue; the delegate's callbacks
// run on the main run loop. Nothing is called under a lock of this class.

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace sys {

// Authorisation options and presentation options (badge, sound, alert), as bits.
enum NotificationOption : unsigned {
    NotificationOptionNone = 0,
    NotificationOptionBadge = 1u << 0,
    NotificationOptionSound = 1u << 1,
    NotificationOptionAlert = 1u << 2,
};

enum class AuthorizationStatus { NotDetermined, Denied, Authorized };

inline constexpr const char* kNotificationDefaultActionIdentifier = "com.apple.UNNotificationDefaultActionIdentifier";
inline constexpr const char* kNotificationDismissActionIdentifier = "com.apple.UNNotificationDismissActionIdentifier";

struct NotificationContent {
    std::string title;
    std::string body;
    bool defaultSound = false;  // the system's default sound
    foundation::Value userInfo;  // a dictionary, or nothing
};

// A notice to deliver at once (no trigger).
struct NotificationRequest {
    std::string identifier;
    NotificationContent content;
};

struct Notification {
    NotificationRequest request;
    std::chrono::system_clock::time_point date{};
    // How it was shown while the application was in front (the delegate's
    // answer); nothing when it arrived in the background.
    std::optional<unsigned> presentationOptions;
};

struct NotificationResponse {
    Notification notification;
    std::string actionIdentifier = kNotificationDefaultActionIdentifier;
};

class UserNotificationCenterDelegate {
public:
    virtual ~UserNotificationCenterDelegate() = default;
    // A notice arrives while the application is in front; answer how to show
    // it. The default shows nothing.
    virtual void willPresentNotification(const Notification& notification, std::function<void(unsigned)> completion) {
        completion(NotificationOptionNone);
    }
    // The user opened (or dismissed) a notice.
    virtual void didReceiveNotificationResponse(const NotificationResponse& response, std::function<void()> completion) {
        completion();
    }
};

class UserNotificationCenter {
public:
    static UserNotificationCenter& current();

    void setDelegate(std::weak_ptr<UserNotificationCenterDelegate> delegate);
    std::shared_ptr<UserNotificationCenterDelegate> delegate() const;

    // Asks the user once; later calls get the first answer. The completion
    // hears whether notices may be shown (and no error).
    void requestAuthorizationWithOptions(unsigned options,
                                         std::function<void(bool granted, std::shared_ptr<foundation::Error>)> completion);
    AuthorizationStatus authorizationStatus() const;
    unsigned authorizedOptions() const;

    // Delivers the notice at once; a delivered notice with the same
    // identifier is replaced. Without authorisation it is not delivered (the
    // completion still reports no error, as the system does). When it is
    // delivered while the application is active, the delegate is asked how to
    // present it. The request's text fields are kept as given.
    void addNotificationRequest(const NotificationRequest& request,
                                std::function<void(std::shared_ptr<foundation::Error>)> completion = {});
    std::vector<Notification> deliveredNotifications() const;
    void removeAllDeliveredNotifications();

    // The localised text of `key` in the main bundle's "Localizable" table of
    // the first preferred language that has it, with "%@" filled from
    // `arguments` in order; the key itself when no table has it.
    static std::string localizedUserNotificationStringForKey(const std::string& key,
                                                             const std::vector<std::string>& arguments = {});

    // ---- the user (tests)
    void setAuthorizationAnswer(bool grant);
    // The user opens the delivered notice with that identifier; the delegate
    // hears it on the main loop. False when no such notice was delivered.
    [[nodiscard]] bool openNotification(const std::string& identifier,
                                        const std::string& actionIdentifier = kNotificationDefaultActionIdentifier);

private:
    mutable std::mutex mutex_;
    std::weak_ptr<UserNotificationCenterDelegate> delegate_;  // guarded by mutex_
    AuthorizationStatus status_ = AuthorizationStatus::NotDetermined;  // guarded by mutex_
    unsigned options_ = NotificationOptionNone;                        // guarded by mutex_
    bool answer_ = true;                                               // guarded by mutex_
    std::vector<std::shared_ptr<Notification>> delivered_;             // guarded by mutex_
};

}  // namespace sys
