// The alternative home screen: life cycle, the fixed views, the grid, the
// empty state, tile taps and the ways to the app center and the settings.
#include "veycontrollers/home/QZHomeVeyViewController.h"

#include "common/DataManager/QZDataManager.h"

#include <algorithm>
#include <any>
#include <chrono>
#include <cmath>
#include <set>
#include <utility>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "controllers/base/QZScreenSteps.h"
#include "controllers/home/QZHomeTables.h"
#include "controllers/home/QZHomeViewController.h"
#include "controllers/home/YbTileDrag.h"
#include "library/Rowbase/Rowbase.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/URLImageView.h"
#include "utility/appGroup/QZAppGroupUtil.h"
#include "utility/getAppChanges/QZGetAppChangesRequest.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/skin/QZHandleSkinTool.h"
#include "utility/veskithandle/QZAppOpening.h"
#include "view/QZImageTool.h"
#include "view/hud/ProgressHUD.h"
#include "view/hud/ProgressOverlay+QZ.h"

using namespace std::chrono_literals;
using qzhome::pkgOf;

namespace {

// The skin's images of the banner and of the settings icon.
constexpr const char* kBannerSkinKey = "setBannerImage";
constexpr const char* kIconSkinKey = "setIcon";

// Size of the main screen's bounds. It drives every width here and the notch test.
ui::Size screenSize() { return ui::Screen::main().bounds().size; }

}  // namespace

QZHomeVeyViewController::QZHomeVeyViewController() = default;

QZHomeVeyViewController::QZHomeVeyViewController(std::string nibName) : QZViewController(std::move(nibName)) {}

// Stops observing every tile and all notifications, and drops the count observer, so nothing calls
// back into a destroyed screen.
QZHomeVeyViewController::~QZHomeVeyViewController() {
    for (const auto& tile : selectedbtnArray_)
        if (tile) tile->removeObserver(this, "isIntersect");
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    countObserver_ = nullptr;
}

// Created on first use and kept for the life of the screen.
const std::shared_ptr<YbButton>& QZHomeVeyViewController::blankBtn() {
    if (!blankBtn_) blankBtn_ = std::make_shared<YbButton>();
    return blankBtn_;
}

// ---- life cycle

void QZHomeVeyViewController::viewDidLoad() {
    QZViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::white());
    qzscreen::setBackTitle(*this, "QZAccountAndSafeViewController_back_button_title");
    QZAppGroupUtil::setAppLaunchedForPotralWithLowerRYN(true);
    countModelHome_ = std::make_shared<QZModelAppCommonInfo>();

    // The refresh timer observes the application's activity for the life of the screen.
    refreshTimer_ = QZInstallStateTimer::forScreen(
        sharedAs<QZHomeVeyViewController>(), &QZHomeVeyViewController::refreshTimerMethond, "common",
        QZInstallStateTimer::ObserveWhile::Alive, &QZHomeVeyViewController::appBecomeActive,
        &QZHomeVeyViewController::appEnterBackground);
    auto& center = foundation::NotificationCenter::defaultCenter();
    std::weak_ptr<QZHomeVeyViewController> weak = sharedAs<QZHomeVeyViewController>();
    auto owner = std::static_pointer_cast<const void>(sharedAs<QZHomeVeyViewController>());
    // Registers one notification per handler. Each handler goes through a weak reference, so a
    // notification after the screen is gone does nothing.
    auto on = [&](const char* name, void (QZHomeVeyViewController::*handler)()) {
        center.addObserver(owner, name, [weak, handler](const foundation::Notification&) {
            if (auto self = weak.lock()) ((*self).*handler)();
        });
    };
    on("refreshVCAfterUpdateDatabase", &QZHomeVeyViewController::refreshHomeVC);
    on(QZHandleSkinTool::kSkinWriteFinishNotification, &QZHomeVeyViewController::refreshBannerImage);
    addSliderSwipes();

    auto& store = QZLocalPersistenceUtil::sharedInstance();
    store.setIsFromGesLogIn(false);
    if (!store.isPriDeleted()) QZHomeViewController::removeNativeFile();

    // Forwards each published count to observeValueForKeyPath under the key "count", with the
    // count model as the object.
    countObserver_ = [weak](const foundation::Value& count) {
        if (auto self = weak.lock()) self->observeValueForKeyPath("count", self->countModelHome_.get(), count);
    };
    requestOfCheckUpdate();
    QZGetAppChangesRequest::sharedInstance()->requestTheChangeOfApp();
    // Hides any progress overlay after 35 seconds, whatever state the requests are in.
    dispatch::mainloop::after(35s, [] { qzoverlay::hideHUDanimated(true); });
}

