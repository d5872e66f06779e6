/*
 * Carries out what a press of an application's operation button does, with the five screen
 * variants that tune it. A press flows from buttonPressed through the kind check and the network
 * check (a single read of the reachability status, or the reachability handler) to
 * installOperation, which sends the policy request; its reply or failure reaches the screen
 * through the weakly held host. The flow's own state is `avoidInstalls_`, which limits a followed
 * network to one install per press, and the weak pointer to the last mobile-data question. Every
 * callback holds the flow weakly and its record strongly, so each reply acts on the record that
 * was pressed.
 */
#include "controllers/applist/QZAppInstallFlow.h"

#include <algorithm>

#include "common/DataManager/QZDataManager.h"
#include "common/DataManager/QZH5Applications.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "controllers/h5/QZH5AppViewController.h"
#include "controllers/home/QZHomeTables.h"
#include "library/Rowbase/Rowbase.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/Workspace.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "utility/GetTargetAppDetailMessageMethond/QZGetTargetAppDetailMessage.h"
#include "utility/LoginMethond/QZLoginMethond.h"
#include "utility/appGroup/QZAppGroupUtil.h"
#include "utility/appPolicy/QZAppPolicyHandOver.h"
#include "utility/downloadCallback/QZDownloadCallback.h"
#include "utility/downloadH5App/QZDownloadH5FileHandle.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/localPersistence/QZUserInfoFields.h"
#include "utility/log/LogHelper.h"
#include "utility/time/QZTimeCalculate.h"
#include "utility/veskithandle/QZAppOpening.h"
#include "view/dialog/UIUtils.h"
#include "view/hud/ProgressHUD.h"
#include "view/hud/ProgressOverlay+QZ.h"
#include "veskit/QZSandboxSDK.h"

using foundation::Value;

// Like kPlainList except that it keeps the framework's policy when another clicked application
// shares the URL scheme.
const QZAppInstallVariant QZAppInstallVariant::kList{
    "QZAPPCenterViewController_cannot_install_app",
    "QZAPPCenterViewController_already_exit_app",
    "",
    /*showsCodes=*/false,
    /*marksInstallOnNewSystems=*/false,
    /*pendingBeforePolicy=*/false,
    /*refreshesClickedList=*/true,
    /*refusesEveryInstalledApp=*/false,
    /*followsTheNetwork=*/false,
    /*reportsVersionCode=*/false,
    /*clearsPolicyOfSharedScheme=*/false,
    /*handlesH5=*/true,
    /*replacesPolicyRow=*/true,
};

// The only variant whose texts carry codes: the refusal message gets "(10002)", the no-network
// text "(10005)" and a policy failure its code, e.g. "(10001)".
const QZAppInstallVariant QZAppInstallVariant::kDetail{
    "QZNewAppDetailViewController_app_install_error_title",
    "QZNewAppDetailViewController_app_already_exit",
    "(10002)",
    /*showsCodes=*/true,
    /*marksInstallOnNewSystems=*/true,
    /*pendingBeforePolicy=*/true,
    /*refreshesClickedList=*/false,
    /*refusesEveryInstalledApp=*/false,
    /*followsTheNetwork=*/false,
    /*reportsVersionCode=*/false,
    /*clearsPolicyOfSharedScheme=*/false,
    /*handlesH5=*/true,
    /*replacesPolicyRow=*/true,
};

// Refuses any installed application, follows the network, reports the version code, and leaves H5
// records and the policy table's row alone.
const QZAppInstallVariant QZAppInstallVariant::kAlternativeList{
    "QZAPPCenterViewController_cannot_install_app",
    "QZAPPCenterViewController_already_exit_app",
    "",
    /*showsCodes=*/false,
    /*marksInstallOnNewSystems=*/false,
    /*pendingBeforePolicy=*/false,
    /*refreshesClickedList=*/false,
    /*refusesEveryInstalledApp=*/true,
    /*followsTheNetwork=*/true,
    /*reportsVersionCode=*/true,
    /*clearsPolicyOfSharedScheme=*/true,
    /*handlesH5=*/false,
    /*replacesPolicyRow=*/false,
};

// Differs from kAlternativeList only in the refusal keys, in marking installs on system 12 and
// later, and in starting the pending display before the policy request.
const QZAppInstallVariant QZAppInstallVariant::kAlternativeDetail{
    "QZNewAppDetailViewController_app_install_error_title",
    "QZNewAppDetailViewController_app_already_exit",
    "",
    /*showsCodes=*/false,
    /*marksInstallOnNewSystems=*/true,
    /*pendingBeforePolicy=*/true,
    /*refreshesClickedList=*/false,
    /*refusesEveryInstalledApp=*/true,
    /*followsTheNetwork=*/true,
    /*reportsVersionCode=*/true,
    /*clearsPolicyOfSharedScheme=*/true,
    /*handlesH5=*/false,
    /*replacesPolicyRow=*/false,
};

