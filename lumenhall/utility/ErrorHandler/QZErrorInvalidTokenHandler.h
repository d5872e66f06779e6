#pragma once

// The handler of the registered result codes. Every registered code has its
// own instance; an instance keeps the callbacks of the latest reply it took.
//
// handle() closes the unlock window when it is up, hides the progress
// overlays, posts "updatePolicyCompleted" with {"updateStatus": "NO"},
// dismisses an open alert of the database-operation object, acts by code
// (below), and, for every code but 71, answers a calling application when the
// portal was opened by one ("__FrameworkCallupProtal" present).
//
//   20, 30, 33, 40, 41  session ended at once (status 1, password cleared);
//                       alert view (tag 1001); its OK clears the session and
//                       posts "tokenInvalid"
//   32, 35, 90          session ended, user remembered (90 also clears the
//                       session); alert controller (1 second later when an
//                       alert was dismissed); OK posts "notigicationPushToLogin"
//   34                  alert controller at once; OK posts "notigicationPushToLogin"
//   93                  erase order: the device is erased (QZLogout) when no
//                       erase time stamp is stored or the stored one is smaller
//                       than the order's (a missing stamp counts as 0)
//   other registered    nothing further
//
// A reply that the handler does not act on (the codes without an action, an
// erase order already carried out) still ends its request: the request's
// failure callback runs with the result-code object.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "utility/ErrorHandler/QZErrorHandlerDelegate.h"
#include "utility/network/QZRequest.h"

namespace ui {
class Window;
}

class QZErrorInvalidTokenHandler : public QZErrorHandlerDelegate,
                                   public QZRequestDelegate,
                                   public std::enable_shared_from_this<QZErrorInvalidTokenHandler> {
public:
    // The tag of the alert view whose OK ends the session.
    static constexpr long kReloginAlertTag = 1001;

    void handle(const std::shared_ptr<QZErrorHandler>& error, const std::optional<std::string>& timeStamp) override;

    // The erase test of code 93 (QZEraseTimeStamp::orderIsNew): erases, with
    // QZLogout's sequence and this handler's preset
    // (QZEraseOptions::resultCodeHandler), when no erase time stamp is stored
    // or the stored one is smaller than `timeStamp` (none counts as 0). Only
    // a usable stamp is stored afterwards. Answers whether it erased.
    bool eraseIfNewer(const std::optional<std::string>& timeStamp);

private:
    // Acts by code; answers whether the code has an action.
    bool act(std::int64_t code, const std::optional<std::string>& timeStamp, bool delayAlerts);
    void endSession();
    static void rememberUser();
    void showReloginAlertView(const std::string& messageKey, std::int64_t code);
    // The relogin alert's OK: clears the session, remembers the user, posts
    // "tokenInvalid" and hides the progress overlay.
    void relogin();
    // Alert controllers appear at once, queued on the main loop, or 1 second
    // later (after an alert of the database-operation object was dismissed).
    enum class AlertTiming { Now, Queued, AfterDismissal };
    void presentAlert(const std::string& messageKey, std::int64_t code, AlertTiming timing);
    void showOverlayError(const std::string& messageKey, std::int64_t code);

    std::weak_ptr<ui::Window> alertWindow_;  // the window that was key when the latest reply was handled
};