void QZHomeVeyViewController::viewWillAppear(bool animated) {
    QZViewController::viewWillAppear(animated);
    // Clears the click guard that the navigation actions set, so taps work again after returning.
    avoidTheClicks_ = false;
    createTheViewOfHomeViewController();
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, animated);

    // Tiles are unobserved and removed before the grid is rebuilt below, so no stale tile keeps
    // reporting.
    for (const auto& tile : selectedbtnArray_) {
        if (!tile) continue;
        tile->removeObserver(this, "isIntersect");
        tile->removeFromSuperview();
    }
    selectedbtnArray_.clear();

    auto& store = QZLocalPersistenceUtil::sharedInstance();
    const float v = QZDatabaseOperation::systemVersionFloat();
    const bool ios11 = v >= 11.0f && v < 12.0f;

    // Installed list: the installed table; on system 11 only the rows whose
    // application still answers to a URL scheme.
    const auto installedTable = store.clientUserFileName();
    auto db = Rowbase::shareDatabase();
    // When the table name is missing or the table does not exist, the installed list keeps its
    // current contents.
    if (installedTable && !installedTable->empty() && db && db->vt_isExistTable(*installedTable)) {
        Records rows = qzhome::readTable(*installedTable);
        if (ios11) {
            // On system 11 a row is dropped when it is null, when it has no backup scheme, or when
            // neither scheme opens. A row whose own scheme fails but whose backup opens is kept.
            std::erase_if(rows, [&](const Record& r) {
                if (!r) return true;
                const auto backup = store.getSchemeFromeGroupAppInfoBackupWithPkgName(foundation::Value(pkgOf(r)));
                if (!backup || backup->empty()) return true;
                return !qzhome::schemeOpens(r->urlScheme) && !qzhome::schemeOpens(backup);
            });
        }
        installedArray_ = std::move(rows);
    }

    // The clicked list comes back with changed versions replaced by the listed rows.
    appListArray_ = updateAppClickedArr();

    // Installing list, in candidate order, once per matching entry.
    std::vector<std::string> installing;
    if (ios11) {
        Records candidates = appListArray_;
        for (const auto& r : QZDatabaseOperation::sharedInstance().getInstalledArriOS11(candidates).installingArr)
            installing.push_back(pkgOf(r));
    } else if (v < 11.0f) {
        for (const auto& entry : QZDatabaseOperation::sharedInstance().getInstallingApplicationMessage())
            if (entry["bundleID"].isString()) installing.push_back(entry["bundleID"].stringValue());
    }
    // On system 12 and above nothing fills the installing packages, so the installing list ends up
    // empty. A candidate is added once for each time its package appears.
    installingArray_.clear();
    for (const auto& candidate : appListArray_)
        for (const auto& pkg : installing)
            if (!pkgOf(candidate).empty() && pkgOf(candidate) == pkg) installingArray_.push_back(candidate);

    // Grid order: merged, or on the first appearance taken from the order table.
    if (!allDataArray_.empty()) {
        operationTheArray(allDataArray_, installingArray_, installedArray_);
    } else {
        // The pool is installed followed by installing. For each row of the order table, matches
        // are taken from the pool's end backwards. For example, pool [A0, B, A1] and order row A
        // give grid [A1, A0] and pool [B]. Whatever is left is appended in pool order.
        Records pool = installedArray_;
        pool.insert(pool.end(), installingArray_.begin(), installingArray_.end());
        const auto orderTable = store.sortedArrDB();
        if (orderTable && !orderTable->empty()) {
            for (const auto& row : qzhome::readTable(*orderTable)) {
                const std::string pkg = pkgOf(row);
                if (pkg.empty()) continue;
                for (auto it = pool.rbegin(); it != pool.rend();) {
                    if (pkgOf(*it) == pkg) {
                        allDataArray_.push_back(*it);
                        // Erasing through base() removes the element the reverse iterator points
                        // at. Converting the result back resumes at the element before it.
                        it = decltype(it)(pool.erase(std::next(it).base()));
                    } else {
                        ++it;
                    }
                }
            }
        }
        allDataArray_.insert(allDataArray_.end(), pool.begin(), pool.end());
    }
    showGrid();

    if (refreshTimer_) refreshTimer_->viewWillAppear();
    // Published unconditionally here, unlike in finishTick, so the count model matches each
    // appearance.
    publishCount(static_cast<std::int64_t>(installedArray_.size()));
}