// Differs from kList only in clearing the framework's policy of an application whose URL scheme
// another clicked application shares.
const QZAppInstallVariant QZAppInstallVariant::kPlainList{
    "QZAPPCenterViewController_cannot_install_app",
    "QZAPPCenterViewController_already_exit_app",
    "",
    /*showsCodes=*/false,
    /*marksInstallOnNewSystems=*/false,
    /*pendingBeforePolicy=*/false,
    /*refreshesClickedList=*/true,
    /*refusesEveryInstalledApp=*/false,
    /*followsTheNetwork=*/false,
    /*reportsVersionCode=*/false,
    /*clearsPolicyOfSharedScheme=*/true,
    /*handlesH5=*/true,
    /*replacesPolicyRow=*/true,
};

namespace {

// An empty string for a null record or a record without a package name.
std::string pkgOf(const QZAppInstallFlow::Record& r) { return r ? r->pkgName.value_or("") : std::string(); }

// True only for a text that is set and not empty, so an empty table or package name counts as
// absent.
bool present(const std::optional<std::string>& text) { return text && !text->empty(); }

}  // namespace

// Flows must be made here, owned by a shared_ptr: otherwise weak_from_this is empty and no request
// reply, delayed step or question button would reach the flow.
std::shared_ptr<QZAppInstallFlow> QZAppInstallFlow::create(const QZAppInstallVariant& variant,
                                                           std::weak_ptr<QZAppInstallFlowHost> host) {
    return std::make_shared<QZAppInstallFlow>(variant, std::move(host));
}

QZAppInstallFlow::QZAppInstallFlow(const QZAppInstallVariant& variant, std::weak_ptr<QZAppInstallFlowHost> host)
    : variant_(variant), host_(std::move(host)) {}

// Null once the host is gone; callers then skip the overlay, the question or the H5 runner.
std::shared_ptr<ui::ViewController> QZAppInstallFlow::screen() const {
    auto host = host_.lock();
    return host ? host->installFlowScreen() : nullptr;
}

// ---- the press

void QZAppInstallFlow::buttonPressed(const Record& record, std::uint64_t state) {
    // A null record does nothing in any state.
    if (!record) return;
    switch (state) {
    case kStateUpdate:
        // The update mark is stored even when the network check shows the no-network error or asks
        // about mobile data.
        checkTheNetWorkStatus(record);
        // Stored whatever the network check found.
        markUpdate(pkgOf(record));
        break;
    case kStateInstalled: openApplication(record); break;
    case kStateNotInstalled:
        // The mark comes before the kind check, so it is set even when the install is then
        // refused; on system 11 it is never set.
        if (variant_.marksInstallOnNewSystems && sys::Workspace::systemVersionNumber() >= 12)
            if (auto host = host_.lock()) host->installFlowMarkInstall();
        checkTheCategoryOfApp(record);
        break;
    default: break;
    }
}

void QZAppInstallFlow::markUpdate(const std::string& pkgName) {
    if (pkgName.empty()) return;
    auto defaults = foundation::UserDefaults::standardUserDefaults();
    (void)defaults.setObject(Value(QZTimeCalculate::sharedInstance().getCurrentTime()), pkgName + "update");
    (void)defaults.synchronize();
}

void QZAppInstallFlow::checkTheCategoryOfApp(const Record& record) {
    // An "appSort" whose text reads as 1 marks a sandbox-wrapped application.
    const bool wrapped = record->appSort && Value(*record->appSort).intValue() == 1;
    // An installed application is refused when it is wrapped, or always under a variant that
    // refuses every installed one; the message is followed by the variant's suffix, e.g. "(10002)"
    // on the detail.
    if ((wrapped || variant_.refusesEveryInstalledApp) && QZDatabaseOperation::sharedInstance().isAppIsInstalledBothInIOS11AndLowerWith(pkgOf(record))) {
        UIUtils::dialogWithTitle(QZLocalizedString(variant_.refusalTitleKey),
                                 QZLocalizedString(variant_.refusalMessageKey) + variant_.refusalMessageSuffix);
        return;
    }
    checkTheNetWorkStatus(record);
}

