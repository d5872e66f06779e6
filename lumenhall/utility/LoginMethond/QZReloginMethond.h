#pragma once

// Re-login: signs the stored user in again with the stored company code, user
// name and password, without a screen, and then resumes the requests that
// were waiting for a fresh session, in the order they were added.
//
// Outcomes of requestLogin():
//   - refused before sending (no network, no company code, no user name or
//     password, no APNS push token, the login cannot be built): a HUD text
//     (none for missing credentials); isInRelogin stays YES and the waiting
//     requests stay listed;
//   - code 10: the session is stored, the waiting requests are resumed and the
//     list emptied, Documents "logindict.plist" records whether the portal is
//     launched for the managed applications;
//   - code 1 or a failed request: the session ends (reloginfailClearMessage);
//   - code 93: the erase sequence (when the order is new), then the session ends;
//   - an unreadable reply: application status 1 and a dialog; an unknown code:
//     a HUD text; in both cases the re-login stays open.
// A session that ends or an erase drops the waiting requests unresumed.
//
// Main thread only. The password is never logged.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "utility/network/QZRequest.h"

class QZLogInModel;

class QZReloginMethond : public QZRequestDelegate, public std::enable_shared_from_this<QZReloginMethond> {
public:
    // A request waiting for the re-login; called to send it again.
    using WaitingRequest = std::function<void()>;

    static constexpr const char* kLaunchRecordName = "logindict.plist";

    static QZReloginMethond& sharedInstance();
    static std::shared_ptr<QZReloginMethond> sharedPointer();

    // Starts a re-login (see above).
    void requestLogin();

    std::vector<WaitingRequest>& requestListArray() { return requestListArray_; }
    void setRequestListArray(std::vector<WaitingRequest> list) { requestListArray_ = std::move(list); }
    bool isInRelogin() const { return isInRelogin_; }
    void setIsInRelogin(bool value) { isInRelogin_ = value; }

    // Steps.
    void requestSucceedMethondLogin(QZRequest& request);
    void requestFailLogin(QZRequest& request);
    void requestLogInResponseDataProcess(QZRequest& request);
    // Stores the session of a code-10 reply and resumes the waiting requests.
    void requestLogInSuccess(const QZLogInModel& model);
    // Empties the list, ends the re-login and runs this service's erase.
    void eraseDevice(const std::optional<std::string>& timeStamp);
    // Ends the session: list emptied, re-login over, launched-for-portal flag
    // NO, status 1, session values and password removed, the last user
    // remembered, "tokenInvalid" posted.
    void reloginfailClearMessage();

private:
    void writeLaunchRecord();

    std::vector<WaitingRequest> requestListArray_;
    bool isInRelogin_ = false;
};
