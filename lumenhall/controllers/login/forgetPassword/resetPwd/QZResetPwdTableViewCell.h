#pragma once

// A row of the reset password screen: a QZResetPwdView filling the content
// view and a separator line at the bottom. It passes every edit of its field
// on to its delegate (the screen). Main thread only.

#include <memory>
#include <string>

#include "controllers/login/forgetPassword/resetPwd/QZResetPwdView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewCell.h"

class QZResetPwdCellDelegate {
public:
    virtual ~QZResetPwdCellDelegate() = default;
    virtual void transmitResetOldPwdAndNewPwd(ui::TextField& field) = 0;
};

class QZResetPwdTableViewCell : public ui::TableViewCell, public QZResetPwdViewDelegate {
public:
    static constexpr const char* kReuseIdentifier = "resetPassword";

    explicit QZResetPwdTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Value1,
                                     std::string reuseIdentifier = kReuseIdentifier);

    std::shared_ptr<QZResetPwdCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QZResetPwdCellDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<QZResetPwdView> rpView();
    std::shared_ptr<ui::View> line();

    // Row 0 the user name (read-only), row 1 the new password, row 2 its confirmation.
    void cellConfigWithIndex(const ui::IndexPath& indexPath, const std::string& userName);

    void passTextFieldContentResetPwd(ui::TextField& field) override;
    void layoutSubviews() override;

protected:
    // The row view of this screen set.
    virtual std::shared_ptr<QZResetPwdView> makeRowView();
    // Whether the cell draws its bottom line.
    virtual bool drawsLine() const { return true; }

private:
    std::weak_ptr<QZResetPwdCellDelegate> delegate_;
    std::shared_ptr<QZResetPwdView> rpView_;
    std::shared_ptr<ui::View> line_;
};