void QZAppInstallFlow::checkTheNetWorkStatus(const Record& record) {
    // Clearing the flag lets the first reachable status after this press act.
    if (variant_.followsTheNetwork) {
        avoidInstalls_ = false;
        // The handler holds the flow (and so its screen) weakly, the record strongly.
        std::weak_ptr<QZAppInstallFlow> weak = weak_from_this();
        watchTheNetwork([weak, record](net::ReachabilityStatus status) {
            if (auto self = weak.lock()) self->networkStatusChanged(status, record);
        });
        return;
    }
    // A single read of the status: 0 shows the no-network error, 1 asks about mobile data, 2
    // installs; any other value does nothing.
    switch (QZDatabaseOperation::sharedInstance().getNetWorkReachabilityStatus()) {
    case 0: {
        std::string text = QZLocalizedString("QZRequest_no_net");
        if (variant_.showsCodes) text += "(" + std::to_string(kCodeNoNetwork) + ")";
        ProgressHUD::displayHudError(text);
        break;
    }
    case 1: popAlertViewControllerGesCode(record); break;
    case 2: installOperation(record); break;
    default: break;
    }
}

// The new handler replaces the one the shared monitor had, so only the last flow to call this
// hears further changes.
void QZAppInstallFlow::watchTheNetwork(net::Reachability::Handler handler) {
    auto& reachability = net::Reachability::shared();
    reachability.setStatusChangeHandler(std::move(handler));
    // Started afresh, the monitor reports the status it finds.
    reachability.stopMonitoring();
    reachability.startMonitoring();
}

// A loss shows the error each time; a reachable status acts only while `avoidInstalls_` is false
// and then sets it, so a later change from mobile data to Wi-Fi does not install again.
void QZAppInstallFlow::networkStatusChanged(net::ReachabilityStatus status, const Record& record) {
    switch (status) {
    case net::ReachabilityStatus::NotReachable: ProgressHUD::displayHudError(QZLocalizedString("QZRequest_no_net")); break;
    case net::ReachabilityStatus::ReachableViaWWAN:
        if (avoidInstalls_) break;
        popAlertViewControllerGesCode(record);
        avoidInstalls_ = true;
        break;
    case net::ReachabilityStatus::ReachableViaWiFi:
        if (avoidInstalls_) break;
        installOperation(record);
        avoidInstalls_ = true;
        break;
    default: break;
    }
}

// Without a screen nothing is asked and nothing installs. Cancel only dismisses; the confirm
// button installs only while both the flow and its screen still exist.
void QZAppInstallFlow::popAlertViewControllerGesCode(const Record& record) {
    auto presenter = screen();
    if (!presenter) return;
    auto alert = ui::AlertController::create(QZLocalizedString("QZAPPCenterViewController_is_use_wlan"), std::nullopt,
                                             ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::create(QZLocalizedString("alertView_cancel_button_title"),
                                             ui::AlertActionStyle::Default));
    std::weak_ptr<QZAppInstallFlow> weak = weak_from_this();
    auto sure = ui::AlertAction::create(QZLocalizedString("alertView_sure_button_title"), ui::AlertActionStyle::Default,
                                        [weak, record](ui::AlertAction&) {
                                            auto self = weak.lock();
                                            if (self && self->screen()) self->installOperation(record);
                                        });
    sure->setAssociatedValue("titleTextColor", ui::Color::rgb(78, 161, 255, 1));
    alert->addAction(sure);
    // Held weakly, so mobileDataAlert() turns null once the question is dismissed and released.
    mobileDataAlert_ = alert;
    presenter->presentViewController(alert, true);
}

// ---- the install

void QZAppInstallFlow::installOperation(const Record& record) {
    // The steps below run in order; the pending display starts before or after the policy request
    // as the variant says.
    if (!record) return;
    const std::string pkg = pkgOf(record);
    // On system 11 and later the shared-scheme cleanup and the click time come before the download
    // report.
    if (sys::Workspace::systemVersionNumber() >= 11) {
        checkNativeAppScheme(*record, variant_.clearsPolicyOfSharedScheme);
        if (!pkg.empty()) QZDatabaseOperation::sharedInstance().recordButtonClickedTime(pkg);
    }
    (void)qzdownload::requestCallBackDownload(
        *record, weak_from_this(),
        variant_.reportsVersionCode ? qzdownload::VersionField::Code : qzdownload::VersionField::Name);
    auto host = host_.lock();
    // The host is locked once here, so both pending calls use the same host, or none if the screen
    // is gone.
    if (variant_.pendingBeforePolicy && host) host->installFlowDidStart(record);
    const bool sent = requestOfgetAppPolicy(record);
    QZGetTargetAppDetailMessage::writeClickedAppDataModelToServer(*record);
    if (variant_.refreshesClickedList) {
        auto& clicked = QZDataManager::shareInstance().appClickedStoreArray();
        clicked.clear();
        if (const auto table = QZLocalPersistenceUtil::sharedInstance().userClickedAppListName(); present(table))
            clicked = qzhome::readTable(*table);
    }
    if (!variant_.pendingBeforePolicy && host) host->installFlowDidStart(record);
    writeVersionToAppGroup(*record);
    // A policy request that could not be sent fails once the install shows pending, so the pending display ends.
    if (!sent) policyFailed(record, kCodeRequestNotBuilt);
}

