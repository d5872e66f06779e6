/*
 * Acts on the session-ending result codes that the registry hands to each
 * QZErrorInvalidTokenHandler. handle() removes the unlock window, hides the busy indicators and
 * closes any open alert, and notes whether an application called the portal. act() then picks by
 * code: end the session with a relogin or login alert, show a brief message, or erase the device
 * when the order is newer. The key window at handling time is kept for alerts presented later.
 * Afterwards the calling application is told the code, and a code that led to no action still runs
 * the failure continuation.
 */
#include "utility/ErrorHandler/QZErrorInvalidTokenHandler.h"

#include <chrono>

#include "common/QZAppStatus.h"
#include "common/QZResultCode.h"
#include "common/QZUnlockWindowProtocol.h"
#include "common/QZUserNotice.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "utility/ErrorHandler/QZErrorHandler.h"
#include "utility/LoginMethond/QZLoginMethond.h"
#include "utility/appGroup/QZAppGroupUtil.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/logOut/QZEraseTimeStamp.h"
#include "utility/logOut/QZLogout.h"
#include "utility/logOut/QZSessionServices.h"

namespace {

// The alert text of a key for a code: "<localised text>(<code>)".
std::string messageFor(const std::string& key, std::int64_t code) {
    // If the key's localised text is T and the code is 41, the result is "T(41)".
    return QZLocalizedString(key) + "(" + std::to_string(code) + ")";
}

// The single button title of every alert built here.
std::string okTitle() { return QZLocalizedString("alertView_sure_button_title"); }

void post(const char* name) { foundation::NotificationCenter::defaultCenter().post(name); }

}  // namespace

void QZErrorInvalidTokenHandler::handle(const std::shared_ptr<QZErrorHandler>& error,
                                        const std::optional<std::string>& timeStamp) {
    if (!error) return;
    // Holds a strong reference to this handler until handle() returns.
    auto keep = shared_from_this();
    const std::int64_t code = error->code();

    // The unlock window goes; the window then key shows the alerts.
    if (auto unlock = QZUnlockWindowProtocol::from(ui::Window::keyWindow())) unlock->removeWindow();
    auto window = ui::Window::keyWindow();
    // Kept so that alerts presented later, from the main loop, appear over this same window.
    alertWindow_ = window;

    // The code to the log, the key window's HUDs hidden, and any policy
    // update in progress told that it did not complete.
    QZLOGF("errorHandler_code------%ld", static_cast<long>(code));
    if (window && window->rootViewController())
        QZSessionServices::hideAllHUDsForView(window->rootViewController()->view(), true);
    // Tells any policy update in progress that it ended with status "NO".
    foundation::NotificationCenter::defaultCenter().post(
        "updatePolicyCompleted", foundation::Value::dict({{"updateStatus", foundation::Value("NO")}}));

    // An alert of the database-operation object is closed first; then the
    // delayed alerts wait for it to be gone.
    bool dismissed = false;
    // Set when either alert was closed; act() then shows its login alerts one second later instead
    // of on the next main loop turn.
    if (auto alertController = QZSessionServices::openAlertController()) {
        QZUserNotice::shared().close({alertController, nullptr, true});
        dismissed = true;
    }
    if (auto alertView = QZSessionServices::openAlertView()) {
        QZUserNotice::shared().close({nullptr, alertView, true});
        dismissed = true;
    }

    // Whether an application called the portal is read before acting: an
    // erase wipes the settings, the mark with them, and the caller would
    // never hear the code.
    const bool calledByApplication = !foundation::UserDefaults::standardUserDefaults()
                                          .objectForKey(QZSettingsKey::FrameworkCallupProtal)
                                          .isNothing();

    // What the code asks for.
    const bool acted = act(code, timeStamp, dismissed);

    // The calling application hears the code.
    if (code != QZResultCode::NotToldToCaller && calledByApplication) QZLoginMethond::sharedInstance().backToTheUserAppWithCode(code);

    // A reply left without any action still ends its request.
    if (!acted) {
        // The failure block may be empty; the request then simply gets no answer.
        if (auto failure = failureBlock()) failure(error);
    }
}

