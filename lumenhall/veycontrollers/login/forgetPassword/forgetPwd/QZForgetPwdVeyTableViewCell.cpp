/*
 * Backs one row of the alternative forgot password table. The cell lazily places a row view that
 * fills its content view and acts as that view's delegate, relaying each text report to its own
 * delegate. cellConfigWithIndex fills the row according to its index path.
 */
#include "veycontrollers/login/forgetPassword/forgetPwd/QZForgetPwdVeyTableViewCell.h"

#include "platform/ui/ConstraintMaker.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"

QZForgetPwdVeyTableViewCell::QZForgetPwdVeyTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
}

std::shared_ptr<QZForgetPwdVeyView> QZForgetPwdVeyTableViewCell::fpView() {
    // Created on first access, so a reused cell keeps its existing row view.
    if (!fpView_) initSubView();
    return fpView_;
}

void QZForgetPwdVeyTableViewCell::initSubView() {
    fpView_ = std::make_shared<QZForgetPwdVeyView>();
    auto content = contentView();
    content->addSubview(fpView_);
    fpView_->makeConstraints([&](ui::ConstraintMaker& make) { make.edges().equalTo(content); });
    // The row holds this cell weakly, as its delegate pointer is a weak_ptr.
    fpView_->setDelegate(std::static_pointer_cast<QZForgetPwdViewDelegate>(sharedAs<QZForgetPwdVeyTableViewCell>()));
}

void QZForgetPwdVeyTableViewCell::cellConfigWithIndex(const ui::IndexPath& indexPath) {
    auto row = fpView();
    auto field = row->inputTextField();
    if (indexPath.row == 0) {
        const auto stored = QZLocalPersistenceUtil::sharedInstance().loginCompanyCode();
        // An absent or empty stored code shows the localized caption as a placeholder; a stored
        // code is shown with no placeholder.
        const bool none = !stored || stored->empty();
        row->configContentTextField(stored.value_or(""), none ? QZLocalizedString("QZLoginViewController_company_code") : "",
                                    QZLocalizedString("QZLoginViewController_company_code"), 0, false);
        field->setAccessibilityIdentifier("companyCodeField");
    } else if (indexPath.row == 1) {
        row->configContentTextField(QZLocalizedString("QZForgetPwd_China"), "",
                                    QZLocalizedString("QZForgetPwdRegion_And_District"), 1, false);
        field->setAccessibilityIdentifier("regionField");
    } else {
        row->configContentTextField("", QZLocalizedString("QZForgetPwd_PleaseEnterPhoneNumber"), "+86", 2, true);
        field->setAccessibilityIdentifier("phoneNumberField");
    }
}

void QZForgetPwdVeyTableViewCell::passTextFieldContent(const std::string& text, long tag) {
    // The tag passes through unchanged, so the company field's end report arrives with tag 100.
    if (auto d = delegate()) d->transmitTelephoneNumAndUserName(text, tag);
}
