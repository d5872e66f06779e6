/*
 * Builds one form row lazily. labelTip and inputTextField each create their view on first access,
 * set the font and add it, and the field reports to this view as both text field delegate and edit
 * target. configContentTextField fills both views, and layoutSubviews places them side by side.
 */
#include "veycontrollers/login/forgetPassword/forgetPwd/QZForgetPwdVeyView.h"

#include <algorithm>

#include "platform/ui/Label.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"

namespace {

ui::Font rowFont() {
    // English gets a 12-point font and anything else gets 16, including when no language is
    // stored.
    const bool english = QZLocalPersistenceUtil::sharedInstance().userLanguageResource() == std::optional<std::string>("en");
    return ui::Font::systemFont(english ? 12 : 16);
}

}  // namespace

std::shared_ptr<ui::Label> QZForgetPwdVeyView::labelTip() {
    if (!labelTip_) {
        labelTip_ = std::make_shared<ui::Label>();
        labelTip_->setFont(rowFont());
        addSubview(labelTip_);
    }
    return labelTip_;
}

std::shared_ptr<ui::TextField> QZForgetPwdVeyView::inputTextField() {
    if (!inputTextField_) {
        inputTextField_ = std::make_shared<ui::TextField>();
        inputTextField_->setFont(rowFont());
        inputTextField_->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
        inputTextField_->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(sharedAs<QZForgetPwdVeyView>()));
        inputTextField_->addTarget(sharedAs<QZForgetPwdVeyView>(), &QZForgetPwdVeyView::textChange,
                                   ui::ControlEventEditingChanged);
        addSubview(inputTextField_);
    }
    return inputTextField_;
}

void QZForgetPwdVeyView::configContentTextField(const std::string& text, const std::string& placeholder,
                                                const std::string& caption, long tag, bool enabled) {
    labelTip()->setText(caption);
    auto field = inputTextField();
    field->setTag(tag);
    field->setText(text);
    field->setPlaceholder(placeholder);
    field->setEnabled(enabled);
    setNeedsLayout();
}

void QZForgetPwdVeyView::textChange(ui::Control& sender) {
    auto* field = dynamic_cast<ui::TextField*>(&sender);
    // Senders that are not text fields are ignored.
    if (!field) return;
    if (auto d = delegate()) d->passTextFieldContent(field->text(), field->tag());
}

void QZForgetPwdVeyView::textFieldDidEndEditing(ui::TextField& field) {
    // Only the company row (tag 0) sends an end report, tagged 100 so the receiver can tell it
    // apart from edit reports.
    if (field.tag() != 0) return;
    if (auto d = delegate()) d->passTextFieldContent(field.text(), kCompanyFieldLeft);
}

bool QZForgetPwdVeyView::textFieldShouldReturn(ui::TextField& field) {
    // Return dismisses the keyboard.
    field.resignFirstResponder();
    return true;
}

void QZForgetPwdVeyView::layoutSubviews() {
    ui::View::layoutSubviews();
    const ui::Rect b = bounds();
    // A 10-point margin sits above and below; a 64-point row gives fields 44 points tall.
    const double height = std::max(0.0, b.size.height - 20);
    // The caption takes 28% of the width; at 375 that is 105, so the field starts at 135 and is
    // 375 - 10 - 135 = 230 wide.
    const double captionWidth = b.size.width * 0.28;
    labelTip()->setFrame({15, 10, captionWidth, height});
    const double x = 15 + captionWidth + 15;
    inputTextField()->setFrame({x, 10, std::max(0.0, b.size.width - 10 - x), height});
}
