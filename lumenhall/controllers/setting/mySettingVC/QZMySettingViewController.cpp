/*
 * Drives the my-settings list. viewDidLoad builds a full-screen plain table with this controller
 * as both delegate and data source, and the data-source calls hand each row to a reused or newly
 * made QZMySettingTableViewCell, whose cellConfig both fills the row and answers its height. Row 2
 * is a grey spacer; the other rows get a disclosure arrow. Taps on rows 0, 1, 3 and 4 open a
 * screen by registered class name taken from screenNames(), so a subclass overriding screenNames()
 * and makeCell() reuses this whole flow. The avatar row goes through the photo-library picker
 * first, and its callbacks push the head-image screen.
 */
#include "controllers/setting/mySettingVC/QZMySettingViewController.h"

#include "controllers/setting/mySettingVC/QZMySettingTableViewCell.h"
#include "controllers/setting/mySettingVC/getHeadImageFromAlbum/QZGetHeadImageViewController.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace {

// One grey for both the table background and the spacer row, so the spacer blends into the table.
const ui::Color kGrey = ui::Color::white(245 / 255.0);

}  // namespace

void QZMySettingViewController::registerClass() {
    // Registered with "QZViewController" as parent, so ClassRegistry::create can build this screen
    // from its name.
    ui::ClassRegistry::shared().registerClass<QZMySettingViewController>("QZMySettingViewController",
                                                                          "QZViewController");
}

const QZMySettingViewController::ScreenNames& QZMySettingViewController::screenNames() const {
    // A function-local static, built once on first call, so the returned reference stays valid for
    // the program's life.
    static const ScreenNames names{"QZGetHeadImageViewController", "QZPersonalSignatureViewController",
                                   "QZPhoneSettingViewController", "QZMailSettingVCViewController"};
    return names;
}

std::shared_ptr<QZMySettingTableViewCell> QZMySettingViewController::makeCell() const {
    // Every cell of this list shares kReuseIdentifier; the alternative controller overrides this
    // to make its own cell type.
    return QZMySettingTableViewCell::create(kReuseIdentifier);
}

void QZMySettingViewController::viewDidLoad() {
    QZViewController::viewDidLoad();
    const auto screen = ui::Screen::main().bounds().size;
    // Sized from the main screen's bounds, not from the controller's view.
    tableViewMS_ = std::make_shared<ui::TableView>(ui::Rect{0, 0, screen.width, screen.height}, ui::TableViewStyle::Plain);
    tableViewMS_->setAccessibilityIdentifier("tableViewMS");
    // sharedAs needs the controller to be owned by a shared_ptr already, so viewDidLoad must run
    // after that.
    auto self = sharedAs<QZMySettingViewController>();
    tableViewMS_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    tableViewMS_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    view()->addSubview(tableViewMS_);
    tableViewMS_->setBackgroundColor(kGrey);
    // The five rows add up to 242 points (100 + 44 + 10 + 44 + 44), so the list is shown without
    // scrolling.
    tableViewMS_->setScrollEnabled(false);
    setTitle("我的设置");
}

void QZMySettingViewController::viewWillAppear(bool animated) {
    QZViewController::viewWillAppear(animated);
    // The bar is shown again on every appearance, without animation, since screens pushed from
    // here may hide it; with no navigation controller nothing happens.
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
}

// Always five rows; the section is ignored.
long QZMySettingViewController::numberOfRowsInSection(ui::TableView&, long) { return kRowCount; }

std::shared_ptr<ui::TableViewCell> QZMySettingViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                    const ui::IndexPath& indexPath) {
    return cellIndexForRow(table, indexPath);
}

std::optional<double> QZMySettingViewController::heightForRowAtIndexPath(ui::TableView& table,
                                                                         const ui::IndexPath& indexPath) {
    return cellIndexForHeight(table, indexPath);
}

double QZMySettingViewController::cellIndexForHeight(ui::TableView& table, const ui::IndexPath& indexPath) {
    // The spacer answers 10 without touching a cell. Any other row configures a reused or new cell
    // just to read the height: row 0 gives 100, rows 1, 3 and 4 give 44.
    if (indexPath.row == kSpacerRow) return 10;
    auto reused = std::dynamic_pointer_cast<QZMySettingTableViewCell>(table.dequeueReusableCell(kReuseIdentifier));
    auto cell = reused ? reused : makeCell();
    return cell->cellConfig({}, indexPath);
}

