#pragma once

// The rows of the phone verification form: the number row, the code row with
// its send-code button, and the cell that holds one of them. Static: no
// control here has an action. Main thread only.

#include <memory>

#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"

namespace ui {
class Button;
class TextField;
}  // namespace ui

// The number row: a number-pad field for the 11-digit mobile number.
class QZPhoneVerifyPhoneNumberView : public ui::View {
public:
    explicit QZPhoneVerifyPhoneNumberView(const ui::Rect& frame = {});
    std::shared_ptr<ui::TextField> phoneNumTextField();
    void layoutSubviews() override;

private:
    std::shared_ptr<ui::TextField> phoneNumTextField_;
};

// The code row: a number-pad field for the 6-digit code, a vertical line and
// the send-code button. The button follows the view's width, the line and the
// field the screen's.
class QZPhoneVerifyCodeView : public ui::View {
public:
    explicit QZPhoneVerifyCodeView(const ui::Rect& frame = {});
    std::shared_ptr<ui::TextField> verifyCodeField();
    std::shared_ptr<ui::View> viewLineVertical();
    std::shared_ptr<ui::Button> btnSendVerifyCode();
    void layoutSubviews() override;

private:
    std::shared_ptr<ui::TextField> verifyCodeField_;
    std::shared_ptr<ui::View> viewLineVertical_;
    std::shared_ptr<ui::Button> btnSendVerifyCode_;
};

class QZPhoneVerifyTableViewCell : public ui::TableViewCell {
public:
    using ui::TableViewCell::TableViewCell;

    // Created on first use with the cell's frame at that moment.
    std::shared_ptr<QZPhoneVerifyPhoneNumberView> phoneNumberView();
    std::shared_ptr<QZPhoneVerifyCodeView> verifyCodeView();
    // Row 0 adds the number view to the content view, row 1 the code view,
    // other rows nothing; the frame is not used.
    void cellConfig(const ui::Rect& frame, const ui::IndexPath& indexPath);

protected:
    // The row views of this screen set, made with the given frame.
    virtual std::shared_ptr<QZPhoneVerifyPhoneNumberView> makePhoneNumberView(const ui::Rect& frame);
    virtual std::shared_ptr<QZPhoneVerifyCodeView> makeVerifyCodeView(const ui::Rect& frame);

private:
    std::shared_ptr<QZPhoneVerifyPhoneNumberView> phoneNumberView_;
    std::shared_ptr<QZPhoneVerifyCodeView> verifyCodeView_;
};
