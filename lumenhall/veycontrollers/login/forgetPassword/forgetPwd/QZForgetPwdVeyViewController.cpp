/*
 * Adapts the plain forgot password screen. After the plain viewDidLoad it sets the back title and
 * loads the stored company code. It fills the table with alternative cells, resizes the Next
 * button in the footer, and supplies the alternative SMS code screen.
 */
#include "veycontrollers/login/forgetPassword/forgetPwd/QZForgetPwdVeyViewController.h"

#include "controllers/base/QZScreenSteps.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "veycontrollers/login/forgetPassword/forgetPwd/QZForgetPwdVeyTableViewCell.h"
#include "veycontrollers/login/forgetPassword/getVerify/QZGetVerifyCodeVeyViewController.h"

void QZForgetPwdVeyViewController::viewDidLoad() {
    QZForgetPwdViewController::viewDidLoad();
    qzscreen::setBackTitle(*this, "QZAccountAndSafeViewController_back_button_title");
    setCompanyCode(QZLocalPersistenceUtil::sharedInstance().loginCompanyCode());
}

std::shared_ptr<ui::TableViewCell> QZForgetPwdVeyViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                       const ui::IndexPath& indexPath) {
    // A dequeued cell of another type casts to null, and a fresh alternative cell is made instead.
    auto cell = std::dynamic_pointer_cast<QZForgetPwdVeyTableViewCell>(
        table.dequeueReusableCell(QZForgetPwdTableViewCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<QZForgetPwdVeyTableViewCell>();
    // The delegate is set on every dequeue, so a reused cell reports to this screen.
    cell->setDelegate(std::static_pointer_cast<QZForgetPwdCellDelegate>(sharedAs<QZForgetPwdVeyViewController>()));
    cell->cellConfigWithIndex(indexPath);
    return cell;
}

std::shared_ptr<ui::View> QZForgetPwdVeyViewController::viewForFooterInSection(ui::TableView& table, long section) {
    auto footer = QZForgetPwdViewController::viewForFooterInSection(table, section);
    // The frame is set after the plain footer is built, so it replaces the plain one; on a
    // 375-point screen the button is 345 wide.
    nextBtn()->setFrame({15, 31, ui::Screen::main().bounds().size.width - 30, 44});
    return footer;
}

std::shared_ptr<QZGetVerifyCodeViewController> QZForgetPwdVeyViewController::makeCodeScreen() {
    return std::make_shared<QZGetVerifyCodeVeyViewController>();
}
