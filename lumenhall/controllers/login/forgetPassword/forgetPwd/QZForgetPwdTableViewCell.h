#pragma once

// A row of the forgot password screen: a title, a text field and a divider
// line at the bottom. The cell is its field's delegate and reports the field's
// text to its delegate on every edit (with the row's tag) and, for the company
// code row, once more when editing ends (with the tag 100). Main thread only.

#include <memory>
#include <string>

#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

namespace ui {
class Control;
class Label;
}  // namespace ui

// A cell reports the text of its field.
class QZForgetPwdCellDelegate {
public:
    virtual ~QZForgetPwdCellDelegate() = default;
    virtual void transmitTelephoneNumAndUserName(const std::string& text, long tag) = 0;
};

class QZForgetPwdTableViewCell : public ui::TableViewCell, public ui::TextFieldDelegate {
public:
    static constexpr const char* kReuseIdentifier = "forgetPassword";
    // The tag of the company code row's end-of-editing report.
    static constexpr long kCompanyFieldLeft = 100;

    explicit QZForgetPwdTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Value1,
                                      std::string reuseIdentifier = kReuseIdentifier);

    std::shared_ptr<QZForgetPwdCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QZForgetPwdCellDelegate> d) { delegate_ = std::move(d); }
    // Created on first access.
    std::shared_ptr<ui::Label> titleLabel();
    std::shared_ptr<ui::TextField> inputTextField();
    std::shared_ptr<ui::View> dividedLine();
    const std::string& companyCode() const { return companyCode_; }
    void setCompanyCode(std::string v) { companyCode_ = std::move(v); }
    const std::string& phoneNumber() const { return phoneNumber_; }
    void setPhoneNumber(std::string v) { phoneNumber_ = std::move(v); }

    // Row 0 the company code (the stored one), row 1 the fixed region, row 2
    // the mobile number behind "+86"; the field's tag is the row.
    void cellConfigWithIndex(const ui::IndexPath& indexPath);
    // The title's width in every row: the company code title measured in the title font, plus 1.
    static double titleWidth();

    void textChange(ui::Control& sender);
    void textFieldDidEndEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    void layoutSubviews() override;

private:
    std::weak_ptr<QZForgetPwdCellDelegate> delegate_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::TextField> inputTextField_;
    std::shared_ptr<ui::View> dividedLine_;
    std::string companyCode_, phoneNumber_;
};