std::shared_ptr<ui::TableViewCell> QZMySettingViewController::cellIndexForRow(ui::TableView& table,
                                                                             const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QZMySettingTableViewCell>(table.dequeueReusableCell(kReuseIdentifier));
    if (!cell) cell = makeCell();
    // Rebuilt on each call, so a reused cell carries its current row, e.g. "mySettingRow3".
    cell->setAccessibilityIdentifier("mySettingRow" + std::to_string(indexPath.row));
    // The spacer gets only the grey background and no arrow; the other rows are filled by
    // cellConfig.
    if (indexPath.row == kSpacerRow) {
        cell->setBackgroundColor(kGrey);
    } else {
        cell->cellConfig({}, indexPath);
        cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    }
    // No highlight on any row; taps still reach didSelectRowAtIndexPath.
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    return cell;
}

// Every row other than 3 is set back to 0, so the inset is written on each display rather than
// kept from an earlier row.
void QZMySettingViewController::willDisplayCell(ui::TableView&, ui::TableViewCell& cell,
                                                const ui::IndexPath& indexPath) {
    // The line between phone and mail starts after the icon.
    cell.setSeparatorInset({0, indexPath.row == 3 ? 45.0 : 0.0, 0, 0});
}

std::shared_ptr<ui::View> QZMySettingViewController::viewForFooterInSection(ui::TableView&, long) {
    const auto screen = ui::Screen::main().bounds().size;
    // The view is 1% of the screen high, but the table is told 0.5 by heightForFooterInSection, so
    // it appears as a thin light-grey line.
    auto footer = std::make_shared<ui::View>(ui::Rect{0, 0, screen.width, screen.height * 0.01});
    footer->setBackgroundColor(ui::Color::lightGray());
    return footer;
}

std::optional<double> QZMySettingViewController::heightForFooterInSection(ui::TableView&, long) { return 0.5; }

void QZMySettingViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    const auto& names = screenNames();
    // Row 2, the spacer, and any other row do nothing.
    switch (indexPath.row) {
        case 0: getImageFromIpc(); break;
        case 1: pushScreen(names.signature); break;
        case 3: pushScreen(names.phone); break;
        case 4: pushScreen(names.mail); break;
        default: break;
    }
}

void QZMySettingViewController::pushScreen(const char* className) {
    // A name that is not registered, an object that is not a view controller, or a missing
    // navigation controller each leave the tap without effect.
    auto screen = std::dynamic_pointer_cast<ui::ViewController>(ui::ClassRegistry::shared().create(className));
    auto navigation = navigationController();
    if (screen && navigation) navigation->pushViewController(screen, false);
}

// ---- the avatar

void QZMySettingViewController::getImageFromIpc() {
    // This controller is passed as the picker's delegate, so the two callbacks below receive the
    // outcome.
    qzmysetting::presentPhotoLibraryPicker(
        *this, std::static_pointer_cast<sys::ImagePickerControllerDelegate>(sharedAs<QZMySettingViewController>()));
}

void QZMySettingViewController::imagePickerControllerDidFinishPickingMediaWithInfo(sys::ImagePickerController& picker,
                                                                                  const sys::ImagePickerInfo& info) {
    // The picker closes first, whether or not the head-image screen can be pushed.
    picker.dismissViewControllerAnimated(true);
    auto headImage = std::dynamic_pointer_cast<QZGetHeadImageViewController>(
        ui::ClassRegistry::shared().create(screenNames().headImage));
    auto navigation = navigationController();
    // Without the screen or a navigation controller, the pick is dropped once the picker has
    // closed.
    if (!headImage || !navigation) return;
    navigation->pushViewController(headImage, false);
    const auto original = info.find(sys::kImagePickerControllerOriginalImage);
    // The picture is handed over after the push; a reply without the original-image entry passes
    // nullptr.
    headImage->setImagePhoto(original != info.end() ? original->second : nullptr);
}

void QZMySettingViewController::imagePickerControllerDidCancel(sys::ImagePickerController& picker) {
    // Cancelling only closes the picker; the list is unchanged.
    picker.dismissViewControllerAnimated(true);
}
