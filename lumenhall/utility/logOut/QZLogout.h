#pragma once

// Logout and the erase of the device.
//
// requestOfLogout() tells the server that the user signs out; the server may
// answer with an erase order (code 93), which is then carried out.
//
// eraseDevice() is the one erase sequence of the application. Every caller
// runs it with its own preset of QZEraseOptions (below), which lists the
// steps that caller runs, in order. The full sequence, as the logout runs it:
//    1-3. ClearUserApplications: the framework wipes the engine data of every
//         application of the current user's installed-application table,
//         then, in a second pass, puts each under no-trace;
//    4.   ClearEngineHosts: the same for the host applications of installed
//         engine extensions;
//    5.   DropUserTables: the user's clicked-application, installed-application
//         and application-list tables are dropped, in that order;
//    6.   ClearDeviceData: the settings are wiped down to the kept set;
//    7.   Report: the erase is reported to the server (callback code 2 by default);
//    8.   StoreEraseTimestamp: the order's time stamp becomes the erase time
//         stamp (only a usable one, see QZEraseTimeStamp; without one no erase
//         time stamp is left stored);
//    9-11. ForgetCompanySessionAddress: the company code, the session token and
//         the server address ("__IPTextField") are removed, and the defaults
//         synchronised;
//    12.  PostLogOut: "logOut" is posted (the root screen shows the login screen);
//    13.  ClearLaunchedForPortal: the launched-for-portal flag of the managed
//         applications is turned off;
//    14.  MarkEraseReceived: the erase-received mark is set.
// Nothing stops it: results of the framework calls, the drops and the report
// are not looked at. Keychain items and the application's own records in the
// shared container are left alone.
//
// Threads: the sequence runs synchronously on its caller's thread (delayed
// steps run on the main loop); the request callbacks arrive on the main thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "utility/network/QZRequest.h"

// One step of the erase sequence (see above).
enum class QZEraseStep {
    ClearUserApplications,
    ClearEngineHosts,
    DropUserTables,
    ClearDeviceData,
    Report,
    StoreEraseTimestamp,
    ForgetCompanySessionAddress,
    PostLogOut,
    ClearLaunchedForPortal,
    MarkEraseReceived,
    // The push sequence number of the current user becomes "0".
    ResetPushSequenceNo,
};

// The step's name in the log line each step writes ("erase step: <name>").
const char* QZEraseStepName(QZEraseStep step);

// What the outcome of the erase report writes to the log.
enum class QZEraseReportLog {
    Logout,     // "eraseDevice----<reply>" / "eraseFail-----<body>, <error>"
    LoginReply, // "eraseReportSuccess------<reply>" / "eraseReportFail------<body>, <error>"
    Short,      // "Success" / "Fail"
    None,       // nothing
};

// How one caller runs the sequence. Build it with the caller's preset; a
// default-constructed one is the logout's.
struct QZEraseOptions {
    // The steps run at once, in this order (by default the full sequence).
    std::vector<QZEraseStep> steps{QZEraseStep::ClearUserApplications,
                                   QZEraseStep::ClearEngineHosts,
                                   QZEraseStep::DropUserTables,
                                   QZEraseStep::ClearDeviceData,
                                   QZEraseStep::Report,
                                   QZEraseStep::StoreEraseTimestamp,
                                   QZEraseStep::ForgetCompanySessionAddress,
                                   QZEraseStep::PostLogOut,
                                   QZEraseStep::ClearLaunchedForPortal,
                                   QZEraseStep::MarkEraseReceived};
    // The steps run together on the main loop `delay` after the others.
    std::vector<QZEraseStep> delayedSteps;
    std::chrono::milliseconds delay{500};
    // The callback code that the report carries.
    std::int32_t callbackCode = 2;
    // The report first saves the current session token as the erase token.
    bool reportSavesEraseToken = true;
    // Logs "excuteEraseCallBackRequest" before the settings wipe and
    // "excuteEraseCallBackRequest123" right after the report starts.
    bool logsReportProgress = false;
    QZEraseReportLog reportLog = QZEraseReportLog::Logout;
    // Told, on the main thread, whether the server accepted the report
    // (true on its success callback, false on its failure).
    std::function<void(bool accepted)> reportFinished;
    // Runs after the last step (after the delayed steps when there are any).
    std::function<void()> finished;

    // ---- presets, one per caller

