/*
 * Each alternative reset row gets a new QZResetPwdVeyView as its row view.
 */
#include "veycontrollers/login/forgetPassword/resetPwd/QZResetPwdVeyTableViewCell.h"

#include "veycontrollers/login/forgetPassword/resetPwd/QZResetPwdVeyView.h"

std::shared_ptr<QZResetPwdView> QZResetPwdVeyTableViewCell::makeRowView() {
    return std::make_shared<QZResetPwdVeyView>();
}
