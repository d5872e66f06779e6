// The home screen's six server requests and their replies: used devices,
// recommended applications, one application's policy, and the three checks
// that it shares with the alternative home (QZHomeServerChecks: the token,
// the re-login that follows a refused token, the client update check).
// A styled reply goes to the handler of the style its own request was sent
// with, whatever was started since.
#include <algorithm>

#include "common/DataManager/QZDataManager.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "controllers/home/QZHomeViewController.h"
#include "utility/GetTargetAppDetailMessageMethond/QZGetTargetAppDetailMessage.h"
#include "model/app/QZAppListModels.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "model/reply/QZReplyModels.h"
#include "utility/appPolicy/QZAppPolicyHandOver.h"
#include "utility/LoginMethond/QZLoginMethond.h"
#include "utility/appNewVersion/QZAppNewVersionRequest.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/localPersistence/QZUserInfoFields.h"
#include "utility/log/LogHelper.h"
#include "view/hud/ProgressHUD.h"
#include "view/hud/ProgressOverlay+QZ.h"

using namespace qzhome;
using foundation::Value;

namespace {

using Checks = QZHomeServerChecks;

// Shows the localized policy-failure error.
void policyFailHud() { ProgressHUD::displayHudError(QZLocalizedString("QZAPPCenterViewController_get_policy_fail")); }

}  // namespace

// Built on first use and kept afterwards. The hooks hold only a weak reference, and they pass back
// only replies and failures of the recommendation style.
QZHomeServerChecks& QZHomeViewController::checks() {
    if (!checks_) {
        std::weak_ptr<QZHomeViewController> weak = sharedAs<QZHomeViewController>();
        QZHomeServerChecks::Hooks hooks;
        hooks.offerUpdate = [weak](const Value::Dictionary& notice) {
            if (auto self = weak.lock()) self->popAlertViewController(notice);
        };
        hooks.otherReply = [weak](QZRequest& request, std::uint64_t style) {
            auto self = weak.lock();
            if (self && style == kStyleRecommend) self->requestSucceedMethond(request, style);
        };
        hooks.otherFailure = [weak](QZRequest& request, std::uint64_t style) {
            auto self = weak.lock();
            if (self && style == kStyleRecommend) self->requestFail(request, style);
        };
        checks_ = std::make_unique<QZHomeServerChecks>(weak, std::move(hooks));
    }
    return *checks_;
}

void QZHomeViewController::hideOverlays() { qzoverlay::hideOverlays(*this); }

// Gives 0 before the checks exist, and isRightToken gives false before then.
std::uint64_t QZHomeViewController::requestStyle() const { return checks_ ? checks_->requestStyle() : 0; }

bool QZHomeViewController::isRightToken() const { return checks_ && checks_->isRightToken(); }

// ---- starting

void QZHomeViewController::requestOfDeviceUsedHistory() {
    // Both a user name and the named request are needed. Either one missing is only logged.
    const auto userName = Checks::present(QZLocalPersistenceUtil::sharedInstance().clientUserName());
    auto request = QZRequest::requestWithName("requestDeviceHistory");
    if (!userName || !request) {
        QZLOGF("logInfo:checkTokenException: %s", userName ? "no request requestDeviceHistory" : "no user name");
        return;
    }
    request->setHttpBody({{"loginName", Value(*userName)}});
    request->setDelegate(sharedAs<QZHomeViewController>(), &QZHomeViewController::requestSucceedMethondDevice,
                         &QZHomeViewController::requestFailDevice);
    request->start();
}

void QZHomeViewController::requestOfRecommandApp() {
    auto request = QZRequest::requestWithName("requestRecommandApp");
    if (!request) return;
    // Sent with the recommendation style, so its reply comes back through requestSucceedMethond or
    // requestFail.
    checks().startStyled(request, kStyleRecommend);
}

void QZHomeViewController::requestOfCheckUpdate() { checks().requestOfCheckUpdate(); }

void QZHomeViewController::requestOfgetAppPolicy(const Record& app) {
    auto request = QZRequest::requestWithName("getTheAppDetailMessage");
    const auto pkg = app ? Checks::present(app->pkgName) : std::nullopt;
    const auto version = app ? Checks::present(app->versionName) : std::nullopt;
    // A missing request, package or version shows the failure HUD. The version name is also sent
    // as the version code, and a missing app id is sent as 0.
    if (!request || !pkg || !version) {
        QZLOGF("logInfo:%s", !request ? "no request getTheAppDetailMessage" : "the application has no package or version");
        policyFailHud();
        return;
    }
    request->setHttpBody({{"pkgName", Value(*pkg)},
                          {"versionName", Value(*version)},
                          {"versionCode", Value(*version)},
                          {"appID", Value(static_cast<std::int64_t>(app->appId.value_or(0)))}});
    request->setDelegate(sharedAs<QZHomeViewController>(), &QZHomeViewController::requestSucceedMethondGetPolicy,
                         &QZHomeViewController::requestFailGetPolicy);
    request->start();
}

void QZHomeViewController::requestOfcheckTheTokenValid() { checks().requestOfcheckTheTokenValid(); }

void QZHomeViewController::requestOfReLogin() { checks().requestOfReLogin(); }

// ---- styled replies

