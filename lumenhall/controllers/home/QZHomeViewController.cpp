// The home screen: its fields, start-up, views, guides, appearance, rotation
// and the one-time compatibility notice.
#include "controllers/home/QZHomeViewController.h"

#include "utility/clientUpdate/QZClientUpdateNotice.h"

#include <chrono>

#include "common/DataManager/QZDataManager.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "controllers/setting/wallpaper/QZWallpaperModel.h"
#include "library/Rowbase/Rowbase.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "utility/appGroup/QZAppGroupUtil.h"
#include "utility/appNewVersion/QZAppNewVersionRequest.h"
#include "utility/clientUpdate/QZClientUpdateNotice.h"
#include "utility/getAppChanges/QZGetAppChangesRequest.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "view/QZImageTool.h"
#include "view/hud/ProgressOverlay+QZ.h"

using namespace std::chrono_literals;

// Fields start empty; the lazy accessors below create the dock list, image view, blank button and
// selected-button list the first time each is asked for.
QZHomeViewController::QZHomeViewController() = default;

// Buttons are unobserved only if the selected-button list was ever created; the optional stays
// empty until selectedbtnArray() is first called.
QZHomeViewController::~QZHomeViewController() {
    // Teardown: no observation outlives the screen, and no timer either.
    if (selectedbtnArray_)
        for (const auto& button : *selectedbtnArray_)
            if (button) button->removeObserver(this, "isIntersect");
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    // guides_ holds weak references, so a guide already destroyed is skipped and only a live one
    // is taken off its superview.
    for (const auto& held : guides_)
        if (auto guide = held.lock()) guide->removeFromSuperview();
}

// No manager is stored on the controller; every call goes to the shared QZDataManager instance.
QZDataManager& QZHomeViewController::dataManager() { return QZDataManager::shareInstance(); }

void QZHomeViewController::registerClass() {
    // Registers under a name with "QZViewController" as parent, the same registry through which
    // this screen creates "QZAppCenterViewController2010" by name.
    ui::ClassRegistry::shared().registerClass<QZHomeViewController>("QZHomeViewController", "QZViewController");
}

// ---- lazy fields

QZHomeViewController::Records& QZHomeViewController::bottomInstalledArray() {
    // The dock is read from its table once; later calls return that cached list even if the table
    // changes, until writeAppDataModelToDataBaseSpringBoardDelegate assigns it anew.
    if (!bottomInstalledArray_) bottomInstalledArray_ = dockRows();
    return *bottomInstalledArray_;
}

const std::shared_ptr<ui::ImageView>& QZHomeViewController::settingImageView() {
    if (!settingImageView_) settingImageView_ = std::make_shared<ui::ImageView>();
    return settingImageView_;
}

const std::shared_ptr<YbButton>& QZHomeViewController::blankBtn() {
    if (!blankBtn_) blankBtn_ = std::make_shared<YbButton>();
    return blankBtn_;
}

std::vector<std::shared_ptr<YbButton>>& QZHomeViewController::selectedbtnArray() {
    // emplace turns the empty optional into an empty vector; the destructor walks it only once
    // this has happened.
    if (!selectedbtnArray_) selectedbtnArray_.emplace();
    return *selectedbtnArray_;
}

// ---- life cycle

