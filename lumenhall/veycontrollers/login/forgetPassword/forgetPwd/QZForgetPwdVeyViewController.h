#pragma once

// The first step of password recovery in the alternative screen set: the
// plain forgot password form with the alternative rows. The company code is
// the stored one and cannot be edited, the region is fixed, the mobile
// number follows "+86". Next (on touch-down) asks for an SMS code at most
// once per 60 seconds per user and opens the alternative SMS code screen in
// its recovery mode (isRegisted YES).
//
// Created with no inputs and pushed. Main thread only.

#include <memory>

#include "controllers/login/forgetPassword/forgetPwd/QZForgetPwdViewController.h"
#include "controllers/login/forgetPassword/phoneVerify/QZPhoneVerifyViewController.h"

class QZForgetPwdVeyViewController : public QZForgetPwdViewController {
public:
    void viewDidLoad() override;

    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::View> viewForFooterInSection(ui::TableView& table, long section) override;

protected:
    std::shared_ptr<QZGetVerifyCodeViewController> makeCodeScreen() override;
    std::span<const qzrecovery::CodeMessage> codeRequestMessages() const override {
        return qzrecovery::kVeyCodeRequestMessages;
    }
};

// An empty screen of the alternative recovery family; it only shows the
// navigation bar. Reached by class name.
class QZForgetPasswordVeyViewController : public QZForgetPasswordViewController {};
