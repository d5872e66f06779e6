/*
 * Builds one row of the reset password form and relays its edits. The cell lazily makes a
 * QZResetPwdView through the virtual makeRowView and registers itself as that view's delegate.
 * Each edit the view reports is forwarded to the cell's own weakly held delegate, the screen.
 * cellConfigWithIndex picks the row's label, placeholder, tag and secrecy by row number.
 * layoutSubviews sizes the row view and the optional bottom line to the content view.
 */
#include "controllers/login/forgetPassword/resetPwd/QZResetPwdTableViewCell.h"

#include "platform/ui/TextField.h"
#include "utility/language/QZLanguageUtil.h"

QZResetPwdTableViewCell::QZResetPwdTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    // Tapping a row shows no selection highlight.
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
}

std::shared_ptr<QZResetPwdView> QZResetPwdTableViewCell::rpView() {
    if (!rpView_) {
        rpView_ = makeRowView();
        // The view holds this cell weakly as its delegate, so edits in its field reach
        // passTextFieldContentResetPwd below.
        rpView_->setDelegate(std::static_pointer_cast<QZResetPwdViewDelegate>(sharedAs<QZResetPwdTableViewCell>()));
        contentView()->addSubview(rpView_);
    }
    return rpView_;
}

std::shared_ptr<ui::View> QZResetPwdTableViewCell::line() {
    if (!line_) {
        line_ = std::make_shared<ui::View>();
        line_->setBackgroundColor(ui::Color::rgb(229, 229, 229));
        contentView()->addSubview(line_);
    }
    return line_;
}

void QZResetPwdTableViewCell::cellConfigWithIndex(const ui::IndexPath& indexPath, const std::string& userName) {
    auto row = rpView();
    // Called only to create and add the line once; layoutSubviews gives it its frame.
    if (drawsLine()) line();
    switch (indexPath.row) {
        case 0:
            // Tag 0, disabled and not secure: the screen stores nothing for tag 0.
            row->configContentTextField(userName, "", QZLocalizedString("QZLoginViewController_userName"), 0, false,
                                        false);
            row->inputTextField()->setAccessibilityIdentifier("userNameField");
            break;
        case 1:
            row->configContentTextField("", QZLocalizedString("QZMofigyPasswordViewController_please_input_new_password"),
                                        QZLocalizedString("QZMofigyPasswordViewController_new_Password"), 1, true, true);
            row->inputTextField()->setAccessibilityIdentifier("newPasswordField");
            break;
        // Row 2 and any further row become the confirmation field.
        default:
            row->configContentTextField("",
                                        QZLocalizedString("QZMofigyPasswordViewController_please_input_password_again"),
                                        QZLocalizedString("QZMofigyPasswordViewController_ensure_Password"), 2, true, true);
            row->inputTextField()->setAccessibilityIdentifier("ensurePasswordField");
            break;
    }
}

std::shared_ptr<QZResetPwdView> QZResetPwdTableViewCell::makeRowView() { return std::make_shared<QZResetPwdView>(); }

void QZResetPwdTableViewCell::passTextFieldContentResetPwd(ui::TextField& field) {
    // If the screen is gone, the edit is dropped.
    if (auto delegate = delegate_.lock()) delegate->transmitResetOldPwdAndNewPwd(field);
}

void QZResetPwdTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const ui::Rect b = contentView()->bounds();
    // Only views already made are framed, so layout never creates subviews. For a 375 by 50
    // content view the line sits at (15, 49.5) with width 360 and height 0.5; the max keeps its
    // width at zero for views narrower than 15 points.
    if (rpView_) rpView_->setFrame(b);
    if (line_) line_->setFrame({15, b.size.height - 0.5, std::max(0.0, b.size.width - 15), 0.5});
}
