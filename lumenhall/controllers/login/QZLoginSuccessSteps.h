#pragma once

// The steps of a successful login (reply code 10) that the login screens
// share: the check of the reply's values, the wipe of the previous user's
// managed data, the security parameters, the session and the user's four
// tables, the launch records with the device sign-in, the lock state handed
// to the framework, the profile, and the reset-password or bind-phone screen
// of a first login. Each screen runs them in its own order with its own
// rules (which reply values ask for the reset and the binding, what lockCtl
// "1" does, when the wipe runs).
//
// Main thread only (the settings store, the table layer and the framework
// calls are synchronous; the device sign-in starts its own request).

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QZLogInModel;
class QZModelAppCommonInfo;
class Rowbase;
namespace ui {
class NavigationController;
}

namespace qzloginsuccess {

// Why a code-10 reply cannot be taken (a user id that cannot name a table,
// departments that are not records); nothing when it can.
std::optional<std::string> refusal(const QZLogInModel& model);

// Another user than the last one signs in (the ids differ, or there is no
// last one): the home screen's tables are emptied, so no user sees another's
// arrangement. The same user keeps it.
void resetHomeOnUserSwitch(const std::optional<std::string>& userId, const std::optional<std::string>& lastUserId);

// The wipe of the previous user's managed data: the framework wipes the
// engine data of each application of table "user<lastUserId>" (without a
// last user: the installed sandbox applications from system 11 on, all
// installed applications below), then puts each under no-trace; every
// user's lock times and the wallpaper choice are forgotten; the H5 cache is
// emptied; the host applications of engine extensions get the same two passes.
void wipeManagedData(const std::optional<std::string>& lastUserId);

// "secParam": the gesture-lock demand of "lockCtl" (2: forced, with the
// first-login lock flags when no gesture lock is set but a lock time is;
// 1: not forced, and when `lockCtlOnePostpones` the set-up counts as put
// off), the password level, the lock time (the server's "appLock" unless the
// user chose one or one is stored; 300 seconds when none) and the managed
// applications' valid time.
void storeSecurityParameters(const QZLogInModel& model, bool lockCtlOnePostpones);

// The session: file server, the password as typed, the company code, the
// reply's identity and token, the security id, the four table names and the
// missing tables (application list, user, clicked, deleted).
void storeSession(const QZLogInModel& model, const std::optional<std::string>& password,
                  const std::optional<std::string>& companyCode);

// The launched-for-portal flag and "logindict.plist", the device sign-in,
// the one-time marker, the login mode (with the mobile number of an SMS
// login) and the end of the SMS countdown record.
void storeLaunchRecordsAndSignIn(bool loginByPhone, const std::optional<std::string>& userName);

// The gesture pattern (two or more dots, while the gesture lock is on) as the
// managed applications' passcode. False, with nothing handed, otherwise.
bool handGestureToFramework();

// The gesture passcode (the pattern of handGestureToFramework, else none) and
// the Touch ID flag for the managed applications.
void handLockStateToFramework();

// Employee number, e-mail, job, company name and department ("deptName"s
// joined by "/"); a value the reply lacks becomes the empty text. A reply
// without "deptInfo" (or with null) keeps the stored department on the live
// screen and empties it on the plain one.
enum class MissingDepartment { Keep, Clear };
void storeProfile(const QZLogInModel& model, MissingDepartment missing = MissingDepartment::Keep);

// Creates the current user's clicked-applications table on `db` when it is
// missing (the record's columns) and inserts every record (one that does not
// go in is skipped). Nothing calls it.
void writeSynchronousDataToUserClickedTable(Rowbase& db, const std::vector<std::shared_ptr<QZModelAppCommonInfo>>& rows);

// The policy text with its first switched-off launch (no-trace) section
// switched on: the first `launch":{"ctl":1}` (`no_trace":{"ctl":1}`) becomes
// the same with 2. Nothing (logged "Not Found") when the text has none.
std::optional<std::string> replaceStringInDestinationRange(const std::string& policy);
std::optional<std::string> replaceStringInNo_traceRange(const std::string& policy);

// Where a first login goes before the next screen.
enum class FirstLoginScreen { None, ResetPassword, BindPhone };

// The first-login screen chosen by a screen's rule, with its flags stored:
// the reset (the need-modify flag; the phone counts as set up when
// `phoneSetAfterReset`), else the binding (the phone not set up), else none
// (the phone set up).
FirstLoginScreen chooseFirstLoginScreen(bool reset, bool bind, bool phoneSetAfterReset);

// Whose reset-password and bind-phone screens a login opens.
enum class ScreenSet { Plain, Alternative };

// Pushes the reset-password screen ("userName", "isFromLogin" YES,
// "isNeedSetPhone") or the bind-phone screen, made by class name, onto
// `navigation` (without one it is only logged). The plain set's bind-phone
// screen is given "isRegisted" NO, "onlyBack" NO and "verifyType" 1; the
// alternative set's ("QZResetPwdVeyViewController",
// "QZBindPhoneVeyViewController") nothing. False (logged) when there is no
// such screen to make: the caller then goes on to the next screen.
bool pushFirstLoginScreen(const std::shared_ptr<ui::NavigationController>& navigation, FirstLoginScreen screen,
                          const QZLogInModel& model, bool needSetPhone, ScreenSet set = ScreenSet::Plain);

}  // namespace qzloginsuccess
