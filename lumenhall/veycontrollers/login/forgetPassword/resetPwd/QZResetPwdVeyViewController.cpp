/*
 * Configures the shared reset-password controller for the alternative set with one constant
 * variant, then overrides two factories: the row cell and the bind-phone screen that follows. The
 * constructor passes kVariant to the base, so the differences from the plain screen are values in
 * that table rather than code here.
 */
#include "veycontrollers/login/forgetPassword/resetPwd/QZResetPwdVeyViewController.h"

#include "platform/ui/ClassRegistry.h"
#include "veycontrollers/login/bindPhoneNumber/QZBindPhoneVeyViewController.h"
#include "veycontrollers/login/forgetPassword/resetPwd/QZResetPwdVeyTableViewCell.h"

// The designated initialisers must follow the member order of QZResetPwdVariant; the minimum
// length comes from kMinPasswordLength (6).
const QZResetPwdVariant QZResetPwdVeyViewController::kVariant{
    .ruleKey = "QZForgetPwd_User_password_rule",
    .minimumLength = kMinPasswordLength,
    .mismatchFirst = true,
    .checksLevel = false,
    .cutsAtMaximum = false,
    .showsSuccess = false,
    .marksPhoneSetUp = false,
    .cellsDrawLines = false,
    .forgotScreenClass = "QZForgetPwdVeyViewController",
};

// The variant is a static constant, so it is fully initialised before any screen is built.
QZResetPwdVeyViewController::QZResetPwdVeyViewController() : QZResetPwdViewController(kVariant) {}

void QZResetPwdVeyViewController::registerClass() {
    ui::ClassRegistry::shared().registerClass<QZResetPwdVeyViewController>("QZResetPwdVeyViewController",
                                                                          "QZResetPwdViewController");
    // The properties are registered under the same name, only after the class itself is
    // registered.
    registerProperties("QZResetPwdVeyViewController");
}

std::shared_ptr<QZResetPwdTableViewCell> QZResetPwdVeyViewController::makeCell() {
    return std::make_shared<QZResetPwdVeyTableViewCell>();
}

std::shared_ptr<ui::ViewController> QZResetPwdVeyViewController::makeBindScreen() {
    // A fresh alternative bind-phone screen each time.
    return std::make_shared<QZBindPhoneVeyViewController>();
}