void QZHomeViewController::viewDidLoad() {
    QZViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::white());
    navigationItem()->setBackBarButtonItem(
        std::make_shared<ui::BarButtonItem>("", ui::BarButtonItemStyle::Plain, ui::BarButtonItem::Action{}));

    QZAppGroupUtil::setAppLaunchedForPotralWithLowerRYN(true);
    // The plug-in app list is fetched only on systems from 11.0 below 11.4 and only when the
    // manager holds none yet; for example 11.2 fetches it, 12.0 does not.
    const float v = QZDatabaseOperation::systemVersionFloat();
    auto& manager = dataManager();
    if (v >= 11.0f && !manager.lmappArray() && static_cast<double>(v) < 11.4)
        manager.setLmappArray(
            std::make_shared<const QZTmApp::List>(QZDatabaseOperation::sharedInstance().getPlugInAppList()));

    // Writes the default dock (app store and settings) only on the first show, before anything
    // below reads the dock table.
    bottomViewModelDataBaseInitialize();

    auto& center = foundation::NotificationCenter::defaultCenter();
    // Handlers hold only a weak pointer, so the notification center never keeps the screen alive;
    // a notification arriving after it is gone does nothing.
    std::weak_ptr<QZHomeViewController> weak = sharedAs<QZHomeViewController>();
    auto owner = std::static_pointer_cast<const void>(sharedAs<QZHomeViewController>());
    // on passes the notification's object to the handler; onPlain, below, ignores it. Both capture
    // locals by reference and are used only within this method.
    auto on = [&](const char* name, void (QZHomeViewController::*handler)(const foundation::Value&)) {
        center.addObserver(owner, name, [weak, handler](const foundation::Notification& n) {
            if (auto self = weak.lock()) ((*self).*handler)(n.object);
        });
    };
    auto onPlain = [&](const char* name, void (QZHomeViewController::*handler)()) {
        center.addObserver(owner, name, [weak, handler](const foundation::Notification&) {
            if (auto self = weak.lock()) ((*self).*handler)();
        });
    };
    // The timer calls refreshTimerMethond and gets appBecomeActive and appEnterBackground as its
    // app-state handlers; the appear and disappear methods forward to it.
    refreshTimer_ = QZInstallStateTimer::forScreen(
        sharedAs<QZHomeViewController>(), &QZHomeViewController::refreshTimerMethond, "common",
        QZInstallStateTimer::ObserveWhile::Alive, &QZHomeViewController::appBecomeActive,
        &QZHomeViewController::appEnterBackground);
    on("refreshVCAfterUpdateDatabase", &QZHomeViewController::refreshHomeVC);
    onPlain(ui::Application::DidChangeStatusBarFrameNotification, &QZHomeViewController::callInFrameAdjust);
    onPlain("QZWallPaperChangedNotification", &QZHomeViewController::wallPaperChanged);
    on("QZMessageViewDidClickNotification", &QZHomeViewController::messageViewDidClick);
    on("QZAppNewVersionRequestNotification", &QZHomeViewController::handleAppNewVersion);
    on("QZMainSlideViewPersionInfoNotification", &QZHomeViewController::handlePersonInfoAction);

    auto& store = QZLocalPersistenceUtil::sharedInstance();
    store.setIsFromGesLogIn(false);
    // The native file is removed on every load while the store reports isPriDeleted as false.
    if (!store.isPriDeleted()) removeNativeFile();

    // Must exist before setupViews, which hands it to the spring board, and before
    // showRcmdAppTeachView reads its recommended list.
    appNewVersionRequest_ = std::make_shared<QZAppNewVersionRequest>();
    appNewVersionRequest_->setDelegate(sharedAs<QZHomeViewController>());
    manager.dataFromDatabase();

    // The three start-up requests go out from the main loop once the views
    // below are built: the replies touch the screen and its lists.
    dispatch::mainloop::post([weak] {
        auto self = weak.lock();
        if (!self) return;
        self->requestOfDeviceUsedHistory();
        self->requestOfRecommandApp();
        QZGetAppChangesRequest::sharedInstance()->requestTheChangeOfApp();
    });
    // Any progress overlay still up after 35 seconds is hidden, whether or not one was ever shown.
    dispatch::mainloop::after(35s, [] { qzoverlay::hideHUDanimated(true); });

    // setupViews creates springBoardView_, so refreshTitle must come after it.
    setupViews();
    springBoardView_->refreshTitle();
}

std::shared_ptr<QZSpringBoardView> QZHomeViewController::makeSpringBoard(bool landscape, long page) {
    // Landscape gets five columns, portrait four; a 1024 by 768 size gives five.
    const long cols = landscape ? 5 : 4;
    auto board = QZSpringBoardView::create(cols, landscape);
    board->setSpringBoardHomeDelegate(
        std::static_pointer_cast<QZHomeSpringBoardDelegate>(sharedAs<QZHomeViewController>()));
    board->setRowIconCount(cols);
    board->setCurrentPage(page);
    // Sized to the view's bounds here; on rotation the caller then sets the new size explicitly.
    board->setFrame(view()->bounds());
    return board;
}

