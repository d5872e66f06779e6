#pragma once

// A row of the alternative reset password screen: the caption beside the
// field, laid out and reporting its edits as the plain row does. Main thread
// only.

#include "controllers/login/forgetPassword/resetPwd/QZResetPwdView.h"

class QZResetPwdVeyView : public QZResetPwdView {
public:
    using QZResetPwdView::QZResetPwdView;
};
