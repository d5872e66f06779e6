/*
 * Runs the change-password screen on top of QZModifyPasswordForm. It has four rows (user name,
 * old, new, confirmation) 50 points high, a footer with the password rule and a forgot-password
 * link, and a pop back to the main settings screen two seconds after a successful change. Each
 * appearance empties the values and the fields. Edits are trimmed and cut to the reset screen's
 * maximum length before they are stored. The finish button, or Done on the last row, closes the
 * keyboard and runs the format, match and strength checks in that order before sending.
 */
#include "controllers/setting/accountAndSafe/modifyPassword/QZModifyPasswordViewController.h"

#include "controllers/base/QZScreenSteps.h"
#include "controllers/login/forgetPassword/forgetPwd/QZForgetPwdViewController.h"
#include "controllers/login/forgetPassword/resetPwd/QZResetPwdViewController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/string/NSStringChangeString.h"
#include "view/QZImageTool.h"
#include "view/hud/ProgressHUD.h"

namespace {

using namespace std::chrono_literals;

}  // namespace

// The format rule is checkPassWord, which hands over to the reset-password screen's rule.
QZModifyPasswordViewController::QZModifyPasswordViewController()
    : QZModifyPasswordForm("QZMainSettingsViewController", 2000ms,
                           {.rows = 4, .rowHeight = 50, .headerHeight = 10, .footerHeight = 85}, &checkPassWord) {}

void QZModifyPasswordViewController::registerClass() {
    ui::ClassRegistry::shared().registerClass<QZModifyPasswordViewController>("QZModifyPasswordViewController",
                                                                             "ViewController");
}

void QZModifyPasswordViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setTitleLookup(QZLocalizedLookup("QZMofigyPasswordViewController_title"));
    // An empty back title for screens pushed from here, such as the forgot-password page.
    navigationItem()->setBackBarButtonItem(
        std::make_shared<ui::BarButtonItem>("", ui::BarButtonItemStyle::Plain, nullptr));
    // The empty frame does not matter: pinToSafeArea below sizes the table by constraints.
    makeTable({});
    tableViewMP_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableViewMP_->setKeyboardDismissMode(ui::ScrollViewKeyboardDismissMode::OnDrag);
    view()->addSubview(tableViewMP_);
    navigationItem()->setRightBarButtonItem(rightItem());
    qzscreen::pinToSafeArea(tableViewMP_, view());
}

void QZModifyPasswordViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Because the values are cleared on every appearance, a return from the forgot-password page
    // starts with empty rows and a disabled finish item.
    clearValues();
    updateFinish();
    tableViewMP_->reloadData();
}

std::shared_ptr<ui::Button> QZModifyPasswordViewController::forgetPwdBtn() {
    if (!forgetPwdBtn_) {
        forgetPwdBtn_ = std::make_shared<ui::Button>(ui::ButtonType::Custom);
        forgetPwdBtn_->setAccessibilityIdentifier("forgetPwdBtn");
        forgetPwdBtn_->setTitle(QZLocalizedString("QZMofigyPasswordViewController_forget_password"),
                                ui::ControlStateNormal);
        forgetPwdBtn_->titleLabel()->setFont(ui::Font::systemFont(15));
        forgetPwdBtn_->setTitleColor(ui::Color::rgb(78, 161, 255), ui::ControlStateNormal);
        forgetPwdBtn_->addTarget(sharedAs<QZModifyPasswordViewController>(),
                                 &QZModifyPasswordViewController::handleFogetPasswordAction,
                                 ui::ControlEventTouchUpInside);
    }
    return forgetPwdBtn_;
}

// ---- the table -----------------------------------------------------------------

std::shared_ptr<ui::TableViewCell> QZModifyPasswordViewController::cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    // When there is no reusable cell, or one of another type, a new cell is made.
    auto cell = std::dynamic_pointer_cast<QZModifyPasswordTableViewCell>(table.dequeueReusableCell(kCellIdentifier));
    if (!cell) cell = QZModifyPasswordTableViewCell::create(ui::TableViewCellStyle::Default, kCellIdentifier);
    // Delegate and index path are set on every call, since a reused cell may have served another
    // row.
    cell->setDelegate(std::static_pointer_cast<QZModifyPasswordCellDelegate>(sharedAs<QZModifyPasswordViewController>()));
    cell->setIndexPath(indexPath);
    auto field = cell->textFieldMP();
    fillRow(*cell->labelTip(), *field, indexPath.row, "QZPersonInfoViewController_username");
    // Fields are refilled from the stored values, so a row that scrolls back shows what was typed.
    switch (indexPath.row) {
        case 1: field->setText(oldPassword().value_or("")); break;
        case 2: field->setText(qzNewPassword().value_or("")); break;
        case 3: field->setText(confirmPassword().value_or("")); break;
        default: break;
    }
    return cell;
}