void QZHomeViewController::setupViews() {
    // The wallpaper is added first so the spring board added later sits above it.
    auto wallpaper = std::make_shared<ui::ImageView>();
    wallpaper->setImage(QZImageTool::imageFormBundleImageName(QZWallpaperModel::seletedImgName()));
    wallpaper->setFrame(view()->bounds());
    wallpaper->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);  // pinned to the edges
    view()->addSubview(wallpaper);
    backgroundView_ = wallpaper;

    // Orientation comes from the main screen: width greater than height means landscape, so a
    // square screen counts as portrait. The board starts on page 1.
    const auto screen = ui::Screen::main().bounds().size;
    springBoardView_ = makeSpringBoard(screen.width > screen.height, 1);
    view()->addSubview(springBoardView_);

    // At most one guide starts per load: the app-center guide first, whose end
    // (appCenterTeachViewFinishedShowing) leads to the recommended-app guide. Each flag is cleared
    // once its guide is started.
    if (QZLocalPersistenceUtil::teachIntroduceShow()) {
        springBoardView_->setVersionRequest(appNewVersionRequest_);
        auto guide = QZTeachAppCenterView::create();
        guide->setDelegate(std::static_pointer_cast<QZTeachAppCenterViewDelegate>(sharedAs<QZHomeViewController>()));
        guide->show();
        guides_.push_back(guide);
        QZLocalPersistenceUtil::setTeachIntroduceShow(false);
    } else if (QZLocalPersistenceUtil::teachRcmdIntroduceShow()) {
        springBoardView_->setVersionRequest(appNewVersionRequest_);
        std::weak_ptr<QZHomeViewController> weak = sharedAs<QZHomeViewController>();
        // The recommended-app guide alone is delayed half a second, through a weak pointer in case
        // the screen is gone.
        dispatch::mainloop::after(500ms, [weak] {
            if (auto self = weak.lock()) self->showRcmdAppTeachView();
        });
    }
}

void QZHomeViewController::appCenterTeachViewFinishedShowing(QZTeachAppCenterView&) { showRcmdAppTeachView(); }

void QZHomeViewController::showRcmdAppTeachView() {
    const auto& recommended = appNewVersionRequest_->appRecomandArray();
    // With no recommended apps or no board, nothing is shown and the flag stays set, so the guide
    // is tried again on a later call.
    if (recommended.empty() || !springBoardView_) return;
    auto guide = QZTeachRcmdAppView::create();
    guide->setDelegate(std::static_pointer_cast<QZTeachRcmdAppViewDelegate>(sharedAs<QZHomeViewController>()));
    // Uses the first recommended app's icon id, or an empty string when that record is null or has
    // none, and the first icon's centre height.
    guide->show(recommended.front() ? recommended.front()->iconFid.value_or("") : "",
                springBoardView_->firstIconCenterY());
    guides_.push_back(guide);
    // Due while another screen is on top: it waits there, hidden, for this one.
    showGuides(appearance() == Appearance::Appeared || appearance() == Appearance::Appearing);
    QZLocalPersistenceUtil::setTeachRcmdIntroduceShow(false);
}

void QZHomeViewController::teachRcmdAppViewFinishedShowing(QZTeachRcmdAppView&) {
    // Once the guide ends, the board no longer holds the version request.
    if (springBoardView_) springBoardView_->setVersionRequest(nullptr);
}

void QZHomeViewController::showGuides(bool shown) {
    // Guides that were destroyed or taken off their superview are dropped before the rest are
    // shown or hidden.
    std::erase_if(guides_, [](const std::weak_ptr<ui::View>& held) {
        auto guide = held.lock();
        return !guide || !guide->superview();
    });
    for (const auto& held : guides_)
        if (auto guide = held.lock()) guide->setHidden(!shown);
}

