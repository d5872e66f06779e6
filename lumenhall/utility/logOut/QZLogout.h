#pragma once

// Logout and the erase of the device.
//
// requestOfLogout() tells the server that the user signs out; the server may
// answer with an erase order (code 93), which is then carried out.
//
// eraseDevice() is the one erase sequence of the application. Every caller
// (this service, the session-ending result-code handler, sign-in on behalf of
// a calling application, re-login, the push and command handlers, the login
// screens) runs it, choosing with EraseOptions where its run differs. In
// order, it:
//   1-3. has the framework wipe the engine data of every application of the
//        current user's installed-application table and put it under no-trace;
//   4.   does the same for the host applications of installed engine extensions;
//   5.   drops the user's clicked-application, installed-application and
//        application-list tables;
//   6.   wipes the settings down to the kept set (clearDeviceData);
//   7.   reports the erase to the server (callback code 2 by default);
//   8.   stores the order's time stamp as the erase time stamp;
//   9-11. removes the company code, the session token and the server address;
//   12.  posts "logOut";
//   13-14. turns off the launched-for-portal flag and sets the erase-received mark.
// Nothing stops it: results of the framework calls, the drops and the report
// are not looked at. Keychain items and the application's own records in the
// shared container are left alone.
//
// Main thread: the sequence runs synchronously on its caller's thread; the
// request callbacks arrive on the main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "utility/network/QZRequest.h"

// Where one caller's run of the sequence differs.
struct QZEraseOptions {
    // The callback code that the report carries.
    std::int32_t callbackCode = 2;
    // Store the given time stamp (when there is one) as the erase time stamp.
    bool storesTimeStamp = true;
    // The report first saves the current session token as the erase token.
    bool reportSavesEraseToken = true;
    // The erase-received mark and the launched-for-portal flag are set
    // right after the report starts (before the time stamp is stored)
    // instead of at the end.
    bool marksWithReport = false;
    // The erase-received mark and the launched-for-portal flag set at the end.
    bool marksAtEnd = true;
    // Log "excuteEraseCallBackRequest" before the device data is cleared.
    bool logsBeforeClearing = false;
    // Told, on the main thread, whether the server accepted the report
    // (true on its success callback, false on its failure).
    std::function<void(bool accepted)> reportFinished;

    // The result-code handler's run.
    static QZEraseOptions resultCodeHandler();
};

class QZLogout : public QZRequestDelegate, public std::enable_shared_from_this<QZLogout> {
public:
    using EraseOptions = QZEraseOptions;

    static std::shared_ptr<QZLogout> sharedInstance();

    // Sends the logout request ("logOutRequest", empty body). The logout itself
    // clears nothing; a failure is only logged.
    void requestOfLogout();

    // Runs the erase sequence at once (see above). `timeStamp` is the server's
    // time stamp of the order as decimal text; without one no erase time stamp
    // is stored.
    void eraseDevice(const std::optional<std::string>& timeStamp, const EraseOptions& options = {});

    // Sends the erase report ("requestEraseOrDisableDeviceResponse") with the
    // callback code, the device model and the device's address, signed as a
    // device-token request (header "connectToken" with the erase token; the
    // stored session token is cleared while signing).
    void requestOfEraseOrDisableDeviceResponse(std::int32_t callbackCode, const EraseOptions& options = {});

    // Callbacks of the logout request and of the report. A logout reply with
    // code 93 is an erase order: its "token" (when it is a non-empty text)
    // becomes the session token and the sequence runs with its "timestamp".
    // An order without a usable time stamp is not carried out (logged).
    void requestSuccessMS(QZRequest& request);
    void requestFailedMS(QZRequest& request);
    void requestSucceedMethond(QZRequest& request);
    void requestFail(QZRequest& request);

    // The erase order's time stamp as a signed 64-bit integer: a number, or a
    // text of decimal digits with an optional sign. Nothing for anything else
    // (missing, null, empty, other text).
    static std::optional<std::int64_t> timeStampValue(const foundation::Value& timeStamp);
};