    // The logout reply's erase order: steps 1 to 14.
    static QZEraseOptions logout();
    // The result-code handler (code 93): steps 1 to 12; the erase-received
    // mark and the launched-for-portal flag are set right after the report
    // starts (before the time stamp is stored), not at the end; logs its
    // progress.
    static QZEraseOptions resultCodeHandler();
    // Sign-in on behalf of a calling application (login reply 93): steps 1
    // to 12; the report saves no erase token first, and its outcome is only
    // logged: the login answers the calling application with 93 once, and
    // the report's outcome adds no second answer.
    static QZEraseOptions signInForCaller();
    // The live login screen's reply 93: steps 1 to 12; the report saves no
    // erase token first, its outcome is only logged ("eraseReportSuccess------"
    // / "eraseReportFail------"), and no mark is set.
    static QZEraseOptions loginScreen();
    // Re-login (reply 93; the service empties its waiting requests first):
    // steps 1 to 12; the report saves no erase token first and its outcome is
    // only logged.
    static QZEraseOptions relogin();
    // The push handler's account action: steps 1 to 12 without the time
    // stamp (it has none), reporting `callbackCode`; then the push sequence
    // number "0" and the erase-received mark. The launched-for-portal flag is
    // not changed; the report saves no erase token first.
    static QZEraseOptions pushHandler(std::int32_t callbackCode);
    // The JSON push command "deviceErase": the user's applications (not the
    // engine hosts) and tables, the report with callback code 1, and half a
    // second later the settings wipe. The company code, session token and
    // server address stay; no time stamp, no "logOut", no marks. The token
    // of the report is the command's own "token".
    static QZEraseOptions pushCommand();
    // The MQTT command "deviceErase": the user's applications (not the
    // engine hosts) and tables, the report (callback code 2), the
    // erase-received mark; half a second later the settings wipe and then
    // the order's time stamp. The company code, session token and server
    // address stay; no "logOut", the launched-for-portal flag is not
    // changed. The mark is set again after the delayed wipe, which does not
    // keep it. The token of the report is the command's own "token"; the
    // client disconnects after the sequence.
    static QZEraseOptions mqttClient();
    // The alternative login screen's reply 93: the user's applications, the
    // engine hosts, the user's tables and the report (callback code 2, no
    // erase token saved first, its outcome only logged as "eraseReportSuccess------"
    // / "eraseReportFail------"); half a second later the settings wipe and
    // then the order's time stamp, so that the same order is not carried out
    // twice. The company code and server address stay; no "logOut", no marks.
    static QZEraseOptions alternativeLoginScreen();
};

class QZLogout : public QZRequestDelegate, public std::enable_shared_from_this<QZLogout> {
public:
    using EraseOptions = QZEraseOptions;

    static std::shared_ptr<QZLogout> sharedInstance();

    // Sends the logout request ("logOutRequest", empty body). The logout itself
    // clears nothing; a failure is only logged. The request signs itself when
    // it starts, so a caller that ends the session right after still sends
    // the ended session's Authorization header.
    void requestOfLogout();

    // Ends the signed-in session on the device, in this order: the portal's
    // launched flag for the managed applications off, the session keys and
    // the keychain credentials removed, application status 1 (login), the
    // session token and the password removed, and the user name and id of
    // the ended session kept as those of the last login. The user name and id
    // themselves stay. Posts nothing; the caller posts what its path needs.
    static void clearSignedInState();

    // Runs the erase sequence with the caller's options (see above).
    // `timeStamp` is the server's time stamp of the order as decimal text;
    // without a usable one no erase time stamp is stored.
    void eraseDevice(const std::optional<std::string>& timeStamp, const EraseOptions& options = EraseOptions::logout());

    // Sends the erase report ("requestEraseOrDisableDeviceResponse") with the
    // callback code, the device model and the device's address, signed as a
    // device-token request (header "connectToken" with the erase token; the
    // stored session token is cleared while signing). Only these option
    // fields apply: reportSavesEraseToken, logsReportProgress, reportLog and
    // reportFinished.
    void requestOfEraseOrDisableDeviceResponse(std::int32_t callbackCode,
                                               const EraseOptions& options = EraseOptions::logout());

    // Callbacks of the logout request and of the report. A logout reply with
    // code 93 is an erase order: its "token" (when it is a non-empty text)
    // becomes the session token and the sequence runs with its "timestamp",
    // whatever the stored erase time stamp; an order without a usable time
    // stamp runs too and leaves no erase time stamp stored.
    void requestSuccessMS(QZRequest& request);
    void requestFailedMS(QZRequest& request);
    void requestSucceedMethond(QZRequest& request);
    void requestFail(QZRequest& request);

private:
    void runStep(QZEraseStep step, const std::optional<std::string>& timeStamp, const EraseOptions& options);
};
