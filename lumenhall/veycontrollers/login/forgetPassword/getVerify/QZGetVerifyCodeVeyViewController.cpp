/*
 * Adapts the plain verify-code controller to the alternative screen set. makeVerifyView builds a
 * QZGetVerifyCodeVeyView, makes this controller its delegate and hands it the phone number and
 * count. veyView reads that view back through the base's verifyView. The resend's answer and
 * failure are shown through the qzrecovery helpers, and the verification answer adds one step
 * after the plain handling.
 */
#include "veycontrollers/login/forgetPassword/getVerify/QZGetVerifyCodeVeyViewController.h"

#include "controllers/login/forgetPassword/QZRecoveryReply.h"
#include "platform/ui/ClassRegistry.h"
#include "view/hud/ProgressHUD.h"
#include "veycontrollers/login/forgetPassword/forgetPasswordView/getVerifySmgCodeView/QZGetVerifyCodeVeyView.h"

void QZGetVerifyCodeVeyViewController::registerClass() {
    ui::ClassRegistry::shared().registerClass<QZGetVerifyCodeVeyViewController>("QZGetVerifyCodeVeyViewController",
                                                                                "QZGetVerifyCodeViewController");
}

std::shared_ptr<QZGetVerifyCodeVeyView> QZGetVerifyCodeVeyViewController::veyView() {
    // The downcast is valid only because makeVerifyView below builds this type; if that factory
    // changes its type, this accessor breaks.
    return std::static_pointer_cast<QZGetVerifyCodeVeyView>(verifyView());
}

std::shared_ptr<QZGetVerifyCodeView> QZGetVerifyCodeVeyViewController::makeVerifyView() {
    auto view = QZGetVerifyCodeVeyView::create();
    // The delegate is this controller's own shared pointer, so sharedAs needs the controller to be
    // owned by a shared_ptr already when the view is made.
    view->setDelegate(
        std::static_pointer_cast<QZGetVerifyCodeVeyViewDelegate>(sharedAs<QZGetVerifyCodeVeyViewController>()));
    view->setPhoneNumber(phoneNumber());
    view->setCountNum(countNum());
    // The countdown starts last, after the phone number and count have been handed over.
    view->setSecondsCountDown();
    return view;
}

void QZGetVerifyCodeVeyViewController::requestSucceedMethond(QZRequest& request) {
    qzrecovery::logReply("code screen: resend", request);
    const auto code = request.resultCode();
    if (code == 10) return;  // the countdown runs since the tap
    // Any other code is shown with the message table and the server's result; a missing code is
    // passed on as 0.
    qzrecovery::showRefusal(qzrecovery::kVeyCodeRequestMessages, code.value_or(0), request.result());
}

void QZGetVerifyCodeVeyViewController::requestFail(QZRequest& request) {
    qzrecovery::logFailure("code screen: resend", request);
    // With no error object the code shown is 0; otherwise the error's code is added to the
    // connection-error text.
    const long error = request.error() ? static_cast<long>(request.error()->code()) : 0;
    ProgressHUD::displayHudError(qzrecovery::withCode("QZRequest_server_connect_error", error));
}

void QZGetVerifyCodeVeyViewController::requestSucceedMethondVS(QZRequest& request) {
    // The plain handling runs first; only then, on result code 51 and with a view present, are the
    // view's code boxes cleared.
    QZGetVerifyCodeViewController::requestSucceedMethondVS(request);
    if (request.resultCode() == 51 && verifyView_) verifyView_->clearTheVerityCode();
}
