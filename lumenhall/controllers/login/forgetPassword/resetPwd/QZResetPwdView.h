#pragma once

// One row of the reset password screen: a label and a text field side by
// side. Every edit of the field goes to the delegate (the row's cell).
// Main thread only.

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace ui {
class Control;
class Label;
class TextField;
}  // namespace ui

class QZResetPwdViewDelegate {
public:
    virtual ~QZResetPwdViewDelegate() = default;
    virtual void passTextFieldContentResetPwd(ui::TextField& field) = 0;
};

class QZResetPwdView : public ui::View {
public:
    explicit QZResetPwdView(const ui::Rect& frame = {});

    std::shared_ptr<QZResetPwdViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QZResetPwdViewDelegate> d) { delegate_ = std::move(d); }

    std::shared_ptr<ui::Label> labelTip();
    // Shows the clear button while editing; sends textChange on every edit.
    std::shared_ptr<ui::TextField> inputTextField();

    // Sets exactly the field's text and placeholder, the label's text, the
    // field's tag, whether it takes input and whether it hides its text.
    void configContentTextField(const std::string& text, const std::string& placeholder, const std::string& labelText,
                                long tag, bool enabled, bool secrect);
    void textChange(ui::Control& sender);

    void layoutSubviews() override;

private:
    std::weak_ptr<QZResetPwdViewDelegate> delegate_;
    std::shared_ptr<ui::Label> labelTip_;
    std::shared_ptr<ui::TextField> inputTextField_;
};
