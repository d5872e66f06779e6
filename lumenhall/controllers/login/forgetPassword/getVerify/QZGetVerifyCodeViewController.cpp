/*
 * Runs the SMS code screen. A code view built from phoneNumber_ and countNum_ reports resend taps
 * and entered codes, which become "requestGetVerifyCode" and "requestVerifySMGCode" requests. A
 * resend shows no overlay and only restarts or stops the view's countdown. A check gets an overlay
 * in checkOverlays_, keyed by its request's address; a code-10 reply stores the user id and phone
 * number, then goes on by flow(). The view's timer is cleared when the screen disappears, on a
 * refused or failed resend, and in the destructor.
 */
#include "controllers/login/forgetPassword/getVerify/QZGetVerifyCodeViewController.h"

#include "controllers/base/QZScreenSteps.h"
#include "controllers/login/forgetPassword/QZRecoveryReply.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressOverlay.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "view/hud/ProgressHUD.h"
#include "view/hud/ProgressOverlay+QZ.h"

namespace {

using foundation::Value;

using qzrecovery::CodeMessage;

// Code check replies other than 10.
constexpr CodeMessage kCheckMessages[] = {
    {30, "QZLoginViewController_companyCode_no_exit"},
    {32, "QZErrorInvalidTokenHandler_accunt_forbidden"},
    {33, "QZForgetPwd_User_Not_Exist"},
    {34, "QZLoginViewController_count_locked"},
    {51, "QZForgetPwd_InputWrongVerifyCodeTooManyTimes"},
    {52, "QZForgetPwd_VerificationCodeTimeout"},
    {55, "QZForgetPwd_VerifyCodeIncorrect"},
    {56, "QZBindPhoneViewController_bind_failed"},
    {57, "QZBindPhoneViewController_bind_bound"},
    {90, "QZLoginViewController_device_state_error"},
    {92, "QZLoginViewController_device_binding_much"},
};

// The request's error code for HUD messages, or 0 when the request has no error object.
long errorCode(const QZRequest& request) { return request.error() ? static_cast<long>(request.error()->code()) : 0; }

}  // namespace

QZGetVerifyCodeViewController::QZGetVerifyCodeViewController() = default;

// Stops the code view's countdown before the controller goes away.
QZGetVerifyCodeViewController::~QZGetVerifyCodeViewController() {
    if (verifyView_) verifyView_->clearTimer();
}

// Registered with "QZViewController" as parent, with accessors for the four properties, so the
// registry can set them by name on an instance it creates.
void QZGetVerifyCodeViewController::registerClass() {
    auto& r = ui::ClassRegistry::shared();
    r.registerClass<QZGetVerifyCodeViewController>("QZGetVerifyCodeViewController", "QZViewController");
    r.property("QZGetVerifyCodeViewController", "phoneNumber", &QZGetVerifyCodeViewController::setPhoneNumber,
               &QZGetVerifyCodeViewController::phoneNumber);
    r.property("QZGetVerifyCodeViewController", "countNum", &QZGetVerifyCodeViewController::setCountNum,
               &QZGetVerifyCodeViewController::countNum);
    r.property("QZGetVerifyCodeViewController", "isRegisted", &QZGetVerifyCodeViewController::setIsRegisted,
               &QZGetVerifyCodeViewController::isRegisted);
    r.property("QZGetVerifyCodeViewController", "verifyType", &QZGetVerifyCodeViewController::setVerifyType,
               &QZGetVerifyCodeViewController::verifyType);
}

std::shared_ptr<QZGetVerifyCodeView> QZGetVerifyCodeViewController::verifyView() {
    if (!verifyView_) {
        verifyView_ = makeVerifyView();
        verifyView_->setAccessibilityIdentifier("verifyView");
    }
    return verifyView_;
}

std::shared_ptr<QZGetVerifyCodeView> QZGetVerifyCodeViewController::makeVerifyView() {
    // The view takes the phone number and count as they are at creation; setting them on the
    // controller later does not reach an existing view.
    auto view = QZGetVerifyCodeView::initWithFrame();
    view->setDelegate(std::static_pointer_cast<QZGetVerifyCodeViewDelegate>(sharedAs<QZGetVerifyCodeViewController>()));
    view->setPhoneNumber(phoneNumber_);
    view->setCountNum(countNum_);
    return view;
}

