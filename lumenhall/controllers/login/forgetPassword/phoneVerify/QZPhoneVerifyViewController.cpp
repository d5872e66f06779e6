#include "controllers/login/forgetPassword/phoneVerify/QZPhoneVerifyViewController.h"

#include "controllers/login/forgetPassword/phoneVerify/QZPhoneVerifyViews.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace {

const ui::Color kGreyBackground = ui::Color::rgb(245, 245, 245);

double screenWidth() { return ui::Screen::main().bounds().size.width; }

}  // namespace

void QZPhoneVerifyViewController::viewWillAppear(bool animated) {
    QZViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
}

void QZPhoneVerifyViewController::viewDidLoad() {
    QZViewController::viewDidLoad();
    setTitle("手机验证");
    tableViewPhoneVerify_ = std::make_shared<ui::TableView>(ui::Screen::main().bounds(), ui::TableViewStyle::Plain);
    auto self = sharedAs<QZPhoneVerifyViewController>();
    tableViewPhoneVerify_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableViewPhoneVerify_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    tableViewPhoneVerify_->setAccessibilityIdentifier("tableViewPhoneVerify");
    view()->addSubview(tableViewPhoneVerify_);
    view()->setBackgroundColor(kGreyBackground);
    tableViewPhoneVerify_->setBackgroundColor(kGreyBackground);
}

std::shared_ptr<ui::Button> QZPhoneVerifyViewController::btnNextPV() {
    if (!btnNextPV_) {
        btnNextPV_ = std::make_shared<ui::Button>(ui::ButtonType::Custom);
        btnNextPV_->setTitle("下一步", ui::ControlStateNormal);
        btnNextPV_->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
        btnNextPV_->setBackgroundColor(ui::Color::rgb(221, 221, 221));
        btnNextPV_->setFrame({15, 80, screenWidth() - 30, 44});
        btnNextPV_->layer()->setCornerRadius(8);
        btnNextPV_->setAccessibilityIdentifier("btnNextPV");
    }
    return btnNextPV_;
}

long QZPhoneVerifyViewController::numberOfRowsInSection(ui::TableView&, long) { return static_cast<long>(rowCount_); }

std::shared_ptr<ui::TableViewCell> QZPhoneVerifyViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                      const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QZPhoneVerifyTableViewCell>(table.dequeueReusableCell("identifier"));
    if (!cell) cell = makeCell("identifier");
    cell->cellConfig({0, 0, screenWidth(), 44}, indexPath);
    return cell;
}

std::shared_ptr<QZPhoneVerifyTableViewCell> QZPhoneVerifyViewController::makeCell(const std::string& reuseIdentifier) {
    return std::make_shared<QZPhoneVerifyTableViewCell>(ui::TableViewCellStyle::Default, reuseIdentifier);
}

std::optional<double> QZPhoneVerifyViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return cellHeihgtPV_;
}

std::optional<double> QZPhoneVerifyViewController::heightForHeaderInSection(ui::TableView&, long) {
    headerHeightPV_ = 10;
    return headerHeightPV_;
}

std::optional<double> QZPhoneVerifyViewController::heightForFooterInSection(ui::TableView&, long) {
    footerHeightPV_ = 200;
    return footerHeightPV_;
}

std::shared_ptr<ui::View> QZPhoneVerifyViewController::viewForHeaderInSection(ui::TableView&, long) {
    auto header = std::make_shared<ui::View>(ui::Rect(0, 0, screenWidth(), 10));
    header->setBackgroundColor(kGreyBackground);
    return header;
}

std::shared_ptr<ui::View> QZPhoneVerifyViewController::viewForFooterInSection(ui::TableView&, long) {
    auto footer = std::make_shared<ui::View>(ui::Rect(0, 0, screenWidth(), 200));
    footer->setBackgroundColor(kGreyBackground);
    footer->addSubview(btnNextPV());
    return footer;
}

void QZForgetPasswordViewController::viewDidLoad() { ui::ViewController::viewDidLoad(); }

void QZForgetPasswordViewController::viewWillAppear(bool animated) {
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
    ui::ViewController::viewWillAppear(animated);
}

void QZForgetPasswordViewController::viewWillDisappear(bool animated) { ui::ViewController::viewWillDisappear(animated); }
