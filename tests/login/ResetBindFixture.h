#pragma once
// The reset password and bind phone screens of either screen set, made by
// class name on a navigation stack, with the steps their tests take: typing
// into a row, confirming, asking for a code and waiting for the answers.

#include <memory>
#include <string>
#include <vector>

#include "RecoveryFixture.h"
#include "controllers/login/bindPhoneNumber/QZBindPhoneViewController.h"
#include "controllers/login/forgetPassword/getVerify/QZGetVerifyCodeViewController.h"
#include "controllers/login/forgetPassword/resetPwd/QZResetPwdViewController.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/TextField.h"

namespace recoverytest {

class ResetScreenFixture : public RecoveryFixture {
protected:
    // The screen of `className` with the user name and flags, on top of `below`.
    void openReset(const char* className, const std::string& userName, bool fromLogin, bool needPhone,
                   std::vector<std::shared_ptr<ui::ViewController>> below) {
        auto& registry = ui::ClassRegistry::shared();
        screen_ = std::dynamic_pointer_cast<QZResetPwdViewController>(registry.create(className));
        ASSERT_TRUE(screen_);
        ASSERT_TRUE(registry.setValue(*screen_, "userName", userName));
        ASSERT_TRUE(registry.setValue(*screen_, "isFromLogin", fromLogin));
        ASSERT_TRUE(registry.setValue(*screen_, "isNeedSetPhone", needPhone));
        below.push_back(screen_);
        showStack(below);
    }
    std::shared_ptr<ui::TextField> field(const char* id) {
        return std::dynamic_pointer_cast<ui::TextField>(test::uitest::findById(screen_->view(), id));
    }
    // Replaces the row's text by `text`, typed at once.
    void enter(const char* id, const std::string& text) {
        auto f = field(id);
        ASSERT_TRUE(f);
        (void)f->becomeFirstResponder();
        f->setText("");
        ASSERT_TRUE(f->insertText(text));
        test::uitest::settle();
    }
    void enterBoth(const std::string& first, const std::string& second) {
        enter("newPasswordField", first);
        enter("ensurePasswordField", second);
    }
    // Confirms (touch down) and waits for a reset request's answer, if one went out.
    void confirm() {
        screen_->nextBtnClicked(*screen_->nextBtn());
        ASSERT_TRUE(runUntil([&] { return screen_->requestsAwaited() == 0; }));
        test::uitest::advance(0.5);
    }

    std::shared_ptr<QZResetPwdViewController> screen_;
};

class BindScreenFixture : public RecoveryFixture {
protected:
    // The screen of `className` on top of `below` (its flags as the screen set them).
    void openBind(const char* className, std::vector<std::shared_ptr<ui::ViewController>> below) {
        screen_ = std::dynamic_pointer_cast<QZBindPhoneViewController>(ui::ClassRegistry::shared().create(className));
        ASSERT_TRUE(screen_);
        below.push_back(screen_);
        showStack(below);
    }
    bool nextEnabled() { return screen_->nextBtn()->isUserInteractionEnabled(); }
    // Taps next and waits until a code request sent by it was answered.
    void next() {
        screen_->handleNextAction(*screen_->nextBtn());
        ASSERT_TRUE(runUntil([&] { return screen_->requestsAwaited() == 0; }));
        test::uitest::advance(0.5);
    }
    std::shared_ptr<QZGetVerifyCodeViewController> codeScreen() {
        return std::dynamic_pointer_cast<QZGetVerifyCodeViewController>(navigation_->topViewController());
    }

    std::shared_ptr<QZBindPhoneViewController> screen_;
};

}  // namespace recoverytest