void QZHomeVeyViewController::viewDidAppear(bool animated) {
    QZViewController::viewDidAppear(animated);
    presentUpdateAppsInformation(true);
    // A language just changed on the settings opened from here: back to them,
    // once. The flag is consumed also when the change was made elsewhere (the
    // live settings, the login), so no later return from the settings jumps.
    const bool fromSettings = std::exchange(settingsOpened_, false);
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    if (!store.isChangeLanguage()) return;
    store.setIsChangeLanguage(false);
    // Sets the click guard so that no tap pushes a second screen over the reopened settings.
    if (fromSettings && !avoidTheClicks_) {
        avoidTheClicks_ = true;
        openSettings(false);
    }
}

void QZHomeVeyViewController::viewWillDisappear(bool animated) {
    QZViewController::viewWillDisappear(animated);
    // Shows the navigation bar again for the next screen. The installed list is cleaned and
    // written to its table so that refreshHomeVC and the next appearance read the same rows.
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
    QZDataManager::deleteNilFromArray(installedArray_);
    installedArray_ = pickupTheSameElementInArray(installedArray_);
    const auto table = QZLocalPersistenceUtil::sharedInstance().clientUserFileName();
    if (table && !table->empty()) qzhome::replaceTable(*table, installedArray_);
    if (refreshTimer_) refreshTimer_->viewWillDisappear();
}

// ---- fixed views

bool QZHomeVeyViewController::isNotchedScreen() const {
    // Only these two exact sizes count as notched: 375×812 and 414×896. Any other size, including
    // these rotated, gives false.
    const auto size = screenSize();
    return (size.width == 375 && size.height == 812) || (size.width == 414 && size.height == 896);
}

