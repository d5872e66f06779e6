#pragma once

// The body of the alternative SMS code screen: QZGetVerifyCodeView with the
// alternative code boxes at (25, 150) and a countdown that follows its
// creator. Its counter of remaining seconds is shared by every view of this
// kind and starts at 0 in a new process; setSecondsCountDown copies countNum
// into it. A layout pass with the counter in 1..60 and no countdown running
// starts one, its first tick at once; leaving the screen (clearTimer) stops
// the timer and keeps the counter, so coming back goes on from there.
//
// Create it with create(), then set delegate, phoneNumber and countNum, and
// call setSecondsCountDown. Main thread only.

#include <cstdint>
#include <memory>

#include "view/logIn/forgetPasswordView/getVerifySmgCodeView/QZGetVerifyCodeView.h"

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
};
