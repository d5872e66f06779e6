/*
 * Runs the wallpaper picker. viewDidLoad builds a three-column grid and a confirm button, then
 * loads the titles, image names and current index from QZWallpaperModel. A tap in the grid only
 * moves selectedItem_ and reloads the grid, so the mark follows it; nothing is stored yet. The
 * confirm button compares selectedItem_ with previousItem_, the index at load. On a change it
 * stores the choice through the model, calls the delegate, shows the overlay and pops the page.
 * The delegate is held weakly and is called only if it implements
 * QZWallpaperViewControllerDelegate.
 */
#include "controllers/setting/wallpaper/QZWallpaperViewController.h"

#include <cmath>

#include "controllers/setting/wallpaper/QZWallpaperCollectionViewCell.h"
#include "controllers/setting/wallpaper/QZWallpaperModel.h"
#include "controllers/setting/wallpaper/QZWallpaperViewControllerDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/log/LogHelper.h"
#include "view/QZImageTool.h"
#include "view/hud/ProgressOverlay+QZ.h"

namespace {

const ui::Color kBackground = ui::Color::rgb(245, 245, 245);

}  // namespace

void QZWallpaperViewController::registerClass() {
    auto& registry = ui::ClassRegistry::shared();
    registry.registerClass<QZWallpaperViewController>("QZWallpaperViewController", "QZViewController");
    // Makes the delegate reachable by name through the registry's setter and getter pair.
    registry.property("QZWallpaperViewController", "delegate", &QZWallpaperViewController::setDelegate,
                      &QZWallpaperViewController::delegate);
}

void QZWallpaperViewController::viewDidLoad() {
    QZViewController::viewDidLoad();
    view()->setBackgroundColor(kBackground);
    setTitleLookup(QZLocalizedLookup("QZWallpaperViewController_wallpaper_selection"));

    // Three columns of thumbnails in the proportions of a 750 x 1334 screen.
    ui::CollectionViewFlowLayout layout;
    // Subtracts the 15-point side insets (30) and 24 points for the gaps, then rounds down. On a
    // 375-point view, (375 - 54) / 3 gives 107, and the height floor(107 * 1334 / 750) gives 190.
    const double itemWidth = std::floor((view()->bounds().width() - 30 - 24) / 3);
    layout.itemSize = {itemWidth, std::floor(itemWidth * 1334 / 750)};
    layout.minimumLineSpacing = 15;
    // With a minimum spacing of zero, the layout spreads the leftover width between the three
    // items.
    layout.minimumInteritemSpacing = 0;
    layout.scrollDirection = ui::ScrollDirection::Vertical;
    layout.sectionInset = {10, 15, 10, 15};

    mainCollectionView_ = std::make_shared<ui::CollectionView>(ui::Rect{}, layout);
    mainCollectionView_->setAccessibilityIdentifier("mainCollectionView");
    mainCollectionView_->registerCell(kCellIdentifier, [] { return QZWallpaperCollectionViewCell::create(); });
    auto self = sharedAs<QZWallpaperViewController>();
    mainCollectionView_->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    mainCollectionView_->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(self));
    mainCollectionView_->setBackgroundColor(kBackground);
    mainCollectionView_->setShowsVerticalScrollIndicator(false);
    view()->addSubview(mainCollectionView_);
    auto root = view();
    mainCollectionView_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().equalTo(root).offset(10);
        make.leading().trailing().equalTo(root);
        // The grid ends 110 points above the bottom, clear of the 44-point button whose bottom
        // sits 40 points up.
        make.bottom().equalTo(root).offset(-110);
    });

    sureButton_ = ui::Button::withType(ui::ButtonType::Custom);
    sureButton_->setAccessibilityIdentifier("sureButton");
    sureButton_->setBackgroundColor(ui::Color::rgb(61, 96, 254));
    sureButton_->setTitle(QZLocalizedString("QZWallpaperViewController_wallpaper_setup"), ui::ControlStateNormal);
    sureButton_->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
    sureButton_->titleLabel()->setFont(ui::Font::systemFont(18));
    sureButton_->layer()->setCornerRadius(22);
    sureButton_->layer()->setBorderWidth(1);
    sureButton_->layer()->setBorderColor(ui::Color::clear());
    sureButton_->addTarget(self, &QZWallpaperViewController::handleSureAction, ui::ControlEventTouchUpInside);
    view()->addSubview(sureButton_);
    sureButton_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.centerX().equalTo(root);
        make.width().equalTo(240);
        make.height().equalTo(44);
        make.bottom().equalTo(root).offset(-40);
    });

    dataArray_ = QZWallpaperModel::titleArray();
    imgNameArray_ = QZWallpaperModel::imgNameArray();
    // Both start at the model's index, so confirming without a tap does nothing. kNotFound matches
    // no row, so in that case no cell shows the mark.
    previousItem_ = selectedItem_ = QZWallpaperModel::seletedItem();
}

long QZWallpaperViewController::numberOfSectionsInCollectionView(ui::CollectionView&) { return 1; }

long QZWallpaperViewController::numberOfItemsInSection(ui::CollectionView&, long) {
    return static_cast<long>(dataArray_.size());
}

std::shared_ptr<ui::CollectionViewCell> QZWallpaperViewController::cellForItemAtIndexPath(
    ui::CollectionView& view, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QZWallpaperCollectionViewCell>(view.dequeueReusableCell(kCellIdentifier, indexPath));
    // A dequeued cell of another type gives back an empty plain cell.
    if (!cell) return std::make_shared<ui::CollectionViewCell>();
    const auto item = static_cast<std::size_t>(indexPath.row);
    // The row is checked against each array separately before it indexes it.
    if (item < imgNameArray_.size()) cell->imageViewData(QZImageTool::imageFormBundleImageName(imgNameArray_[item]));
    // The mark is set on every pass, so a reused cell drops a mark left from its earlier row.
    cell->seletedCell(indexPath.row == selectedItem_);
    cell->textLableData(item < dataArray_.size() ? dataArray_[item] : "");
    return cell;
}

void QZWallpaperViewController::didSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& indexPath) {
    // Tapping the marked cell again skips the reload.
    if (indexPath.row == selectedItem_) return;
    selectedItem_ = indexPath.row;
    // A full reload redraws the mark on both the old and the new cell.
    view.reloadData();
}

void QZWallpaperViewController::handleSureAction(ui::Control& sender) {
    QZLOGF("logInfo:wallpaper confirmed by %s", sender.className().c_str());
    // When the choice is unchanged, nothing is stored, the delegate is not called and the page
    // stays open.
    if (selectedItem_ == previousItem_) return;
    // The model stores nothing when no user is signed in; the delegate call, the overlay and the
    // pop below still follow.
    QZWallpaperModel::seletedWallpaperAtIndex(selectedItem_);
    if (auto listener = std::dynamic_pointer_cast<QZWallpaperViewControllerDelegate>(delegate_.lock()))
        listener->didChangeWallpaper();
    qzoverlay::displayHudError(QZLocalizedString("QZWallpaperViewController_wallpaper_setupSuccess"));
    // Pops only when the page sits in a navigation controller.
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}
