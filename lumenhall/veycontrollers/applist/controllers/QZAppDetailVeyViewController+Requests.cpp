// The alternative detail's talk with the server: the detail request sent once
// from viewDidLoad and its reply, and the screen side of the install flow
// (whose policy and download-callback requests the flow sends).

#include "controllers/applist/QZDetailOperationButton.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/foundation/Error.h"
#include "platform/ui/Button.h"
#include "utility/LoginMethond/QZLoginMethond.h"
#include "utility/appPolicy/QZAppPolicyHandOver.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZUserInfoFields.h"
#include "utility/log/LogHelper.h"
#include "utility/network/QZRequest.h"
#include "veycontrollers/applist/controllers/QZAppDetailVeyViewController.h"
#include "view/hud/ProgressHUD.h"
#include "view/hud/ProgressOverlay+QZ.h"

using foundation::Value;

// ---- the detail request

void QZAppDetailVeyViewController::requestOfgetAppNewDetailMessage() {
    (void)qzoverlay::showOverlay(*this);
    auto request = QZAppInstallFlow::detailRequest(appInfoModel_.get());
    if (!request) {
        // Nothing to ask about: the page stays unbuilt, only the log tells.
        qzoverlay::hideOverlays(*this);
        return;
    }
    request->setDelegate(sharedAs<QZAppDetailVeyViewController>(), &QZAppDetailVeyViewController::requestSucceedMethond,
                         &QZAppDetailVeyViewController::requestFail);
    request->start();
}

void QZAppDetailVeyViewController::requestSucceedMethond(QZRequest& request) {
    QZLOGF("logInfo:%s,%s", QZLoginMethond::redactedForLog(Value(request.httpBody())).c_str(),
           QZLoginMethond::redactedForLog(request.result()).c_str());
    qzoverlay::hideOverlays(*this);
    const auto code = request.resultCode();
    const Value& reply = request.result();
    if (code == 80) {
        greateTheViewWhenTheAppIsDelete();
        // No tick follows: the timer is invalidated as it goes.
        refreshTimer_.reset();
        QZLOGF("logInfo:%s", QZLoginMethond::redactedForLog(reply).c_str());
        return;
    }
    if (code != 10) return;
    const bool common = qzuserinfo::storeUserInfo(reply["userInfo"], qzuserinfo::UserTypeRule::ThreeOrNot);
    std::string error;
    if (auto record = QZModel::modelWithDictionary<QZModelAppCommonInfo>(reply["app"], &error))
        appInfoModel_ = record;
    else  // the creator's record stays and the page shows what it has
        QZLOGF("logInfo:the detail reply has no readable application: %s", error.c_str());
    if (!appInfoModel_) return;
    // An installed application whose version is unchanged gets its policy again;
    // without a policy text the page is built all the same.
    if (appState_ == QZAppInstallFlow::kStateInstalled || appState_ == QZAppInstallFlow::kStateUpdate)
        (void)qzpolicy::handPolicyOfUnchangedInstalled(*appInfoModel_, common);
    createTheViewOfNewAppDetailcontroller();
}

void QZAppDetailVeyViewController::requestFail(QZRequest& request) {
    const auto& error = request.error();
    QZLOGF("logInfo:%s,%s", error ? error->description().c_str() : "(null)",
           QZLoginMethond::redactedForLog(Value(request.httpBody())).c_str());
    qzoverlay::hideOverlays(*this);
    ProgressHUD::displayHudError(QZLocalizedString("QZRequest_no_net"));
}

// ---- the install flow

void QZAppDetailVeyViewController::clickButtonToOperationMethond(ui::Control&) {
    installFlow()->buttonPressed(appInfoModel_, appState_);
}

std::shared_ptr<QZAppInstallFlow> QZAppDetailVeyViewController::installFlow() {
    if (!installFlow_)
        installFlow_ = QZAppInstallFlow::create(
            QZAppInstallVariant::kAlternativeDetail,
            std::static_pointer_cast<QZAppInstallFlowHost>(sharedAs<QZAppDetailVeyViewController>()));
    return installFlow_;
}

bool QZAppDetailVeyViewController::avoidInstalls() const { return !installFlow_ || installFlow_->avoidInstalls(); }

std::shared_ptr<ui::ViewController> QZAppDetailVeyViewController::installFlowScreen() {
    return sharedAs<QZAppDetailVeyViewController>();
}

void QZAppDetailVeyViewController::installFlowDidStart(const Record&) {
    appState_ = QZAppInstallFlow::kStateLoading;
    (void)qzdetailbutton::showState(*operationButton(), appState_);
    isOffTimer_ = true;
}

void QZAppDetailVeyViewController::installFlowDidFinish(const Record& record) {
    isOffTimer_ = false;
    // The device took it: installing until a look at the device, at once while shown, says otherwise.
    if (acceptedInstalls_.follow(record) && refreshTimer_ && refreshTimer_->timer()) refreshTimerMethond();
}

void QZAppDetailVeyViewController::installFlowDidFail(const Record&) { isOffTimer_ = false; }
