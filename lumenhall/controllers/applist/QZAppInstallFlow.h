#pragma once

// What a press of an application's operation button does, for every screen
// that shows one (the app-center list rows, the application detail, and
// their older and alternative twins): an installed application opens; an
// application that is not installed, or whose update is available, is
// installed.
//
// An install: the kind check (a sandbox-wrapped application already on the
// device is refused with a dialog), the network check (nothing without a
// network, a question on mobile data, nothing while the state is unknown),
// then, in the screen's order: the same-scheme cleanup and the click time
// (system 11 and later), the download report, the policy request with a busy
// overlay, the clicked record, the pending display, the app-group version
// record. The policy reply stores the user's profile, hands the policy to the
// framework, and opens the install link (or downloads the H5 package); the
// screen hears of it again 5 s later. The reply also replaces the policy
// table's row of the application.
//
// Each policy request keeps its own record: its reply or failure ends the
// pending display of that record and decides "H5 or not" by it, whatever
// the screen pressed since. A reply that is no success, whose record cannot
// be read or that has no policy text is a policy failure: error HUD, and the
// screen ends the pending display, so nothing stays "loading".
//
// The screens differ only in what QZAppInstallVariant lists; a screen's own
// state (rows shown pending, its button, its ticks) changes through its
// QZAppInstallFlowHost, which the flow holds weakly. The screen owns the flow;
// requests, delayed steps and the question's buttons hold the flow weakly, so
// nothing happens once the screen is gone.
//
// Main thread only.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/foundation/Value.h"
#include "platform/net/Reachability.h"

class QZModelAppCommonInfo;
class QZRequest;
namespace ui {
class AlertController;
class ViewController;
}  // namespace ui

// How one screen's flow differs from the others'.
struct QZAppInstallVariant {
    // The refusal dialog: title and message keys, and the code behind the
    // message (e.g. "(10002)"; empty for none).
    const char* refusalTitleKey;
    const char* refusalMessageKey;
    const char* refusalMessageSuffix;
    // The no-network text carries "(10005)" and the policy failure its code.
    bool showsCodes;
    // A press in state 1 on system 12 and later marks the install first.
    bool marksInstallOnNewSystems;
    // The pending display starts before the policy request; otherwise after
    // the policy request and the clicked record.
    bool pendingBeforePolicy;
    // After the clicked record the data manager's clicked list is read again.
    bool refreshesClickedList;
    // Every application on the device is refused (else only sandbox-wrapped ones).
    bool refusesEveryInstalledApp = false;
    // The network check follows the network: it installs the process's
    // reachability handler, whose first reachable status after a press starts
    // the question or the install (once a press; not while the screen is
    // about to show again), and which shows the no-network text at each loss.
    bool followsTheNetwork = false;
    // The download report carries the version code (else the version name).
    bool reportsVersionCode = false;
    // A clicked application of the same URL scheme also clears the framework's
    // policy of the pressed one.
    bool clearsPolicyOfSharedScheme = false;
    // H5 records download their package and open in the H5 runner.
    bool handlesH5 = true;
    // The policy reply replaces the application's row of the policy table.
    bool replacesPolicyRow = true;

    // The app-center list and the application detail.
    static const QZAppInstallVariant kList;
    static const QZAppInstallVariant kDetail;
    // The alternative app-center list and application detail, and the plain list.
    static const QZAppInstallVariant kAlternativeList;
    static const QZAppInstallVariant kAlternativeDetail;
    static const QZAppInstallVariant kPlainList;
};

// The screen side of the flow.
class QZAppInstallFlowHost {
public:
    using Record = std::shared_ptr<QZModelAppCommonInfo>;
    virtual ~QZAppInstallFlowHost() = default;
    // The screen: its view carries the busy overlay, it presents the
    // mobile-data question, and its navigation gets the H5 runner.
    virtual std::shared_ptr<ui::ViewController> installFlowScreen() = 0;
    // The install of `record` started: the screen shows it pending.
    virtual void installFlowDidStart(const Record& record) = 0;
    // 5 s after the policy reply of `record` was handled.
    virtual void installFlowDidFinish(const Record& record) = 0;
    // The policy of `record` failed (the HUD shows already).
    virtual void installFlowDidFail(const Record& record) = 0;
    // A press in state 1 on system 12 and later, when the variant marks installs.
    virtual void installFlowMarkInstall() {}
};

