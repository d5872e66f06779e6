/*
 * Shows the three update-reminder choices as a checklist and stores the chosen index in the
 * settings store. viewDidLoad fills datas_ with the localized texts of kRowKeys, builds the table
 * and takes the marked row from storedIndex. A tap moves the check mark, stores the row and tells
 * the delegate. The key order matches the reminder text on the settings list, so indexes 0, 1 and
 * 2 read the same on both screens.
 */
#include "controllers/setting/settingMainVC/QZUpdateIntervalViewController.h"

#include "controllers/base/QZScreenSteps.h"
#include "controllers/setting/gesture/QZAppLockViewController.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "view/QZImageTool.h"

namespace {

const char* const kRowKeys[] = {"QZApp_update_day", "QZApp_update_week", "QZApp_update_never"};
// Must equal the number of kRowKeys, because storedIndex accepts exactly this many indexes.
constexpr long kRowCount = 3;

}  // namespace

void QZUpdateIntervalViewController::registerClass() {
    auto& registry = ui::ClassRegistry::shared();
    // Registered by name, with a delegate property, so a screen pushed by class name can be made
    // and given its delegate through the registry.
    registry.registerClass<QZUpdateIntervalViewController>("QZUpdateIntervalViewController", "QZViewController");
    registry.property("QZUpdateIntervalViewController", "delegate", &QZUpdateIntervalViewController::setDelegate,
                      &QZUpdateIntervalViewController::delegate);
}

long QZUpdateIntervalViewController::storedIndex() {
    const auto stored = QZLocalPersistenceUtil::sharedInstance().updateRemindIndex().value_or(0);
    // A missing value reads as 0, and any value outside 0 to 2, e.g. 7 or -1, also becomes 0, so
    // the check mark always lands on a row.
    return stored >= 0 && stored < kRowCount ? static_cast<long>(stored) : 0;
}

std::shared_ptr<ui::TableView> QZUpdateIntervalViewController::tableView() {
    if (!tableView_) {
        tableView_ = std::make_shared<ui::TableView>(ui::Rect{}, ui::TableViewStyle::Plain);
        tableView_->setAccessibilityIdentifier("tableView");
        auto self = sharedAs<QZUpdateIntervalViewController>();
        tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
        tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    }
    return tableView_;
}

void QZUpdateIntervalViewController::viewDidLoad() {
    QZViewController::viewDidLoad();
    setTitleLookup(QZLocalizedLookup("QZMainSettingsViewController_update_remind_interval"));
    datas_.clear();
    for (const char* key : kRowKeys) datas_.push_back(QZLocalizedString(key));
    auto table = tableView();
    table->setRowHeight(50);
    table->setSectionHeaderHeight(10);
    table->registerCell(kCellIdentifier, [](const std::string& identifier) -> std::shared_ptr<ui::TableViewCell> {
        return QZAppLockCell::create(identifier);
    });
    const auto background = ui::Color::rgb(245, 245, 245);
    table->setBackgroundColor(background);
    view()->setBackgroundColor(background);
    table->setTableFooterView(std::make_shared<ui::View>());
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    view()->addSubview(table);
    qzscreen::pinToSafeArea(table, view());
    // Set after the table is built. The rows take their check mark from it when they are drawn.
    selectIndex_ = storedIndex();
}

long QZUpdateIntervalViewController::numberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(datas_.size());
}

std::shared_ptr<ui::TableViewCell> QZUpdateIntervalViewController::cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QZAppLockCell>(table.dequeueReusableCell(kCellIdentifier, indexPath));
    if (!cell) cell = QZAppLockCell::create(kCellIdentifier);
    const auto row = static_cast<std::size_t>(indexPath.row);
    cell->titleLabel()->setText(row < datas_.size() ? datas_[row] : std::string());
    // Only the row equal to selectIndex_ gets the check image. Every other row has its image
    // cleared, because a dequeued cell may still show one.
    cell->checkImgView()->setImage(indexPath.row == selectIndex_ ? QZImageTool::imageFormBundleImageName("ic_selected")
                                                                 : nullptr);
    return cell;
}

std::shared_ptr<ui::View> QZUpdateIntervalViewController::viewForHeaderInSection(ui::TableView&, long) {
    return std::make_shared<ui::View>();
}

void QZUpdateIntervalViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    table.deselectRowAtIndexPath(indexPath, true);
    // The old mark is cleared through the visible cell at selectIndex_. A row scrolled out of view
    // has no cell, and its next draw already uses the new index.
    if (auto old = std::dynamic_pointer_cast<QZAppLockCell>(table.cellForRowAtIndexPath({0, selectIndex_})))
        old->checkImgView()->setImage(nullptr);
    if (auto chosen = std::dynamic_pointer_cast<QZAppLockCell>(table.cellForRowAtIndexPath(indexPath)))
        chosen->checkImgView()->setImage(QZImageTool::imageFormBundleImageName("ic_selected"));
    selectIndex_ = indexPath.row;
    // Stored before the delegate is told, so a delegate that reads the store sees the new index.
    QZLocalPersistenceUtil::sharedInstance().setUpdateRemindIndex(static_cast<std::int64_t>(selectIndex_));
    // The delegate is held weakly. If it is gone or does not take the interval interface, the
    // choice is only stored.
    if (auto delegate = std::dynamic_pointer_cast<QZUpdateIntervalViewControllerDelegate>(delegate_.lock()))
        delegate->updateIntervalVcDidChangeUpdateRemind(*this);
}