void QZHomeViewController::viewWillAppear(bool animated) {
    QZViewController::viewWillAppear(animated);
    showGuides(true);
    // First, so that the push below, which makes this screen disappear, also calls off the timer's start.
    if (refreshTimer_) refreshTimer_->viewWillAppear();
    auto& operation = QZDatabaseOperation::sharedInstance();
    // A one-shot request to open the app centre: the timer goes to background, any header editing
    // view is removed, and the centre is pushed with the count of updates. The flag is cleared
    // even when the centre could not be created.
    if (operation.homeTurnToCenter()) {
        if (refreshTimer_) refreshTimer_->enterBackground();
        if (headerEdittingView_) {
            headerEdittingView_->removeFromSuperview();
            headerEdittingView_.reset();
        }
        auto center = std::dynamic_pointer_cast<ui::ViewController>(
            ui::ClassRegistry::shared().create("QZAppCenterViewController2010"));
        if (center) {
            (void)ui::ClassRegistry::shared().setValue(
                *center, "updateNum", std::any(static_cast<long>(appNewVersionRequest_->appUpdateArray().size())));
            if (auto navigation = navigationController()) navigation->pushViewController(center, animated);
        }
        operation.setHomeTurnToCenter(false);
    }
    // Taps are accepted again each time the screen comes back.
    avoidTheClicks_ = false;
    ui::Application::shared().setStatusBarStyle(ui::StatusBarStyle::LightContent, animated);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, animated);

    std::weak_ptr<QZHomeViewController> weak = sharedAs<QZHomeViewController>();
    // Layout is adjusted now; the installed-reminder check runs 200 ms later, only if the screen
    // still exists.
    callInFrameAdjust();
    dispatch::mainloop::after(200ms, [weak] {
        if (auto self = weak.lock()) self->updateRemindNeedUpdataDataIsInstalled();
    });
    if (springBoardView_) springBoardView_->refreshTitle();
}

void QZHomeViewController::viewDidAppear(bool animated) {
    QZViewController::viewDidAppear(animated);
    presentUpdateAppsInformation(true);
    refreshHomeVC();
}

void QZHomeViewController::viewWillDisappear(bool animated) {
    QZViewController::viewWillDisappear(animated);
    showGuides(false);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
    // The installed list is stripped of null entries and duplicates before it is saved.
    QZDataManager::deleteNilFromArray(installedArray_);
    pickupTheSameElementInArray(installedArray_);
    const auto table = QZLocalPersistenceUtil::sharedInstance().clientUserFileName();
    // The user's table is replaced only when the installed list has been filled and a non-empty
    // table name is stored; delete and insert run in one transaction.
    if (installedFilled_ && table && !table->empty()) {
        if (auto db = Rowbase::shareDatabase()) {
            db->vt_inTransaction([&](bool&) {
                db->vt_deleteAllDataFromTable(*table);
                db->vt_insertTable(*table, installedArray_);
            });
        }
    }
    if (refreshTimer_) refreshTimer_->viewWillDisappear();
}

void QZHomeViewController::viewWillTransitionToSize(ui::Size size) {
    QZViewController::viewWillTransitionToSize(size);
    // The new board keeps the current page, or page 1 when there was no board.
    const long page = springBoardView_ ? springBoardView_->currentPage() : 1;
    if (springBoardView_) springBoardView_->removeFromSuperview();
    springBoardView_ = makeSpringBoard(size.width > size.height, page);
    springBoardView_->setFrame({0, 0, size.width, size.height});
    view()->addSubview(springBoardView_);
    // The new board must be in place first: rebuildSpringBoard hands its models to
    // springBoardView_.
    rebuildSpringBoard();
    springBoardView_->refreshSlideViewDataWith(installedArray_);
    springBoardView_->refreshSlideViewMessageWith(appNewVersionRequest_->appUpdateArray(),
                                                   appNewVersionRequest_->appRecomandArray(), installedArray_);
}

void QZHomeViewController::callInFrameAdjust() {
    if (springBoardView_) springBoardView_->adjustThePhoneStateChange();
}

// The callback pushes the app centre with the current update count, like the one-shot push in
// viewWillAppear, and does nothing if the centre cannot be created.
void QZHomeViewController::presentUpdateAppsInformation(bool show) {
    // Shown once: at the first check from system 13 on.
    QZClientUpdateNotice::presentUpdateAppsInformation(
        sharedAs<QZHomeViewController>(), show, false, [](ui::ViewController& screen) {
            auto& self = static_cast<QZHomeViewController&>(screen);
            auto center = std::dynamic_pointer_cast<ui::ViewController>(
                ui::ClassRegistry::shared().create("QZAppCenterViewController2010"));
            if (!center) return;
            (void)ui::ClassRegistry::shared().setValue(
                *center, "updateNum", std::any(static_cast<long>(self.appNewVersionRequest()->appUpdateArray().size())));
            if (auto navigation = self.navigationController()) navigation->pushViewController(center, true);
        });
}
