#pragma once

// The body of the SMS code screen: the line naming the number the code went
// to, the resend countdown on a label that becomes the resend button, and the
// six code boxes (QZVerifyCodeView).
//
// The countdown ticks once a second on the main run loop, the first tick on
// the next pass of the loop after it starts; its remaining seconds are one
// counter shared by every instance (there is one at a time), written by
// setCountNum. While it runs the send label is passive text; at the end, or
// after clearTimer, it offers the resend text, and a tap on it tells the
// delegate, restarts the countdown at 60 and stores the time as the current
// user's last code request ("__QZCountRecordTime").
//
// Create it with initWithFrame (it starts the countdown), then set delegate,
// phoneNumber and countNum, in that order. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

namespace dispatch {
class Timer;
}
namespace ui {
class GestureRecognizer;
class Label;
}  // namespace ui

class QZVerifyCodeView;

// What the code screen hears from its code view.
class QZGetVerifyCodeViewDelegate {
public:
    virtual ~QZGetVerifyCodeViewDelegate() = default;
    // The resend label was tapped (YES).
    virtual void passGetSMGCodeGestureEventToVC(bool tapped) = 0;
    // A complete six-character code.
    virtual void passGetVerifyViewSMGCode(const std::string& code) = 0;
};

class QZGetVerifyCodeView : public ui::View {
public:
    static constexpr int kCodeLength = 6;
    static constexpr std::int32_t kCountDownSeconds = 60;

    explicit QZGetVerifyCodeView(const ui::Rect& frame = {});
    ~QZGetVerifyCodeView() override;

    // Builds the view and starts the countdown at 60.
    static std::shared_ptr<QZGetVerifyCodeView> initWithFrame(const ui::Rect& frame = {});

    std::shared_ptr<QZGetVerifyCodeViewDelegate> delegate() const { return delegate_.lock(); }
    // Stores the delegate (held weakly) and hands complete codes to it.
    void setDelegate(std::weak_ptr<QZGetVerifyCodeViewDelegate> delegate);
    const std::string& phoneNumber() const { return phoneNumber_; }
    // Fills the number line when the number is not empty.
    void setPhoneNumber(std::string phoneNumber);
    // The shared counter of remaining seconds.
    std::int32_t countNum() const;
    void setCountNum(std::int32_t seconds);

    std::shared_ptr<ui::Label> labelPhoneNumber();
    std::shared_ptr<ui::Label> sendLabel();
    std::shared_ptr<QZVerifyCodeView> verView();
    // The running countdown's timer, null when none runs.
    const std::shared_ptr<dispatch::Timer>& currentTimer() const { return countDownTimer_; }

    void getVerifyCodeClicked(ui::GestureRecognizer& recognizer);
    void timeFireMethod();
    // Stops the countdown and offers the resend label; the counter stays.
    virtual void clearTimer();
    // Puts new, empty code boxes in place of the old ones; the countdown goes on.
    void clearTheVerityCode();
    void qz_addConstraints();
    virtual void qz_VerViewConstraints();

    // The countdown text for a number of seconds in the current language.
    static std::string countDownText(std::int32_t seconds);

protected:
    // Builds the subviews; the plain view also starts the countdown at 60.
    virtual void setUp();
    // The code boxes, built and configured.
    virtual std::shared_ptr<QZVerifyCodeView> makeCodeEntry();
    // The shared counter of remaining seconds of this kind of view.
    virtual std::int32_t& counter() const;
    std::shared_ptr<dispatch::Timer> countDownTimer();
    // Starts (or restarts) the timer with its first tick on the next pass.
    void startCountDown();
    // The counter back at 60, shown on the send label as passive grey text.
    void restartCountDownText();
    void offerResend();
    void attachBlock();

    std::weak_ptr<QZGetVerifyCodeViewDelegate> delegate_;
    std::string phoneNumber_;
    std::shared_ptr<ui::Label> labelPhoneNumber_, sendLabel_;
    std::shared_ptr<QZVerifyCodeView> verView_;
    std::shared_ptr<dispatch::Timer> countDownTimer_;
};
