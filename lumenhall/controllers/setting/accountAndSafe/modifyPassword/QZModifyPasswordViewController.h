#pragma once

// The change-password screen: the signed-in user name and three password rows
// (old, new, confirmation), a footer with the rule and the forgotten-password
// link. The form starts empty on every appearance. Edits are trimmed at both
// ends; a row holds at most 20 characters (more are cut, with a message, and
// the cut text becomes the row's value). Finish checks the new password
// against the reset screen's format rule, the confirmation, then the reset
// screen's strength rule, and sends the change (QZModifyPasswordForm). After
// a change it returns to the main settings screen 2 seconds later.
//
// Registered as "QZModifyPasswordViewController". Main thread only.

#include <memory>
#include <string>

#include "controllers/setting/accountAndSafe/modifyPassword/QZModifyPasswordForm.h"
#include "controllers/setting/accountAndSafe/modifyPassword/QZModifyPasswordTableViewCell.h"

class QZModifyPasswordViewController : public QZModifyPasswordForm, public QZModifyPasswordCellDelegate {
public:
    static constexpr const char* kCellIdentifier = "QZModifyPasswordTableViewCell";

    QZModifyPasswordViewController();
    static void registerClass();

    // The forgotten-password link in the footer, made on first use.
    std::shared_ptr<ui::Button> forgetPwdBtn();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The format rule (the reset screen's): 8 to 20 printable ASCII characters but space and backslash.
    static bool checkPassWord(const std::string& password);
    void rightItemClicked() override;
    // The local checks, then requestModifyPassword.
    void modifyPassword();
    // The strength rule, then the request.
    void requestModifyPassword() override;
    void handleFogetPasswordAction(ui::Control& sender);

    // ---- rows
    void tableViewCellTextFieldTextDidChange(QZModifyPasswordTableViewCell& cell, ui::TextField& textField) override;
    bool tableViewCellTextFieldTextShouldReturn(QZModifyPasswordTableViewCell& cell, ui::TextField& textField) override;

    // ---- the table: the name and three password rows, an empty header, a footer with the rule and the link
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, long section) override;
    std::shared_ptr<ui::View> viewForFooterInSection(ui::TableView& table, long section) override;

private:
    std::shared_ptr<ui::Button> forgetPwdBtn_;
    std::shared_ptr<ui::View> footer_;
};
