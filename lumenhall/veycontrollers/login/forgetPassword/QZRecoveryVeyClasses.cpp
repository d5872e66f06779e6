/*
 * Registers the alternative recovery family with the shared class registry. Each call pairs a
 * class name with the name of its parent class. It covers the forgot password screen with its cell
 * and row view, the SMS code screen and its views, the phone verification pieces, the reset
 * password screen with its cell and view, and the bind phone screen.
 */
#include "veycontrollers/login/forgetPassword/QZRecoveryVeyClasses.h"

#include "platform/ui/ClassRegistry.h"
#include "veycontrollers/login/bindPhoneNumber/QZBindPhoneVeyViewController.h"
#include "veycontrollers/login/forgetPassword/forgetPasswordView/getVerifySmgCodeView/QZGetVerifyCodeVeyView.h"
#include "veycontrollers/login/forgetPassword/forgetPasswordView/getVerifySmgCodeView/QZVerifyCodeVeyView.h"
#include "veycontrollers/login/forgetPassword/forgetPwd/QZForgetPwdVeyTableViewCell.h"
#include "veycontrollers/login/forgetPassword/forgetPwd/QZForgetPwdVeyView.h"
#include "veycontrollers/login/forgetPassword/forgetPwd/QZForgetPwdVeyViewController.h"
#include "veycontrollers/login/forgetPassword/getVerify/QZGetVerifyCodeVeyViewController.h"
#include "veycontrollers/login/forgetPassword/phoneVerify/QZPhoneVerifyVeyViewController.h"
#include "veycontrollers/login/forgetPassword/resetPwd/QZResetPwdVeyTableViewCell.h"
#include "veycontrollers/login/forgetPassword/resetPwd/QZResetPwdVeyView.h"
#include "veycontrollers/login/forgetPassword/resetPwd/QZResetPwdVeyViewController.h"

void registerRecoveryVeyClasses() {
    auto& r = ui::ClassRegistry::shared();
    r.registerClass<QZForgetPwdVeyViewController>("QZForgetPwdVeyViewController", "QZForgetPwdViewController");
    r.registerClass<QZForgetPwdVeyTableViewCell>("QZForgetPwdVeyTableViewCell", "TableViewCell");
    r.registerClass<QZForgetPwdVeyView>("QZForgetPwdVeyView", "View");
    r.registerClass<QZForgetPasswordVeyViewController>("QZForgetPasswordVeyViewController",
                                                       "QZForgetPasswordViewController");
    // The SMS code screen, reset screen and bind phone screen register through their own static
    // registerClass rather than a direct call here.
    QZGetVerifyCodeVeyViewController::registerClass();
    r.registerClass<QZGetVerifyCodeVeyView>("QZGetVerifyCodeVeyView", "View");
    r.registerClass<QZVerifyCodeVeyView>("QZVerifyCodeVeyView", "View");
    r.registerClass<QZPhoneVerifyVeyViewController>("QZPhoneVerifyVeyViewController", "QZPhoneVerifyViewController");
    r.registerClass<QZPhoneVerifyVeyTableViewCell>("QZPhoneVerifyVeyTableViewCell", "QZPhoneVerifyTableViewCell");
    r.registerClass<QZPhoneVerifyPhoneNumberVeyView>("QZPhoneVerifyPhoneNumberVeyView", "QZPhoneVerifyPhoneNumberView");
    r.registerClass<QZPhoneVerifyCodeVeyView>("QZPhoneVerifyCodeVeyView", "QZPhoneVerifyCodeView");
    QZResetPwdVeyViewController::registerClass();
    r.registerClass<QZResetPwdVeyTableViewCell>("QZResetPwdVeyTableViewCell", "TableViewCell");
    r.registerClass<QZResetPwdVeyView>("QZResetPwdVeyView", "View");
    QZBindPhoneVeyViewController::registerClass();
}
