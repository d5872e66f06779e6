/*
 * Builds the rows of the forgot-password table: the title label, text field and divider are each
 * created on first access and added to the content view, so cellConfigWithIndex touches all three
 * before layout places them. Configuration fills the row by its index and tags the field with the
 * row. Edits reach textChange through the field's editing-changed target, and the end of editing
 * reaches textFieldDidEndEditing through the field's delegate; both forward the text to the weakly
 * held delegate. Layout starts every row's field at the same x, derived from the company code
 * title's width.
 */
#include "controllers/login/forgetPassword/forgetPwd/QZForgetPwdTableViewCell.h"

#include "platform/ui/Label.h"
#include "platform/ui/TextMeasure.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"

namespace {

ui::Font rowFont() {
    // Compared against an optional holding "en"; no stored language counts as not English and
    // gives 16 points.
    const bool english = QZLocalPersistenceUtil::sharedInstance().userLanguageResource() == std::optional<std::string>("en");
    return ui::Font::systemFont(english ? 14 : 16);
}

}  // namespace

QZForgetPwdTableViewCell::QZForgetPwdTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
}

std::shared_ptr<ui::Label> QZForgetPwdTableViewCell::titleLabel() {
    if (!titleLabel_) {
        titleLabel_ = std::make_shared<ui::Label>();
        titleLabel_->setFont(rowFont());
        contentView()->addSubview(titleLabel_);
    }
    return titleLabel_;
}

std::shared_ptr<ui::TextField> QZForgetPwdTableViewCell::inputTextField() {
    if (!inputTextField_) {
        inputTextField_ = std::make_shared<ui::TextField>();
        inputTextField_->setFont(rowFont());
        inputTextField_->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
        // The cell is both delegate and editing-changed target of its field, so keystrokes go to
        // textChange and the end of editing to textFieldDidEndEditing.
        inputTextField_->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(sharedAs<QZForgetPwdTableViewCell>()));
        inputTextField_->addTarget(sharedAs<QZForgetPwdTableViewCell>(), &QZForgetPwdTableViewCell::textChange,
                                   ui::ControlEventEditingChanged);
        contentView()->addSubview(inputTextField_);
    }
    return inputTextField_;
}

std::shared_ptr<ui::View> QZForgetPwdTableViewCell::dividedLine() {
    if (!dividedLine_) {
        dividedLine_ = std::make_shared<ui::View>();
        dividedLine_->setBackgroundColor(ui::Color::rgb(229, 229, 229));
        contentView()->addSubview(dividedLine_);
    }
    return dividedLine_;
}

double QZForgetPwdTableViewCell::titleWidth() {
    // Measured with the font the title is drawn in: the toolkit's estimate runs
    // narrower than the real glyphs, and a title that does not fit is drawn smaller.
    return ui::TextMeasure::measure(QZLocalizedString("QZLoginViewController_company_code"), rowFont(), 0, 1).width + 1;
}

void QZForgetPwdTableViewCell::cellConfigWithIndex(const ui::IndexPath& indexPath) {
    auto title = titleLabel();
    auto field = inputTextField();
    // Called only to create the divider, since layoutSubviews skips any view not yet created.
    dividedLine();
    const long row = indexPath.row;
    // The tag is what textChange forwards, letting the delegate tell the company code (0) from the
    // number (2).
    field->setTag(row);
    // Any row past 1 is treated as the number row, here and below.
    field->setAccessibilityIdentifier(row == 0 ? "companyCodeField" : row == 1 ? "regionField" : "phoneNumberField");
    if (row == 0) {
        title->setText(QZLocalizedString("QZLoginViewController_company_code"));
        // With no stored company code the field starts empty.
        field->setText(QZLocalPersistenceUtil::sharedInstance().loginCompanyCode().value_or(""));
        field->setPlaceholder(QZLocalizedString("QZLoginViewController_company_code"));
        field->setEnabled(true);
    } else if (row == 1) {
        title->setText(QZLocalizedString("QZForgetPwdRegion_And_District"));
        field->setText(QZLocalizedString("QZForgetPwd_China"));
        field->setPlaceholder("");
        field->setEnabled(false);
    } else {
        title->setText("+86");
        field->setText("");
        field->setPlaceholder(QZLocalizedString("QZForgetPwd_PleaseEnterPhoneNumber"));
        field->setEnabled(true);
    }
    // Asks for layout so the views created above get their frames.
    setNeedsLayout();
}

void QZForgetPwdTableViewCell::textChange(ui::Control& sender) {
    auto* field = dynamic_cast<ui::TextField*>(&sender);
    // A sender that is not a text field is ignored.
    if (!field) return;
    if (auto d = delegate()) d->transmitTelephoneNumAndUserName(field->text(), field->tag());
}

void QZForgetPwdTableViewCell::textFieldDidEndEditing(ui::TextField& field) {
    // Only row 0 reports at the end of editing, tagged 100 instead of 0, so the delegate can tell
    // a finished company code from a keystroke.
    if (field.tag() != 0) return;
    if (auto d = delegate()) d->transmitTelephoneNumAndUserName(field.text(), kCompanyFieldLeft);
}

bool QZForgetPwdTableViewCell::textFieldShouldReturn(ui::TextField& field) {
    field.resignFirstResponder();
    return true;
}

void QZForgetPwdTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const ui::Rect b = bounds();
    const double width = titleWidth();
    if (titleLabel_) titleLabel_->setFrame({15, 0, width, b.size.height});
    if (inputTextField_) {
        // Example: with a title width of 80, the title spans x 15 to 95 and the field starts at
        // 110 and stops 15 points before the right edge; a cell too narrow for that gets a
        // zero-width field instead of a negative one.
        const double x = 15 + width + 15;
        inputTextField_->setFrame({x, 0, std::max(0.0, b.size.width - 15 - x), b.size.height});
    }
    // A 0.5-point line at the very bottom, inset 15 on the left only.
    if (dividedLine_) dividedLine_->setFrame({15, b.size.height - 0.5, std::max(0.0, b.size.width - 15), 0.5});
}