std::shared_ptr<ui::View> QZModifyPasswordViewController::viewForHeaderInSection(ui::TableView&, long) {
    return std::make_shared<ui::View>();
}

std::shared_ptr<ui::View> QZModifyPasswordViewController::viewForFooterInSection(ui::TableView&, long) {
    // Built once and cached; later calls return the same view.
    if (footer_) return footer_;
    footer_ = greyBand(formShape().footerHeight);
    auto info = std::make_shared<ui::ImageView>(QZImageTool::imageFormBundleImageName("info"));
    auto rule = std::make_shared<ui::Label>();
    rule->setAccessibilityIdentifier("ruleLabel");
    rule->setText(QZLocalizedString("QZMofigyPasswordViewController_passsword_rule"));
    rule->setFont(ui::Font::systemFont(14));
    rule->setTextColor(ui::Color::lightGray());
    rule->setNumberOfLines(0);
    auto link = forgetPwdBtn();
    footer_->addSubview(info);
    footer_->addSubview(rule);
    footer_->addSubview(link);
    auto footer = footer_;
    // Icon 15 × 15 at (15, 12). The rule text starts 10 from the top and 5 right of the icon, and
    // wraps up to 15 from the right. The link sits 10 below the rule, 15 from the right.
    info->makeConstraints([&](ui::ConstraintMaker& make) {
        make.left().equalTo(footer).offset(15);
        make.top().equalTo(footer).offset(12);
        make.width().height().equalTo(15);
    });
    rule->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().equalTo(footer).offset(10);
        make.left().equalTo(info->anchor(ui::LayoutAttribute::Right)).offset(5);
        make.right().equalTo(footer).offset(-15);
    });
    link->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().equalTo(rule->anchor(ui::LayoutAttribute::Bottom)).offset(10);
        make.right().equalTo(footer).offset(-15);
    });
    return footer_;
}

// ---- rows ----------------------------------------------------------------------

void QZModifyPasswordViewController::tableViewCellTextFieldTextDidChange(QZModifyPasswordTableViewCell& cell,
                                                                         ui::TextField& textField) {
    const std::string trimmed = NSStringChangeString::trimSpace(textField.text());
    // The field is rewritten only when trimming changed it, which leaves ordinary typing alone.
    if (trimmed != textField.text()) textField.setText(trimmed);
    bool longer = false;
    // cutToMaxLength reports through `longer` whether it shortened the text; the value stored
    // below is always its result.
    const std::string text = QZResetPwdViewController::cutToMaxLength(trimmed, &longer);
    if (longer) {
        // The row keeps what it shows: the cut text becomes its value.
        textField.setText(text);
        showMessage("QZMofigyPasswordViewController_password_maxWord");
    }
    // The row index decides which value is set; row 0 edits are dropped.
    setValue(cell.indexPath().row, text);
    updateFinish();
}

bool QZModifyPasswordViewController::tableViewCellTextFieldTextShouldReturn(QZModifyPasswordTableViewCell& cell,
                                                                            ui::TextField& textField) {
    // Done is the key fillRow gives row 3: it starts the finish when all three values hold text,
    // and otherwise just returns.
    if (textField.returnKeyType() == ui::ReturnKeyType::Done) {
        if (allValuesPresent()) modifyPassword();
        return true;
    }
    (void)textField.resignFirstResponder();
    // Next moves focus one row down, for example from row 1 to row 2; when the table has no cell
    // for that row, focus is simply dropped.
    const ui::IndexPath next{cell.indexPath().section, cell.indexPath().row + 1};
    if (auto nextCell = std::dynamic_pointer_cast<QZModifyPasswordTableViewCell>(tableViewMP_->cellForRowAtIndexPath(next)))
        (void)nextCell->textFieldMP()->becomeFirstResponder();
    return true;
}

// ---- finishing -----------------------------------------------------------------

bool QZModifyPasswordViewController::checkPassWord(const std::string& password) {
    return QZResetPwdViewController::checkPassWord(password);
}

void QZModifyPasswordViewController::rightItemClicked() { modifyPassword(); }

void QZModifyPasswordViewController::modifyPassword() {
    // Ending editing closes the keyboard; this step is skipped when the view was never loaded.
    if (isViewLoaded()) (void)view()->endEditing(true);
    checkAndSend();
}

void QZModifyPasswordViewController::requestModifyPassword() {
    // The third check, after format and match: a refusal text is shown as it is, without a key
    // lookup.
    if (auto refusal = QZResetPwdViewController::strengthRefusal(qzNewPassword().value_or(""))) {
        ProgressHUD::displayHudError(*refusal);
        return;
    }
    sendModifyPassword();
}

void QZModifyPasswordViewController::handleFogetPasswordAction(ui::Control&) {
    // Without a navigation controller the tap does nothing.
    if (auto navigation = navigationController())
        navigation->pushViewController(std::make_shared<QZForgetPwdViewController>(), true);
}