class QZAppInstallFlow : public std::enable_shared_from_this<QZAppInstallFlow> {
public:
    using Record = std::shared_ptr<QZModelAppCommonInfo>;

    // Install states of the operation button.
    static constexpr std::uint64_t kStateLoading = 0, kStateNotInstalled = 1, kStateInstalled = 2, kStateUpdate = 3,
                                   kStateInstalling = 4, kStateOffShelf = 6;
    // The codes behind the detail's texts.
    static constexpr long kCodeRequestNotBuilt = 10001, kCodeNoNetwork = 10005;
    static constexpr std::chrono::seconds kFollowUpDelay{5};

    static std::shared_ptr<QZAppInstallFlow> create(const QZAppInstallVariant& variant,
                                                    std::weak_ptr<QZAppInstallFlowHost> host);
    QZAppInstallFlow(const QZAppInstallVariant& variant, std::weak_ptr<QZAppInstallFlowHost> host);

    const QZAppInstallVariant& variant() const { return variant_; }

    // A press of the button of `record` in install state `state`: 3 the
    // network check and then the update mark, 2 open, 1 the kind check, any
    // other state nothing.
    void buttonPressed(const Record& record, std::uint64_t state);

    // The steps, each as the press reaches it.
    void checkTheCategoryOfApp(const Record& record);
    void checkTheNetWorkStatus(const Record& record);
    void popAlertViewControllerGesCode(const Record& record);
    void installOperation(const Record& record);
    void openApplication(const Record& record);

    // Removes the record's own rows from the clicked, installed and list
    // tables when another clicked application declares the same URL scheme
    // (clearing the framework's policy of the record first when told).
    static void checkNativeAppScheme(const QZModelAppCommonInfo& record, bool clearPolicy = false);
    // Sets the package to the record's version code in the app-group record.
    static void writeVersionToAppGroup(const QZModelAppCommonInfo& record);
    // Stores the time of an update press under "<pkgName>update" in the user defaults.
    static void markUpdate(const std::string& pkgName);
    // The body of "getTheAppDetailMessage" for `record` (package, version name
    // also as "versionCode", id); nothing when the record lacks its package
    // (or has an empty one), its version name or its id.
    static std::optional<foundation::Value::Dictionary> detailRequestBody(const QZModelAppCommonInfo* record);
    // The detail screens' "getTheAppDetailMessage" for `record`, with that
    // body, not started; nothing when there is no body (or no such request):
    // only a log line says so.
    static std::shared_ptr<QZRequest> detailRequest(const QZModelAppCommonInfo* record);

    // The screen is about to show: a reachable status starts nothing until the next press.
    void screenWillAppear() { avoidInstalls_ = true; }
    bool avoidInstalls() const { return avoidInstalls_; }
    // Gives the process's one reachability monitor `handler` in place of the
    // one it had, and has it report the current status once (then every change).
    static void watchTheNetwork(net::Reachability::Handler handler);

    // The mobile-data question last presented (null before).
    std::shared_ptr<ui::AlertController> mobileDataAlert() const { return mobileDataAlert_.lock(); }

private:
    // Sends the policy request of `record`; false (logged) when it cannot be built.
    bool requestOfgetAppPolicy(const Record& record);
    void policyReplied(QZRequest& request, const Record& record);
    void policyFailed(const Record& record, long code);
    std::shared_ptr<ui::ViewController> screen() const;
    void networkStatusChanged(net::ReachabilityStatus status, const Record& record);

    QZAppInstallVariant variant_;
    std::weak_ptr<QZAppInstallFlowHost> host_;
    std::weak_ptr<ui::AlertController> mobileDataAlert_;
    bool avoidInstalls_ = false;
};