// Example: clicked records A (scheme "x", package "a") and B (scheme "x", package "b"); pressing A
// removes A's own rows, not B's.
void QZAppInstallFlow::checkNativeAppScheme(const QZModelAppCommonInfo& record, bool clearPolicy) {
    // Without a scheme nothing is shared.
    if (!present(record.urlScheme) || !present(record.pkgName)) return;
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    const auto clickedTable = store.userClickedAppListName();
    if (!present(clickedTable)) return;
    const auto clicked = qzhome::readTable(*clickedTable);
    const bool shared = std::any_of(clicked.begin(), clicked.end(), [&](const Record& r) {
        return r && r->urlScheme == record.urlScheme && r->pkgName != record.pkgName;
    });
    if (!shared) return;
    if (clearPolicy) veskit::QZSandboxSDK::clearPolicy(*record.pkgName);
    auto db = Rowbase::shareDatabase();
    if (!db) return;
    // A table whose name is absent or that does not exist in the database is skipped.
    for (const auto& table : {clickedTable, store.clientUserFileName(), store.userAppListName()})
        if (present(table) && db->vt_isExistTable(*table))
            db->vt_deleteTable(*table, "WHERE pkgName = ?", {Value(*record.pkgName)});
}

void QZAppInstallFlow::writeVersionToAppGroup(const QZModelAppCommonInfo& record) {
    if (!present(record.pkgName)) return;
    QZAppGroupUtil group;
    // A missing or non-dictionary record starts from an empty dictionary, which drops any other
    // packages' entries.
    Value versions = group.readFromAppGroup().value_or(Value(Value::Dictionary{}));
    if (!versions.isDictionary()) versions = Value(Value::Dictionary{});
    // A record without a version code stores null under its package.
    versions.set(*record.pkgName, record.versionCode ? Value(*record.versionCode) : Value::null());
    if (!group.writeDataToAppGroup(versions)) QZLOG("the version record was not written");
}

std::optional<Value::Dictionary> QZAppInstallFlow::detailRequestBody(const QZModelAppCommonInfo* record) {
    // The package must be non-empty, but the version name and id only need to be set; an empty
    // version name is still sent.
    if (!record || !present(record->pkgName) || !record->versionName || !record->appId) return std::nullopt;
    return Value::Dictionary{{"pkgName", Value(*record->pkgName)},
                             {"versionName", Value(*record->versionName)},
                             // The version name travels as "versionCode" as well.
                             {"versionCode", Value(*record->versionName)},
                             {"appID", Value(*record->appId)}};
}

// The log line tells apart a record lacking fields from a request that could not be created.
std::shared_ptr<QZRequest> QZAppInstallFlow::detailRequest(const QZModelAppCommonInfo* record) {
    auto body = detailRequestBody(record);
    auto request = body ? QZRequest::requestWithName("getTheAppDetailMessage") : nullptr;
    if (!request) {
        QZLOGF("logInfo:exception--%s", body ? "no request getTheAppDetailMessage"
                                             : "the record lacks its package, version name or id; nothing is sent");
        return nullptr;
    }
    request->setHttpBody(std::move(*body));
    return request;
}

// Returns false before anything is sent; true once the request has started and the overlay shows.
bool QZAppInstallFlow::requestOfgetAppPolicy(const Record& record) {
    auto body = detailRequestBody(record.get());
    if (!body) {
        QZLOGF("policy request not built: %s lacks its package, version name or id", pkgOf(record).c_str());
        return false;
    }
    auto request = QZRequest::requestWithName("getTheAppDetailMessage");
    if (!request) {
        QZLOG("no request getTheAppDetailMessage");
        return false;
    }
    request->setHttpBody(std::move(*body));
    std::weak_ptr<QZAppInstallFlow> weak = weak_from_this();
    request->setDelegate(weak);
    request->setDidFinishSelector([weak, record](QZRequest& r) {
        QZLOGF("%s, code %s", QZLoginMethond::redactedForLog(Value(r.httpBody())).c_str(),
               r.resultCode() ? std::to_string(*r.resultCode()).c_str() : "none");
        if (auto self = weak.lock()) self->policyReplied(r, record);
    });
    // A failure hides the overlay and reports the error's code, or 0 when there is no error.
    request->setDidFailSelector([weak, record](QZRequest& r) {
        QZLOGF("%s, %s", QZLoginMethond::redactedForLog(Value(r.httpBody())).c_str(),
               r.error() ? r.error()->description().c_str() : "(null)");
        auto self = weak.lock();
        if (!self) return;
        if (auto presenter = self->screen()) qzoverlay::hideOverlays(*presenter);
        self->policyFailed(record, r.error() ? static_cast<long>(r.error()->code()) : 0);
    });
    request->start();
    // The overlay is shown after start(); each reply path hides it.
    if (auto presenter = screen()) (void)qzoverlay::showOverlay(*presenter);
    return true;
}