bool QZErrorInvalidTokenHandler::act(std::int64_t code, const std::optional<std::string>& timeStamp,
                                     bool delayAlerts) {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // Each case either ends the session with a login alert, shows a brief message and keeps the
    // session, or erases the device.
    switch (code) {
        // Four sign-in codes share one message; the alert's button runs relogin().
        case QZResultCode::SignInInvalid20:
        case QZResultCode::SignInInvalid30:
        case QZResultCode::SignInInvalid33:
        case QZResultCode::SignInInvalid40:
            endSession();
            showReloginAlertView("QZErrorInvalidTokenHandler_status_error_relogin", code);
            return true;
        // Ends the session like the group above, with its own message and a log line.
        case QZResultCode::LongTimeNoUse:
            endSession();
            QZLOG("tokenInvalid-----41");
            showReloginAlertView("QZErrorInvalidTokenHandler_long_time_no_use", code);
            return true;
        // After the session ends, the current user name and id are stored as the last user logged
        // in.
        case QZResultCode::AccountForbidden:
        case QZResultCode::AccountForbidden100010:
        case QZResultCode::AccountForbidden100011:
            endSession();
            rememberUser();
            // AfterDismissal when handle() closed an alert, so the new alert waits for the old one
            // to be gone; otherwise Queued to the next main loop turn.
            presentAlert("QZErrorInvalidTokenHandler_accunt_forbidden", code, delayAlerts ? AlertTiming::AfterDismissal : AlertTiming::Queued);
            return true;
        // A locked account keeps its session and stored password; only the busy indicator is
        // hidden, and the alert is shown at once.
        case QZResultCode::AccountLocked:
            QZUserNotice::shared().hideBusy(true);
            presentAlert("QZLoginViewController_count_locked", code, AlertTiming::Now);
            return true;
        case QZResultCode::ServerConnectError:
            endSession();
            rememberUser();
            presentAlert("QZRequest_server_connect_error", code, delayAlerts ? AlertTiming::AfterDismissal : AlertTiming::Queued);
            return true;
        // The erase data step runs before rememberUser(), so the last-user values are read after
        // it.
        case QZResultCode::DeviceWiped:
            endSession();
            QZLocalPersistenceUtil::handleEraseData();
            rememberUser();
            presentAlert("QZLoginViewController_device_state_error", code, delayAlerts ? AlertTiming::AfterDismissal : AlertTiming::Queued);
            return true;
        // The stored password and the portal-launched flag are cleared even when the erase itself
        // is skipped.
        case QZResultCode::EraseOrdered: {
            QZLOG("eraseDeviceExcuted----------------");
            QZAppGroupUtil::setAppLaunchedForPotralWithLowerRYN(false);
            store.setClientPassword(std::nullopt);
            const bool erased = eraseIfNewer(timeStamp);
            QZUserNotice::shared().hideBusy(true);
            // Answers false when the order is not newer, so handle() still runs the failure block.
            return erased;
        }
        // These two codes only show a brief message; the session and stored credentials stay as
        // they are.
        case QZResultCode::TooManyLogins:
            showOverlayError("QZErrorInvalidTokenHandler_login_too_much", code);
            return true;
        case QZResultCode::ServerError:
            showOverlayError("QZRequest_server_connect_error", code);
            return true;
        // Codes that are registered but not listed here return false, so their request just fails.
        default:
            return false;
    }
}

bool QZErrorInvalidTokenHandler::eraseIfNewer(const std::optional<std::string>& timeStamp) {
    // An order no newer than the last one carried out erases nothing.
    if (!QZEraseTimeStamp::orderIsNew(timeStamp)) return false;
    QZLogout::sharedInstance()->eraseDevice(timeStamp, QZEraseOptions::resultCodeHandler());
    return true;
}

// Hides the busy indicator, sets the application status to Login and clears the stored password
// and the portal-launched flag; the user name and id stay.
void QZErrorInvalidTokenHandler::endSession() {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    QZUserNotice::shared().hideBusy(true);
    QZAppStatusStore::set(QZAppStatus::Login);
    QZAppGroupUtil::setAppLaunchedForPotralWithLowerRYN(false);
    store.setClientPassword(std::nullopt);
}

void QZErrorInvalidTokenHandler::rememberUser() {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    store.setUserNameLogInLastTime(store.clientUserName());
    store.setUserIdLogInLastTime(store.clientUserId());
}

// An alert with an empty title and a single button, shown over the key window and tagged
// kReloginAlertTag. The button holds only a weak reference, so it calls relogin() only if this
// handler still exists.
void QZErrorInvalidTokenHandler::showReloginAlertView(const std::string& messageKey, std::int64_t code) {
    std::weak_ptr<QZErrorInvalidTokenHandler> weak = shared_from_this();
    QZQuestion question("", messageFor(messageKey, code), {{okTitle(), QZAnswer::Style::Cancel, [weak] {
                                                               if (auto self = weak.lock()) self->relogin();
                                                           }}},
                        QZQuestion::Over::KeyWindow);
    question.tag = kReloginAlertTag;
    QZUserNotice::shared().ask(std::move(question));
}

// Runs when the relogin alert's button is tapped: the stored data is erased, the password cleared
// and the last user recorded before "tokenInvalid" is posted.
void QZErrorInvalidTokenHandler::relogin() {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    QZLocalPersistenceUtil::handleEraseData();
    store.setClientPassword(std::nullopt);
    rememberUser();
    post("tokenInvalid");
    QZUserNotice::shared().hideBusy(true);
}

void QZErrorInvalidTokenHandler::presentAlert(const std::string& messageKey, std::int64_t code, AlertTiming timing) {
    // Weak, so a delayed alert does not keep the window alive; if the window or its root screen is
    // gone when the alert runs, it is only logged.
    std::weak_ptr<ui::Window> window = alertWindow_;
    // The message and button title are computed when the alert is scheduled and captured by value,
    // so the delay does not change them.
    auto present = [window, message = messageFor(messageKey, code), ok = okTitle()] {
        auto presenter = window.lock();
        auto root = presenter ? presenter->rootViewController() : nullptr;
        if (!root) {
            QZLOG("errorHandler: no screen to present the alert on");
            return;
        }
        // The alert is presented over the root screen, and its button posts
        // "notigicationPushToLogin".
        QZUserNotice::shared().ask({std::nullopt, message,
                                    {{ok, QZAnswer::Style::Cancel, [] { post("notigicationPushToLogin"); }}},
                                    QZQuestion::Over::Screen, root.get()});
    };
    // Now presents during this call, Queued on the next main loop turn, and AfterDismissal one
    // second later.
    switch (timing) {
        case AlertTiming::Now:
            present();
            break;
        case AlertTiming::Queued:
            dispatch::mainloop::post(present);
            break;
        case AlertTiming::AfterDismissal:
            dispatch::mainloop::after(std::chrono::seconds(1), present);
            break;
    }
}

void QZErrorInvalidTokenHandler::showOverlayError(const std::string& messageKey, std::int64_t code) {
    // The message is shown without buttons, and then the busy indicator is hidden.
    QZUserNotice::shared().showBriefMessage(messageFor(messageKey, code));
    QZUserNotice::shared().hideBusy(true);
}
