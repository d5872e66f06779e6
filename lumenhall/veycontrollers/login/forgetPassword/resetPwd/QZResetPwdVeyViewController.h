#pragma once

// The reset password screen of the alternative set: the plain screen with a
// rule of its own. The two entries must be equal first, then 6 to 20
// printable ASCII characters other than space and backslash; the password
// level of the sign-in does not apply, a row is not cut at 20 characters and
// a successful reset shows no notice. After a reset from the first sign-in
// the alternative bind phone screen follows (isNeedSetPhone), or the main or
// the gesture screen; after a forgotten-password reset "logOut".
// returnBtnClicked goes back to the first alternative forgot password form.
//
// Creation: setUserName, setIsFromLogin, setIsNeedSetPhone, then push. Main
// thread only.

#include <memory>

#include "controllers/login/forgetPassword/resetPwd/QZResetPwdViewController.h"

class QZResetPwdVeyViewController : public QZResetPwdViewController {
public:
    static constexpr std::size_t kMinPasswordLength = 6;
    static const QZResetPwdVariant kVariant;

    QZResetPwdVeyViewController();

    // Registers the screen under "QZResetPwdVeyViewController" with the
    // properties userName, isFromLogin and isNeedSetPhone.
    static void registerClass();

protected:
    std::shared_ptr<QZResetPwdTableViewCell> makeCell() override;
    std::shared_ptr<ui::ViewController> makeBindScreen() override;
};