// Only result code 10 is a success; a missing code fails with 0, any other code with itself.
void QZAppInstallFlow::policyReplied(QZRequest& request, const Record& record) {
    if (auto presenter = screen()) qzoverlay::hideOverlays(*presenter);
    const auto code = request.resultCode();
    if (!code || *code != 10) {
        policyFailed(record, code ? static_cast<long>(*code) : 0);
        return;
    }
    const Value& reply = request.result();
    // Whether the stored user counts as common decides which policy text of the reply's record is
    // used.
    const bool common = qzuserinfo::storeUserInfo(reply["userInfo"], qzuserinfo::UserTypeRule::ThreeOrNot);
    std::string error;
    auto model = QZModel::modelWithDictionary<QZModelAppCommonInfo>(reply["app"], &error);
    if (!model) {
        QZLOGF("error request policy %s", error.c_str());
        // An unreadable reply record and a reply without policy text both fail with 10001.
        policyFailed(record, kCodeRequestNotBuilt);
        return;
    }
    const auto policy = qzpolicy::policyTextOfRecord(*model, common);
    if (!policy) {
        QZLOGF("the policy reply of %s has no policy", pkgOf(model).c_str());
        policyFailed(record, kCodeRequestNotBuilt);
        return;
    }
    (void)qzpolicy::handPolicyToFramework(*policy);

    // The H5 decision uses the pressed record, while the install link comes from the reply's
    // record.
    if (variant_.handlesH5 && record->isH5App()) {
        QZDownloadH5FileHandle::sharedInstance()->downloadResourceFile(record, [](const Value& message, bool success) {
            QZLOGF("%s %s", success ? "success" : "fail", message.toJson().value_or("").c_str());
        });
    } else if (const auto link = model->appFid ? QZDatabaseOperation::sharedInstance().replaceURLCharacter(*model->appFid)
                                               : std::nullopt) {
        (void)ui::Application::shared().openURL(*link);
    } else {
        QZLOGF("no install link for %s", pkgOf(model).c_str());
    }

    std::weak_ptr<QZAppInstallFlow> weak = weak_from_this();
    // The delayed call reaches the host only if the flow and the host both still exist 5 s later.
    dispatch::mainloop::after(kFollowUpDelay, [weak, record] {
        auto self = weak.lock();
        if (auto host = self ? self->host_.lock() : nullptr) host->installFlowDidFinish(record);
    });
    // The policy table's row is replaced from the reply's record, not from the pressed one.
    if (variant_.replacesPolicyRow) qzhome::replacePolicyRow(*model);
}

// The HUD shows first, then the host ends the pending display of `record`.
void QZAppInstallFlow::policyFailed(const Record& record, long code) {
    std::string text = QZLocalizedString("QZAPPCenterViewController_get_policy_fail");
    if (variant_.showsCodes) text += "(" + std::to_string(code) + ")";
    ProgressHUD::displayHudError(text);
    if (auto host = host_.lock()) host->installFlowDidFail(record);
}

// ---- opening

void QZAppInstallFlow::openApplication(const Record& record) {
    const std::string pkg = pkgOf(record);
    // An H5 application opens in the H5 runner pushed onto the screen's navigation; without a
    // navigation controller nothing opens.
    if (variant_.handlesH5 && record->isH5App()) {
        auto presenter = screen();
        auto navigation = presenter ? presenter->navigationController() : nullptr;
        if (!navigation) return;
        auto runner = std::make_shared<QZH5AppViewController>();
        runner->setAppModel(record);
        runner->setH5AppDictionary(QZH5Applications::applicationInformation(pkg));
        navigation->pushViewController(runner, true);
        return;
    }
    (void)qzapps::openTheAppWithBundleId(pkg, *record);
}
