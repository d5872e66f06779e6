/*
 * Builds a static two-row phone verification form. The controller owns a plain table and serves as
 * both its data source and its delegate. It fills the rows with QZPhoneVerifyTableViewCell and
 * puts a lazily made next button in a grey footer. The row count and heights come from the
 * QZFormTableSource shape given in the constructor. A minimal QZForgetPasswordViewController,
 * which only shows the navigation bar, is also defined here.
 */
#include "controllers/login/forgetPassword/phoneVerify/QZPhoneVerifyViewController.h"

#include "controllers/login/forgetPassword/phoneVerify/QZPhoneVerifyViews.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace {

const ui::Color kGreyBackground = ui::Color::rgb(245, 245, 245);

// Read on each call, so every frame built from it follows the main screen's current width.
double screenWidth() { return ui::Screen::main().bounds().size.width; }

}  // namespace

// Two rows of 44 points under a 10-point header; the 200-point footer leaves room for the next
// button, which btnNextPV places at y 80.
QZPhoneVerifyViewController::QZPhoneVerifyViewController()
    : QZFormTableSource({.rows = 2, .rowHeight = 44, .headerHeight = 10, .footerHeight = 200}) {}

void QZPhoneVerifyViewController::viewWillAppear(bool animated) {
    QZViewController::viewWillAppear(animated);
    // Makes the bar visible, without animation, each time the screen appears, whatever state
    // earlier screens left it in.
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
}

void QZPhoneVerifyViewController::viewDidLoad() {
    QZViewController::viewDidLoad();
    setTitle("手机验证");
    // The table takes the full main screen bounds, not the controller view's bounds.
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
        // 15-point margins on each side: on a 375-point screen the button spans x 15 to 360.
        btnNextPV_->setFrame({15, 80, screenWidth() - 30, 44});
        btnNextPV_->layer()->setCornerRadius(8);
        btnNextPV_->setAccessibilityIdentifier("btnNextPV");
    }
    return btnNextPV_;
}

std::shared_ptr<ui::TableViewCell> QZPhoneVerifyViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                      const ui::IndexPath& indexPath) {
    // A reused cell of any other type casts to null and is replaced by a new one from makeCell.
    auto cell = std::dynamic_pointer_cast<QZPhoneVerifyTableViewCell>(table.dequeueReusableCell("identifier"));
    if (!cell) cell = makeCell("identifier");
    cell->cellConfig({0, 0, screenWidth(), 44}, indexPath);
    return cell;
}

std::shared_ptr<QZPhoneVerifyTableViewCell> QZPhoneVerifyViewController::makeCell(const std::string& reuseIdentifier) {
    return std::make_shared<QZPhoneVerifyTableViewCell>(ui::TableViewCellStyle::Default, reuseIdentifier);
}

// Builds a new grey band on every call, but adds the same cached button to each band.
std::shared_ptr<ui::View> QZPhoneVerifyViewController::viewForFooterInSection(ui::TableView&, long) {
    auto footer = greyBand(formShape().footerHeight);
    footer->addSubview(btnNextPV());
    return footer;
}

void QZForgetPasswordViewController::viewDidLoad() { ui::ViewController::viewDidLoad(); }

// Unlike the phone screen, this shows the bar before calling the base method.
void QZForgetPasswordViewController::viewWillAppear(bool animated) {
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
    ui::ViewController::viewWillAppear(animated);
}

void QZForgetPasswordViewController::viewWillDisappear(bool animated) { ui::ViewController::viewWillDisappear(animated); }
