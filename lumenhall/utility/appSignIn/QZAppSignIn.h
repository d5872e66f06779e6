#pragma once

// Signs the device in to the server after every login (and at launch when a
// user is signed in): reports the device, stores the profile and security
// parameters of the reply, hands the VPN account to the framework, leaves the
// credentials for sibling applications, fetches the per-application
// configurations into the app-group container, and starts the repeating
// statistics upload. Also runs the combined screenshot and statistics upload
// of the screenshot step.
//
// One shared instance for the process. The statistics timer starts after the
// first successful sign-in whose reply carries a positive "frequency"
// (minutes): its first tick follows 0.5 seconds after the reply, then one
// every frequency minutes. There is never a second timer, however often the
// sign-in runs, and later replies do not change its interval.
//
// Threads: requestOfSignInToServer may run on any thread; request callbacks,
// the timer and its tick run on the main thread; the statistics uploads are
// started on a global queue.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Value.h"
#include "utility/network/QZRequest.h"

class QZStatisticRequest;

class QZAppSignIn : public QZRequestDelegate, public std::enable_shared_from_this<QZAppSignIn> {
public:
    QZAppSignIn() = default;
    ~QZAppSignIn() override;

    static QZAppSignIn& sharedInstance();
    static std::shared_ptr<QZAppSignIn> sharedPointer();

    // Builds and sends "requestSignIn", then always asks for the account's
    // directory status. A body value that is missing (no VoIP token yet, no
    // framework version) sends no sign-in; "checkTokenException: ..." is logged.
    void requestOfSignInToServer();
    // The sign-in body: "MAC", "name", "isRoot", "OSVersion",
    // "clientVersion", "sandboxVersion", "ip", "deviceType", "topic";
    // nullopt (with the name of the missing value) when one is missing.
    std::optional<foundation::Value::Dictionary> signInBody(std::string* missing = nullptr) const;

    void requestSucceedMethond(QZRequest& request);
    void requestFail(QZRequest& request);

    // "requestGetConfig" and its callbacks: each configuration is written as
    // {"config": text} to "<pkg>/appPolicy.pem" of the app-group container.
    void requestSecMailConfig();
    void requestSucceedConfig(QZRequest& request);
    void requestFailConfig(QZRequest& request);

    // The timer's tick: uploads the statistics of the current user's applications.
    virtual void refreshTimerMethond();
    // The screenshot step's upload (the caller entered the screenshot group):
    // screenshots of the installed managed applications, then their statistics;
    // with none installed it only leaves the group.
    void uploadScreenAndAppStaticInfo();

    std::shared_ptr<QZStatisticRequest> statisticRequest();
    void setStatisticRequest(std::shared_ptr<QZStatisticRequest> request);
    std::shared_ptr<dispatch::Timer> refreshTimer() const;
    // Invalidates the timer it replaces.
    void setRefreshTimer(std::shared_ptr<dispatch::Timer> timer);

private:
    void applyReply(const foundation::Value& reply);
    void startTimerIfNeeded(double frequencyMinutes);
    void uploadStatistics(std::vector<std::string> packages);

    mutable std::mutex mutex_;
    std::shared_ptr<QZStatisticRequest> statisticRequest_;  // guarded by mutex_
    std::shared_ptr<dispatch::Timer> refreshTimer_;         // guarded by mutex_
    bool timerScheduled_ = false;                           // guarded by mutex_
};
