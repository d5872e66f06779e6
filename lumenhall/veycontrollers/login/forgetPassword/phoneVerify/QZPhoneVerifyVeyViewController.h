#pragma once

// The static phone verification form of the alternative screen set: the
// plain form with its own row cell and row views. No control has an action
// and nothing is sent. Reached by class name only. Main thread only.

#include <memory>
#include <string>

#include "controllers/login/forgetPassword/phoneVerify/QZPhoneVerifyViewController.h"
#include "controllers/login/forgetPassword/phoneVerify/QZPhoneVerifyViews.h"

class QZPhoneVerifyPhoneNumberVeyView : public QZPhoneVerifyPhoneNumberView {
public:
    using QZPhoneVerifyPhoneNumberView::QZPhoneVerifyPhoneNumberView;
};

class QZPhoneVerifyCodeVeyView : public QZPhoneVerifyCodeView {
public:
    using QZPhoneVerifyCodeView::QZPhoneVerifyCodeView;
};

class QZPhoneVerifyVeyTableViewCell : public QZPhoneVerifyTableViewCell {
public:
    using QZPhoneVerifyTableViewCell::QZPhoneVerifyTableViewCell;

protected:
    std::shared_ptr<QZPhoneVerifyPhoneNumberView> makePhoneNumberView(const ui::Rect& frame) override {
        return std::make_shared<QZPhoneVerifyPhoneNumberVeyView>(frame);
    }
    std::shared_ptr<QZPhoneVerifyCodeView> makeVerifyCodeView(const ui::Rect& frame) override {
        return std::make_shared<QZPhoneVerifyCodeVeyView>(frame);
    }
};

class QZPhoneVerifyVeyViewController : public QZPhoneVerifyViewController {
protected:
    std::shared_ptr<QZPhoneVerifyTableViewCell> makeCell(const std::string& reuseIdentifier) override {
        return std::make_shared<QZPhoneVerifyVeyTableViewCell>(ui::TableViewCellStyle::Default, reuseIdentifier);
    }
};