void QZGetVerifyCodeViewController::viewDidLoad() {
    QZViewController::viewDidLoad();
    setTitleLookup(QZLocalizedLookup("QZForgetPwd_Authentication"));
    qzscreen::setBackTitle(*this, "QZAccountAndSafeViewController_back_button_title");
    auto root = view();
    auto code = verifyView();
    root->addSubview(code);
    // The code view fills the whole root view.
    code->makeConstraints([&](ui::ConstraintMaker& make) { make.edges().equalTo(root); });
    root->setBackgroundColor(ui::Color::white());
}

void QZGetVerifyCodeViewController::viewWillAppear(bool animated) {
    QZViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
}

void QZGetVerifyCodeViewController::viewDidDisappear(bool animated) {
    QZViewController::viewDidDisappear(animated);
    // The countdown stops whenever the screen leaves, for example when the reset screen is pushed
    // over it after a valid code.
    if (verifyView_) verifyView_->clearTimer();
}

// Only a real tap sends a resend; false is ignored.
void QZGetVerifyCodeViewController::passGetSMGCodeGestureEventToVC(bool tapped) {
    if (tapped) requestSMGCode();
}

void QZGetVerifyCodeViewController::passGetVerifyViewSMGCode(const std::string& code) { requestVerifySMGCode(code); }

// The old view's timer is stopped and the view detached before a new one is built with the current
// phoneNumber_ and countNum_.
void QZGetVerifyCodeViewController::resetVerifyCode() {
    if (verifyView_) {
        verifyView_->clearTimer();
        verifyView_->removeFromSuperview();
        verifyView_.reset();
    }
    // With no loaded view, the old view is only discarded; verifyView() builds the next one on
    // first access.
    if (!isViewLoaded()) return;
    auto root = view();
    auto code = verifyView();
    root->addSubview(code);
    code->makeConstraints([&](ui::ConstraintMaker& make) { make.edges().equalTo(root); });
}

// ---- resend ----------------------------------------------------------------

void QZGetVerifyCodeViewController::requestSMGCode() {
    auto request = QZRequest::requestWithName("requestGetVerifyCode");
    if (!request) {
        QZLOG("code screen: no request \"requestGetVerifyCode\"; nothing is sent");
        return;
    }
    // isRegisted_ comes from the creator; the forgot-password screen sets it to true.
    request->setHttpBody({{"phoneNum", Value(phoneNumber_)}, {"isRegisted", Value(isRegisted_)}});
    request->setDelegate(sharedAs<QZGetVerifyCodeViewController>(), &QZGetVerifyCodeViewController::requestSucceedMethond,
                         &QZGetVerifyCodeViewController::requestFail);
    request->start();
}

void QZGetVerifyCodeViewController::requestSucceedMethond(QZRequest& request) {
    qzrecovery::logReply("code screen: resend", request);
    const auto code = request.resultCode();
    if (code == 10) {
        // A granted resend restarts the countdown at the view's full length; with no view, nothing
        // happens.
        if (verifyView_) verifyView_->setCountNum(QZGetVerifyCodeView::kCountDownSeconds);
        return;
    }
    // A refusal uses the shared code-request messages, then stops the countdown.
    qzrecovery::showRefusal(qzrecovery::kCodeRequestMessages, code.value_or(0), request.result());
    if (verifyView_) verifyView_->clearTimer();
}

void QZGetVerifyCodeViewController::requestFail(QZRequest& request) {
    qzrecovery::logFailure("code screen: resend", request);
    // The resend shows no overlay of its own; a code check's overlay stays with its check.
    ProgressHUD::displayHudError(qzrecovery::withCode("QZRequest_server_connect_error", errorCode(request)));
    if (verifyView_) verifyView_->clearTimer();
}

// ---- code check ----------------------------------------------------------------

void QZGetVerifyCodeViewController::requestVerifySMGCode(const std::string& code) {
    auto request = QZRequest::requestWithName("requestVerifySMGCode");
    if (!request) {
        QZLOG("code screen: no request \"requestVerifySMGCode\"; nothing is sent");
        return;
    }
    request->setHttpBody({{"phoneNum", Value(phoneNumber_)},
                          {"validateNum", Value(code)},
                          {"isRegisted", Value(isRegisted_)}});
    request->setDelegate(sharedAs<QZGetVerifyCodeViewController>(),
                         &QZGetVerifyCodeViewController::requestSucceedMethondVS,
                         &QZGetVerifyCodeViewController::requestFailVS);
    // An overlay is made only for a loaded view. The entry is recorded before start, possibly
    // null, so checksAwaited counts it and hideOverlayOf finds it.
    std::shared_ptr<ui::ProgressOverlay> overlay;
    if (isViewLoaded()) {
        overlay = std::make_shared<ui::ProgressOverlay>(view()->bounds());
        overlay->setRemoveFromSuperViewOnHide(true);
        view()->addSubview(overlay);
    }
    checkOverlays_[request.get()] = overlay;
    request->start();
    if (overlay) overlay->show(true);
}

