#pragma once

// A row of the alternative forgot password form: one QZForgetPwdVeyView
// filling the content view, whose reports the cell passes on to its delegate
// (the screen). Row 0 the stored company code, row 1 the fixed region, row 2
// the mobile number behind "+86"; only the number takes input. Main thread
// only.

#include <memory>
#include <string>

#include "controllers/login/forgetPassword/forgetPwd/QZForgetPwdTableViewCell.h"
#include "veycontrollers/login/forgetPassword/forgetPwd/QZForgetPwdVeyView.h"

class QZForgetPwdVeyTableViewCell : public ui::TableViewCell, public QZForgetPwdViewDelegate {
public:
    explicit QZForgetPwdVeyTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Value1,
                                         std::string reuseIdentifier = QZForgetPwdTableViewCell::kReuseIdentifier);

    std::shared_ptr<QZForgetPwdCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QZForgetPwdCellDelegate> d) { delegate_ = std::move(d); }
    // The row view, created and placed by initSubView on first access.
    std::shared_ptr<QZForgetPwdVeyView> fpView();
    const std::string& companyCode() const { return companyCode_; }
    void setCompanyCode(std::string v) { companyCode_ = std::move(v); }
    const std::string& phoneNumber() const { return phoneNumber_; }
    void setPhoneNumber(std::string v) { phoneNumber_ = std::move(v); }

    void cellConfigWithIndex(const ui::IndexPath& indexPath);
    void passTextFieldContent(const std::string& text, long tag) override;

private:
    void initSubView();

    std::weak_ptr<QZForgetPwdCellDelegate> delegate_;
    std::shared_ptr<QZForgetPwdVeyView> fpView_;
    std::string companyCode_, phoneNumber_;
};