void QZHomeVeyViewController::createTheViewOfHomeViewController() {
    const auto size = screenSize();
    // The banner's height is 0.58 of the width, and everything below is placed from it. At W =
    // 375, B is 217.5.
    const double W = size.width, H = size.height, B = 0.58 * W;
    auto& skin = QZHandleSkinTool::sharedInstance();

    if (auto banner = outlets_.hearderImageView.lock()) {
        banner->setFrame({0, 0, W, B});
        banner->setImage(skin.imageFromConfigFileWithKey(kBannerSkinKey));
    }
    // The scroll view is created at the end of the first call, so this branch builds the settings
    // area exactly once. Notched screens get a 40-point-high area at y = 49, and others an
    // 80-point area at y = 25.
    if (!appListScrollView_) {
        settingArea_ = std::make_shared<ui::View>(isNotchedScreen() ? ui::Rect{W - 80, 49, 80, 40}
                                                                    : ui::Rect{W - 80, 25, 80, 80});
        settingArea_->setAccessibilityIdentifier("settingArea");
        settingArea_->setUserInteractionEnabled(true);
        settingTap_ = std::make_shared<ui::TapGestureRecognizer>();
        settingTap_->addTarget(std::static_pointer_cast<const void>(sharedAs<QZHomeVeyViewController>()),
                               [weak = std::weak_ptr<QZHomeVeyViewController>(sharedAs<QZHomeVeyViewController>())](
                                   ui::GestureRecognizer&) {
                                   if (auto self = weak.lock()) self->tapAvatarView();
                               });
        settingTap_->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(
            sharedAs<QZHomeVeyViewController>()));
        settingArea_->addGestureRecognizer(settingTap_);
        settingImageView_ = std::make_shared<ui::ImageView>(ui::Rect{40, 5, 25, 25});
        settingImageView_->setImage(skin.imageFromConfigFileWithKey(kIconSkinKey));
        settingImageView_->setUserInteractionEnabled(false);
        settingImageView_->setAccessibilityLabel(QZLocalizedString("QZMainSettingsViewController_title"));
        settingArea_->addSubview(settingImageView_);
        view()->addSubview(settingArea_);
    }

    auto title = outlets_.noteLabel.lock();
    if (title) {
        title->setFrame({15, B + 13.5, 200, 18});
        title->setText(QZLocalizedString("QZHomeViewController_appstore_center"));
    }
    auto store = outlets_.appstoreButton.lock();
    if (store) store->setFrame({15, B, W - 30, 45});
    auto arrow = outlets_.noteImageView.lock();
    // The arrow sits at the store button's right edge, and the "more" label 100 points left of the
    // arrow. At W = 375 the button ends at 360, the arrow starts at 352 and the label at 252.
    const double storeRight = store ? store->frame().maxX() : W - 15;
    if (arrow) arrow->setFrame({storeRight - 8, B + 15.5, 8, 14});
    if (auto more = outlets_.messLabel.lock()) {
        const double arrowLeft = arrow ? arrow->frame().origin.x : storeRight - 8;
        more->setFrame({arrowLeft - 100, title ? title->frame().origin.y : B + 13.5, 100, 18});
        more->setText(QZLocalizedString("QZHomeViewController_more_app"));
    }
    if (auto line = outlets_.lineView.lock()) line->setFrame({0, B + 45, W, 1});

    if (!appListScrollView_) {
        auto line = outlets_.lineView.lock();
        // The grid starts under the separator and leaves 5 points at the bottom. At B = 217.5 the
        // top is 263.5.
        const double top = line ? line->frame().maxY() : B + 46;
        appListScrollView_ = std::make_shared<ui::ScrollView>(ui::Rect{0, top, W, H - top - 5});
        appListScrollView_->setAccessibilityIdentifier("appListScrollView");
        appListScrollView_->setBackgroundColor(ui::Color::white());
        appListScrollView_->setShowsVerticalScrollIndicator(false);
        view()->addSubview(appListScrollView_);
    }
}

// After a skin write, both skin images are reloaded on the main loop. Nothing happens if the
// screen is gone by then.
void QZHomeVeyViewController::refreshBannerImage() {
    std::weak_ptr<QZHomeVeyViewController> weak = sharedAs<QZHomeVeyViewController>();
    dispatch::mainloop::post([weak] {
        auto self = weak.lock();
        if (!self) return;
        auto& skin = QZHandleSkinTool::sharedInstance();
        if (auto banner = self->outlets_.hearderImageView.lock())
            banner->setImage(skin.imageFromConfigFileWithKey(kBannerSkinKey));
        if (self->settingImageView_) self->settingImageView_->setImage(skin.imageFromConfigFileWithKey(kIconSkinKey));
    });
}

// ---- empty state