void QZGetVerifyCodeViewController::hideOverlayOf(const QZRequest& request) {
    const auto found = checkOverlays_.find(&request);
    // An unknown request, such as a repeated reply, changes nothing.
    if (found == checkOverlays_.end()) return;
    if (found->second) found->second->hide(true);
    checkOverlays_.erase(found);
}

void QZGetVerifyCodeViewController::requestSucceedMethondVS(QZRequest& request) {
    qzrecovery::logReply("code screen: check", request);
    // The overlay is hidden first, so every outcome below leaves it hidden.
    hideOverlayOf(request);
    const auto& reply = request.result();
    const auto code = request.resultCode();
    if (code != 10) {
        // A refused code empties the entry boxes before the message shows.
        if (verifyView_) verifyView_->clearTheVerityCode();
        qzrecovery::showRefusal(kCheckMessages, code.value_or(0), reply);
        return;
    }
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // The user id is saved whenever the reply has one, even an empty one.
    if (auto userId = qzrecovery::dataText(reply, "userId")) store.setClientUserId(*userId);
    // Holds a strong reference so this controller stays alive through the pushes, pops and
    // notifications below, which may release it from the stack.
    auto keepAlive = sharedAs<QZGetVerifyCodeViewController>();
    const auto next = flow();
    // Flow 0: a non-empty loginName is stored as the user name, and the reset screen is created by
    // class name and given loginName as "userName".
    if (next == 0) {
        const auto loginName = qzrecovery::dataText(reply, "loginName");
        if (loginName && !loginName->empty()) store.setClientUserName(*loginName);
        auto& registry = ui::ClassRegistry::shared();
        auto reset = std::dynamic_pointer_cast<ui::ViewController>(registry.create(resetScreenClass()));
        if (!reset) {
            QZLOGF("code screen: no screen class \"%s\"; nothing opens", resetScreenClass());
        } else {
            // Skipped when the reply has no loginName. A screen that takes no "userName" is still
            // pushed, with a log line.
            if (loginName && !registry.setValue(*reset, "userName", *loginName))
                QZLOGF("code screen: \"%s\" takes no user name", resetScreenClass());
            if (auto navigation = navigationController()) navigation->pushViewController(reset, true);
        }
    } else if (next == 1) {
        // The HUD error call is used here to show the success message.
        qzoverlay::displayHudError(QZLocalizedString("QZBindPhoneViewController_bind_successful"));
        store.setIsFirstLoginFinishedSetPhoneForLogin(true);
        auto& center = foundation::NotificationCenter::defaultCenter();
        // With the gesture lock open or the temporary no-set choice made, "push_to_main_vc" is
        // posted; otherwise the unlock mark is set to 0 and "openGestureLockOverTime" is posted.
        if (store.gestureLockOpen() || store.isTemporaryNotSetClicked()) {
            center.post("push_to_main_vc");
        } else {
            store.setUnlockMarkStatus(0);
            center.post("openGestureLockOverTime");
        }
    } else {
        // Flow 2, and any other value, returns to the root of the navigation stack.
        qzoverlay::displayHudError(QZLocalizedString("QZBindPhoneViewController_bind_successful"));
        if (auto navigation = navigationController()) navigation->popToRootViewControllerAnimated(true);
    }
    // Runs on every code-10 path, including when no reset screen could be made.
    store.setUserPhoneNumber(phoneNumber_);
}

void QZGetVerifyCodeViewController::requestFailVS(QZRequest& request) {
    qzrecovery::logFailure("code screen: check", request);
    // A failed check shows the server error with the request's code, hides its overlay and empties
    // the boxes.
    qzoverlay::displayHudError(qzrecovery::withCode("QZMofigyPasswordViewController_server_error", errorCode(request)));
    hideOverlayOf(request);
    if (verifyView_) verifyView_->clearTheVerityCode();
}
