/*
 * Lays out the rows of the phone verification form. Each row view creates its subviews lazily in
 * their accessors, and each accessor adds its subview to the row on first use. layoutSubviews
 * positions the subviews through those same accessors, so it also creates anything not yet made.
 * The table cell keeps one number view and one code view, each built once through a virtual
 * factory from the cell's frame. cellConfig places one of them in the content view according to
 * the row.
 */
#include "controllers/login/forgetPassword/phoneVerify/QZPhoneVerifyViews.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"

namespace {

// Read at each layout, so the rows follow the main screen's current width.
double screenWidth() { return ui::Screen::main().bounds().size.width; }

}  // namespace

QZPhoneVerifyPhoneNumberView::QZPhoneVerifyPhoneNumberView(const ui::Rect& frame) : ui::View(frame) {}

std::shared_ptr<ui::TextField> QZPhoneVerifyPhoneNumberView::phoneNumTextField() {
    // The null check makes this the single point of creation; later calls return the same field
    // without adding it again.
    if (!phoneNumTextField_) {
        phoneNumTextField_ = std::make_shared<ui::TextField>();
        phoneNumTextField_->setPlaceholder("请输入11位手机号码");
        phoneNumTextField_->setKeyboardType(ui::KeyboardType::NumberPad);
        phoneNumTextField_->setAccessibilityIdentifier("phoneNumTextField");
        addSubview(phoneNumTextField_);
    }
    return phoneNumTextField_;
}

void QZPhoneVerifyPhoneNumberView::layoutSubviews() {
    ui::View::layoutSubviews();
    // A 24-point-high field at y 10 with a 15-point left inset; calling the accessor creates the
    // field if it was never requested.
    phoneNumTextField()->setFrame({15, 10, screenWidth(), 24});
}

QZPhoneVerifyCodeView::QZPhoneVerifyCodeView(const ui::Rect& frame) : ui::View(frame) {}

std::shared_ptr<ui::TextField> QZPhoneVerifyCodeView::verifyCodeField() {
    if (!verifyCodeField_) {
        verifyCodeField_ = std::make_shared<ui::TextField>();
        verifyCodeField_->setPlaceholder("请输入6位验证码");
        verifyCodeField_->setKeyboardType(ui::KeyboardType::NumberPad);
        verifyCodeField_->setAccessibilityIdentifier("verifyCodeField");
        addSubview(verifyCodeField_);
    }
    return verifyCodeField_;
}

std::shared_ptr<ui::View> QZPhoneVerifyCodeView::viewLineVertical() {
    if (!viewLineVertical_) {
        viewLineVertical_ = std::make_shared<ui::View>();
        viewLineVertical_->setBackgroundColor(ui::Color::lightGray());
        addSubview(viewLineVertical_);
    }
    return viewLineVertical_;
}

std::shared_ptr<ui::Button> QZPhoneVerifyCodeView::btnSendVerifyCode() {
    if (!btnSendVerifyCode_) {
        btnSendVerifyCode_ = std::make_shared<ui::Button>(ui::ButtonType::Custom);
        btnSendVerifyCode_->setTitle("发送验证码", ui::ControlStateNormal);
        btnSendVerifyCode_->setTitleColor(ui::Color::rgb(78, 161, 255), ui::ControlStateNormal);
        btnSendVerifyCode_->titleLabel()->setFont(ui::Font::systemFont(16));
        btnSendVerifyCode_->setAccessibilityIdentifier("btnSendVerifyCode");
        addSubview(btnSendVerifyCode_);
    }
    return btnSendVerifyCode_;
}

void QZPhoneVerifyCodeView::layoutSubviews() {
    ui::View::layoutSubviews();
    const double width = screenWidth();
    // Example on a 375-point screen with a 375-point-wide view: the button spans x 270 to 360 and
    // the line sits at x 259. The field runs from 15 to 259 (width 244), so it ends where the line
    // begins, and 10 points separate the line from the button.
    btnSendVerifyCode()->setFrame({bounds().size.width - 105, 10, 90, 24});
    viewLineVertical()->setFrame({width - 116, 10, 1, 24});
    verifyCodeField()->setFrame({15, 10, width - 131, 24});
}

std::shared_ptr<QZPhoneVerifyPhoneNumberView> QZPhoneVerifyTableViewCell::phoneNumberView() {
    // Built through a virtual factory, so a subclass can supply its own row view type.
    if (!phoneNumberView_) phoneNumberView_ = makePhoneNumberView(frame());
    return phoneNumberView_;
}

std::shared_ptr<QZPhoneVerifyCodeView> QZPhoneVerifyTableViewCell::verifyCodeView() {
    if (!verifyCodeView_) verifyCodeView_ = makeVerifyCodeView(frame());
    return verifyCodeView_;
}

// Passes the frame straight through; the view keeps that frame until something changes it.
std::shared_ptr<QZPhoneVerifyPhoneNumberView> QZPhoneVerifyTableViewCell::makePhoneNumberView(const ui::Rect& frame) {
    return std::make_shared<QZPhoneVerifyPhoneNumberView>(frame);
}

std::shared_ptr<QZPhoneVerifyCodeView> QZPhoneVerifyTableViewCell::makeVerifyCodeView(const ui::Rect& frame) {
    return std::make_shared<QZPhoneVerifyCodeView>(frame);
}

void QZPhoneVerifyTableViewCell::cellConfig(const ui::Rect&, const ui::IndexPath& indexPath) {
    if (indexPath.row == 0) contentView()->addSubview(phoneNumberView());
    else if (indexPath.row == 1) contentView()->addSubview(verifyCodeView());
}