void QZHomeVeyViewController::createTheViewAtNoDateState() {
    // laidOut_ is cleared so that the next non-empty grid always differs and is drawn. Without a
    // scroll view nothing is built.
    if (noDataView_) noDataView_->removeFromSuperview();
    laidOut_.clear();
    if (!appListScrollView_) return;
    const double W = screenSize().width;
    const auto grid = appListScrollView_->bounds().size;
    noDataView_ = std::make_shared<ui::View>(ui::Rect{0, 0, grid.width, grid.height});
    noDataView_->setAccessibilityIdentifier("noDataView");
    noDataView_->setBackgroundColor(ui::Color::white());
    appListScrollView_->addSubview(noDataView_);

    auto image = QZImageTool::imageFormBundleImageName("空白页_06");
    // The picture is shown at half its image size and centred. A missing image gives a zero size.
    const ui::Size half = image ? ui::Size{image->size().width / 2, image->size().height / 2} : ui::Size{};
    auto picture = std::make_shared<ui::ImageView>(ui::Rect{(W - half.width) / 2, 60, half.width, half.height});
    picture->setImage(image);
    picture->setUserInteractionEnabled(false);
    picture->setBackgroundColor(ui::Color::clear());
    noDataView_->addSubview(picture);

    auto message = std::make_shared<ui::Label>(ui::Rect{0, picture->frame().maxY() + 12, W, 16});
    message->setText(QZLocalizedString("QZHomeViewController_no_data_mess"));
    message->setTextColor(ui::Color::white(0.6));
    message->setFont(ui::Font::systemFont(14));
    message->setTextAlignment(ui::TextAlignment::Center);
    message->setBackgroundColor(ui::Color::clear());
    noDataView_->addSubview(message);

    const bool english = QZLocalPersistenceUtil::sharedInstance().userLanguageResource().value_or("") == "en";
    auto invitation = std::make_shared<ui::Label>(
        ui::Rect{(W - 112) / 2, message->frame().maxY() + 20, english ? 125.0 : 112.0, 30});
    const auto blue = ui::Color::rgb(78, 161, 255);
    invitation->setText(QZLocalizedString("QZHomeViewController_to_install_app"));
    invitation->setTextColor(blue);
    invitation->setFont(ui::Font::systemFont(14));
    invitation->setTextAlignment(ui::TextAlignment::Center);
    invitation->layer()->setBorderColor(blue);
    invitation->layer()->setBorderWidth(1);
    invitation->layer()->setCornerRadius(4);
    invitation->setClipsToBounds(true);
    noDataView_->addSubview(invitation);

    // One clear button over the picture, the message and the invitation.
    const auto p = picture->frame();
    // Taps on the button lead to the app center through the same guarded action as the store row.
    auto button = std::make_shared<ui::Button>(
        ui::Rect{p.origin.x, p.origin.y, p.size.width, invitation->frame().origin.y + invitation->frame().size.height});
    button->setAccessibilityIdentifier("toInstallButton");
    button->setBackgroundColor(ui::Color::clear());
    std::weak_ptr<QZHomeVeyViewController> weak = sharedAs<QZHomeVeyViewController>();
    button->addTarget(
        std::static_pointer_cast<const void>(sharedAs<QZHomeVeyViewController>()),
        [weak](ui::Control&) {
            if (auto self = weak.lock()) self->turnToAppStoreViewController();
        },
        ui::ControlEventTouchUpInside);
    noDataView_->addSubview(button);
}

// ---- grid

double QZHomeVeyViewController::columnGap(double width, long columns) {
    // Spreads the width left after the tiles into equal gaps between and around the columns,
    // truncated to whole points: (width − columns × kTileWidth) / (columns + 1).
    return std::trunc((width - static_cast<double>(columns) * kTileWidth) / static_cast<double>(columns + 1));
}

// Tile i goes in column i % columns and row i / columns. With 4 columns, i = 5 gives column 1 and
// row 1: x = g + (g + kTileWidth), y = kFirstRowY + kRowPitch.
ui::Rect QZHomeVeyViewController::tileFrame(double width, long columns, std::size_t i) {
    const double g = columnGap(width, columns);
    const auto c = static_cast<double>(i % static_cast<std::size_t>(columns));
    const auto r = static_cast<double>(i / static_cast<std::size_t>(columns));
    return {g + c * (g + kTileWidth), kFirstRowY + kRowPitch * r, kTileWidth, kTileHeight};
}

// Removes the empty view, deduplicates the grid and rebuilds every tile. An empty grid shows the
// empty state instead.
void QZHomeVeyViewController::showGrid() {
    if (!allDataArray_.empty()) {
        if (noDataView_) {
            noDataView_->removeFromSuperview();
            noDataView_.reset();
        }
        allDataArray_ = pickupTheSameElementInArray(allDataArray_);
        adjustOfListNum(getTheNumberOfList(), allDataArray_.size());
    } else {
        createTheViewAtNoDateState();
    }
}

