#pragma once

// The alternative SMS code screen: QZGetVerifyCodeViewController with the
// alternative code view, its way chosen by isRegisted. YES (a forgotten
// password) opens "QZResetPwdVeyViewController" with the login name; NO ends
// a phone binding after the first sign-in. The resend keeps its countdown
// whatever its answer, and a code entered wrongly too often (51) empties the
// boxes twice.
//
// The creator sets phoneNumber, countNum and isRegisted, in that order, and
// pushes the screen. Main thread only.

#include <cstdint>
#include <memory>

#include "controllers/login/forgetPassword/getVerify/QZGetVerifyCodeViewController.h"

class QZGetVerifyCodeVeyView;

// What the alternative screen hears from its code view (the same two calls).
using QZGetVerifyCodeVeyViewDelegate = QZGetVerifyCodeViewDelegate;

class QZGetVerifyCodeVeyViewController : public QZGetVerifyCodeViewController {
public:
    // Registers the screen under "QZGetVerifyCodeVeyViewController" (its
    // properties are those of the plain screen).
    static void registerClass();

    std::shared_ptr<QZGetVerifyCodeVeyView> veyView();

    void requestSucceedMethond(QZRequest& request) override;
    void requestFail(QZRequest& request) override;
    void requestSucceedMethondVS(QZRequest& request) override;

protected:
    std::shared_ptr<QZGetVerifyCodeView> makeVerifyView() override;
    std::uint64_t flow() const override { return isRegisted() ? 0 : 1; }
    const char* resetScreenClass() const override { return "QZResetPwdVeyViewController"; }
};
