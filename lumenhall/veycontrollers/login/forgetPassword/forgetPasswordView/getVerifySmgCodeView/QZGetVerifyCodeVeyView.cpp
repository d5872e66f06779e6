/*
 * Builds and runs the body of the alternative SMS code screen. create() makes the view and calls
 * setUp, which places the phone label, the send label and the code entry, and routes taps on the
 * send label to the plain view's handler. The countdown counter is one file-scope integer that
 * counter() hands out by reference, so every instance reads and writes the same seconds. Each
 * layout pass refreshes the "sent to" text, resumes a mid-run countdown when no timer exists, and
 * places the two labels.
 */
#include "veycontrollers/login/forgetPassword/forgetPasswordView/getVerifySmgCodeView/QZGetVerifyCodeVeyView.h"

#include "platform/dispatch/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "utility/language/QZLanguageUtil.h"
#include "veycontrollers/login/forgetPassword/forgetPasswordView/getVerifySmgCodeView/QZVerifyCodeVeyView.h"

namespace {

// The seconds left on the resend countdown, shared by every alternative code view.
std::int32_t gVeyCountNum = 0;

}  // namespace

std::shared_ptr<QZGetVerifyCodeVeyView> QZGetVerifyCodeVeyView::create(const ui::Rect& frame) {
    auto view = std::make_shared<QZGetVerifyCodeVeyView>(frame);
    view->setUp();
    return view;
}

std::int32_t& QZGetVerifyCodeVeyView::counter() const { return gVeyCountNum; }

void QZGetVerifyCodeVeyView::setUp() {
    setBackgroundColor(ui::Color::rgb(245, 245, 245));
    addSubview(labelPhoneNumber());
    auto send = sendLabel();
    addSubview(send);
    send->setText(countDownText(counter()));
    addSubview(verView());
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    // The target is the plain view type, so a tap runs the base getVerifyCodeClicked.
    tap->addTarget(sharedAs<QZGetVerifyCodeView>(), &QZGetVerifyCodeView::getVerifyCodeClicked);
    send->addGestureRecognizer(tap);
}

std::shared_ptr<QZVerifyCodeView> QZGetVerifyCodeVeyView::makeCodeEntry() {
    // The row is inset 25 points on each side of the screen width, not the view's own width.
    auto entry = std::make_shared<QZVerifyCodeVeyView>(
        ui::Rect(25, 150, ui::Screen::main().bounds().size.width - 50, 50));
    entry->setMaxLenghth(kCodeLength);
    entry->setKeyBoardType(ui::KeyboardType::NumberPad);
    entry->pj_verCodeViewWithMaxLenght();
    return entry;
}

std::shared_ptr<ui::Button> QZGetVerifyCodeVeyView::sendButton() {
    if (!sendButton_) sendButton_ = std::make_shared<ui::Button>();
    return sendButton_;
}

std::shared_ptr<ui::TextField> QZGetVerifyCodeVeyView::fieldText() {
    if (!fieldText_) fieldText_ = std::make_shared<ui::TextField>();
    return fieldText_;
}

void QZGetVerifyCodeVeyView::sendButtonClicked(ui::Control&) {
    // Holds a strong reference so the view stays alive while the delegate runs and the countdown
    // restarts.
    auto keepAlive = sharedAs<QZGetVerifyCodeVeyView>();
    if (auto d = delegate()) d->passGetSMGCodeGestureEventToVC(true);
    startCountDown();
    restartCountDownText();
}

void QZGetVerifyCodeVeyView::configViewContentPhoneNumber(const std::string&) {}

void QZGetVerifyCodeVeyView::clearTimer() {
    if (countDownTimer_) countDownTimer_->invalidate();
    // The pointer is cleared after invalidating so the layout check sees no timer and can resume
    // the countdown later.
    countDownTimer_.reset();
}

void QZGetVerifyCodeVeyView::layoutSubviews() {
    ui::View::layoutSubviews();
    // An empty phone number gives an empty label rather than the message alone; otherwise the
    // label reads the message, " +86 " and the number.
    const std::string sentTo =
        phoneNumber().empty() ? std::string() : QZLocalizedString("QZForgetPwd_Message_Has_Sent") + " +86 " + phoneNumber();
    // The text is set only when it differs, so a layout pass does not reset identical text.
    if (labelPhoneNumber()->text() != sentTo) labelPhoneNumber()->setText(sentTo);
    // A running countdown is left to its timer: restarting it on every pass
    // would tick once per layout instead of once a second.
    if (counter() >= 1 && counter() <= kCountDownSeconds && !countDownTimer_) startCountDown();
    const ui::Rect b = bounds();
    // Both labels are about 6% of the view's height; at 600 points that is about 36, which puts
    // the send label at y = 20 + 36 + 14.5 = 70.5.
    const double height = b.size.height * 0.05997;
    labelPhoneNumber()->setFrame({20.5, 20, b.size.width * 0.98667, height});
    sendLabel()->setFrame({20.5, 20 + height + 14.5, b.size.width * 0.72727, height});
}

void QZGetVerifyCodeVeyView::didMoveToWindow() {
    QZGetVerifyCodeView::didMoveToWindow();
    // Only being added to a window schedules layout; removal leaves it alone.
    if (window()) setNeedsLayout();
}
