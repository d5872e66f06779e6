#pragma once

// The push handler: reads the command of an APNS or VoIP push payload after
// the application delegate's notice check, keeps the push sequence number of
// the current user and runs the command of the payload's code:
//
//   11, 12, 21, 22, 23   ask the server for the account's directory status
//                        (the result-code registry acts on its answer)
//   13                   fetch the application changes, at most once per
//                        calendar day
//   31                   fetch the changes of the packages in "pkg", then as 13
//   any other            nothing
//
// Sequence rule: a push whose "seqNo" is less than two above the stored number
// is stored as the new number (also a smaller one); a larger jump means pushes
// were missed: all application changes are fetched and the stored number
// stays. A payload without an "aps"/"alert" dictionary, or whose "alert" does
// not read as a push command (for example a "msg" that is no dictionary), is
// ignored with a log line.
//
// It also holds account actions (reset password, disable the device, disable
// or delete the user, erase) and the reading of the server's message queue,
// which no screen calls.
//
// One shared instance (sharedInstance()). Main thread: push delivery and the
// request callbacks.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "utility/network/QZRequest.h"

class QZModelAPNS;

class QZHandleAPNSPush : public QZRequestDelegate, public std::enable_shared_from_this<QZHandleAPNSPush> {
public:
    // The services of other subsystems that the handler calls. Each starts
    // with the real call; tests put recorders in their place.
    struct Services {
        // QZGetAppChangesRequest::requestTheChangeOfApp.
        std::function<void()> requestTheChangeOfApp;
        // QZGetAppChangesRequest::requestTheChangeOfAppInServer.
        std::function<void(const std::vector<std::string>& pkgNames)> requestTheChangeOfAppInServer;
        // The device erase: QZLogout's erase sequence without the closing
        // marks, with the callback code in its report, storing no erase time
        // stamp and saving no erase token before the report.
        std::function<void(std::int32_t callbackCode)> eraseSequence;
    };

    static std::shared_ptr<QZHandleAPNSPush> sharedInstance();
    QZHandleAPNSPush();

    Services& services() { return services_; }

    // The entry for both push kinds (see above).
    void handleNotificationUserInfo(const foundation::Value& payload);
    // Runs the command of the model's "msg"/"code".
    void handleCode(const QZModelAPNS& model);
    // True when no daily fetch date is stored or it lies on another calendar
    // day (device time zone) than now.
    bool isNeedGetPolicy() const;
    // Asks for the changes of exactly these packages (text elements of the
    // array; duplicates removed).
    void policyUpdate(const foundation::Value& pkgNames);

    // The directory status request ("requestGetAdldapStatus", empty body);
    // its callbacks only log.
    void requestGetAdLdapStatus();
    void requestSucceedMethondAD(QZRequest& request);
    void requestFailAD(QZRequest& request);

    // ---- account actions
    // Clears the session token, security identifier and login password and
    // the older engine's launched flag; an alert's only button posts
    // "notigicationPushToLogin".
    void resetPassword();
    // Status 1, older engine's flag off, current user kept as the last
    // login; an alert's only button posts "logOut". The argument is not used.
    void disableDevice(std::int32_t code);
    // As disableDevice, and the login password cleared; the alert's button
    // posts "notigicationPushToLogin".
    void userDisable();
    // eraseDevice(2).
    void deleteUser();
    // The erase sequence with `callbackCode` in its report; afterwards the
    // push sequence number is "0" and the erase-received mark YES.
    void eraseDevice(std::int32_t callbackCode);
    // The device report "requestEraseOrDisableDeviceResponse" (device-token
    // request); its callbacks only log.
    void requestOfEraseOrDisableDeviceResponse(std::int32_t callbackCode);
    void requestSucceedMethond(QZRequest& request);
    void requestFail(QZRequest& request);

    // ---- message queue
    // Sends "requestGetMessageQueue" with {"startNo": startNo}.
    void requestGetMessageQueue(std::int32_t startNo);
    // Runs the commands of the queued messages (see the .cpp) and stores the
    // highest "seqNo" of them as the sequence number.
    void requestSucceedMethondGetMessageQueue(QZRequest& request);
    void requestFailGetMessageQueue(QZRequest& request);

    // The "code" of the last payload that parsed.
    const std::optional<std::string>& excutedCode() const { return excutedCode_; }

private:
    Services services_;
    std::optional<std::string> excutedCode_;
};
