/*
 * Lets the user pick the app language from a single-section list: the automatic choice first, then
 * the titles in qzlanguage::kLanguageTitles. checkedIndex_ holds the stored choice and
 * selectedIndex_ the row ticked now; the save button is enabled and drawn at full strength only
 * while the two differ. Selecting a row moves the tick directly on the cells that exist instead of
 * reloading the table. finishSettingLanguage makes the selection the checked choice and hands it
 * to the save helper.
 */
#include "controllers/setting/settingMainVC/QZSetLanguageSwitchViewController.h"

#include "controllers/base/QZScreenSteps.h"
#include "controllers/setting/gesture/QZAppLockViewController.h"
#include "controllers/setting/settingMainVC/QZLanguageSave.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/skin/QZHandleSkinTool.h"
#include "view/QZImageTool.h"

namespace {
constexpr const char* kSkinKey = "navBarLeftButtonColor";
}

void QZSetLanguageSwitchViewController::registerClass() {
    ui::ClassRegistry::shared().registerClass<QZSetLanguageSwitchViewController>("QZSetLanguageSwitchViewController",
                                                                                "ViewController");
}

std::shared_ptr<ui::TableView> QZSetLanguageSwitchViewController::tableView() {
    // Built on first use and reused afterwards; this screen is both its delegate and its data
    // source.
    if (!tableView_) {
        tableView_ = std::make_shared<ui::TableView>(ui::Rect{}, ui::TableViewStyle::Plain);
        tableView_->setAccessibilityIdentifier("languageTable");
        auto self = sharedAs<QZSetLanguageSwitchViewController>();
        tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
        tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
        tableView_->setRowHeight(50);
        tableView_->setSectionHeaderHeight(10);
        tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        tableView_->setBackgroundColor(ui::Color::rgb(245, 245, 245));
    }
    return tableView_;
}

std::shared_ptr<ui::Button> QZSetLanguageSwitchViewController::saveButton() {
    if (!saveButton_) {
        saveButton_ = std::make_shared<ui::Button>(ui::ButtonType::Custom);
        saveButton_->setAccessibilityIdentifier("saveButton");
        // The button starts disabled and dimmed, since nothing differs yet from the stored choice.
        saveButton_->setEnabled(false);
        saveButton_->titleLabel()->setFont(ui::Font::systemFont(16));
        saveButton_->setTitle(QZLocalizedString("QZSetLanguageSwitchViewController_save"), ui::ControlStateNormal);
        saveButton_->setTitleColor(qzcolor::skinColor(kSkinKey, 0.5), ui::ControlStateNormal);
        saveButton_->addTarget(sharedAs<QZSetLanguageSwitchViewController>(),
                               &QZSetLanguageSwitchViewController::saveTapped, ui::ControlEventTouchUpInside);
        saveButton_->sizeToFit();
    }
    return saveButton_;
}

void QZSetLanguageSwitchViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setTitle(QZLocalizedString("QZSetLanguageSwitchViewController_title"));
    navigationItem()->setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(saveButton()));
    view()->addSubview(tableView());
    qzscreen::pinToSafeArea(tableView_, view());
    // Row 0 is the automatic choice, so row n for n of at least 1 shows kLanguageTitles[n-1].
    titleArray_ = {QZLocalizedString("QZSetLanguageSwitchViewController_auto")};
    titleArray_.insert(titleArray_.end(), std::begin(qzlanguage::kLanguageTitles), std::end(qzlanguage::kLanguageTitles));
    // The stored choice is used directly as a row index, so a stored 0 ticks the automatic row; a
    // negative value becomes a huge unsigned index that matches no row.
    checkedIndex_ = static_cast<std::uint64_t>(qzlanguage::storedChoice());
    // Selection starts equal to the stored choice, which keeps the save button disabled.
    selectedIndex_ = checkedIndex_;
}

long QZSetLanguageSwitchViewController::numberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(titleArray_.size());
}

std::shared_ptr<ui::View> QZSetLanguageSwitchViewController::viewForHeaderInSection(ui::TableView&, long) {
    return std::make_shared<ui::View>();
}

std::shared_ptr<ui::TableViewCell> QZSetLanguageSwitchViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                            const ui::IndexPath& indexPath) {
    // A dequeued cell of another class is dropped and a new one is made.
    auto cell = std::dynamic_pointer_cast<QZAppLockCell>(table.dequeueReusableCell(kCellIdentifier));
    if (!cell) cell = QZAppLockCell::create(kCellIdentifier);
    const auto row = static_cast<std::uint64_t>(indexPath.row);
    // A row beyond the titles gets an empty title instead of reading out of range.
    cell->titleLabel()->setText(row < titleArray_.size() ? titleArray_[row] : std::string());
    // Unticked rows clear their image, since a reused cell may still carry an earlier tick.
    cell->checkImgView()->setImage(row == checkedIndex_ ? QZImageTool::imageFormBundleImageName("ic_selected") : nullptr);
    return cell;
}

void QZSetLanguageSwitchViewController::setTick(std::uint64_t row, bool on) {
    // Rows outside the titles, and any huge index, are ignored.
    if (row >= titleArray_.size()) return;
    auto cell = std::dynamic_pointer_cast<QZAppLockCell>(
        tableView_->cellForRowAtIndexPath(ui::IndexPath::forRow(static_cast<long>(row), 0)));
    // A row the table has no cell for is skipped.
    if (cell) cell->checkImgView()->setImage(on ? QZImageTool::imageFormBundleImageName("ic_selected") : nullptr);
}

void QZSetLanguageSwitchViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    table.deselectRowAtIndexPath(indexPath, true);
    const auto row = static_cast<std::uint64_t>(indexPath.row);
    // Tapping the row that is already ticked changes nothing.
    if (row == selectedIndex_) return;
    setTick(selectedIndex_, false);
    setTick(row, true);
    selectedIndex_ = row;
    // Example: stored 2, tap row 3: the button is enabled at full colour; tap row 2 again: it is
    // disabled and dimmed to 0.5.
    const bool changed = selectedIndex_ != checkedIndex_;
    saveButton()->setTitleColor(qzcolor::skinColor(kSkinKey, changed ? 1.0 : 0.5), ui::ControlStateNormal);
    saveButton()->setEnabled(changed);
}

void QZSetLanguageSwitchViewController::finishSettingLanguage() {
    // The selection becomes the checked choice before saving, so later taps compare against the
    // new choice.
    checkedIndex_ = selectedIndex_;
    // The choice goes to the save helper as a row index, with qzlanguage::postSkinWriteFinish
    // passed along as its callback.
    qzlanguage::saveChoice(sharedAs<QZSetLanguageSwitchViewController>(), static_cast<long>(checkedIndex_),
                           qzlanguage::postSkinWriteFinish);
}
