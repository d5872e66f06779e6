#pragma once

// A row of the alternative reset password screen: one QZResetPwdVeyView
// filling the content view, without a line of its own (the table draws the
// separators). Edits go on to the delegate (the screen). Main thread only.

#include <memory>
#include <string>

#include "controllers/login/forgetPassword/resetPwd/QZResetPwdTableViewCell.h"

class QZResetPwdVeyTableViewCell : public QZResetPwdTableViewCell {
public:
    using QZResetPwdTableViewCell::QZResetPwdTableViewCell;

protected:
    std::shared_ptr<QZResetPwdView> makeRowView() override;
    bool drawsLine() const override { return false; }
};