// Only button subviews are removed, and tiles stop being observed first. laidOut_ is rebuilt from
// exactly the records drawn, so finishTick compares like with like. The count is capped at the
// grid's size.
void QZHomeVeyViewController::adjustOfListNum(long columns, std::size_t count) {
    selectedbtnArray_.clear();
    if (appListScrollView_) {
        const auto subviews = appListScrollView_->subviews();
        for (const auto& sub : subviews) {
            if (!std::dynamic_pointer_cast<ui::Button>(sub)) continue;
            if (auto tile = std::dynamic_pointer_cast<YbButton>(sub)) tile->removeObserver(this, "isIntersect");
            sub->removeFromSuperview();
        }
    }
    laidOut_.clear();
    if (count == 0 || !appListScrollView_ || columns <= 0) return;
    count = std::min(count, allDataArray_.size());
    laidOut_ = layoutOf(Records(allDataArray_.begin(), allDataArray_.begin() + static_cast<std::ptrdiff_t>(count)));
    const double W = screenSize().width;
    auto& operation = QZDatabaseOperation::sharedInstance();
    auto self = sharedAs<QZHomeVeyViewController>();
    for (std::size_t i = 0; i < count; ++i) {
        const Record& m = allDataArray_[i];
        const std::string fid = m && m->iconFid ? *m->iconFid : std::string();
        // The identifier goes into the address as the record holds it.
        const std::string address = fid.empty() ? std::string() : operation.packageFileURL(foundation::Value(fid));
        auto tile = YbButton::initWithFrame(tileFrame(W, columns, i), address, m ? m->appName.value_or("") : "", fid);
        ybdrag::join(*tile, self);
        if (headerEdittingView_) tile->setIsEditing(true);
        // An installing tile gets a progress pie over its icon, starting at 0.
        if (m && QZDataManager::judgeTheModel(*m, installingArray_)) {
            auto pie = RoundProgressView::initWithDefaultSize();
            pie->setFrame(tile->iconImageView()->frame());
            pie->setBackgroundColor(ui::Color::clear());
            pie->setUserInteractionEnabled(false);
            pie->setProgress(0);
            tile->setProgressView(pie);
            tile->addSubview(pie);
        }
        appListScrollView_->addSubview(tile);
        selectedbtnArray_.push_back(tile);
        // After the last tile, the content reaches 45 points below its bottom.
        if (i + 1 == count) appListScrollView_->setContentSize({W, tile->frame().maxY() + 15 + 30});
    }
}

// Only moves the given views to their slots in index order, without creating or removing tiles.
// reloadData animates this over 0.5 seconds.
void QZHomeVeyViewController::adjustOfListNum(long columns, const std::vector<std::shared_ptr<ui::View>>& views) {
    if (views.empty() || columns <= 0) return;
    const double W = screenSize().width;
    for (std::size_t i = 0; i < views.size(); ++i)
        if (views[i]) views[i]->setFrame(tileFrame(W, columns, i));
}

void QZHomeVeyViewController::reloadData(const std::vector<std::shared_ptr<ui::View>>& views) {
    std::weak_ptr<QZHomeVeyViewController> weak = sharedAs<QZHomeVeyViewController>();
    ui::View::animate(0.5, [weak, views] {
        if (auto self = weak.lock()) self->adjustOfListNum(getTheNumberOfList(), views);
    });
}

// Appends each installing or installed record that the grid lacks, installing first. It then drops
// grid entries whose package is in neither list. Entries without a package are always dropped. For
// example, grid [A, B], installing [C] and installed [A] end as [A, C], keeping the existing
// order.
QZHomeVeyViewController::Records& QZHomeVeyViewController::operationTheArray(Records& grid, const Records& installing,
                                                                           const Records& installed) {
    Records pool = installing;
    pool.insert(pool.end(), installed.begin(), installed.end());
    for (const auto& element : pool)
        if (!QZDataManager::judgeTheModel(element ? *element : QZModelAppCommonInfo{}, grid))
            grid.push_back(element);
    std::set<std::string> pooled;
    for (const auto& element : pool)
        if (!pkgOf(element).empty()) pooled.insert(pkgOf(element));
    std::erase_if(grid, [&](const Record& r) { return !pooled.count(pkgOf(r)); });
    return grid;
}

