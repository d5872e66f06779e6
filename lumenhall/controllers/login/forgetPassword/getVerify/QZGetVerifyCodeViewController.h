#pragma once

// The SMS code screen: the user enters the six-character code sent to
// `phoneNumber`; the screen checks it with the server ("requestVerifySMGCode")
// and goes on by `verifyType`: 0 opens the reset password screen (forgotten
// password), 1 finishes the binding after the first sign-in ("push_to_main_vc"
// or "openGestureLockOverTime"), 2 finishes a binding from the profile (back
// to the root of the stack). A tap on the resend label asks for a new code
// ("requestGetVerifyCode"). The countdown and the boxes live in the code view.
//
// The creator sets phoneNumber, countNum, isRegisted and verifyType, in that
// order, and pushes the screen. Each reply is handled as the request it
// answers: a resend reply and a check reply in flight together never act on
// each other's state. SMS codes reach the log as their length only.
//
// Main thread only: view life cycle, code-view callbacks and replies.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "controllers/base/QZViewController.h"
#include "utility/network/QZRequest.h"
#include "view/logIn/forgetPasswordView/getVerifySmgCodeView/QZGetVerifyCodeView.h"

namespace ui {
class ProgressOverlay;
}

class QZGetVerifyCodeViewController : public QZViewController,
                                      public QZGetVerifyCodeViewDelegate,
                                      public QZRequestDelegate {
public:
    QZGetVerifyCodeViewController();
    ~QZGetVerifyCodeViewController() override;

    // Registers the screen under "QZGetVerifyCodeViewController" with the
    // properties phoneNumber, countNum, isRegisted and verifyType.
    static void registerClass();

    const std::string& phoneNumber() const { return phoneNumber_; }
    void setPhoneNumber(std::string v) { phoneNumber_ = std::move(v); }
    std::int32_t countNum() const { return countNum_; }
    void setCountNum(std::int32_t v) { countNum_ = v; }
    bool isRegisted() const { return isRegisted_; }
    void setIsRegisted(bool v) { isRegisted_ = v; }
    std::uint64_t verifyType() const { return verifyType_; }
    void setVerifyType(std::uint64_t v) { verifyType_ = v; }
    // The code view, created on first access.
    std::shared_ptr<QZGetVerifyCodeView> verifyView();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // ---- QZGetVerifyCodeViewDelegate
    void passGetSMGCodeGestureEventToVC(bool tapped) override;
    void passGetVerifyViewSMGCode(const std::string& code) override;

    // ---- requests
    void requestSMGCode();
    virtual void requestSucceedMethond(QZRequest& request);
    virtual void requestFail(QZRequest& request);
    void requestVerifySMGCode(const std::string& code);
    virtual void requestSucceedMethondVS(QZRequest& request);
    void requestFailVS(QZRequest& request);
    // Replaces the code view by a new one (nothing calls it).
    void resetVerifyCode();

    // Code checks sent whose answer has not come yet.
    std::size_t checksAwaited() const { return checkOverlays_.size(); }

protected:
    // The code view of this screen set, configured with the screen's values.
    virtual std::shared_ptr<QZGetVerifyCodeView> makeVerifyView();
    // Where a valid code leads: 0 reset password, 1 first sign-in binding,
    // 2 profile binding.
    virtual std::uint64_t flow() const { return verifyType_; }
    // The registered class of the reset password screen that follows.
    virtual const char* resetScreenClass() const { return "QZResetPwdViewController"; }

    std::shared_ptr<QZGetVerifyCodeView> verifyView_;

private:
    void hideOverlayOf(const QZRequest& request);

    std::string phoneNumber_;
    std::int32_t countNum_ = 0;
    bool isRegisted_ = false;
    std::uint64_t verifyType_ = 0;
    // The progress overlay of each code check in flight.
    std::unordered_map<const QZRequest*, std::shared_ptr<ui::ProgressOverlay>> checkOverlays_;
};
