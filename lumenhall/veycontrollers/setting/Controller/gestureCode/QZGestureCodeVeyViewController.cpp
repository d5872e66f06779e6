/*
 * Adjusts the plain gesture-code controller for the alternative set: a non-scrolling single-line
 * table starting 10 points down, 44-point rows, and thin light-grey strips as header and footer.
 * The row count follows the stored gestureLockOpen flag. isResetRow picks the reset row; every
 * other row is the alternative switch cell, whose switch shows the stored flag. The navigation bar
 * is shown only while the screen is visible, and the unlock screen is the alternative one.
 */
#include "veycontrollers/setting/Controller/gestureCode/QZGestureCodeVeyViewController.h"

#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Switch.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "veycontrollers/setting/Controller/gestureCode/QZGestureCodeVeyView.h"
#include "veycontrollers/setting/Controller/graphUnlockVC/QZGraphUnlockVeyViewController.h"

namespace {

const ui::Color kBackground = ui::Color::rgb(245, 245, 245);
constexpr double kRowHeight = 44;
// The strips are reported this tall through setSectionHeaderHeight and the two height callbacks.
constexpr double kStripHeight = 0.5;

ui::Size screenSize() { return ui::Screen::main().bounds().size; }

}  // namespace

void QZGestureCodeVeyViewController::registerClass() {
    ui::ClassRegistry::shared().registerClass<QZGestureCodeVeyViewController>("QZGestureCodeVeyViewController",
                                                                              "QZViewController");
}

void QZGestureCodeVeyViewController::viewDidLoad() {
    QZGestureCodeViewController::viewDidLoad();
    auto table = tableView();
    // These settings come after the base viewDidLoad, so they replace whatever the base set.
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    table->setSectionHeaderHeight(kStripHeight);
    table->setTableFooterView(nullptr);
    table->setScrollEnabled(false);
}

void QZGestureCodeVeyViewController::qz_addConstraints() {
    // The table starts 10 points down at full screen width and height.
    tableView()->setFrame({0, 10, screenSize().width, screenSize().height});
}

void QZGestureCodeVeyViewController::viewWillAppear(bool animated) {
    // The bar is shown before the base appearance runs; on disappearing the base runs first and
    // the bar is hidden after it.
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
    QZGestureCodeViewController::viewWillAppear(animated);
}

void QZGestureCodeVeyViewController::viewWillDisappear(bool animated) {
    QZGestureCodeViewController::viewWillDisappear(animated);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, false);
}

std::shared_ptr<ui::ViewController> QZGestureCodeVeyViewController::makeGestureScreen() const {
    // A fresh alternative unlock screen each call.
    return std::make_shared<QZGraphUnlockVeyViewController>();
}

// ---- the table ----------------------------------------------------------------

long QZGestureCodeVeyViewController::numberOfRowsInSection(ui::TableView&, long) {
    // The flag is read on every reload: 1 row while the lock is off, 2 while it is on.
    return QZLocalPersistenceUtil::sharedInstance().gestureLockOpen() ? 2 : 1;
}

std::optional<double> QZGestureCodeVeyViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    // Also stored in cellHeight_ for cellForRowAtIndexPath; if a cell is built before this runs,
    // kRowHeight is used there instead.
    cellHeight_ = kRowHeight;
    return cellHeight_;
}

std::shared_ptr<ui::TableViewCell> QZGestureCodeVeyViewController::cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    if (isResetRow(indexPath.row)) {
        // The reset row has its own identifier, so a switch cell is never handed out for it.
        auto cell = table.dequeueReusableCell("identifierCell");
        if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "identifierCell");
        cell->textLabel()->setText(QZLocalizedString("QZGestureCodeViewController_reset_gesture_password"));
        cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<QZGestureCodeVeyTableViewCell>(table.dequeueReusableCell("identifier"));
    if (!cell) cell = QZGestureCodeVeyTableViewCell::create("identifier");
    // gesView is empty until the first cellConfig, so this marks a new cell; adding the target on
    // every reuse would fire gestureUnlockBtnClicked more than once per tap.
    const bool firstConfig = !cell->gesView();
    cell->cellConfig({0, 0, screenSize().width, cellHeight_ > 0 ? cellHeight_ : kRowHeight});
    auto row = cell->gesView();
    row->labelGes()->setText(QZLocalizedString("QZGestureCodeViewController_gesture_unlock"));
    // The switch is set from storage on every configuration, reused cells included.
    row->switchBtn()->setOn(QZLocalPersistenceUtil::sharedInstance().gestureLockOpen());
    if (firstConfig)
        row->switchBtn()->addTarget(sharedAs<QZGestureCodeViewController>(),
                                    &QZGestureCodeViewController::gestureUnlockBtnClicked,
                                    ui::ControlEventTouchUpInside);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    return cell;
}

void QZGestureCodeVeyViewController::willDisplayCell(ui::TableView&, ui::TableViewCell& cell,
                                                     const ui::IndexPath& indexPath) {
    // Row 0 gets a 15-point left separator inset; every other row's separator runs full width.
    cell.setSeparatorInset({0, indexPath.row == 0 ? 15.0 : 0.0, 0, 0});
}

std::shared_ptr<ui::View> QZGestureCodeVeyViewController::strip() const {
    // A new strip on each call, 1 % of the screen height tall: 8 points on an 800-point screen.
    auto view = std::make_shared<ui::View>(ui::Rect{0, 0, screenSize().width, screenSize().height * 0.01});
    view->setBackgroundColor(ui::Color::lightGray());
    return view;
}

std::shared_ptr<ui::View> QZGestureCodeVeyViewController::viewForHeaderInSection(ui::TableView&, long) {
    return strip();
}

std::shared_ptr<ui::View> QZGestureCodeVeyViewController::viewForFooterInSection(ui::TableView&, long) {
    return strip();
}

std::optional<double> QZGestureCodeVeyViewController::heightForHeaderInSection(ui::TableView&, long) {
    // Header and footer both report kStripHeight (0.5).
    return kStripHeight;
}

std::optional<double> QZGestureCodeVeyViewController::heightForFooterInSection(ui::TableView&, long) {
    return kStripHeight;
}
