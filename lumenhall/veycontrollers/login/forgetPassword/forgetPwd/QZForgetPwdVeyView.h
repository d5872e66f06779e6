#pragma once

// A row of the alternative forgot password form: a caption and a text field
// (clear button while editing). The field reports its text with its tag on
// every edit and, for the company row (tag 0), once more with the tag 100
// when editing ends. Main thread only.

#include <memory>
#include <string>

#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace ui {
class Control;
class Label;
}  // namespace ui

// A row view reports the text of its field.
class QZForgetPwdViewDelegate {
public:
    virtual ~QZForgetPwdViewDelegate() = default;
    virtual void passTextFieldContent(const std::string& text, long tag) = 0;
};

class QZForgetPwdVeyView : public ui::View, public ui::TextFieldDelegate {
public:
    // The tag of the company row's end-of-editing report.
    static constexpr long kCompanyFieldLeft = 100;

    using ui::View::View;

    std::shared_ptr<QZForgetPwdViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QZForgetPwdViewDelegate> d) { delegate_ = std::move(d); }
    // Created on first access.
    std::shared_ptr<ui::Label> labelTip();
    std::shared_ptr<ui::TextField> inputTextField();

    // Caption, tag, field text, placeholder and whether the field takes input.
    void configContentTextField(const std::string& text, const std::string& placeholder, const std::string& caption,
                                long tag, bool enabled);

    void textChange(ui::Control& sender);
    void textFieldDidEndEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    void layoutSubviews() override;

private:
    std::weak_ptr<QZForgetPwdViewDelegate> delegate_;
    std::shared_ptr<ui::Label> labelTip_;
    std::shared_ptr<ui::TextField> inputTextField_;
};
