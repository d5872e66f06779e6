/*
 * One labelled input row of the reset password form. The label and the field are created lazily,
 * with a font chosen from the stored user language. The field reports each edit to textChange,
 * which forwards it to the weakly held delegate. configContentTextField sets the row's content,
 * and layoutSubviews only frames the parts already created.
 */
#include "controllers/login/forgetPassword/resetPwd/QZResetPwdView.h"

#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"

namespace {

ui::Font rowFont() {
    // Compares the stored language with "en"; a missing language counts as not English and gives
    // 16 points.
    const bool english = QZLocalPersistenceUtil::sharedInstance().userLanguageResource() == std::optional<std::string>("en");
    return ui::Font::systemFont(english ? 14 : 16);
}

}  // namespace

QZResetPwdView::QZResetPwdView(const ui::Rect& frame) : ui::View(frame) {}

std::shared_ptr<ui::Label> QZResetPwdView::labelTip() {
    if (!labelTip_) {
        labelTip_ = std::make_shared<ui::Label>();
        labelTip_->setFont(rowFont());
        labelTip_->setAccessibilityIdentifier("labelTip");
        addSubview(labelTip_);
    }
    return labelTip_;
}

std::shared_ptr<ui::TextField> QZResetPwdView::inputTextField() {
    if (!inputTextField_) {
        inputTextField_ = std::make_shared<ui::TextField>();
        inputTextField_->setFont(rowFont());
        inputTextField_->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
        // Every editing change calls textChange with this field as the sender.
        inputTextField_->addTarget(sharedAs<QZResetPwdView>(), &QZResetPwdView::textChange,
                                   ui::ControlEventEditingChanged);
        addSubview(inputTextField_);
    }
    return inputTextField_;
}

void QZResetPwdView::configContentTextField(const std::string& text, const std::string& placeholder,
                                            const std::string& labelText, long tag, bool enabled, bool secrect) {
    auto field = inputTextField();
    field->setText(text);
    field->setPlaceholder(placeholder);
    labelTip()->setText(labelText);
    field->setTag(tag);
    field->setEnabled(enabled);
    field->setSecureTextEntry(secrect);
}

void QZResetPwdView::textChange(ui::Control& sender) {
    // Senders other than text fields are ignored.
    auto* field = dynamic_cast<ui::TextField*>(&sender);
    if (!field) return;
    if (auto delegate = delegate_.lock()) delegate->passTextFieldContentResetPwd(*field);
}

void QZResetPwdView::layoutSubviews() {
    ui::View::layoutSubviews();
    const ui::Rect b = bounds();
    // For bounds of 375 by 50, the label is about 113 wide at x 15, and the field starts at x 143
    // with width 222. Both are 30 high at y 10; the max calls keep heights and widths from going
    // negative in small bounds.
    const double labelWidth = b.size.width * 0.3013333;
    const double height = std::max(0.0, b.size.height - 20);
    if (labelTip_) labelTip_->setFrame({15, 10, labelWidth, height});
    if (inputTextField_) {
        const double x = 15 + labelWidth + 15;
        inputTextField_->setFrame({x, 10, std::max(0.0, b.size.width - 10 - x), height});
    }
}