// The screen's own style; the shared ones go to QZHomeServerChecks.
void QZHomeViewController::requestSucceedMethond(QZRequest& request, std::uint64_t style) {
    // Any other style is passed on to the shared checks.
    if (style != kStyleRecommend) {
        checks().requestSucceedMethond(request, style);
        return;
    }
    hideOverlays();
    recommandAppDataProcess(request);
    // The update check follows the recommendation request whether it succeeded or failed.
    requestOfCheckUpdate();
}

void QZHomeViewController::requestFail(QZRequest& request, std::uint64_t style) {
    if (style != kStyleRecommend) {
        checks().requestFail(request, style);
        return;
    }
    // The request body is redacted before it is logged.
    QZLOGF("logInfo:%s, %s", Checks::errorText(request).c_str(), QZLoginMethond::redactedForLog(Value(request.httpBody())).c_str());
    hideOverlays();
    requestOfCheckUpdate();
}

void QZHomeViewController::processDataResponseOfCheckToken(QZRequest& request) {
    checks().processDataResponseOfCheckToken(request);
}

void QZHomeViewController::writeTokenCheckResponseUserInfo(const QZCheckTokenModel& model) {
    checks().writeTokenCheckResponseUserInfo(model);
}

void QZHomeViewController::processDataResponseOfReLogIn(QZRequest& request) { checks().processDataResponseOfReLogIn(request); }

void QZHomeViewController::writeReLogInResponseUserInfo(const QZLogInModel& model) {
    QZHomeServerChecks::writeReLogInResponseUserInfo(model);
}

void QZHomeViewController::responseDataTransformToModelError() { QZHomeServerChecks::responseDataTransformToModelError(); }

void QZHomeViewController::processDataResponseOfCheckUpdateHomeVC(QZRequest& request) {
    checks().processDataResponseOfCheckUpdateHomeVC(request);
}

void QZHomeViewController::processDataResponseFromCheckUpdateHomeVC(const QZModelCheckUpdate& model) {
    checks().processDataResponseFromCheckUpdateHomeVC(model);
}

// ---- device history

void QZHomeViewController::requestSucceedMethondDevice(QZRequest& request) {
    processDataResponseFromCheckDeviceHistory(request);
}

void QZHomeViewController::requestFailDevice(QZRequest& request) { QZLOGF("logInfo:%s", Checks::errorText(request).c_str()); }

void QZHomeViewController::processDataResponseFromCheckDeviceHistory(QZRequest& request) {
    std::string error;
    auto model = QZModel::modelWithDictionary<QZModelDeviceHistory>(request.result(), &error);
    // Only code 10 is used. A non-array loginHis is stored as an empty list, which clears the
    // earlier history.
    if (!model || !model->code || *model->code != 10) return;
    QZLOGF("logInfo:loginHis %zu entries", model->loginHis.count());
    QZDatabaseOperation::sharedInstance().setDeviceHisArray(model->loginHis.isArray() ? *model->loginHis.asArray()
                                                                                      : Value::Array{});
    if (springBoardView_) springBoardView_->refreshSlideViewDataWith(installedArray_);
}

// ---- one application's policy

void QZHomeViewController::requestSucceedMethondGetPolicy(QZRequest& request) {
    QZLOGF("logInfo:%s %s", QZLoginMethond::redactedForLog(Value(request.httpBody())).c_str(),
           request.resultCode() ? std::to_string(*request.resultCode()).c_str() : "no code");
    processRequestPolicyResponseDataSucceed(request);
}

void QZHomeViewController::requestFailGetPolicy(QZRequest& request) {
    QZLOGF("logInfo:%s", Checks::errorText(request).c_str());
    policyFailHud();
}

void QZHomeViewController::processRequestPolicyResponseDataSucceed(QZRequest& request) {
    // Any code other than 10, including none, shows the failure HUD.
    if (request.resultCode() != 10) {
        policyFailHud();
        return;
    }
    std::string error;
    auto record = QZModel::modelWithDictionary<QZModelAppCommonInfo>(request.result()["app"], &error);
    // The user info is stored before the record is checked, so it is kept even when the app cannot
    // be read. Its result chooses which policy text is used.
    const bool common = qzuserinfo::storeUserInfo(request.result()["userInfo"], qzuserinfo::UserTypeRule::ThreeOrNot);
    if (!record) {
        QZLOGF("logInfo:error request policy %s", error.c_str());
        return;
    }
    // Without a policy config, nothing is handed over, installed or replaced.
    if (!record->appPolicyConfig) return;
    (void)qzpolicy::handPolicyToFramework(qzpolicy::policyTextOfRecord(*record, common).value_or(""));
    installRecommandApp(record);
    qzhome::replacePolicyRow(*record);
}

void QZHomeViewController::installRecommandApp(const Record& app) {
    if (!app || !app->pkgName) return;
    QZGetTargetAppDetailMessage::writeClickedAppDataModelToServer(*app);
    // The clicked list is reloaded, so later refresh ticks include this application among their
    // candidates.
    appListArray_ = dataManager().updateAppClickedArr();
    QZDatabaseOperation::sharedInstance().recordButtonClickedTime(*app->pkgName);
}

void QZHomeViewController::stroeAppChangedStatus(const Value::Array& changes) {
    QZHomeServerChecks::stroeAppChangedStatus(changes);
}
