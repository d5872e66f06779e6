/*
 * Builds the SMS code screen body and runs its resend countdown. initWithFrame constructs the
 * view, then setUp adds the number label, the send label and the code boxes, lays them out, wires
 * a tap on the send label and starts a one-second repeating timer. Each tick lowers the counter
 * returned by counter(), which by default is a file-level variable shared by every instance. At
 * zero the timer is dropped and the label turns into the resend button. The code boxes report each
 * change through a block that forwards only complete codes to the weakly held delegate.
 */
#include "view/logIn/forgetPasswordView/getVerifySmgCodeView/QZGetVerifyCodeView.h"

#include <chrono>

#include "platform/dispatch/RunLoop.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/skin/QZHandleSkinTool.h"
#include "utility/time/QZTimeCalculate.h"
#include "view/logIn/forgetPasswordView/getVerifySmgCodeView/QZVerifyCodeView.h"

namespace {

// The seconds left on the resend countdown, shared by every code view.
std::int32_t gCountNum = QZGetVerifyCodeView::kCountDownSeconds;

const ui::Color kGreyText = ui::Color::rgb(102, 102, 102);

// Counts UTF-8 code points by skipping continuation bytes of the form 10xxxxxx; e.g. "é1" is three
// bytes but two characters.
std::size_t characterCount(const std::string& text) {
    std::size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

QZGetVerifyCodeView::QZGetVerifyCodeView(const ui::Rect& frame) : ui::View(frame) {}

QZGetVerifyCodeView::~QZGetVerifyCodeView() {
    // The timer's callback holds the view only weakly, but the timer keeps running until it is
    // invalidated, so the destructor stops it.
    if (countDownTimer_) countDownTimer_->invalidate();
}

std::shared_ptr<QZGetVerifyCodeView> QZGetVerifyCodeView::initWithFrame(const ui::Rect& frame) {
    auto view = std::make_shared<QZGetVerifyCodeView>(frame);
    // setUp hands sharedAs references to the tap target and the code block, so it runs only after
    // make_shared owns the view.
    view->setUp();
    return view;
}

void QZGetVerifyCodeView::setUp() {
    setBackgroundColor(ui::Color::rgb(245, 245, 245));
    addSubview(labelPhoneNumber());
    addSubview(sendLabel());
    addSubview(verView());
    qz_addConstraints();
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(sharedAs<QZGetVerifyCodeView>(), &QZGetVerifyCodeView::getVerifyCodeClicked);
    sendLabel()->addGestureRecognizer(tap);
    // Resets the shared counter to 60 before the first tick, overwriting whatever a previous
    // instance left there.
    counter() = kCountDownSeconds;
    startCountDown();
}

std::shared_ptr<ui::Label> QZGetVerifyCodeView::labelPhoneNumber() {
    if (!labelPhoneNumber_) {
        labelPhoneNumber_ = std::make_shared<ui::Label>();
        labelPhoneNumber_->setFont(ui::Font::systemFont(16));
        labelPhoneNumber_->setTextColor(kGreyText);
        labelPhoneNumber_->setTextAlignment(ui::TextAlignment::Left);
        labelPhoneNumber_->setAccessibilityIdentifier("labelPhoneNumber");
    }
    return labelPhoneNumber_;
}

std::shared_ptr<ui::Label> QZGetVerifyCodeView::sendLabel() {
    if (!sendLabel_) {
        sendLabel_ = std::make_shared<ui::Label>();
        sendLabel_->setFont(ui::Font::systemFont(16));
        sendLabel_->setTextColor(kGreyText);
        sendLabel_->setTextAlignment(ui::TextAlignment::Left);
        sendLabel_->setUserInteractionEnabled(true);
        sendLabel_->setAccessibilityIdentifier("sendLabel");
    }
    return sendLabel_;
}

std::shared_ptr<QZVerifyCodeView> QZGetVerifyCodeView::verView() {
    if (!verView_) {
        verView_ = makeCodeEntry();
        verView_->setAccessibilityIdentifier("verView");
        // The block is attached here and again in setDelegate. Both paths capture a weak self, so
        // the code view never keeps this view alive.
        attachBlock();
    }
    return verView_;
}

std::shared_ptr<QZVerifyCodeView> QZGetVerifyCodeView::makeCodeEntry() {
    // The width is the screen width minus 50, which matches the 25-point insets on each side set
    // in qz_VerViewConstraints.
    const double width = ui::Screen::main().bounds().size.width - 50;
    auto entry = std::make_shared<QZVerifyCodeView>(ui::Rect(0, 0, width, 50));
    entry->setMaxLenghth(kCodeLength);
    entry->setKeyBoardType(ui::KeyboardType::NumberPad);
    entry->mq_verCodeViewWithMaxLenght();
    return entry;
}

// The default storage is gCountNum, so plain instances share one count. The method is virtual so a
// subclass can supply its own.
std::int32_t& QZGetVerifyCodeView::counter() const { return gCountNum; }

void QZGetVerifyCodeView::attachBlock() {
    if (!verView_) return;
    std::weak_ptr<QZGetVerifyCodeView> weak = sharedAs<QZGetVerifyCodeView>();
    verView_->setBlock([weak](const std::string& text) {
        // The code itself never reaches the log.
        QZLOGF("text = (%zu characters)", characterCount(text));
        auto self = weak.lock();
        // Partial input and a released view are ignored, so the delegate hears only texts of
        // exactly kCodeLength code points.
        if (!self || characterCount(text) != static_cast<std::size_t>(kCodeLength)) return;
        if (auto delegate = self->delegate_.lock()) delegate->passGetVerifyViewSMGCode(text);
    });
}

void QZGetVerifyCodeView::qz_addConstraints() {
    auto root = sharedAs<QZGetVerifyCodeView>();
    labelPhoneNumber()->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().equalTo(root).offset(20);
        make.left().equalTo(root).offset(20);
        make.right().equalTo(root);
        make.height().equalTo(30);
    });
    auto number = labelPhoneNumber();
    sendLabel()->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().equalTo(number->bottomAnchor()).offset(15);
        // The send label copies the number label's left, right and height: 20 in from the left,
        // flush right and 30 high.
        make.left().right().height().equalTo(number);
    });
    qz_VerViewConstraints();
}

