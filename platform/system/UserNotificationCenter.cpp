/*
 * Simulates the notification centre. A single authorisation decision comes from a test-set answer.
 * Delivered notices are kept through shared_ptr, so a delegate's presentation answer is written
 * back into the delivered entry. Localised strings are looked up in the main bundle, and delivered
 * notices can be opened. One mutex guards all fields; methods copy under it, release it, then post
 * delegate calls to the main run loop and completions to the global queue. Authorisation must be
 * granted before addNotificationRequest delivers anything.
 */
#include "platform/system/UserNotificationCenter.h"

#include <algorithm>
#include <filesystem>

#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/StringsTable.h"
#include "platform/ui/Application.h"

namespace sys {

UserNotificationCenter& UserNotificationCenter::current() {
    return foundation::SharedInstances::get<UserNotificationCenter>();
}

void UserNotificationCenter::setDelegate(std::weak_ptr<UserNotificationCenterDelegate> delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

std::shared_ptr<UserNotificationCenterDelegate> UserNotificationCenter::delegate() const {
    std::lock_guard lock(mutex_);
    return delegate_.lock();
}

void UserNotificationCenter::requestAuthorizationWithOptions(
    unsigned options, std::function<void(bool, std::shared_ptr<foundation::Error>)> completion) {
    bool granted = false;
    {
        std::lock_guard lock(mutex_);
        // Only the first request decides. Later requests and later changes to answer_ leave
        // status_ and options_ as they are.
        if (status_ == AuthorizationStatus::NotDetermined) {
            status_ = answer_ ? AuthorizationStatus::Authorized : AuthorizationStatus::Denied;
            options_ = answer_ ? options : NotificationOptionNone;
        }
        granted = status_ == AuthorizationStatus::Authorized;
    }
    // The completion never hears an error, granted or not.
    if (completion) dispatch::Queue::global().async([completion, granted] { completion(granted, nullptr); });
}

AuthorizationStatus UserNotificationCenter::authorizationStatus() const {
    std::lock_guard lock(mutex_);
    return status_;
}

unsigned UserNotificationCenter::authorizedOptions() const {
    std::lock_guard lock(mutex_);
    return options_;
}

void UserNotificationCenter::addNotificationRequest(const NotificationRequest& request,
                                                    std::function<void(std::shared_ptr<foundation::Error>)> completion) {
    std::shared_ptr<Notification> notice;
    std::weak_ptr<UserNotificationCenterDelegate> weakDelegate;
    {
        std::lock_guard lock(mutex_);
        if (status_ == AuthorizationStatus::Authorized) {
            notice = std::make_shared<Notification>();
            notice->request = request;
            notice->date = dispatch::Clock::current().wallNow();
            // A notice with the same identifier is dropped first, so the new one appears once, at
            // the end of the list.
            std::erase_if(delivered_, [&](const auto& n) { return n->request.identifier == request.identifier; });
            delivered_.push_back(notice);
        }
        weakDelegate = delegate_;
    }
    if (!notice) PLATFORM_LOG(foundation::LogLevel::Debug, "notification not shown: not authorised");
    if (notice) {
        // Held weakly so a late presentation answer neither keeps the centre alive nor writes into
        // a destroyed one.
        std::weak_ptr<UserNotificationCenter> center = foundation::SharedInstances::getShared<UserNotificationCenter>();
        dispatch::mainloop::post([center, notice, weakDelegate] {
            // The state is read when the block runs. A notice delivered while not active keeps no
            // presentationOptions.
            if (ui::Application::shared().applicationState() != ui::ApplicationState::Active) return;
            auto target = weakDelegate.lock();
            if (!target) return;
            // The delegate sees a copy, while the completion writes into the shared entry. If that
            // entry was replaced or removed meanwhile, the write reaches no list.
            auto copy = *notice;
            target->willPresentNotification(copy, [center, notice](unsigned options) {
                auto self = center.lock();
                if (!self) return;
                // The answer may come on whatever thread the delegate calls it from, so it takes
                // the lock deliveredNotifications reads under.
                std::lock_guard lock(self->mutex_);
                notice->presentationOptions = options;
            });
        });
    }
    // Reports no error even when the notice was not delivered.
    if (completion) dispatch::Queue::global().async([completion] { completion(nullptr); });
}

std::vector<Notification> UserNotificationCenter::deliveredNotifications() const {
    std::lock_guard lock(mutex_);
    std::vector<Notification> out;
    for (const auto& n : delivered_) out.push_back(*n);
    return out;
}

void UserNotificationCenter::removeAllDeliveredNotifications() {
    std::lock_guard lock(mutex_);
    delivered_.clear();
}

std::string UserNotificationCenter::localizedUserNotificationStringForKey(const std::string& key,
                                                                          const std::vector<std::string>& arguments) {
    std::string text = key;
    const auto bundle = foundation::bundle::mainBundlePath();
    for (auto tag : foundation::locale::preferredLanguages()) {
        bool found = false;
        while (!tag.empty()) {
            const auto folder = bundle / (tag + ".lproj");
            // The first existing folder ends this tag's search whether or not it has the key. A
            // miss then moves on to the next preferred language.
            if (std::filesystem::is_directory(folder)) {
                if (auto value = foundation::strings::lookup(folder, "Localizable", key)) {
                    text = *value;
                    found = true;
                }
                break;
            }
            // Drops the last dash part: "pt-BR" falls back to "pt", then to empty, which ends the
            // loop.
            const auto dash = tag.rfind('-');
            tag = dash == std::string::npos ? std::string() : tag.substr(0, dash);
        }
        if (found) break;
    }
    std::string out;
    std::size_t next = 0;
    // Each "%@" takes the next argument and becomes empty once they run out. A lone "%" stays, and
    // extra arguments are ignored. "%@ sent %@" with {"A"} gives "A sent ".
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '@') {
            if (next < arguments.size()) out += arguments[next++];
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

void UserNotificationCenter::setAuthorizationAnswer(bool grant) {
    std::lock_guard lock(mutex_);
    // Takes effect only while no authorisation request has been decided.
    answer_ = grant;
}

bool UserNotificationCenter::openNotification(const std::string& identifier, const std::string& actionIdentifier) {
    NotificationResponse response;
    std::weak_ptr<UserNotificationCenterDelegate> weakDelegate;
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(delivered_.begin(), delivered_.end(),
                               [&](const auto& n) { return n->request.identifier == identifier; });
        // Only delivered notices can be opened, so removed or undelivered ones return false.
        if (it == delivered_.end()) return false;
        response.notification = **it;
        response.actionIdentifier = actionIdentifier;
        weakDelegate = delegate_;
    }
    dispatch::mainloop::post([weakDelegate, response] {
        // The delegate gets an empty completion, so calling it does nothing.
        if (auto target = weakDelegate.lock()) target->didReceiveNotificationResponse(response, [] {});
    });
    return true;
}

}  // namespace sys