// ---- actions

void QZHomeVeyViewController::addBtnClick(YbButton& tile) {
    if (tile.isEditing()) return;
    auto found = std::find_if(selectedbtnArray_.begin(), selectedbtnArray_.end(),
                              [&](const auto& t) { return t.get() == &tile; });
    // Tiles are pushed in grid order in adjustOfListNum, so a tile's index is its record's index
    // in the grid.
    const auto index = static_cast<std::size_t>(found - selectedbtnArray_.begin());
    if (found == selectedbtnArray_.end() || index >= allDataArray_.size()) {
        QZLOG("出错了,速查!!!!!!!!!!");
        return;
    }
    const Record m = allDataArray_[index];
    const std::string pkg = pkgOf(m);
    auto& registry = ui::ClassRegistry::shared();
    auto navigation = navigationController();
    auto showDetail = [&] {
        auto detail = std::dynamic_pointer_cast<ui::ViewController>(registry.create("QZAppDetailVeyViewController"));
        if (!detail || !navigation) return;
        (void)registry.setValue(*detail, "appInfoModel", std::any(m));
        (void)registry.setValue(*detail, "appState", std::any(std::uint64_t{4}));
        navigation->pushViewController(detail, true);
    };
    // An installing application opens its detail screen. Otherwise the system-version check
    // decides: an installed application is opened, and any other shows its detail.
    bool matched = false;
    for (const auto& r : installingArray_) {
        if (pkg.empty() || pkgOf(r) != pkg) continue;
        matched = true;
        showDetail();
    }
    if (matched) return;

    auto& operation = QZDatabaseOperation::sharedInstance();
    const float v = QZDatabaseOperation::systemVersionFloat();
    bool installed = false;
    if (!pkg.empty()) {
        if (v >= 11.0f && v < 12.0f)
            installed = operation.applicationIsInstalledForiOS11(pkg);
        else if (v >= 12.0f)
            installed = !operation.pluginAppWithBundleID(pkg).empty();
        else
            installed = operation.applicationIsInstalled(pkg);
    }
    if (installed)
        (void)qzapps::openTheAppWithBundleId(pkg);
    else
        showDetail();
}

void QZHomeVeyViewController::turnToAppStoreViewController() {
    if (avoidTheClicks_) return;
    // The guard stays set until the next viewWillAppear. The timer is paused and any header
    // editing is finished before the push.
    avoidTheClicks_ = true;
    pauseRefreshTimer();
    if (headerEdittingView_) finishTheEdtting();
    pushScreen("QZAPPCenterVeyViewController", true);
}

void QZHomeVeyViewController::tapAvatarView() {
    if (avoidTheClicks_) return;
    avoidTheClicks_ = true;
    pauseRefreshTimer();
    openSettings(true);
}

void QZHomeVeyViewController::openSettings(bool animated) {
    qzscreen::setBackTitle(*this, "QZSetLanguageSwitchViewController_back");
    // The flag is read and cleared in viewDidAppear to decide whether to return to the settings
    // after a language change.
    settingsOpened_ = true;
    pushScreen("QZMainSettingVeyViewController", animated);
}

void QZHomeVeyViewController::pushScreen(const std::string& className, bool animated) {
    // Creates the screen from its registered class name. Nothing is pushed when the class is
    // unknown or there is no navigation controller.
    auto screen = std::dynamic_pointer_cast<ui::ViewController>(ui::ClassRegistry::shared().create(className));
    auto navigation = navigationController();
    if (screen && navigation) navigation->pushViewController(screen, animated);
}

// Registers the class under its name with its parent's name, then registers the layout.
void QZHomeVeyViewController::registerClass() {
    auto& registry = ui::ClassRegistry::shared();
    registry.registerClass<QZHomeVeyViewController>("QZHomeVeyViewController", "QZViewController");
    registerLayout();
}
