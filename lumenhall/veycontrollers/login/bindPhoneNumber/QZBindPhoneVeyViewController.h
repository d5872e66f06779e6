#pragma once

// The bind phone screen of the alternative set, always in its first-sign-in
// form: it tells the server the number is not registered ("isRegisted" NO),
// trims the stack to its first screen and itself when loading, and opens the
// alternative SMS code screen, which ends the binding. Its panel sits below
// the status and navigation bars; refusals of the code request read as on
// the alternative forgot password form (the reply's "msg" for a code of no
// row). A code is requested at most once a minute per user.
//
// Created with no inputs and pushed. Main thread only.

#include <memory>

#include "controllers/login/bindPhoneNumber/QZBindPhoneViewController.h"

class QZBindPhoneVeyViewController : public QZBindPhoneViewController {
public:
    static const QZBindPhoneVariant kVariant;

    QZBindPhoneVeyViewController();

    // Registers the screen under "QZBindPhoneVeyViewController".
    static void registerClass();

protected:
    std::shared_ptr<QZGetVerifyCodeViewController> makeCodeScreen() override;
};
