#pragma once

// The body of the alternative SMS code screen: QZGetVerifyCodeView with the
// alternative code boxes at (25, 150) and a countdown that follows its
// creator. Its counter of remaining seconds is shared by every view of this
// kind and starts at 0 in a new process; setSecondsCountDown copies countNum
// into it. A layout pass with the counter in 1..60 and no countdown running
// starts one, its first tick at once; leaving the screen (clearTimer) stops
// the timer and keeps the counter, so coming back goes on from there.
//
// It also keeps a send button and a text field, made on first use but never
// placed; sendButtonClicked (which no control sends) asks for a new code as
// a tap on the send label does, without storing the request time.
//
// Create it with create(), then set delegate, phoneNumber and countNum, and
// call setSecondsCountDown. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "view/logIn/forgetPasswordView/getVerifySmgCodeView/QZGetVerifyCodeView.h"

namespace ui {
class Button;
class Control;
class TextField;
}  // namespace ui

class QZGetVerifyCodeVeyView : public QZGetVerifyCodeView {
public:
    using QZGetVerifyCodeView::QZGetVerifyCodeView;

    static std::shared_ptr<QZGetVerifyCodeVeyView> create(const ui::Rect& frame = {});

    // The starting value of the countdown (not the counter).
    std::int32_t countNum() const { return countNum_; }
    void setCountNum(std::int32_t seconds) { countNum_ = seconds; }
    // The shared counter.
    std::int32_t secondsLeft() const { return counter(); }
    void setSecondsCountDown() { counter() = countNum_; }
    // New, empty code boxes; the counter and the timer are left alone.
    void setSecondsCountDownAndClearVerCode() { clearTheVerityCode(); }

    // Made on first use; never placed in the view.
    std::shared_ptr<ui::Button> sendButton();
    std::shared_ptr<ui::TextField> fieldText();
    // Tells the delegate a new code is wanted and restarts the countdown at 60,
    // even while one runs; the time of the request is not stored.
    void sendButtonClicked(ui::Control& sender);
    // Does nothing.
    void configViewContentPhoneNumber(const std::string& phoneNumber);

    void clearTimer() override;
    void qz_VerViewConstraints() override {}
    void layoutSubviews() override;
    // Back on screen: the next layout pass resumes the countdown.
    void didMoveToWindow() override;

protected:
    void setUp() override;
    std::shared_ptr<QZVerifyCodeView> makeCodeEntry() override;
    std::int32_t& counter() const override;

private:
    std::int32_t countNum_ = 0;
    std::shared_ptr<ui::Button> sendButton_;
    std::shared_ptr<ui::TextField> fieldText_;
};