void QZGetVerifyCodeView::qz_VerViewConstraints() {
    auto root = sharedAs<QZGetVerifyCodeView>();
    auto send = sendLabel();
    verView()->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().equalTo(send->bottomAnchor()).offset(50);
        make.left().equalTo(root).offset(25);
        make.right().equalTo(root).offset(-25);
        make.height().equalTo(50);
    });
}

void QZGetVerifyCodeView::setDelegate(std::weak_ptr<QZGetVerifyCodeViewDelegate> delegate) {
    delegate_ = std::move(delegate);
    // The block reads delegate_ when it fires, so after this call complete codes reach the current
    // delegate.
    attachBlock();
}

void QZGetVerifyCodeView::setPhoneNumber(std::string phoneNumber) {
    phoneNumber_ = std::move(phoneNumber);
    // An empty number leaves the label's earlier text as it was.
    if (phoneNumber_.empty()) return;
    labelPhoneNumber()->setText(QZLocalizedString("QZForgetPwd_Message_Has_Sent") + " +86 " + phoneNumber_);
}

std::int32_t QZGetVerifyCodeView::countNum() const { return counter(); }

void QZGetVerifyCodeView::setCountNum(std::int32_t seconds) { counter() = seconds; }

std::string QZGetVerifyCodeView::countDownText(std::int32_t seconds) {
    const bool english = QZLocalPersistenceUtil::sharedInstance().userLanguageResource() == std::optional<std::string>("en");
    const std::string text = QZLocalizedString("QZForgetPwd_Count_Down");
    // In English the seconds follow the text (text + " 59S"); in every other language they come
    // first ("59S" + text).
    return english ? text + " " + std::to_string(seconds) + "S" : std::to_string(seconds) + "S" + text;
}

std::shared_ptr<dispatch::Timer> QZGetVerifyCodeView::countDownTimer() {
    if (!countDownTimer_) {
        std::weak_ptr<QZGetVerifyCodeView> weak = sharedAs<QZGetVerifyCodeView>();
        // The timer is created on first use. Its pointer is reset when a countdown ends, so the
        // next start builds a new timer.
        countDownTimer_ = dispatch::Timer::scheduled(std::chrono::seconds(1), true, [weak](dispatch::Timer&) {
            if (auto self = weak.lock()) self->timeFireMethod();
        });
    }
    return countDownTimer_;
}

void QZGetVerifyCodeView::startCountDown() {
    // A fire date at the earliest time point makes the timer due at once, so the first tick comes
    // on the next pass of the run loop rather than a second later.
    countDownTimer()->setFireDate(std::chrono::steady_clock::time_point::min());
}

void QZGetVerifyCodeView::timeFireMethod() {
    // The counter is lowered before display, so a start at 60 first shows 59.
    --counter();
    auto label = sendLabel();
    label->setText(countDownText(counter()));
    label->setUserInteractionEnabled(false);
    // The countdown ends at 0, or at once if setCountNum stored a value of 1 or less.
    if (counter() < 1) {
        if (countDownTimer_) countDownTimer_->invalidate();
        countDownTimer_.reset();
        offerResend();
    }
}

void QZGetVerifyCodeView::offerResend() {
    auto label = sendLabel();
    label->setText(QZLocalizedString("QZForgetPwd_RecaptureVerifycationCode"));
    label->setTextColor(qzcolor::navigationBarBackgroundColor());
    label->setUserInteractionEnabled(true);
}

void QZGetVerifyCodeView::getVerifyCodeClicked(ui::GestureRecognizer&) {
    auto label = sendLabel();
    // Taps are ignored while the label is passive, that is, while a countdown runs.
    if (!label->isUserInteractionEnabled()) return;
    // This reference keeps the view alive through the delegate call, in case the delegate drops
    // its own reference.
    auto keepAlive = sharedAs<QZGetVerifyCodeView>();
    if (auto delegate = delegate_.lock()) delegate->passGetSMGCodeGestureEventToVC(true);
    restartCountDownText();
    startCountDown();
    QZLocalPersistenceUtil::sharedInstance().setCountRecordTime(QZTimeCalculate::sharedInstance().getCurrentTime());
}

void QZGetVerifyCodeView::restartCountDownText() {
    counter() = kCountDownSeconds;
    auto label = sendLabel();
    label->setText(countDownText(counter()));
    label->setTextColor(kGreyText);
    label->setUserInteractionEnabled(false);
}

void QZGetVerifyCodeView::clearTimer() {
    if (countDownTimer_) countDownTimer_->invalidate();
    countDownTimer_.reset();
    // The counter is left as it was; only a later resend tap resets it to 60.
    offerResend();
}

void QZGetVerifyCodeView::clearTheVerityCode() {
    if (verView_) {
        verView_->endEdit();
        verView_->removeFromSuperview();
        // After the reset, verView() below builds a fresh entry and re-attaches the block, and the
        // new boxes need their constraints set again.
        verView_.reset();
    }
    addSubview(verView());
    qz_VerViewConstraints();
    setNeedsLayout();
}
